// The program was built without libsecret: there is never a Secret Service to talk to.
#include "game/Login/linux/SecretServiceCredentialStore.h"

std::unique_ptr<CredentialStore> connectSecretServiceCredentialStore() { return nullptr; }
