/*
 * Keeps one pair of endpoint and certificate file in a function-local static for the whole run,
 * replaced whole on install and emptied on clear; the getters return references to it.
 */
#include "game/Login/AccountInterface.h"

namespace {

struct Installed {
    std::string endpoint;
    std::string caFile;
};

Installed& installed() {
    static Installed value;
    return value;
}

}  // namespace

void installAccountInterface(const std::string& endpoint, const std::string& caFile) {
    installed() = Installed{endpoint, caFile};
}

void clearAccountInterface() { installed() = Installed{}; }

const std::string& accountEndpoint() { return installed().endpoint; }

const std::string& accountCaFile() { return installed().caFile; }
