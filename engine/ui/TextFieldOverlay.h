#pragma once
// The layer the editing text field is drawn on: a node the director draws after the running
// scene (and after the game's notification node), into the same frame buffer, so the field
// sits over everything the way a platform's native text control sits over the game's view,
// and a read-back of the frame shows it.
//
// While an edit box edits, the overlay shows its field at the box's place on screen: the text
// (one dot per character for a secure field) followed by any composing run, in the box's text
// font and colour, and a caret after it. The field is clipped to the box; a single line too
// long for it scrolls so that its end and the caret stay in view. The caret blinks in real time
// when blinking is on (a window); otherwise it stays lit, which keeps headless frames alike from
// run to run. Nothing is shown while no field edits.
//
// Main thread only.

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "engine/scene/Node.h"

namespace engine {

class Label;
class LayerColor;

namespace ui {

class EditBoxImplField;
class Layout;

class TextFieldOverlay : public Node {
  public:
    // The caret is lit this long, then dark this long.
    static constexpr double kBlinkSeconds = 0.5;
    static constexpr float kCaretWidth = 2.0f;
    // Room between the box's left edge and the text, as for the box's own labels.
    static constexpr float kTextInset = 5.0f;

    // The process's overlay, made on first use; existing () does not make one.
    static TextFieldOverlay* getInstance();
    static TextFieldOverlay* existing();
    // Drops the process's overlay (the director's reset).
    static void destroyInstance();

    // The field to show; a newer one replaces the old. hide forgets field only when it is
    // the one shown.
    void show(EditBoxImplField* field);
    void hide(EditBoxImplField* field);
    EditBoxImplField* shownField() const { return _field; }

    void setCaretBlinking(bool blinking) { _blinking = blinking; }
    bool isCaretBlinking() const { return _blinking; }
    // What the blinking reads the time from; empty restores the steady clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock) { _clock = std::move(clock); }

    // Brings the label and the caret up to date with the field, then draws them.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // What the last visit drew (tests).
    Label* getTextLabel() const { return _label; }
    LayerColor* getCaret() const { return _caret; }
    // The caret's lit state now (always lit when not blinking).
    bool isCaretLit() const;

  private:
    TextFieldOverlay() = default;
    bool init() override;
    // False when there is nothing to show.
    bool sync();
    std::chrono::steady_clock::time_point now() const;

    EditBoxImplField* _field = nullptr;  // not owned; it calls hide before it goes
    Layout* _clip = nullptr;             // child: clips to the box
    Label* _label = nullptr;             // child of _clip
    LayerColor* _caret = nullptr;        // child of _clip
    bool _blinking = false;
    std::string _shownText;
    std::chrono::steady_clock::time_point _blinkStart;
    Clock _clock;
};

}  // namespace ui
}  // namespace engine
