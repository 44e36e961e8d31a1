/*
 * Holds the process-wide credential store in a function-local pointer that shared() fills on first
 * use: the Secret Service store when connecting yields one, otherwise the in-memory store, logging
 * the choice. setShared() overwrites the same pointer, and firstNoticeOfForgetting() keeps a
 * per-store flag.
 */
#include "game/Login/CredentialStore.h"

#include "engine/log/Log.h"
#include "game/Login/ProcessCredentialStore.h"
#include "game/Login/linux/SecretServiceCredentialStore.h"

namespace {

std::unique_ptr<CredentialStore>& sharedStore() {
    static std::unique_ptr<CredentialStore> store;
    return store;
}

}  // namespace

CredentialStore* CredentialStore::shared() {
    std::unique_ptr<CredentialStore>& store = sharedStore();
    if (!store) {
        store = connectSecretServiceCredentialStore();
        if (store) {
            engine::log("CredentialStore: remembered passwords are kept by the Secret Service");
        } else {
            store = std::make_unique<ProcessCredentialStore>();
            engine::log(
                "CredentialStore: no Secret Service: a remembered password lasts until "
                "the program ends");
        }
    }
    return store.get();
}

bool CredentialStore::firstNoticeOfForgetting() {
    // A store that keeps passwords across runs never sets the flag, so it answers false every
    // time.
    if (keepsAcrossRuns() || _forgettingNoticed) return false;
    _forgettingNoticed = true;
    return true;
}

void CredentialStore::setShared(std::unique_ptr<CredentialStore> store) {
    sharedStore() = std::move(store);
}
