/*
 * Serves a text debug console over socket descriptors handed in through addClient. Each line is
 * split into a command name and its arguments and dispatched through a name-keyed table of
 * callbacks built once at construction. Commands that read or change engine state are queued to
 * the engine thread through the director's scheduler and write their reply, followed by a prompt,
 * when they run. Simple queries and argument errors answer at once on the caller's thread. Engine
 * log lines reach the console through a process-wide hook and a locked buffer that
 * takeDebugStrings drains. Touch commands turn coordinates into begin, move and end events on the
 * GL view, and upload streams base64 text from the socket into a file in the writable directory.
 */
#include "engine/app/Console.h"

#include "engine/app/Director.h"
#include "engine/core/Base64.h"
#include "engine/core/Configuration.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Utils.h"
#include "engine/log/Log.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// The log reaches the console through a plain function; the console it forwards to is
// swapped under this lock, so a line in flight never meets a console being destroyed.
Mutex g_hookMutex;
// Names the console that currently receives log lines. Only the constructor and destructor change
// it, both under g_hookMutex.
Console* g_hookConsole GUARDED_BY(g_hookMutex) = nullptr;

void forwardLogToConsole(const char* text) {
    MutexLock lock(g_hookMutex);
    if (g_hookConsole) g_hookConsole->log(text);
}

constexpr const char* kPrompt = "> ";
// Characters refused in an upload's file name: path separators, wildcards, quotes and CR, LF and
// tab.
constexpr const char* kUploadForbidden = ":/\\?%*<>\"|\r\n\t";
// Base64 encodes every three bytes as four characters, so uploads are decoded four characters at a
// time.
constexpr int kBase64GroupSize = 4;
// A swipe advances one point per queued move along its longer axis.
constexpr float kSwipeStep = 1.0f;

// Loops because send may write only part of the buffer. MSG_NOSIGNAL keeps a peer that has gone
// away from raising SIGPIPE. An interrupted call retries, and any other failure or a zero return
// drops the rest without a message.
void sendText(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t sent = ::send(fd, text, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        text += sent;
        length -= static_cast<size_t>(sent);
    }
}

// Splits at every single space without merging runs. "tap  1 2" gives "tap", "", "1", "2", and a
// trailing space adds an empty last word; the touch checks reject both.
std::vector<std::string> splitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    if (text.empty()) return words;
    size_t start = 0;
    while (true) {
        const size_t space = text.find(' ', start);
        if (space == std::string::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

// Whether the whole word is one number: no leading space, nothing after it.
bool parseFloat(const std::string& word, float* value) {
    // The leading-space test is needed because strtod itself skips leading whitespace and would
    // accept " 3".
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0]))) return false;
    char* end = nullptr;
    errno = 0;
    // strtod only finds where the number ends: "3.5x" stops at 'x' and is rejected. The stored
    // value comes from utils::atof.
    std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size()) return false;
    *value = static_cast<float>(utils::atof(word.c_str()));
    return true;
}

// Runs on the main thread at the next scheduler tick, or at once without a director.
void onMainThread(std::function<void()> work) {
    Director* director = Director::getInstance();
    Scheduler* scheduler = director ? director->getScheduler() : nullptr;
    if (scheduler) {
        scheduler->performFunctionInEngineThread(std::move(work));
    } else {
        log("Console: no scheduler, command dropped");
    }
}

GLView* currentView() {
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

// Prints depth-first with one dash per level, the root at level 0 with none, and returns the
// number of nodes printed. A scene with two leaf children prints three lines and returns 3.
int printSceneGraph(int fd, Node* node, int level) {
    std::string dashes(static_cast<size_t>(level), '-');
    Console::sendFormatted(fd, "%s %s\n", dashes.c_str(), node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) total += printSceneGraph(fd, child, level + 1);
    return total;
}

}  // namespace

// Seeds the touch-id generator from the steady clock and builds the command table. It then makes
// this console the hook's target before installing the hook, so the first forwarded line finds it.
Console::Console()
    : _touchIdGenerator(static_cast<std::mt19937::result_type>(
          std::chrono::steady_clock::now().time_since_epoch().count())) {
    createCommands();
    {
        MutexLock lock(g_hookMutex);
        g_hookConsole = this;
    }
    setLogConsoleHook(&forwardLogToConsole);
}

Console::~Console() {
    {
        MutexLock lock(g_hookMutex);
        if (g_hookConsole == this) {
            g_hookConsole = nullptr;
            // Only the console that owns the hook removes it, so destroying an older console
            // leaves a newer one's forwarding in place.
            setLogConsoleHook(nullptr);
        }
    }
    // Closes every descriptor still held from addClient; exit has already closed and removed the
    // ones it handled.
    for (int fd : _clients) ::close(fd);
}

void Console::log(const char* text) {
    // Lines are kept only while debugmsg is on, and null text is ignored.
    if (!_sendDebugStrings || !text) return;
    MutexLock lock(_debugStringsMutex);
    _debugStrings.emplace_back(text);
}

// Swaps the list out under the lock, so the caller gets every line so far and logging continues
// into a fresh empty list.
std::vector<std::string> Console::takeDebugStrings() {
    MutexLock lock(_debugStringsMutex);
    std::vector<std::string> taken;
    taken.swap(_debugStrings);
    return taken;
}

void Console::sendFormatted(int fd, const char* format, ...) {
    // Allocates a heap buffer per call; if that fails, the message is dropped.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kSendBufferSize]);
    if (!buffer) return;
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer.get(), kSendBufferSize, format, args);
    va_end(args);
    // vsnprintf returns the full length it wanted, which can exceed the buffer. Clamping to
    // kSendBufferSize - 1 sends only the truncated text that was stored, without its terminating
    // zero.
    if (written < 0) return;
    const size_t length =
        std::min(static_cast<size_t>(written), static_cast<size_t>(kSendBufferSize - 1));
    sendText(fd, buffer.get(), length);
}

void Console::sendPrompt(int fd) { sendText(fd, kPrompt, std::strlen(kPrompt)); }

// Only descriptors added here are closed by exit and by the destructor.
void Console::addClient(int fd) { _clients.push_back(fd); }

// The name is copied before the command is moved into the table. A later command with the same
// name replaces the earlier one.
void Console::addCommand(Command command) {
    std::string name = command.name;
    _commands[name] = std::move(command);
}

// Splits at the first space only. "touch tap 1 2" runs touch with "tap 1 2", "help" runs with
// empty args, and a line starting with a space looks up an empty name and is reported unknown.
bool Console::handleCommand(int fd, const std::string& line) {
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string args = space == std::string::npos ? "" : line.substr(space + 1);
    auto found = _commands.find(name);
    if (found == _commands.end()) {
        sendFormatted(fd, "Unknown command %s. Type 'help' for options\n", name.c_str());
        return false;
    }
    found->second.callback(fd, args);
    return true;
}

// Each bound callback captures this, so the console must outlive every call into its table.
#define CONSOLE_BIND(method) [this](int fd, const std::string& args) { method(fd, args); }

void Console::createCommands() {
    addCommand({"allocator", "Display allocator diagnostics for all allocators",
                [](int fd, const std::string&) {
                    sendFormatted(fd,
                                  "allocator diagnostics not available. "
                                  "ENG_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                                  "the build\n");
                }});
    addCommand({"config", "Print the Configuration object", CONSOLE_BIND(commandConfig)});
    addCommand({"debugmsg",
                "Whether or not to forward the debug messages on the console. Args: [on | off]",
                CONSOLE_BIND(commandDebugMsg)});
    addCommand({"exit", "Close connection to the console", CONSOLE_BIND(commandExit)});
    addCommand({"fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
                CONSOLE_BIND(commandFileUtils)});
    addCommand({"fps", "Turn on / off the FPS. Args: [on | off] ", CONSOLE_BIND(commandFps)});
    addCommand({"help", "Print this message", CONSOLE_BIND(commandHelp)});
    addCommand({"projection", "Change or print the current projection. Args: [2d | 3d]",
                CONSOLE_BIND(commandProjection)});
    addCommand({"resolution",
                "Change or print the window resolution. Args: [width height resolution_policy | ]",
                CONSOLE_BIND(commandResolution)});
    addCommand({"scenegraph", "Print the scene graph", CONSOLE_BIND(commandSceneGraph)});
    addCommand({"texture", "Flush or print the TextureCache info. Args: [flush | ] ",
                CONSOLE_BIND(commandTextures)});
    addCommand({"director",
                "director commands, type -h or [director help] to list supported directives",
                CONSOLE_BIND(commandDirector)});
    addCommand({"touch",
                "simulate touch event via console, type -h or [touch help] to list supported "
                "directives",
                CONSOLE_BIND(commandTouch)});
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                CONSOLE_BIND(commandUpload)});
    addCommand({"version", "print version string ",
                [](int fd, const std::string&) { sendFormatted(fd, "%s\n", engineVersion()); }});
}

#undef CONSOLE_BIND

void Console::commandHelp(int fd, const std::string&) {
    sendFormatted(fd, "\nAvailable commands:\n");
    for (const auto& entry : _commands) {
        const Command& command = entry.second;
        sendFormatted(fd, "\t%s", command.name.c_str());
        // Pads each name to the help column in eight-wide tab stops: "fps" gets three tabs and
        // "scenegraph" (10 letters) two. Names of 24 or more letters get none.
        const int tabs = 3 - static_cast<int>(command.name.length() / 8);
        for (int i = 0; i < tabs; ++i) sendFormatted(fd, "\t");
        sendFormatted(fd, "%s\n", command.help.c_str());
    }
}

void Console::commandConfig(int fd, const std::string&) {
    // The output is produced later on the main thread, so the prompt is sent after it from there.
    // fd is captured by value and used when the work runs.
    onMainThread([fd]() {
        sendFormatted(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        sendPrompt(fd);
    });
}

void Console::commandDebugMsg(int fd, const std::string& args) {
    // Any other argument, including an empty one, only reports the current setting.
    if (args == "on" || args == "off") {
        _sendDebugStrings = (args == "on");
    } else {
        sendFormatted(fd, "Debug message is: %s\n", _sendDebugStrings ? "on" : "off");
    }
}

void Console::commandExit(int fd, const std::string&) {
    // Only a descriptor the console was handed is closed; any other stays the caller's.
    auto found = std::find(_clients.begin(), _clients.end(), fd);
    if (found == _clients.end()) return;
    _clients.erase(found);
    ::close(fd);
}

void Console::commandFileUtils(int fd, const std::string& args) {
    if (args == "flush") {
        // The cache belongs to the main thread, which reads and fills it all the time.
        onMainThread([]() { FileUtils::getInstance()->purgeCachedEntries(); });
    } else if (args.empty()) {
        onMainThread([fd]() {
            FileUtils* fileUtils = FileUtils::getInstance();
            sendFormatted(fd, "\nSearch Paths:\n");
            for (const std::string& path : fileUtils->getSearchPaths()) {
                sendFormatted(fd, "%s\n", path.c_str());
            }
            sendFormatted(fd, "\nResolution Order:\n");
            for (const std::string& order : fileUtils->getSearchResolutionsOrder()) {
                sendFormatted(fd, "%s\n", order.c_str());
            }
            sendFormatted(fd, "\nWritable Path:\n");
            sendFormatted(fd, "%s\n", fileUtils->getWritablePath().c_str());
            sendFormatted(fd, "\nFull Path Cache:\n");
            for (const auto& entry : fileUtils->getFullPathCache()) {
                sendFormatted(fd, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
            }
            sendPrompt(fd);
        });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

void Console::commandFps(int fd, const std::string& args) {
    // Setting the FPS display is queued to the main thread. The query reads the director directly
    // and answers at once.
    if (args == "on" || args == "off") {
        const bool show = (args == "on");
        onMainThread([show]() { Director::getInstance()->setDisplayStats(show); });
    } else {
        sendFormatted(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
    }
}

void Console::commandProjection(int fd, const std::string& args) {
    if (args.empty()) {
        // Stays "unknown" for any projection outside the three cases.
        const char* name = "unknown";
        switch (Director::getInstance()->getProjection()) {
            case Director::Projection::_2D:
                name = "2d";
                break;
            case Director::Projection::_3D:
                name = "3d";
                break;
            case Director::Projection::CUSTOM:
                name = "custom";
                break;
        }
        sendFormatted(fd, "Current projection: %s\n", name);
    } else if (args == "2d" || args == "3d") {
        const auto projection =
            args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        onMainThread([projection]() { Director::getInstance()->setProjection(projection); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n",
                      args.c_str());
    }
}

void Console::commandResolution(int fd, const std::string& args) {
    if (!args.empty()) {
        int width = 0;
        int height = 0;
        int policy = 0;
        // All three integers are required: "960 640 2" is applied and "960 640" is rejected. The
        // policy number is cast to ResolutionPolicy as given.
        if (std::sscanf(args.c_str(), "%d %d %d", &width, &height, &policy) != 3) {
            sendFormatted(fd, "resolution: invalid arguments.\n");
            return;
        }
        onMainThread([width, height, policy]() {
            // The view is looked up when the work runs, so if no view exists then, the change does
            // nothing.
            if (GLView* view = currentView()) {
                view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                              static_cast<ResolutionPolicy>(policy));
            }
        });
        return;
    }
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    const Size points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    // Without a view, the design size and visible rect read as zero and the policy as UNKNOWN.
    const Size design = view ? view->getDesignResolutionSize() : Size::ZERO;
    const int policy =
        static_cast<int>(view ? view->getResolutionPolicy() : ResolutionPolicy::UNKNOWN);
    const Rect visible = view ? view->getVisibleRect() : Rect::ZERO;
    sendFormatted(fd,
                  "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design "
                  "resolution)\nResolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: "
                  "%d x %d\n",
                  static_cast<int>(points.width), static_cast<int>(points.height),
                  static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                  static_cast<int>(design.width), static_cast<int>(design.height), policy,
                  static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                  static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
}

void Console::commandSceneGraph(int fd, const std::string&) {
    onMainThread([fd]() {
        sendFormatted(fd, "\n");
        Scene* scene = Director::getInstance()->getRunningScene();
        const int total = scene ? printSceneGraph(fd, scene, 0) : 0;
        sendFormatted(fd, "Total Nodes: %d\n", total);
        sendPrompt(fd);
    });
}

void Console::commandTextures(int fd, const std::string& args) {
    if (args == "flush") {
        onMainThread([]() { Director::getInstance()->getTextureCache()->removeAllTextures(); });
    } else if (args.empty()) {
        onMainThread([fd]() {
            TextureCache* cache = Director::getInstance()->getTextureCache();
            // A null cache sends an empty string, still followed by the prompt.
            sendFormatted(fd, "%s", cache ? cache->dumpDebugInfo().c_str() : "");
            sendPrompt(fd);
        });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

void Console::commandDirector(int fd, const std::string& args) {
    // Unknown directives, including empty args, do nothing and send no reply.
    if (args == "help" || args == "-h") {
        sendFormatted(fd,
                      "available director directives:\n"
                      "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce "
                      "CPU consumption\n"
                      "\tend, exit this app.\n"
                      "\tresume, resume all scheduled timers\n"
                      "\tstop, Stops the animation. Nothing will be drawn.\n"
                      "\tstart, Restart the animation again, Call this function only if "
                      "[director stop] was called earlier\n");
    } else if (args == "pause") {
        onMainThread([]() { Director::getInstance()->pause(); });
    } else if (args == "resume") {
        onMainThread([]() { Director::getInstance()->resume(); });
    } else if (args == "stop") {
        onMainThread([]() { Director::getInstance()->stopAnimation(); });
    } else if (args == "start") {
        onMainThread([]() { Director::getInstance()->startAnimation(); });
    } else if (args == "end") {
        onMainThread([]() { Director::getInstance()->end(); });
    }
}

// Draws a fresh random id per gesture and keeps it in _touchId. Every phase of one tap or swipe
// shares that id, so the view sees a single touch.
intptr_t Console::nextTouchId() {
    _touchId = static_cast<intptr_t>(_touchIdGenerator());
    return _touchId;
}

void Console::commandTouch(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendFormatted(fd,
                      "available touch directives:\n"
                      "\ttap x y: simulate touch tap at (x,y)\n"
                      "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n");
        return;
    }
    const std::vector<std::string> words = splitAtSpaces(args);
    // Empty args give no words and no reply.
    if (words.empty()) return;

    if (words[0] == "tap") {
        float x = 0.0f;
        float y = 0.0f;
        // A tap needs exactly two numeric coordinates after "tap".
        if (words.size() != 3 || !parseFloat(words[1], &x) || !parseFloat(words[2], &y)) {
            sendFormatted(fd, "touch: invalid arguments.\n");
            return;
        }
        const intptr_t id = nextTouchId();
        // Begin and end go in the same main-thread task, so the tap has no moves between them.
        onMainThread([id, x, y]() {
            GLView* view = currentView();
            if (!view) return;
            intptr_t ids[1] = {id};
            float xs[1] = {x};
            float ys[1] = {y};
            view->handleTouchesBegin(1, ids, xs, ys);
            view->handleTouchesEnd(1, ids, xs, ys);
        });
        return;
    }

    if (words[0] == "swipe") {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (words.size() != 5 || !parseFloat(words[1], &x1) || !parseFloat(words[2], &y1) ||
            !parseFloat(words[3], &x2) || !parseFloat(words[4], &y2)) {
            sendFormatted(fd, "touch: invalid arguments.\n");
            return;
        }
        const intptr_t id = nextTouchId();
        enum class Phase { BEGIN, MOVE, END };
        // Each phase becomes its own main-thread task, queued in order, so begin, the moves and
        // end arrive in sequence.
        auto queue = [id](Phase phase, float x, float y) {
            onMainThread([id, phase, x, y]() {
                GLView* view = currentView();
                if (!view) return;
                intptr_t ids[1] = {id};
                float xs[1] = {x};
                float ys[1] = {y};
                if (phase == Phase::BEGIN) {
                    view->handleTouchesBegin(1, ids, xs, ys);
                } else if (phase == Phase::MOVE) {
                    view->handleTouchesMove(1, ids, xs, ys);
                } else {
                    view->handleTouchesEnd(1, ids, xs, ys);
                }
            });
        };
        queue(Phase::BEGIN, x1, y1);
        float dx = std::fabs(x1 - x2);
        float dy = std::fabs(y1 - y2);
        float x = x1;
        float y = y1;
        const float stepX = x1 < x2 ? kSwipeStep : -kSwipeStep;
        const float stepY = y1 < y2 ? kSwipeStep : -kSwipeStep;
        // Steps one point along the longer axis and a slope-scaled amount along the other. From
        // (0,0) to (10,4) the slope is 0.4, and the loop runs while dx counts 10 down to 2: nine
        // moves from (1,0.4) to (9,3.6), then the end at (10,4).
        if (dx > dy) {
            const float slope = dy / dx;
            while (dx > 1) {
                // An axis whose start and end are equal keeps its starting coordinate exactly.
                if (x1 != x2) x += stepX;
                if (y1 != y2) y += stepY * slope;
                queue(Phase::MOVE, x, y);
                dx -= 1;
            }
        } else if (dy > 0) {
            const float slope = dx / dy;
            while (dy > 1) {
                if (x1 != x2) x += stepX * slope;
                if (y1 != y2) y += stepY;
                queue(Phase::MOVE, x, y);
                dy -= 1;
            }
        }
        // The end lands exactly on (x2, y2), however far short of it the last move stopped.
        queue(Phase::END, x2, y2);
        return;
    }
    // Any other directive is ignored.
}

void Console::commandUpload(int fd, const std::string&) {
    std::string name;
    char c = 0;
    // Reads the file name byte by byte from the socket, not from args, up to the first space or
    // kMaxUploadNameLength bytes. A name that reaches the limit stops there, and the bytes after
    // it are read as data.
    while (static_cast<int>(name.size()) < kMaxUploadNameLength) {
        const ssize_t got = ::recv(fd, &c, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == ' ') break;
        name.push_back(c);
    }
    // Rejects an empty name, any forbidden character and the two dot names, so the name holds no
    // path separator.
    if (name.empty() || name.find_first_of(kUploadForbidden) != std::string::npos || name == "." ||
        name == "..") {
        sendFormatted(fd, "upload: invalid file name!\n");
        return;
    }
    // The writable path is fetched on the first upload and reused after that.
    if (_writablePath.empty()) _writablePath = FileUtils::getInstance()->getWritablePath();
    const std::string path = _writablePath + name;
    // "wb" truncates any existing file of that name.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        sendFormatted(fd, "can't create file!\n");
        return;
    }
    char group[kBase64GroupSize];
    int filled = 0;
    // Reads until a newline or a closed connection. Each full group of four is decoded and
    // appended on its own, so one to three characters left in an unfinished group are dropped.
    while (true) {
        const ssize_t got = ::recv(fd, &c, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') break;
        group[filled++] = c;
        if (filled < kBase64GroupSize) continue;
        filled = 0;
        unsigned char* decoded = nullptr;
        const int length =
            base64Decode(reinterpret_cast<const unsigned char*>(group), kBase64GroupSize, &decoded);
        // A group that fails to decode or yields no bytes writes nothing. A group ending in '='
        // padding yields fewer than three bytes.
        if (length > 0 && decoded) std::fwrite(decoded, 1, static_cast<size_t>(length), file);
        std::free(decoded);
    }
    // Reached on every path after the file opened, including a dropped connection.
    std::fclose(file);
}

}  // namespace engine
