/*
 * Exercises the shared IME dispatcher through Recorder delegates, which log every hook they
 * receive into one vector. Keyboard show and hide notices go to every listed delegate, newest
 * first, and they still work when a delegate is destroyed during the dispatch. Typed text and
 * backspace reach only the one attached delegate. Attaching needs the newcomer's canAttachWithIME
 * and the current holder's canDetachWithIME. Each test destroys its delegates before it returns,
 * because the dispatcher is a process-wide singleton. A death test checks that every call is inert
 * after tearDown.
 */
#include "engine/core/IMEDispatcher.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::IMEDispatcher;
using engine::IMEKeyboardNotificationInfo;

// A delegate that records what reaches it into a shared log and can be told to accept
// attaching and detaching.
class Recorder : public engine::IMEDelegate {
  public:
    // The log is borrowed, not owned; it must outlive the recorder.
    Recorder(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}

    // Both flags start false, so a fresh recorder refuses to attach or to let go.
    bool canAttach = false;
    bool canDetach = false;
    Recorder* removeOnShow = nullptr;  // unregistered (destroyed) when told of the keyboard

    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { _log->push_back(_name + " attached"); }
    void didDetachWithIME() override { _log->push_back(_name + " detached"); }
    void insertText(const char* text, size_t length) override {
        // Exactly length bytes are copied, so the text needs no terminating NUL.
        _log->push_back(_name + " insert " + std::string(text, length));
    }
    void deleteBackward() override { _log->push_back(_name + " delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override {
        _log->push_back(_name + " willShow");
        // The victim is deleted in the middle of the dispatch. Clearing the pointer keeps a second
        // willShow from deleting it twice.
        if (removeOnShow != nullptr) {
            delete removeOnShow;
            removeOnShow = nullptr;
        }
    }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override {
        _log->push_back(_name + " didHide");
    }

  private:
    std::string _name;
    std::vector<std::string>* _log;
};

// One dispatcher instance serves every test in the process.
IMEDispatcher* dispatcher() { return IMEDispatcher::sharedDispatcher(); }

TEST(IMEDispatcherTest, RegisteringTwiceKeepsOneEntry) {
    std::vector<std::string> log;
    Recorder a("a", &log);
    dispatcher()->addDelegate(&a);  // already listed by its constructor
    IMEKeyboardNotificationInfo info;
    // didHide goes to every listed delegate, so it shows how many entries a has; one line means
    // one entry.
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, std::vector<std::string>{"a didHide"});
}

TEST(IMEDispatcherTest, NotificationsReachNewestFirstAndSurviveRemovalDuringDispatch) {
    std::vector<std::string> log;
    Recorder first("first", &log);
    auto* second = new Recorder("second", &log);
    Recorder third("third", &log);
    IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardDidHide(info);
    // Construction order first, second, third is reported in reverse.
    EXPECT_EQ(log, (std::vector<std::string>{"third didHide", "second didHide", "first didHide"}));

    // The newest destroys the middle one while being told; the middle one is skipped.
    log.clear();
    // During willShow, third deletes second before the dispatch reaches it.
    third.removeOnShow = second;
    dispatcher()->dispatchKeyboardWillShow(info);
    // second is skipped rather than called after deletion, and first is still reached.
    EXPECT_EQ(log, (std::vector<std::string>{"third willShow", "first willShow"}));
}

TEST(IMEDispatcherTest, DefaultDelegatesNeverAttachSoTypedTextIsDropped) {
    std::vector<std::string> log;
    Recorder a("a", &log);
    // canAttach is false, so the attempt fails and no delegate holds the input.
    EXPECT_FALSE(a.attachWithIME());
    dispatcher()->dispatchInsertText("x", 1);
    dispatcher()->dispatchDeleteBackward();
    // With nothing attached, the insert and the delete reach no one.
    EXPECT_TRUE(log.empty());
}

TEST(IMEDispatcherTest, AttachDetachAndSwitch) {
    std::vector<std::string> log;
    Recorder a("a", &log);
    Recorder b("b", &log);
    a.canAttach = true;
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME());  // already attached: true, no second hook
    dispatcher()->dispatchInsertText("hi", 2);
    // Empty text and null text are dropped, so only "a insert hi" is logged.
    dispatcher()->dispatchInsertText("", 0);
    dispatcher()->dispatchInsertText(nullptr, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a attached", "a insert hi"}));

    // b cannot take over while a refuses to let go.
    log.clear();
    b.canAttach = true;
    // The switch fails because a still answers canDetach false.
    EXPECT_FALSE(b.attachWithIME());
    a.canDetach = true;
    // The switch logs a's detach before b's attach.
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ(log, (std::vector<std::string>{"a detached", "b attached"}));

    // Detaching a stranger fails; detaching the attached one succeeds.
    log.clear();
    // a is no longer attached, so detaching it is refused.
    EXPECT_FALSE(a.detachWithIME());
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(nullptr));
    b.canDetach = true;
    EXPECT_TRUE(b.detachWithIME());
    // After b detaches, the backspace reaches no one and adds no line.
    dispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(log, std::vector<std::string>{"b detached"});
}

TEST(IMEDispatcherTest, DestroyingTheAttachedDelegateClearsTheAttachmentSilently) {
    std::vector<std::string> log;
    auto* a = new Recorder("a", &log);
    a->canAttach = true;
    a->canDetach = true;
    ASSERT_TRUE(a->attachWithIME());
    // Deleting the attached delegate logs no "detached" line, and the later text reaches no one.
    delete a;
    dispatcher()->dispatchInsertText("x", 1);
    EXPECT_EQ(log, std::vector<std::string>{"a attached"});

    // An unlisted delegate cannot attach.
    Recorder b("b", &log);
    b.canAttach = true;
    // Once unlisted, b is refused even though canAttach is true.
    dispatcher()->removeDelegate(&b);
    EXPECT_FALSE(b.attachWithIME());
}

// After the exit-time tear-down every call is harmless, also a delegate's destructor.
TEST(IMEDispatcherDeathTest, CallsAfterTearDownDoNothing) {
    // With the threadsafe style the child re-runs the test binary, so it starts with its own fresh
    // dispatcher.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit codes 2, 3 and 4 tell which check failed. std::_Exit skips exit handlers and static
    // destructors, so only the code in the block touches the torn-down dispatcher. The log must
    // end as just "a attached": no insert, notice or detach line may be added after tearDown.
    EXPECT_EXIT(
        {
            std::vector<std::string> log;
            auto* a = new Recorder("a", &log);
            a->canAttach = true;
            a->attachWithIME();
            IMEDispatcher::tearDown();
            if (!dispatcher()->isTornDown()) std::_Exit(2);
            IMEKeyboardNotificationInfo info;
            dispatcher()->dispatchInsertText("x", 1);
            dispatcher()->dispatchDeleteBackward();
            dispatcher()->dispatchKeyboardWillShow(info);
            dispatcher()->addDelegate(a);
            if (a->attachWithIME()) std::_Exit(3);
            delete a;
            Recorder late("late", &log);
            std::_Exit(log == std::vector<std::string>{"a attached"} ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
