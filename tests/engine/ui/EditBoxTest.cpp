// The edit box over the engine's own text field: inactive labels and the password mask,
// one editing pass as the delegate sees it, the maximum length, keyboard types, the keyboard
// lift, routing through the first-responder slot, and the ways editing ends.

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/core/PoolManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxImplField.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/TextEntryField.h"
#include "engine/ui/TextFieldOverlay.h"
#include "engine/ui/TextInputHost.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/ScriptedKeyboard.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::EditBox;
using engine::ui::EditBoxImplField;
using engine::ui::TextEntryField;
namespace responder = engine::ui::TextResponder;

const std::string kDot = "\xE2\x97\x8F";

std::string dots(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += kDot;
    return s;
}

struct RecordingDelegate : engine::ui::EditBoxDelegate {
    void editBoxEditingDidBegin(EditBox* box) override { log.push_back(name(box) + "began"); }
    void editBoxEditingDidEnd(EditBox* box) override { log.push_back(name(box) + "ended"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        log.push_back(name(box) + "changed " + text);
    }
    void editBoxReturn(EditBox* box) override { log.push_back(name(box) + "return"); }
    std::string name(EditBox* box) const {
        return box->getName().empty() ? "" : box->getName() + ":";
    }
    std::vector<std::string> log;
};

struct RecordingHost : engine::ui::TextInputHost {
    void showKeyboard() override {
        shown = true;
        log.push_back("show");
    }
    void hideKeyboard() override {
        shown = false;
        log.push_back("hide");
    }
    bool isKeyboardShown() const override { return shown; }
    void moveViewForKeyboard(float duration, float distance) override {
        moves.emplace_back(duration, distance);
    }
    void replayKeyboardShow() override { log.push_back("replay"); }
    bool shown = false;
    std::vector<std::string> log;
    std::vector<std::pair<float, float>> moves;
};

class EditBoxTest : public uitest::UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        engine::ui::setTextInputHost(&host);
    }
    void TearDown() override {
        scene->removeAllChildren();
        responder::set(nullptr);
        responder::setGLView(false);
        engine::ui::setTextInputHost(nullptr);
        UITest::TearDown();
    }

    // A single-line box of 200 × 40 with its bottom left corner at (100, 100), in the scene.
    EditBox* addBox(const std::string& name = "") {
        EditBox* box = EditBox::create(Size(200, 40), engine::ui::Scale9Sprite::create());
        EXPECT_NE(box, nullptr);
        box->setName(name);
        box->setAnchorPoint(Vec2(0, 0));
        box->setPosition(Vec2(100, 100));
        box->setInputMode(EditBox::InputMode::SINGLE_LINE);
        box->setDelegate(&delegate);
        scene->addChild(box);
        return box;
    }
    static EditBoxImplField* implOf(EditBox* box) {
        return static_cast<EditBoxImplField*>(box->getImpl());
    }
    static engine::Label* textLabel(EditBox* box) { return implOf(box)->getInactiveLabel(); }
    void tap(float x, float y) {
        touch("began", x, y);
        touch("ended", x, y);
    }

    RecordingHost host;
    RecordingDelegate delegate;
    test_support::ScriptedKeyboard keys;
};

TEST_F(EditBoxTest, PasswordShowsOneDotPerUtf8Byte) {
    const struct {
        const char* text;
        size_t dotCount;
    } cases[] = {{"ab", 2}, {"密码", 6}, {"", 0}};
    for (const auto& c : cases) {
        EditBox* box = addBox();
        box->setInputFlag(EditBox::InputFlag::PASSWORD);
        box->setText(c.text);
        EXPECT_EQ(textLabel(box)->getString(), dots(c.dotCount)) << c.text;
        EXPECT_STREQ(box->getText(), c.text);
    }
}

// A single-line box shows its text on one line inside its frame: a text too long for it shows
// as much of its end as fits (where the editing field's caret was), never a second line.
TEST_F(EditBoxTest, ALineTooLongForItsBoxShowsItsEndOnOneLineInsideTheBox) {
    const struct {
        const char* name;
        std::string text;
        bool password;
        std::string shownEnd;  // what the label's text ends with
    } cases[] = {
        {"sixteen-character password", "abcdefghijklmnop", true, dots(3)},
        {"eighteen-character password", "abcdefghijklmnopqr", true, dots(3)},
        {"long account", "averyveryverylongaccountname01", false, "name01"},
        {"long Chinese nickname", "斗地主斗地主斗地主斗地主斗地主", false, "斗地主"},
        {"short account", "bob", false, "bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditBox* box = addBox();
        box->setFontSize(26);
        if (c.password) box->setInputFlag(EditBox::InputFlag::PASSWORD);
        box->setText(c.text.c_str());
        engine::Label* label = textLabel(box);
        const std::string shown = label->getString();
        // One line of a 26-point font is 32 high; two would be 64.
        EXPECT_LE(label->getContentSize().height, 40.0f);
        EXPECT_LE(label->getContentSize().width, 200.0f - 2 * 5.0f);
        ASSERT_GE(shown.size(), c.shownEnd.size());
        EXPECT_EQ(shown.substr(shown.size() - c.shownEnd.size()), c.shownEnd);
        // It drops no more than it must: one more character would not fit.
        const std::string whole = c.password ? dots(c.text.size()) : c.text;
        if (shown != whole) {
            const size_t dropped = whole.size() - shown.size();
            size_t previous = dropped - 1;
            while ((static_cast<unsigned char>(whole[previous]) & 0xC0) == 0x80) --previous;
            // The whole text is still the box's.
            EXPECT_EQ(box->getText(), c.text);
            label->setString(whole.substr(previous));
            EXPECT_GT(label->getContentSize().width, 200.0f - 2 * 5.0f);
        }
    }
    // A box of several lines wraps its text inside the box instead.
    EditBox* several = addBox();
    several->setInputMode(EditBox::InputMode::ANY);
    several->setText("averyveryverylongaccountname01 and more words after it");
    EXPECT_EQ(textLabel(several)->getDimensions(), Size(200, 40));
}

TEST_F(EditBoxTest, PlaceholderShowsOnlyWhileTheTextIsEmpty) {
    EditBox* box = addBox();
    box->setPlaceHolder("account");
    EXPECT_TRUE(implOf(box)->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(implOf(box)->getPlaceholderLabel()->getString(), "account");
    box->setText("bob");
    EXPECT_FALSE(implOf(box)->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(textLabel(box)->isVisible());
    box->setText("");
    EXPECT_TRUE(implOf(box)->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(textLabel(box)->isVisible());
}

TEST_F(EditBoxTest, OneEditingPassReportsEveryStepAndEndsWithReturn) {
    EditBox* box = addBox();
    tap(150, 120);
    ASSERT_TRUE(box->getImpl()->isEditing());
    EXPECT_EQ(responder::current(), &implOf(box)->field());
    EXPECT_TRUE(host.shown);
    EXPECT_FALSE(textLabel(box)->isVisible());

    keys.type("ab").enter();

    const std::vector<std::string> expected = {"began", "changed a", "changed ab", "ended",
                                               "return"};
    EXPECT_EQ(delegate.log, expected);
    EXPECT_FALSE(box->getImpl()->isEditing());
    EXPECT_EQ(responder::current(), nullptr);
    EXPECT_FALSE(host.shown);
    EXPECT_STREQ(box->getText(), "ab");
    EXPECT_TRUE(textLabel(box)->isVisible());
    EXPECT_EQ(textLabel(box)->getString(), "ab");
}

TEST_F(EditBoxTest, ANewBoxIsMultiLineUntilAModeIsSet) {
    EditBox* box = EditBox::create(Size(200, 40), engine::ui::Scale9Sprite::create());
    ASSERT_NE(box, nullptr);
    scene->addChild(box);
    box->setDelegate(&delegate);
    box->openKeyboard();
    keys.type("a").enter().type("b");
    EXPECT_TRUE(box->getImpl()->isEditing());
    box->closeKeyboard();
    EXPECT_STREQ(box->getText(), "a\nb");
    EXPECT_EQ(delegate.log.back(), "return");
}

TEST_F(EditBoxTest, MaximumLengthRefusesTypedAndPastedTextBeyondIt) {
    EditBox* box = addBox();
    box->setMaxLength(3);
    box->openKeyboard();
    keys.type("abcd");
    EXPECT_STREQ(box->getText(), "abc");
    keys.backspace().paste("xy");
    EXPECT_STREQ(box->getText(), "ab") << "a paste that does not fit is refused whole";
    keys.paste("x");
    EXPECT_STREQ(box->getText(), "abx");

    EditBox* unlimited = addBox();
    unlimited->setMaxLength(-1);
    unlimited->openKeyboard();
    const std::string longText(300, 'z');
    keys.paste(longText);
    EXPECT_EQ(unlimited->getText(), longText);
}

TEST(TextEntryFieldTest, LengthIsCountedInUtf16UnitsAndTheCutKeepsWholeCodePoints) {
    const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    EXPECT_EQ(engine::ui::utf16Length("a" + face + "密"), 4u);
    EXPECT_EQ(engine::ui::utf16Prefix("ab" + face, 3), "ab");
    EXPECT_EQ(engine::ui::utf16Prefix("a" + face, 3), "a" + face);

    TextEntryField field(nullptr);
    field.setMaxLength(3);
    ASSERT_TRUE(field.beginEditing());
    EXPECT_TRUE(field.insertText("a" + face));
    EXPECT_FALSE(field.insertText("b"));
    EXPECT_EQ(field.getText(), "a" + face);

    // Text set around the check (an input method replacing a range) is cut at the next
    // change, never through the middle of a surrogate pair.
    field.setMaxLength(-1);
    field.setText("ab" + face + "c");
    field.setMaxLength(3);
    field.deleteBackward();
    EXPECT_EQ(field.getText(), "ab");
}

TEST(TextEntryFieldTest, KeyboardTypesFilterAndObjectReplacementIsStripped) {
    const struct {
        TextEntryField::KeyboardType type;
        const char* typed;
        const char* kept;
    } cases[] = {
        {TextEntryField::KeyboardType::DECIMAL_PAD, "1a.2-", "1.2"},
        {TextEntryField::KeyboardType::PHONE_PAD, "+86*#x 1", "+86*#1"},
        {TextEntryField::KeyboardType::DEFAULT, "a1 密", "a1 密"},
        {TextEntryField::KeyboardType::EMAIL_ADDRESS, "a@b.c", "a@b.c"},
    };
    for (const auto& c : cases) {
        TextEntryField field(nullptr);
        field.setKeyboardType(c.type);
        field.beginEditing();
        field.insertText(c.typed);
        EXPECT_EQ(field.getText(), c.kept) << c.typed;
    }
    TextEntryField field(nullptr);
    field.beginEditing();
    field.insertText(std::string("a") + TextEntryField::kObjectReplacement + "b");
    EXPECT_EQ(field.getText(), "ab");
}

TEST(TextEntryFieldTest, ShouldBeginAndShouldEndCanRefuse) {
    struct Refusing : engine::ui::TextEntryListener {
        bool textEntryShouldBeginEditing(TextEntryField*) override { return allowBegin; }
        bool textEntryShouldEndEditing(TextEntryField*) override { return allowEnd; }
        void textEntryDidEndEditing(TextEntryField*, const std::string&) override { ++ends; }
        bool allowBegin = false;
        bool allowEnd = false;
        int ends = 0;
    } listener;
    TextEntryField field(&listener);
    EXPECT_FALSE(field.beginEditing());
    EXPECT_FALSE(field.insertText("a"));
    listener.allowBegin = true;
    EXPECT_TRUE(field.beginEditing());
    field.pressReturn();
    EXPECT_TRUE(field.isEditing());
    listener.allowEnd = true;
    field.pressReturn();
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(listener.ends, 1);
}

// Every box is an input-method delegate: the keyboard's notices reach them all through the
// dispatcher, and only the editing box that the keyboard covers moves the view.
TEST_F(EditBoxTest, KeyboardNoticesFromTheDispatcherLiftTheViewForTheCoveredEditingBox) {
    EditBox* box = addBox();
    EditBox* high = addBox();
    high->setPosition(Vec2(100, 400));
    EditBox* idle = addBox();
    idle->setPosition(Vec2(400, 50));
    box->openKeyboard();

    engine::IMEDispatcher* dispatcher = engine::IMEDispatcher::sharedDispatcher();
    engine::IMEKeyboardNotificationInfo info;
    info.begin = Rect(0, -216, uitest::kViewWidth, 216);
    info.end = Rect(0, 0, uitest::kViewWidth, 216);  // the phone profile's height
    info.duration = 0.25f;
    dispatcher->dispatchKeyboardWillShow(info);
    dispatcher->dispatchKeyboardDidShow(info);
    EXPECT_FLOAT_EQ(box->getAdjustHeight(), 120);  // 216 - (100 - 4)
    EXPECT_FLOAT_EQ(high->getAdjustHeight(), 0) << "a keyboard below the box changes nothing";
    EXPECT_FLOAT_EQ(idle->getAdjustHeight(), 170) << "covered boxes remember their height";
    ASSERT_EQ(host.moves.size(), 1u) << "only the editing box moves the view";
    EXPECT_FLOAT_EQ(host.moves[0].first, 0.25f);
    EXPECT_FLOAT_EQ(host.moves[0].second, 120);

    std::swap(info.begin, info.end);
    dispatcher->dispatchKeyboardWillHide(info);
    dispatcher->dispatchKeyboardDidHide(info);
    // Each covered box sends its height back negated; the view returns to rest.
    std::vector<float> back;
    for (size_t i = 1; i < host.moves.size(); ++i) back.push_back(host.moves[i].second);
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, (std::vector<float>{-170, -120}));

    // Typed text through the dispatcher reaches nobody: no box attaches.
    dispatcher->dispatchInsertText("x", 1);
    dispatcher->dispatchDeleteBackward();
    EXPECT_STREQ(box->getText(), "");
}

// While the game holds the keyboard itself (the GL view in the slot), typed text goes to the
// dispatcher's attached delegate; a composing run is held until committed and dropped by a
// backspace. A box that opens takes the slot over; the view taking it back ends the box.
TEST_F(EditBoxTest, TheGLViewInTheSlotSendsTextToTheAttachedDelegate) {
    struct Receiver : engine::IMEDelegate {
        bool canAttachWithIME() override { return true; }
        bool canDetachWithIME() override { return true; }
        void insertText(const char* text, size_t length) override {
            log.push_back("insert " + std::string(text, length));
        }
        void deleteBackward() override { log.push_back("delete"); }
        std::vector<std::string> log;
    } receiver;
    ASSERT_TRUE(receiver.attachWithIME());

    responder::setGLView(true);
    EXPECT_EQ(responder::holder(), responder::Holder::GL_VIEW);
    EXPECT_EQ(host.log, (std::vector<std::string>{"show"}));
    keys.type("a").compose("mi").compose("密").commit().compose("zz").backspace().enter();
    const std::vector<std::string> expected = {"insert a", "insert 密", "delete", "insert \n"};
    EXPECT_EQ(receiver.log, expected);

    EditBox* box = addBox();
    box->openKeyboard();
    EXPECT_EQ(responder::holder(), responder::Holder::FIELD);
    keys.type("b");
    EXPECT_STREQ(box->getText(), "b");
    EXPECT_EQ(receiver.log.size(), expected.size());

    responder::setGLView(true);  // the game asks for the keyboard again: the box ends first
    EXPECT_FALSE(box->getImpl()->isEditing());
    EXPECT_EQ(delegate.log.back(), "return");
    EXPECT_EQ(responder::holder(), responder::Holder::GL_VIEW);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "hide"), 0)
        << "the keyboard never went down on the way";
    responder::setGLView(false);
    EXPECT_EQ(responder::holder(), responder::Holder::NONE);
    EXPECT_EQ(host.log.back(), "hide");
    keys.type("c");
    EXPECT_EQ(receiver.log.size(), expected.size());
    receiver.detachWithIME();
}

TEST_F(EditBoxTest, CharactersAndMarkedTextGoOnlyToTheBoxHoldingTheSlot) {
    EditBox* account = addBox("account");
    EditBox* password = addBox("password");
    password->setPosition(Vec2(100, 200));
    password->setInputFlag(EditBox::InputFlag::PASSWORD);

    keys.type("lost");  // nobody holds the slot yet
    account->openKeyboard();
    keys.type("abc");
    password->openKeyboard();  // focus moves: the account box ends first
    keys.compose("mi").compose("密码");
    EXPECT_STREQ(password->getText(), "") << "composing text is not text yet";
    EXPECT_EQ(implOf(password)->field().displayText(), "密码");
    keys.commit().enter();

    EXPECT_STREQ(account->getText(), "abc");
    EXPECT_STREQ(password->getText(), "密码");
    EXPECT_EQ(textLabel(password)->getString(), dots(6));
    const std::vector<std::string> expected = {
        "account:began",  "account:changed a", "account:changed ab", "account:changed abc",
        "account:ended",  "account:return",    "password:began",     "password:changed 密码",
        "password:ended", "password:return"};
    EXPECT_EQ(delegate.log, expected);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "replay"), 1)
        << "the second box asks for the keyboard to be reported again";

    // Backspace drops a composition before it touches the text.
    account->openKeyboard();
    keys.compose("xyz").backspace().backspace();
    account->closeKeyboard();
    EXPECT_STREQ(account->getText(), "ab");
}

TEST_F(EditBoxTest, ATapOutsideEndsEditingBeforeTheTouchIsDispatched) {
    EditBox* box = addBox();
    box->openKeyboard();
    keys.type("a");
    // What the platform does with a tap on the game view: the field resigns first.
    EXPECT_TRUE(responder::endEditingForTouch());
    delegate.log.push_back("touch");
    const std::vector<std::string> expected = {"began", "changed a", "ended", "return", "touch"};
    EXPECT_EQ(delegate.log, expected);
    EXPECT_FALSE(responder::endEditingForTouch());
}

TEST_F(EditBoxTest, PasswordFlagIsNeverUndone) {
    EditBox* box = addBox();
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    box->setInputMode(EditBox::InputMode::EMAIL_ADDRESS);
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->openKeyboard();
    keys.type("pw");
    TextEntryField& field = implOf(box)->field();
    EXPECT_TRUE(field.isSecure());
    EXPECT_EQ(field.copyText(), "") << "nothing is copied out of a secure field";
    EXPECT_EQ(implOf(box)->field().displayText(), dots(2));
    director->drawScene();
    EXPECT_EQ(engine::ui::TextFieldOverlay::existing()->getTextLabel()->getString(), dots(2));
    keys.enter();
    EXPECT_EQ(textLabel(box)->getString(), dots(2));
}

TEST_F(EditBoxTest, LeavingTheSceneEndsEditing) {
    EditBox* box = addBox();
    box->retain();
    box->openKeyboard();
    keys.type("a");
    box->removeFromParent();
    EXPECT_FALSE(box->getImpl()->isEditing());
    EXPECT_EQ(responder::current(), nullptr);
    EXPECT_EQ(delegate.log.back(), "return");
    box->release();
}

TEST_F(EditBoxTest, DestroyingAnEditingBoxEmptiesTheSlot) {
    EditBox* box = EditBox::create(Size(200, 40), nullptr);
    ASSERT_NE(box, nullptr);
    box->openKeyboard();
    EXPECT_NE(responder::current(), nullptr);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();  // the box goes away
    EXPECT_EQ(responder::current(), nullptr);
    keys.type("a");  // reaches nothing, crashes nothing
}

TEST_F(EditBoxTest, NullBackgroundIsAcceptedWithOneLogLine) {
    test_support::StandardOutputCapture capture;
    EditBox* box = EditBox::create(Size(200, 40), nullptr);
    const std::string output = capture.text();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getBackgroundSprite(), nullptr);
    EXPECT_EQ(output, "EditBox: no background sprite, drawing none\n");
    scene->addChild(box);
    box->setContentSize(Size(300, 50));
    director->drawScene();  // visiting with no background must not touch one
}

// The field is drawn on the overlay, after the scene and into the same frame buffer: a layer
// of the scene lying over the box does not hide it. The caret stands after the text, a line
// too long for the box scrolls inside it, and when editing ends the overlay draws nothing.
TEST_F(EditBoxTest, TheEditingFieldIsDrawnOverTheSceneWithItsCaret) {
    constexpr int kWidth = 480;
    constexpr int kHeight = 160;
    useSurface(kWidth, kHeight);
    EditBox* box = addBox();
    box->setFontColor(engine::Color3B(255, 255, 0));
    scene->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), kWidth, kHeight),
                    100);
    const auto yellow = [](const test_support::Rgba& p) {
        return p.r > 160 && p.g > 160 && p.b < 100;
    };
    // The right-most column of the box's row band holding overlay pixels; -1 when none.
    const auto rightmostYellow = [&](const test_support::RgbaImage& image) {
        int right = -1;
        for (int y = 100; y < 140; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (yellow(image.at(x, y))) right = std::max(right, x);
            }
        }
        return right;
    };
    const auto frame = [&](const char* name) {
        director->mainLoop();
        test_support::RgbaImage image = test_support::readPixels(0, 0, kWidth, kHeight);
        if (HasFailure()) {
            test_support::writePng(test_support::pixelFailureDirectory() + "/" + name + ".png",
                                   image);
        }
        return image;
    };

    box->openKeyboard();
    const test_support::RgbaImage empty = frame("overlay_empty");
    // An empty field shows the caret alone, at the text's start (5 in from the box's edge).
    EXPECT_TRUE(yellow(empty.at(105, 120))) << "caret at the start";
    EXPECT_LE(rightmostYellow(empty), 107);

    keys.type("WWW");
    const test_support::RgbaImage typed = frame("overlay_typed");
    const int right = rightmostYellow(typed);
    EXPECT_GT(right, 140) << "the text and then the caret stand right of the start";
    EXPECT_TRUE(engine::ui::TextFieldOverlay::existing()->getCaret()->isVisible())
        << "the caret stays lit without blinking (headless)";

    // A line too long for the box scrolls: its end and the caret stay inside the box, and
    // nothing is drawn beyond the box's right edge (x 300).
    keys.type("WWWWWWWWWWWWWWWWWWWW");
    const test_support::RgbaImage scrolled = frame("overlay_scrolled");
    EXPECT_LT(rightmostYellow(scrolled), 300);
    EXPECT_GT(rightmostYellow(scrolled), 285);
    int beforeBox = 0;
    for (int y = 100; y < 140; ++y) {
        for (int x = 0; x < 100; ++x) beforeBox += yellow(scrolled.at(x, y)) ? 1 : 0;
    }
    EXPECT_EQ(beforeBox, 0) << "the scrolled-out start is clipped at the box's left edge";

    keys.enter();
    const test_support::RgbaImage ended = frame("overlay_ended");
    EXPECT_EQ(rightmostYellow(ended), -1) << "nothing is drawn once editing ended";
}

// In a window the caret blinks: lit for half a second, dark for the next, and lit again
// at once whenever the text changes.
TEST_F(EditBoxTest, TheCaretBlinksInRealTimeAndRelightsOnTyping) {
    EditBox* box = addBox();
    box->openKeyboard();
    auto* overlay = engine::ui::TextFieldOverlay::existing();
    ASSERT_NE(overlay, nullptr);
    auto now = std::chrono::steady_clock::now();
    overlay->setClock([&now] { return now; });
    overlay->setCaretBlinking(true);
    const auto litAfter = [&](int milliseconds) {
        now += std::chrono::milliseconds(milliseconds);
        director->drawScene();
        return overlay->getCaret()->isVisible();
    };
    keys.type("a");
    EXPECT_TRUE(litAfter(0));
    EXPECT_TRUE(litAfter(400));
    EXPECT_FALSE(litAfter(200));  // 0.6 s
    EXPECT_TRUE(litAfter(500));   // 1.1 s
    EXPECT_FALSE(litAfter(500));  // 1.6 s
    keys.type("b");
    EXPECT_TRUE(litAfter(0)) << "typing lights the caret again";
    overlay->setCaretBlinking(false);
    EXPECT_TRUE(litAfter(500)) << "without blinking the caret stays lit";
    overlay->setClock({});
}

}  // namespace
