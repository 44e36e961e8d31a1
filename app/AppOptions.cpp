/*
 * Parses ddz's command line in one left-to-right pass into AppOptions, and returns run true only
 * when every argument passed and the table-dependent options have their --table. Each mistake
 * prints one line to standard error through mistake() and returns exit status 2 with run false.
 * --help prints the usage to standard output and returns at once with run false and status 0,
 * ignoring later arguments. Value-taking options consume the next argument before any check, so a
 * value that looks like an option is still taken as the value.
 */
#include "app/AppOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

const char* const kAppUsage =
    "[--headless | --window] [--frames N] [--capture FILE.png] [--input-script FILE] "
    "[--signal-first-frame] [--table classic|regional [--self-play] [--capture-dir DIR]] "
    "[--check-only]";

namespace {

// Exit status for every rejected command line.
constexpr int kMistake = 2;
constexpr const char* kSelfPlay = "--self-play";
// The option's first name, kept so that commands written for it still run.
constexpr const char* kSelfPlayAlias = "--autoplay";

// The text as a message shows it: quoted, control bytes escaped.
std::string quoted(const std::string& text) {
    // Example: "a" TAB "b" becomes 'a\x09b', which keeps the message on one line; bytes from 0x80
    // up are copied unchanged.
    std::string out = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// One line, the usage on the same line where the arguments went astray.
AppOptionsResult mistake(const std::string& message, bool withUsage) {
    // The usage is appended for mistakes about which arguments were given (missing value, unknown
    // option, conflicting or orphan option), but not for a bad value.
    if (withUsage)
        std::fprintf(stderr, "ddz: %s; usage: ddz %s\n", message.c_str(), kAppUsage);
    else
        std::fprintf(stderr, "ddz: %s\n", message.c_str());
    AppOptionsResult result;
    result.exitStatus = kMistake;
    return result;
}

// A whole decimal number from 1 to the maximum, digits only.
bool readFrames(const std::string& text, unsigned long& frames) {
    // At most 7 digits keeps strtoul far from overflow, and the range check bounds the rest.
    // Example: "0" passes the digit test but fails value < 1; "1000001" has 7 digits but is over
    // kMaxFrames.
    if (text.empty() || text.size() > 7) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (errno != 0 || value < 1 || value > AppOptions::kMaxFrames) return false;
    frames = value;
    return true;
}

// Whether the name ends in ".png", in any case: the capture is always PNG data.
bool namesPng(const std::string& name) {
    constexpr std::size_t kSuffix = 4;
    // A name that is exactly ".png" has no stem and is refused; "Shot.PNG" is accepted after
    // lowercasing.
    if (name.size() <= kSuffix) return false;
    std::string suffix = name.substr(name.size() - kSuffix);
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".png";
}

}  // namespace

AppOptionsResult parseAppOptions(int argc, char** argv) {
    AppOptionsResult result;
    AppOptions& options = result.options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The value is taken before dispatch, so "--capture --frames" takes "--frames" as the file
        // name, which is then refused for not ending in .png.
        const bool takesValue = arg == "--frames" || arg == "--capture" ||
                                arg == "--input-script" || arg == "--table" ||
                                arg == "--capture-dir";
        std::string value;
        if (takesValue) {
            if (i + 1 >= argc) return mistake(arg + " needs a value", true);
            value = argv[++i];
        }
        // --help ends parsing immediately, before any later mistake is seen.
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: ddz %s\n", kAppUsage);
            return result;
        } else if (arg == "--headless" || arg == "--window") {
            const auto surface =
                arg == "--headless" ? AppOptions::Surface::Headless : AppOptions::Surface::Window;
            // Repeating the same surface option is allowed; only the other one conflicts.
            if (options.surface != AppOptions::Surface::FromEnvironment &&
                options.surface != surface) {
                return mistake("--headless and --window exclude each other", true);
            }
            options.surface = surface;
        } else if (arg == "--frames") {
            if (!readFrames(value, options.frames)) {
                return mistake("--frames takes a whole number from 1 to " +
                                   std::to_string(AppOptions::kMaxFrames) + ", not " +
                                   quoted(value),
                               false);
            }
        } else if (arg == "--capture" || arg == "--input-script") {
            if (value.empty()) return mistake(arg + " takes a file name, not ''", false);
            if (arg == "--capture" && !namesPng(value))
                return mistake(
                    "--capture writes PNG: its file name ends in .png, not " + quoted(value),
                    false);
            (arg == "--capture" ? options.capture : options.inputScript) = value;
        } else if (arg == "--signal-first-frame") {
            options.signalFirstFrame = true;
        } else if (arg == "--check-only") {
            options.checkOnly = true;
        } else if (arg == "--table") {
            if (value != "classic" && value != "regional")
                return mistake("--table takes classic or regional, not " + quoted(value), false);
            // A repeated value-taking option keeps its last value.
            options.table = value;
        } else if (arg == kSelfPlay || arg == kSelfPlayAlias) {
            options.selfPlay = true;
            // Kept so that the needs-table message names the spelling actually typed.
            options.selfPlaySpelling = arg;
        } else if (arg == "--capture-dir") {
            if (value.empty()) return mistake("--capture-dir takes a directory, not ''", false);
            options.captureDir = value;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return mistake("unknown option " + quoted(arg), true);
        } else {
            return mistake("unexpected argument " + quoted(arg), true);
        }
    }
    // Checked after the loop, so --table may come before or after --self-play and --capture-dir.
    if ((options.selfPlay || !options.captureDir.empty()) && options.table.empty())
        return mistake(
            (options.selfPlay ? options.selfPlaySpelling : std::string("--capture-dir")) +
                " needs --table",
            true);
    result.run = true;
    return result;
}
