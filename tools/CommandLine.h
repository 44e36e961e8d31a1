#pragma once
// The command line of our demos and tools, read in one place so that every program answers a
// mistake the same way: one line on standard error that names the option and says what it
// takes (followed by the usage line for an unknown option or a missing value), and exit
// status 2. `--help` prints the usage line on standard
// output and exits 0.
//
//     tools::CommandLine line("frame_demo", "[--window] [--frames N] [--out file.png]");
//     line.flag("--window", options.window);
//     line.count("--frames", options.frames, 1, kMaxFrames);
//     line.text("--out", options.out);
//     if (!line.parse(argc, argv)) return line.exitStatus();
//
// Numbers are read whole: "12" is 12, while "12x", "1e9", "-1", " 5", "nan" and "" are
// mistakes, as is a value outside the option's range.

#include <functional>
#include <string>
#include <vector>

namespace tools {

class CommandLine {
  public:
    CommandLine(std::string program, std::string usage);

    // An option without a value: sets `target` to true.
    void flag(const std::string& name, bool& target);
    // An option with a text value.
    void text(const std::string& name, std::string& target);
    // An option with a whole number from `min` to `max`, in decimal digits.
    void count(const std::string& name, unsigned long& target, unsigned long min,
               unsigned long max);
    // An option with a finite decimal number from `min` to `max`.
    void number(const std::string& name, float& target, float min, float max);
    // The program's one operand (an argument that is not an option), named in messages as
    // `what`. Without this call an operand is a mistake.
    void operand(const std::string& what, std::string& target);

    // Reads the arguments into the targets; false after a mistake (reported) or `--help`.
    bool parse(int argc, char** argv);
    // What main returns after parse answered false: 2 for a mistake, 0 for `--help`.
    int exitStatus() const { return _exitStatus; }

    // The text as a message shows it: quoted, its control bytes escaped.
    static std::string quoted(const std::string& text);

  private:
    struct Option {
        std::string name;
        bool takesValue = false;
        // Stores the value; false with `why` set when it does not fit.
        std::function<bool(const std::string& value, std::string& why)> store;
    };

    const Option* find(const std::string& name) const;
    // Reports a mistake: one line, and the usage line where the arguments went astray.
    bool fail(const std::string& message, bool withUsage);

    std::string _program;
    std::string _usage;
    std::vector<Option> _options;
    std::string _operandName;
    std::string* _operand = nullptr;
    int _exitStatus = 0;
};

}  // namespace tools
