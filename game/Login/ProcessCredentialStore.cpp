/*
 * Keeps account passwords in an in-memory map that implements CredentialStore. Each stored value
 * is zeroed before it is replaced, erased or destroyed.
 */
#include "game/Login/ProcessCredentialStore.h"

namespace {

// Overwrites the text's bytes through a volatile pointer, so the wipe is not optimised away.
void wipe(std::string& text) {
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
    text.clear();
}

}  // namespace

ProcessCredentialStore::~ProcessCredentialStore() {
    for (auto& entry : _secrets) wipe(entry.second);
}

std::string ProcessCredentialStore::get(const std::string& account) {
    const auto found = _secrets.find(account);
    // A missing account gives empty text, which cannot be told apart from an empty stored
    // password.
    return found == _secrets.end() ? std::string() : found->second;
}

bool ProcessCredentialStore::set(const std::string& account, const std::string& secret) {
    // operator[] creates an empty entry for a new account, so the wipe that follows has nothing to
    // clear.
    std::string& kept = _secrets[account];
    wipe(kept);
    kept = secret;
    return true;
}

bool ProcessCredentialStore::erase(const std::string& account) {
    const auto found = _secrets.find(account);
    // Erasing an account that is not stored still counts as success.
    if (found == _secrets.end()) return true;
    wipe(found->second);
    _secrets.erase(found);
    return true;
}
