#pragma once
// KRAVO_CAlertJuBaoZuoBi: the report-cheating dialog of the regional table. A picture in the
// middle of the window with the question "您确定要举报本局游戏有人作弊吗?", a second line the
// table chooses (whether the player has bound a telephone number), a report button and a
// cancel button. The table layer makes one per report (the next report replaces it) and shows
// it with setText; either button hides it, and the report button also hands the report to the
// regional scene (KRAVO_GameScene::sendReportCheat).
//
// The dialog takes no touches of its own: the table beneath stays touchable, only its two
// buttons react, and only to a touch that ends on them.
//
// The scene the report goes to is process-wide (setText remembers it for every regional
// dialog, apart from the classic table's); the scene forgets itself there when it is
// destroyed (forgetScene), so a dialog never reports to a scene that is gone.
//
// Main thread only.

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class KRAVO_GameScene;

class KRAVO_CAlertJuBaoZuoBi : public engine::Layer {
  public:
    static constexpr const char* kQuestionText = "您确定要举报本局游戏有人作弊吗?";
    // The background's tag, and where it sits above the window's centre.
    static constexpr int kBackgroundTag = 9008;
    static constexpr float kRaise = 20.0f;

    // Autoreleased; null when the dialog cannot be made.
    static KRAVO_CAlertJuBaoZuoBi* create();
    // Builds the hidden dialog. False only when the layer's own init fails.
    bool init() override;

    // Remembers the scene the report goes to, shows the UTF-8 text as the second line and
    // shows the dialog.
    void setText(const char* text, KRAVO_GameScene* scene);
    void hide();

    // The buttons' touch handlers: an ended touch hides the dialog; the report button's then
    // sends the report through the remembered scene, when there is one.
    void onReportTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onCancelTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The scene reports go to; a scene that goes forgets itself here (when it is the one
    // remembered).
    static KRAVO_GameScene* rememberedScene();
    static void forgetScene(const KRAVO_GameScene* scene);

    engine::Sprite* getBackground() const { return m_pBackground; }
    engine::Label* getMessageLabel() const { return m_pMessage; }
    engine::Label* getQuestionLabel() const { return m_pQuestion; }
    engine::Node* getReportButton() const { return m_pReportButton; }
    engine::Node* getCancelButton() const { return m_pCancelButton; }

  protected:
    KRAVO_CAlertJuBaoZuoBi() = default;

  private:
    // Children (the node tree holds them).
    engine::Sprite* m_pBackground = nullptr;
    engine::Label* m_pMessage = nullptr;
    engine::Label* m_pQuestion = nullptr;
    engine::Node* m_pReportButton = nullptr;
    engine::Node* m_pCancelButton = nullptr;
};
