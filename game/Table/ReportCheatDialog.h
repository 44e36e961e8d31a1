#pragma once
// ReportCheatDialog: what the report-cheating dialogs of both tables share. A picture with the
// question "您确定要举报本局游戏有人作弊吗?", a second line the table chooses (whether the player
// has bound a telephone number), a report button and a cancel button. Either button hides the
// dialog; the report button also hands the report to the scene the rule set remembers
// (RoomTableActions::sendReportCheat). DDZ_CAlertJuBaoZuoBi (classic) and KRAVO_CAlertJuBaoZuoBi
// (regional) derive from it: they give the picture, the label box and the layout, and keep the
// scene reports go to.
//
// The dialog takes no touches of its own: the table beneath stays touchable, only its two
// buttons react, and only to a touch that ends on them.
//
// Main thread only.

#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

class RoomTableActions;

class ReportCheatDialog : public engine::Layer {
  public:
    static constexpr const char* kQuestionText = "您确定要举报本局游戏有人作弊吗?";
    // The second line: the player has no telephone number bound, or has one.
    static constexpr const char* kNoPhoneText =
        "您还没有绑定手机,请尽快到“设置”里绑定手机以方便客服联系您！";
    static constexpr const char* kThanksText =
        "感谢您对我们游戏的支持，您的情况已经提交给在线GM进行关注！";
    // The background's tag.
    static constexpr int kBackgroundTag = 9008;
    // Where a table adds the dialog: over every card, panel, clock and menu of either table,
    // under the leave confirmation (100) and the classic help page.
    static constexpr int kZOrder = 60;

    // The second line for the signed-in player: by whether a telephone number is bound.
    static const char* messageForPlayer();

    // Builds the hidden dialog over the middle of the window. False only when the layer's own
    // init fails.
    bool init() override;
    void hide();

    // The buttons' touch handlers: an ended touch hides the dialog; the report button's then
    // sends the report through the remembered scene, when there is one.
    void onReportTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onCancelTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::Sprite* getBackground() const { return m_pBackground; }
    engine::Label* getMessageLabel() const { return m_pMessage; }
    engine::Label* getQuestionLabel() const { return m_pQuestion; }
    engine::Node* getReportButton() const { return m_pReportButton; }
    engine::Node* getCancelButton() const { return m_pCancelButton; }

  protected:
    // The rule set's picture (a missing one leaves an empty sprite), the box both labels are
    // made with, and how far the picture sits above the window's centre.
    struct Look {
        const char* backgroundFile;
        engine::Size textBox;
        float raise;
    };
    explicit ReportCheatDialog(const Look& look) : m_Look(look) {}

    // Shows the UTF-8 text (null: none) as the second line and shows the dialog.
    void show(const char* text);

    // Places the labels and the buttons on a background of `size` (the labels are anchored
    // middle left).
    virtual void layOut(const engine::Size& size) = 0;
    // The scene the report goes to, or null.
    virtual RoomTableActions* reportScene() const = 0;

  private:
    Look m_Look;
    // Children (the node tree holds them).
    engine::Sprite* m_pBackground = nullptr;
    engine::Label* m_pMessage = nullptr;
    engine::Label* m_pQuestion = nullptr;
    engine::Node* m_pReportButton = nullptr;
    engine::Node* m_pCancelButton = nullptr;
};
