#pragma once
// DDZ_FaceLayer: the panel of one seat at the classic table: the avatar in its frame, the
// nickname and gold over it, the ready mark, the dao and fandao marks, the landlord or farmer
// icon in the avatar's place once the banker is known, and a score change that floats up at
// the end of a game. The table layer makes three (the own and left seats on side 0, the right
// seat on side 1, which mirrors the marks) and drives them; the panel knows nothing of the
// game and takes no touches.
//
// The nickname and gold labels are children of the background (a frame of the sheet), the
// avatar a child of its frame; the marks are the panel's own children, and so is the score
// change until the table lifts it into a node of its own.
// Positions are in the panel's own space.
//
// Main thread only.

#include <cstdint>

#include "engine/scene/Node.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class DDZ_FaceLayer : public engine::Node {
  public:
    static constexpr int kLeftSide = 0;
    static constexpr int kRightSide = 1;

    // The score change: its rise, its pause and its fade. It rises over the avatar and stops
    // below the gold and nickname labels, which it would otherwise cover.
    static constexpr float kScoreRiseSeconds = 2.0f;
    static constexpr float kScoreRiseRate = 3.4f;
    static constexpr float kScoreRiseHeight = 30.0f;
    static constexpr float kScorePauseSeconds = 0.5f;
    static constexpr float kScoreFadeSeconds = 1.0f;

    // Autoreleased; null when the panel cannot be made.
    static DDZ_FaceLayer* create(int side);
    // Builds the panel for the side (kLeftSide, kRightSide). True.
    bool init(int side);
    using engine::Node::init;

    // The own seat's panel hides its gold label (the table shows the own gold at the bottom).
    void setSelf(bool self);
    bool isSelf() const { return m_bSelf; }
    int getSide() const { return m_nSide; }

    // The gold label shows the value ("%lld"; 0 shows an empty text) and becomes visible.
    void setGold(std::int64_t gold);
    // The avatar shows "avatar/head%d.png" of the face id and becomes visible.
    void setHead(int faceId);
    // Hides the avatar, the gold label and the ready mark.
    void clear();
    // The role icon in the avatar frame's place: "GameIconleft0%d.png" (side 0) or
    // "GameIconright0%d.png" (side 1), 0 farmer, 1 landlord; the frame is hidden. A previous
    // icon is replaced.
    void setRoleIcon(bool farmer);
    // The avatar frame and the avatar come back; the role icon goes.
    void resetRole();
    void hideDaoMarks();
    // The score change ("%lld", zero included) floats up from the panel's centre and fades.
    // A change shown while the last one still floats replaces it.
    void showScoreChange(std::int64_t change);
    // Hides the score change (a scheduler callback too; the delta is ignored).
    void hideScoreChange(float delta = 0.0f);
    // Moves the score change into `parent` (a node of the table that does not move while the
    // panel lives) at `zOrder`: it floats where it would in the panel, but in that node's
    // drawing order, so the table can draw it above the seats' counters and cards.
    void liftScoreChange(engine::Node* parent, int zOrder);

    // The parts the table sets directly, and tests read.
    engine::Sprite* getBackground() const { return m_pBackground; }
    engine::Sprite* getAvatarFrame() const { return m_pAvatarFrame; }
    engine::Sprite* getAvatar() const { return m_pAvatar; }
    engine::Sprite* getRoleIcon() const { return m_pRoleIcon; }
    engine::Label* getNickname() const { return m_pNickname; }
    engine::Label* getGoldLabel() const { return m_pGoldLabel; }
    engine::Sprite* getReadyMark() const { return m_pReadyMark; }
    engine::Sprite* getDaoMark() const { return m_pDaoMark; }
    engine::Sprite* getFanDaoMark() const { return m_pFanDaoMark; }
    engine::Label* getScoreChange() const { return m_pScoreChange; }

  protected:
    DDZ_FaceLayer() = default;

  private:
    // A point of the panel's space in the space of the score change's parent.
    engine::Vec2 scorePoint(const engine::Vec2& inPanel) const;

    // Children (the node tree holds them); the role icon is null when none shows.
    engine::Sprite* m_pBackground = nullptr;
    engine::Sprite* m_pAvatarFrame = nullptr;
    engine::Sprite* m_pAvatar = nullptr;
    engine::Sprite* m_pRoleIcon = nullptr;
    engine::Label* m_pNickname = nullptr;
    engine::Sprite* m_pReadyMark = nullptr;
    engine::Sprite* m_pDaoMark = nullptr;
    engine::Sprite* m_pFanDaoMark = nullptr;
    engine::Label* m_pScoreChange = nullptr;
    int m_nSide = kLeftSide;
    bool m_bSelf = false;
    engine::Label* m_pGoldLabel = nullptr;
};
