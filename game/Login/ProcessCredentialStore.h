#pragma once
// ProcessCredentialStore: the credential store of a machine without a Secret Service. It
// keeps passwords in this process's memory only (nothing on disk), so they last until the
// program ends; a forgotten or replaced password is wiped before its memory is released.
// Tests use it as an in-memory store too.

#include <map>
#include <string>

#include "game/Login/CredentialStore.h"

class ProcessCredentialStore : public CredentialStore {
  public:
    ProcessCredentialStore() = default;
    ~ProcessCredentialStore() override;

    std::string get(const std::string& account) override;
    bool set(const std::string& account, const std::string& secret) override;
    bool erase(const std::string& account) override;
    const char* backendName() const override { return "this run only"; }
    bool keepsAcrossRuns() const override { return false; }

  private:
    std::map<std::string, std::string> _secrets;
};
