#pragma once
// Where a run's pictures go (--capture, --capture-dir), checked before the run starts: a run
// draws for minutes before it writes its last frame, and a place it cannot write would only
// show then. A check leaves nothing behind: a capture file that did not exist is made and
// removed at once (an existing one is opened without being cut short), and a picture directory
// is tried with a file of its own that is removed at once.

#include <string>

struct AppOptions;

// Whether the --capture file and the --capture-dir directory can be written; false with one
// line in `why` ("cannot write FILE: the reason"). `makeDirectory`: --capture-dir is made when
// missing, as a run makes it; without it (a check alone) nothing is made, and a missing
// directory's nearest existing parent must take new entries.
bool picturePlacesWritable(const AppOptions& options, bool makeDirectory, std::string& why);
