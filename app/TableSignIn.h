#pragma once
// TableSignIn: how `ddz --table classic` (or regional) reaches a room before the hall signs in
// by itself: one account logon on the login server of the settings file (the local servers'
// demo account), whose reply gives the user's record and the rooms of every game; the classic
// rooms (kind 211) are what the classic scene is made with, the regional ones (kind 218) the
// regional scene. The user's record goes into
// GlobalUserData, as the hall's sign-in leaves it.
//
// Blocking, on the main thread, before the run loop starts; bounded by a few seconds.

#include <optional>
#include <string>
#include <vector>

#include "game/Login/GameSceneFactory.h"
#include "game/Settings/SystemSettings.h"

struct TableSignInResult {
    std::vector<tagGameServer> classicRooms;
    std::vector<tagGameServer> regionalRooms;
    std::string failure;  // empty on success; a list may still be empty
};

// Signs in with the account and password (UTF-8) on the settings' first login host.
TableSignInResult signInForTable(const SystemSettings& settings, const std::string& account,
                                 const std::string& password);
