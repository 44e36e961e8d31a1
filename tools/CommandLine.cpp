/*
 * A small command-line parser for tools. Callers register options, each a name, whether it takes a
 * value, and a store function writing into a variable the caller owns, plus at most one operand,
 * then call parse. parse walks argv once, matches each dash argument exactly by name, and reports
 * the first mistake to stderr with status kMistake. Help sets status 0 instead. Targets are held
 * by reference, so they must outlive parse.
 */
#include "tools/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tools {

namespace {

constexpr int kMistake = 2;

// Rejects empty text, signs and spaces. strtoull alone would skip leading whitespace and wrap a
// leading '-' into a huge value.
bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// %g keeps bounds short in messages: 0.5 shows as "0.5" and 100 as "100".
std::string show(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

CommandLine::CommandLine(std::string program, std::string usage)
    : _program(std::move(program)), _usage(std::move(usage)) {}

void CommandLine::flag(const std::string& name, bool& target) {
    _options.push_back({name, false, [&target](const std::string&, std::string&) {
                            target = true;
                            return true;
                        }});
}

void CommandLine::text(const std::string& name, std::string& target) {
    _options.push_back({name, true, [&target](const std::string& value, std::string&) {
                            target = value;
                            return true;
                        }});
}

void CommandLine::count(const std::string& name, unsigned long& target, unsigned long min,
                        unsigned long max) {
    // The range text is built once, at registration, and captured by copy into the store function.
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    _options.push_back(
        {name, true, [&target, min, max, range](const std::string& value, std::string& why) {
             // `why` is set before any check, so every false return carries the expected range.
             why = "takes a whole number from " + range;
             if (!allDigits(value)) return false;
             errno = 0;
             // An overflowing value such as "99999999999999999999" sets ERANGE and is rejected
             // rather than clamped.
             const unsigned long long read = std::strtoull(value.c_str(), nullptr, 10);
             if (errno == ERANGE || read < min || read > max) return false;
             target = static_cast<unsigned long>(read);
             return true;
         }});
}

void CommandLine::number(const std::string& name, float& target, float min, float max) {
    const std::string range = show(min) + " to " + show(max);
    _options.push_back(
        {name, true, [&target, min, max, range](const std::string& value, std::string& why) {
             why = "takes a number from " + range;
             // strtof would skip leading whitespace, so a leading space is refused here. Empty
             // text is refused too.
             if (value.empty() || std::isspace(static_cast<unsigned char>(value[0]))) {
                 return false;
             }
             char* end = nullptr;
             const float read = std::strtof(value.c_str(), &end);
             // `end` not at the terminator rejects trailing text such as "1.5x". isfinite rejects
             // "inf" and "nan", which strtof accepts.
             if (*end != '\0' || !std::isfinite(read) || read < min || read > max) {
                 return false;
             }
             target = read;
             return true;
         }});
}

void CommandLine::operand(const std::string& what, std::string& target) {
    // A second call replaces the first; only one operand is ever accepted.
    _operandName = what;
    _operand = &target;
}

const CommandLine::Option* CommandLine::find(const std::string& name) const {
    for (const Option& option : _options) {
        // Names are compared exactly, and the first option registered under a name wins.
        if (option.name == name) return &option;
    }
    return nullptr;
}

bool CommandLine::fail(const std::string& message, bool withUsage) {
    std::fprintf(stderr, "%s: %s\n", _program.c_str(), message.c_str());
    if (withUsage) std::fprintf(stderr, "usage: %s %s\n", _program.c_str(), _usage.c_str());
    _exitStatus = kMistake;
    return false;
}

bool CommandLine::parse(int argc, char** argv) {
    bool operandSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns false with status 0, so the caller stops but exits successfully. Only arguments
        // before it have been checked.
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: %s %s\n", _program.c_str(), _usage.c_str());
            _exitStatus = 0;
            return false;
        }
        // A lone "-" is not treated as an option; it can fill the operand.
        if (arg.size() > 1 && arg[0] == '-') {
            const Option* option = find(arg);
            if (option == nullptr) return fail("unknown option " + quoted(arg), true);
            std::string value;
            if (option->takesValue) {
                // The next argument is taken as the value even if it starts with '-', so "--name
                // -x" stores "-x".
                if (i + 1 >= argc) return fail(arg + " needs a value", true);
                value = argv[++i];
            }
            std::string why;
            if (!option->store(value, why)) {
                // No usage line here, because the message already states the expected range.
                return fail(arg + " " + why + ", not " + quoted(value), false);
            }
        } else if (_operand != nullptr && !operandSeen) {
            *_operand = arg;
            operandSeen = true;
        } else if (operandSeen) {
            return fail("takes one " + _operandName + ", not also " + quoted(arg), true);
        } else {
            return fail("unexpected argument " + quoted(arg), true);
        }
    }
    // True only when every argument was accepted; _exitStatus is left untouched.
    return true;
}

std::string CommandLine::quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL show as \xNN, so a tab becomes '\x09' and the message stays on one
        // line. Bytes of 0x80 and above pass through unchanged.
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

}  // namespace tools
