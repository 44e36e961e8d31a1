#pragma once
// The command line of `ddz`:
//
//     ddz [--headless | --window] [--frames N] [--capture FILE.png] [--input-script FILE]
//         [--signal-first-frame] [--table classic|regional [--self-play] [--capture-dir DIR]]
//         [--check-only]
//
// --headless draws without a window in virtual time (frames as fast as they draw, each one
// a sixtieth of a second of the game's clock); --window opens a window and runs in real time.
// Without either the environment decides (DDZ_WINDOW, else a window when a display exists).
// --frames ends the run after N presented frames (1 to a million; a headless run draws 120
// without it, a windowed one runs until its window closes). --capture writes the last frame
// as a PNG (a name that does not end in .png is a mistake; a missing directory refuses the run
// before it starts). --input-script plays a script of taps, typing, keys, alert presses and
// waits for texts on the screen (see InputScript.h); the run then ends a second after the
// script's last step, --frames being its watchdog. --signal-first-frame prints "first-frame"
// once the first frame of the hall is presented (for the start-up benchmark).
//
// --table classic (or regional) signs in on the settings' login server with the account of
// $DDZ_TABLE_ACCOUNT and $DDZ_TABLE_PASSWORD (scripts/run.sh gives the local servers' demo
// account) and takes the player straight to the classic (four-player regional) rooms it lists
// (TableSignIn.h). --self-play (its first name, --autoplay, is still accepted) plays there by
// the table's buttons, prints the game log and ends the program once the game is over (a
// headless run then draws as many frames as the game takes): on the classic table the lowest
// bid, no doubling, hint then play; on the regional one a call of 3, an open hand and the
// raised report when the player is the banker, no fight, hint then play. --capture-dir
// writes a picture of each step of that game into the directory, made when missing: classic
// deal.png, banker.png, midplay.png, end.png; regional deal.png, basecards.png, openhand.png,
// midplay.png, end.png.
//
// --check-only makes every check a run makes of its options before it starts (the input script
// read and placed in the run's frames, the pictures' places tried) and ends there, status 0 when
// they pass: nothing is drawn, read from the settings file or signed in (scripts/run.sh asks it
// before it starts the servers).
//
// A mistake is one line on standard error naming the option (with the usage on that line
// where the arguments went astray) and exit status 2; --help prints the usage line and exits
// 0.

#include <string>

struct AppOptions {
    static constexpr unsigned long kMaxFrames = 1000000;
    static constexpr unsigned long kDefaultHeadlessFrames = 120;

    enum class Surface { FromEnvironment, Headless, Window };
    Surface surface = Surface::FromEnvironment;
    unsigned long frames = 0;  // 0: the default for the surface
    std::string capture;
    std::string inputScript;
    bool signalFirstFrame = false;
    std::string table;  // "", "classic" or "regional"
    bool selfPlay = false;
    std::string selfPlaySpelling;  // "--self-play" or its older name "--autoplay", as given
    std::string captureDir;
    bool checkOnly = false;
};

struct AppOptionsResult {
    bool run = false;    // false: exit with exitStatus
    int exitStatus = 0;  // 2 for a mistake, 0 for --help
    AppOptions options;
};

// Reads the arguments; mistakes and --help are written to standard error and output.
AppOptionsResult parseAppOptions(int argc, char** argv);

// The usage line's arguments.
extern const char* const kAppUsage;
