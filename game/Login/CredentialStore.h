#pragma once
// CredentialStore: where the hall remembers the password of the account it signs in with, by
// account name. Never the user-defaults store, which is a plain file.
//
// The process-wide store is chosen at its first use: the session's Secret Service (libsecret)
// when the program was built with it and one answers; otherwise a store that keeps the
// password in this process's memory only, so that without a Secret Service a remembered
// password lasts until the program ends. Tests put a store of their own in its place.
//
// Implementations never log a secret. Main thread only.

#include <memory>
#include <string>

class CredentialStore {
  public:
    virtual ~CredentialStore() = default;

    // The password remembered for the account, or empty.
    virtual std::string get(const std::string& account) = 0;
    // Remembers (or replaces) the account's password; false, after one log line, when the
    // store refused it.
    virtual bool set(const std::string& account, const std::string& secret) = 0;
    // Forgets the account's password; true when nothing is left for it.
    virtual bool erase(const std::string& account) = 0;
    // Names the backend in the log and the user's words ("Secret Service").
    virtual const char* backendName() const = 0;
    // Whether a password set() keeps is still there when the program starts again.
    virtual bool keepsAcrossRuns() const = 0;

    // True the first time it is asked of a store that keeps nothing across runs, false after
    // and for any other store: the player is told once per run, not at every sign-in.
    bool firstNoticeOfForgetting();

    // The process-wide store, chosen at the first call (see above; the choice is logged once).
    static CredentialStore* shared();
    // Replaces the process-wide store; null makes the next shared() choose again.
    static void setShared(std::unique_ptr<CredentialStore> store);

  private:
    bool _forgettingNoticed = false;
};
