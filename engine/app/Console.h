#pragma once
// The director's debug console: a table of named text commands, each with a help text and a
// handler that answers on a descriptor (a connected socket), and a switch that keeps the log's
// lines for the console's clients.
//
// The console never listens on a network port. A caller that has a connected descriptor (a
// test holds one end of a socket pair) hands it command lines with handleCommand; the answer
// is written to the descriptor. Handlers that touch engine state hand that work to the main
// thread through the director's scheduler (performFunctionInEngineThread), so they may be
// called from any thread.
//
// While it exists the console is the log's console hook; it removes itself before it goes,
// and a line being logged on another thread at that moment either reaches it whole or not at
// all.

#include "engine/core/Ref.h"
#include "engine/core/ThreadSafety.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace engine {

class Console : public Ref {
  public:
    using Callback = std::function<void(int fd, const std::string& args)>;
    struct Command {
        std::string name;
        std::string help;
        Callback callback;
    };

    // The size of one formatted answer; longer text is cut.
    static constexpr int kSendBufferSize = 16386;
    // The longest file name "upload" reads.
    static constexpr int kMaxUploadNameLength = 511;

    Console();
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Runs one command line ("name args..."); the answer goes to fd. An unknown command gets
    // one line saying so. Returns whether the command exists.
    bool handleCommand(int fd, const std::string& line);

    // A descriptor the console may close ("exit"); the caller hands it over.
    void addClient(int fd);
    const std::vector<int>& getClients() const { return _clients; }

    // The commands by name.
    const std::map<std::string, Command>& getCommands() const { return _commands; }

    // Keeps the text while forwarding is on ("debugmsg on").
    void log(const char* text);
    bool isForwardingDebugMessages() const { return _sendDebugStrings; }
    // The kept lines, oldest first; the list is emptied.
    std::vector<std::string> takeDebugStrings();

    // Sends printf-style text on fd, cut at kSendBufferSize.
    static void sendFormatted(int fd, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    static void sendPrompt(int fd);

  private:
    void addCommand(Command command);
    void createCommands();

    void commandHelp(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    void commandUpload(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);

    // A new id for a simulated touch, from the console's own generator.
    intptr_t nextTouchId();

    std::map<std::string, Command> _commands;
    std::vector<int> _clients;
    std::atomic<bool> _sendDebugStrings{false};
    Mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings GUARDED_BY(_debugStringsMutex);
    intptr_t _touchId = 0;
    // The process-wide rand() belongs to the game: simulated touches draw from this one.
    std::mt19937 _touchIdGenerator;
    std::string _writablePath;
};

}  // namespace engine
