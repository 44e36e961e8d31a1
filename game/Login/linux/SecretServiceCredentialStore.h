#pragma once
// The credential store over the desktop session's Secret Service (org.freedesktop.secrets,
// through libsecret): each password is an item of the default collection, found by the
// attribute "account" under the schema kSecretSchemaName. Built when pkg-config finds
// libsecret-1; without it connecting always finds no service.

#include <memory>

#include "game/Login/CredentialStore.h"

constexpr const char* kSecretSchemaName = "org.ddz.FightTheLandlord.Password";

// A store over the session's Secret Service, or null when the program has no libsecret, the
// process has no session bus, or no Secret Service answers on it. Nothing asks the bus when
// the environment names no session bus, so a machine without one is never kept waiting.
std::unique_ptr<CredentialStore> connectSecretServiceCredentialStore();
