/*
 * Keeps one optional copy of the settings in a function-local static, made on first use; the
 * getter returns null while it is empty.
 */
#include "game/Login/InstalledSettings.h"

#include <optional>

namespace {

std::optional<SystemSettings>& installed() {
    static std::optional<SystemSettings> settings;
    return settings;
}

}  // namespace

void installSystemSettings(const SystemSettings& settings) { installed() = settings; }

void clearInstalledSystemSettings() { installed().reset(); }

const SystemSettings* installedSystemSettings() { return installed() ? &*installed() : nullptr; }
