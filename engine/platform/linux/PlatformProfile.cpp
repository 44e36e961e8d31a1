/*
 * Builds the process's platform profile (screen, scale, idiom, system version, orientation,
 * languages, keyboard height). Values come first from a key = value file named by DDZ_PROFILE,
 * then from one DDZ_PROFILE_<KEY> variable per key, with later values replacing earlier ones.
 * Every value passes through apply, which validates it; a rejected value leaves the previous one
 * in place, with a log line. The result lives in one static made on the first current() call, and
 * setCurrent replaces it wholesale.
 */
#include "engine/platform/linux/PlatformProfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "engine/core/RegularFile.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/EscapedText.h"

namespace engine {
namespace {

const char* const kFileVariable = "DDZ_PROFILE";
const char* const kVariablePrefix = "DDZ_PROFILE_";
// The only keys apply knows; fromEnvironment looks up one variable for each.
const char* const kKeys[] = {"screen",      "scale",     "idiom",          "system_version",
                             "orientation", "languages", "keyboard_height"};

// Returns empty for a string made only of spaces, tabs and line ends.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<float> parseNumber(const std::string& text, float low, float high) {
    if (text.empty()) {
        return std::nullopt;
    }
    // errno is reset so that an out-of-range result (ERANGE) from this call alone rejects the
    // value.
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Rejects trailing text such as "2.5x"; isfinite catches "nan", which compares false with both
    // bounds and would otherwise pass the range check.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Accepts digits separated by single dots, starting with a digit and not ending in a dot: "14.2"
// passes, while "14..2", ".5" and "14." do not.
bool isSystemVersion(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())) ||
        text.back() == '.') {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Index 0 is a digit, so text[i - 1] is only read for i of 1 or more.
        const bool dotAfterDigit = c == '.' && text[i - 1] != '.';
        if (!std::isdigit(static_cast<unsigned char>(c)) && !dotAfterDigit) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> splitLanguages(const std::string& text) {
    std::vector<std::string> languages;
    std::stringstream stream(text);
    std::string item;
    // Any malformed item empties the whole result, so "en,,fr" (with its empty item) keeps the
    // previous list; a trailing comma yields no extra item.
    while (std::getline(stream, item, ',')) {
        item = trim(item);
        const bool wellFormed = !item.empty() && std::all_of(item.begin(), item.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
        if (!wellFormed) {
            return {};
        }
        languages.push_back(item);
    }
    return languages;
}

PlatformProfile& processProfile() {
    // Built from the environment on first use and changed afterwards only by setCurrent.
    static PlatformProfile profile = PlatformProfile::fromEnvironment();
    return profile;
}

}  // namespace

const PlatformProfile& PlatformProfile::current() { return processProfile(); }

void PlatformProfile::setCurrent(const PlatformProfile& profile) { processProfile() = profile; }

PlatformProfile PlatformProfile::fromEnvironment() {
    PlatformProfile profile;
    if (const char* path = std::getenv(kFileVariable); path && *path) {
        profile.applyFile(path);
    }
    for (const char* key : kKeys) {
        std::string variable = kVariablePrefix;
        // "system_version" becomes DDZ_PROFILE_SYSTEM_VERSION.
        for (const char* c = key; *c; ++c) {
            variable += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        }
        if (const char* value = std::getenv(variable.c_str())) {
            // Variables are applied after the file, so they win over it.
            profile.apply(key, value);
        }
    }
    return profile;
}

bool PlatformProfile::applyFile(const std::string& path) {
    const std::string shownPath = escapeForLog(path);
    // Read without waiting, so a named pipe in $DDZ_PROFILE cannot hold the start.
    const RegularFileContents file = readRegularFile(path, kMaxFileBytes);
    if (file.status == RegularFileStatus::NotRegular) {
        log("PlatformProfile: \"%s\" is not a regular file; the profile keeps its values",
            shownPath.c_str());
        return false;
    }
    if (file.status == RegularFileStatus::TooLarge) {
        log("PlatformProfile: \"%s\" is larger than %zu bytes, not a profile; the profile keeps "
            "its values",
            shownPath.c_str(), kMaxFileBytes);
        return false;
    }
    if (!file.read()) {
        log("PlatformProfile: cannot read \"%s\"; the profile keeps its values", shownPath.c_str());
        return false;
    }
    const std::string& text = file.bytes;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Everything from the first '#' onward is a comment: "scale = 2 # retina" yields key
        // "scale" and value "2".
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            log("PlatformProfile: %s:%d is not \"key = value\"", shownPath.c_str(), lineNumber);
            continue;
        }
        // A rejected value is logged by apply and the rest of the file still applies; the function
        // returns true once the file was read.
        apply(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
    return true;
}

bool PlatformProfile::apply(const std::string& key, const std::string& rawValue) {
    const std::string value = trim(rawValue);
    bool accepted = false;
    if (key == "screen") {
        const auto cross = value.find_first_of("xX");
        if (cross != std::string::npos) {
            const auto width = parseNumber(value.substr(0, cross), 1.0f, kMaxScreenPoints);
            const auto height = parseNumber(value.substr(cross + 1), 1.0f, kMaxScreenPoints);
            if (width && height) {
                // "750x1334" and "1334X750" both store 1334 as the long side and 750 as the short;
                // orientation later decides which one is the width.
                const float longSide = std::max(*width, *height);
                // Checked against the scale in force; a later scale is checked against this side
                // in turn.
                if (!fitsInPixels(longSide, _contentScale, key, value)) return false;
                _screenLong = longSide;
                _screenShort = std::min(*width, *height);
                accepted = true;
            }
        }
    } else if (key == "scale") {
        if (const auto scale = parseNumber(value, 1.0f, kMaxContentScale)) {
            // Checked against the long side in force.
            if (!fitsInPixels(_screenLong, *scale, key, value)) return false;
            _contentScale = *scale;
            accepted = true;
        }
    } else if (key == "idiom") {
        if (value == "phone" || value == "tablet") {
            _idiom = value == "phone" ? Idiom::Phone : Idiom::Tablet;
            accepted = true;
        }
    } else if (key == "system_version") {
        if (isSystemVersion(value)) {
            _systemVersion = value;
            accepted = true;
        }
    } else if (key == "orientation") {
        if (value == "landscape" || value == "portrait") {
            _orientation = value == "landscape" ? Orientation::Landscape : Orientation::Portrait;
            accepted = true;
        }
    } else if (key == "languages") {
        auto languages = splitLanguages(value);
        if (!languages.empty()) {
            _languages = std::move(languages);
            accepted = true;
        }
    } else if (key == "keyboard_height") {
        if (const auto height = parseNumber(value, 0.0f, kMaxScreenPoints)) {
            _keyboardHeight = *height;
            // Records that a height was given; 0 is an accepted height.
            _keyboardHeightGiven = true;
            accepted = true;
        }
    } else {
        // An unknown key returns here without the invalid-value message below.
        log("PlatformProfile: unknown setting \"%s\"", escapeForLog(key).c_str());
        return false;
    }
    if (!accepted) {
        log("PlatformProfile: \"%s\" is not a valid %s; keeping the previous value",
            escapeForLog(value).c_str(), key.c_str());
    }
    return accepted;
}

bool PlatformProfile::fitsInPixels(float longSidePoints, float scale, const std::string& key,
                                   const std::string& value) const {
    // Whole points times the scale, as the view sizes its surface.
    const float pixels = std::floor(std::floor(longSidePoints) * scale);
    if (pixels <= static_cast<float>(kMaxScreenPixels)) return true;
    log("PlatformProfile: %s %s would make the screen %.0f pixels long, more than %d; keeping "
        "the previous value",
        key.c_str(), escapeForLog(value).c_str(), static_cast<double>(pixels), kMaxScreenPixels);
    return false;
}

float PlatformProfile::screenWidth() const {
    return _orientation == Orientation::Landscape ? _screenLong : _screenShort;
}

float PlatformProfile::screenHeight() const {
    return _orientation == Orientation::Landscape ? _screenShort : _screenLong;
}

// Truncates: 375 points at scale 2.5 give 937 pixels.
int PlatformProfile::pixelWidth() const { return static_cast<int>(screenWidth() * _contentScale); }

int PlatformProfile::pixelHeight() const {
    return static_cast<int>(screenHeight() * _contentScale);
}

// atoi stops at the first dot, so "14.2" gives 14.
int PlatformProfile::systemMajorVersion() const { return std::atoi(_systemVersion.c_str()); }

}  // namespace engine
