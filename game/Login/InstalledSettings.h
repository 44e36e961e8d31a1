#pragma once
// The settings file of the system as the program installed it at start, for the hall: the
// login servers it signs in with, the web bases its pages open. Null until installed (a
// program without a usable file, or a test that installs none): the hall then cannot sign in.
//
// Main thread only.

#include "game/Settings/SystemSettings.h"

// Keeps a copy of the settings for the rest of the run, replacing any installed before.
void installSystemSettings(const SystemSettings& settings);
// Forgets them (tests).
void clearInstalledSystemSettings();
// The installed settings, or null.
const SystemSettings* installedSystemSettings();
