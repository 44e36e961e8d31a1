#pragma once
// KRAVO_FaceLayer: the panel of one seat at the regional table: the player's picture,
// nickname and coins, the call badge ("0_d.png".."3_d.png"), the ready mark, the face-up
// dealt card, the remaining-card counter over a card back, and the score change that floats
// up at the end of a hand. The table layer makes four, tells each its seat (0 own, 1 right,
// 2 top, 3 left) and drives them through the setters; the panel knows nothing of the game.
//
// The extras sit right of the picture, except on the right seat (1), where they sit left of
// it; on the own seat (0) the call badge sits higher, and on the top seat (2) a little higher.
// The call badge and the face-up card are replaced on every change, never updated in place.
//
// A score change is shown for 10 s, rising from 26 points below the score base to 46 points
// above it in the first 3 s. A new score change restarts both, so an earlier one never hides
// or moves the new one. The table may lift the score change out of the panel into a node of
// its own (liftScoreChange): it then floats where it would in the panel, but in that node's
// drawing order, and it hides when the panel hides.
//
// Positions are in the panel's own space. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class KRAVO_SmallCardSprite;

class KRAVO_FaceLayer : public engine::Node {
  public:
    // Seats.
    static constexpr int kOwnSeat = 0;
    static constexpr int kRightSeat = 1;
    static constexpr int kTopSeat = 2;
    // Roles.
    static constexpr int kNoRole = 0;
    static constexpr int kBanker = 1;
    // How long a score change shows, and how long it rises.
    static constexpr float kScoreChangeSeconds = 10.0f;
    static constexpr float kScoreRiseSeconds = 3.0f;

    // Autoreleased; null when the panel cannot be made.
    static KRAVO_FaceLayer* create();

    // Builds the panel, empty and hidden. True.
    bool init() override;

    // Seat index 0..3; set by the table layer before the setters run.
    void setSeatIndex(int seat) { m_nSeatIndex = seat; }
    int getSeatIndex() const { return m_nSeatIndex; }
    // Where the score change starts (26 points below it).
    void setScoreBase(const engine::Vec2& base) { m_ScoreBase = base; }
    const engine::Vec2& getScoreBase() const { return m_ScoreBase; }

    // show false hides the whole panel with its badge, face-up card and counter. show true
    // shows the player: role 0 the avatar "avatar/head%d.png" (face id at most 9), role 1
    // the banker's picture "GameIconright<k>1.png", any other role the farmer's
    // "GameIconright<k>0.png" (k 1 for face ids from 5), the nickname and the coins text.
    void setUserInfo(bool show, int faceId, int role, const std::string& nickname,
                     const std::string& coins);
    // Hides the picture, nickname, coins and ready mark; the panel stays.
    void hideUser();
    // Hides the call badge, the counter and the face-up card.
    void clearMarks();
    void showReady(bool show);
    // A value 0..3 with show true puts up a new badge; anything else (255: no call yet)
    // hides the badge.
    void showCallScore(bool show, int value);
    void showCardCount(bool show, int count);
    // show true puts up a new face-up card of that id; show false hides it.
    void showMingCard(bool show, int cardId);
    // The score change floats up (see above).
    void showScoreChange(int64_t change);
    // Moves the score change into `parent` (a node of the table that does not move while the
    // panel lives) at `zOrder`, so the table can draw it above every seat's cards and marks.
    void liftScoreChange(engine::Node* parent, int zOrder);
    // Puts the extras on the side of the seat.
    void relayout();

    // The children, for the table layer and tests.
    engine::Sprite* getAvatar() const { return m_pAvatar; }
    engine::Sprite* getReadyMark() const { return m_pReadyMark; }
    engine::Sprite* getCardBack() const { return m_pCardBack; }
    engine::Sprite* getCallBadge() const { return m_pCallBadge; }
    engine::Label* getNickname() const { return m_pNickname; }
    engine::Label* getCoins() const { return m_pCoins; }
    KRAVO_SmallCardSprite* getMingCard() const { return m_pMingCard; }
    engine::Label* getCardCounter() const { return m_pCardCounter; }
    engine::Label* getScoreChange() const { return m_pScoreChange; }

  protected:
    KRAVO_FaceLayer() = default;

  private:
    void hideScoreChange(float dt);
    // A point of the panel's space in the space of the score change's parent.
    engine::Vec2 scorePoint(const engine::Vec2& inPanel) const;

    int m_nSeatIndex = kOwnSeat;
    // Children (the node tree holds them).
    engine::Sprite* m_pAvatar = nullptr;
    engine::Sprite* m_pReadyMark = nullptr;
    engine::Sprite* m_pCardBack = nullptr;
    engine::Sprite* m_pCallBadge = nullptr;
    engine::Label* m_pNickname = nullptr;
    engine::Label* m_pCoins = nullptr;
    KRAVO_SmallCardSprite* m_pMingCard = nullptr;
    engine::Label* m_pCardCounter = nullptr;
    engine::Label* m_pScoreChange = nullptr;
    engine::Vec2 m_ScoreBase;
};
