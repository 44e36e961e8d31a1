#include "game/Net/GlobalUserData.h"

GlobalUserData* GlobalUserData::Instance() {
    // Never destroyed: screens may still read it while the process exits.
    static GlobalUserData* instance = new GlobalUserData();
    return instance;
}
