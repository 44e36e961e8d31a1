// The credential stores: the process-only store, the choice of the process-wide store on a
// machine without a session bus, and the Secret Service store where one answers.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "game/Login/CredentialStore.h"
#include "game/Login/ProcessCredentialStore.h"
#include "game/Login/linux/SecretServiceCredentialStore.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

  private:
    const char* _name;
    std::optional<std::string> _old;
};

// set, get, replace and erase, the same for every store.
void expectRoundTrip(CredentialStore& store, const std::string& account) {
    const std::string other = account + "-other";
    EXPECT_EQ(store.get(account), "");
    EXPECT_TRUE(store.set(account, "first 密码"));
    EXPECT_TRUE(store.set(other, "another"));
    EXPECT_EQ(store.get(account), "first 密码");
    EXPECT_TRUE(store.set(account, "second"));
    EXPECT_EQ(store.get(account), "second");
    EXPECT_TRUE(store.erase(account));
    EXPECT_EQ(store.get(account), "");
    EXPECT_TRUE(store.erase(account));  // nothing left: still done
    EXPECT_EQ(store.get(other), "another");
    EXPECT_TRUE(store.erase(other));
}

TEST(CredentialStore, TheProcessStoreKeepsOnePasswordPerAccount) {
    ProcessCredentialStore store;
    expectRoundTrip(store, "bob");
    EXPECT_EQ(store.get(""), "");
}

TEST(CredentialStore, WithoutASessionBusTheSharedStoreLastsForTheProcessOnly) {
    test_support::ScratchDirectory runtime;
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ScopedVariable dir("XDG_RUNTIME_DIR", runtime.path().c_str());
    CredentialStore::setShared(nullptr);
    test_support::StandardOutputCapture log;
    EXPECT_EQ(connectSecretServiceCredentialStore(), nullptr);
    CredentialStore* store = CredentialStore::shared();
    // Asking a bus that is not named makes GIO try to start one and wait for D-Bus's own
    // time-out of 25 s: the store must not ask at all.
    EXPECT_EQ(log.text().find("no session bus"), std::string::npos)
        << "the store asked for a session bus: " << log.text();
    ASSERT_NE(store, nullptr);
    EXPECT_STREQ(store->backendName(), "this run only");
    EXPECT_EQ(CredentialStore::shared(), store);  // chosen once
    EXPECT_NE(log.text().find("no Secret Service"), std::string::npos);
    CredentialStore::setShared(nullptr);
}

TEST(CredentialStore, TheSecretServiceStoreKeepsPasswordsWhereOneAnswers) {
    std::unique_ptr<CredentialStore> store = connectSecretServiceCredentialStore();
    if (!store) GTEST_SKIP() << "no Secret Service answers on this session's bus";
    EXPECT_STREQ(store->backendName(), "Secret Service");
    expectRoundTrip(*store, "ddz-test-" + std::to_string(getpid()));
}

}  // namespace
