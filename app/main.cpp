// ddz: Fight the Landlord. The entry reads the settings file of the system ($DDZ_SETTINGS,
// else settings.json in the resource root) and installs the game protocol's scrambler values
// from it first; without a usable file the hall shows but cannot sign in. It then brings up
// the application (AppController) and runs
// the main run loop frame by frame: a window in real time, or headless in virtual time; an
// input script plays its steps between frames; SIGINT, SIGTERM, SIGHUP (the terminal closed) and
// the window's close button end the program in order (the settings flushed, the cookie file
// written). See AppOptions.h
// for the command line.
//
// Exit status: 0 when the run ended as asked (its frames drawn, a self-played game over, or
// the window's close button) and the capture, when asked for, was written (with --check-only:
// when the options pass the checks); 1 when the program could not run or write the capture (a
// place a picture cannot go is found at start, before the first frame), a self-played run gave
// up, the input script did not run to its end (a step that could not act, a wait whose text
// did not come, or the run's last frame before the script's last step), the window was
// destroyed by another program, or the parent named by DDZ_END_WITH_PARENT (the run script that
// started the program) was gone already at start; 2 for a mistake on the command line or in
// the input script, found before the run starts. A run that SIGINT, SIGTERM or SIGHUP ended ends
// in order and then as killed by that signal (a shell's $? 130, 143 or 129). A failure is one line
// on standard error; a run that did not fail closes with "ddz: N frames headless" (or "in a
// window", and the capture it wrote) on standard output. With an input script the run ends a
// second (InputScript::kTailFrames) after the script's last step, or at --frames, whichever
// comes first: --frames is then the watchdog.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/AppOptions.h"
#include "app/FrameCapture.h"
#include "app/InputScript.h"
#include "app/PicturePlaces.h"
#include "app/SelfPlayRegionalTable.h"
#include "app/SelfPlayTable.h"
#include "app/ShutdownSignals.h"
#include "app/TableSignIn.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/ParentWatch.h"
#include "engine/core/RefPtr.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/Scene.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Settings/SystemSettings.h"
#include "game/Table/DDZ_GameScene.h"
#include "game/Table/GameRoomScene.h"
#include "game/Table/KRAVO_GameScene.h"
#include "game/Table/RegionalTableView.h"

namespace {

// The score limit the hall hands every room class.
constexpr int kTableScoreLimit = 600;

engine::EAGLView::SurfaceKind surfaceKind(AppOptions::Surface surface) {
    switch (surface) {
        case AppOptions::Surface::Headless:
            return engine::EAGLView::SurfaceKind::Headless;
        case AppOptions::Surface::Window:
            return engine::EAGLView::SurfaceKind::Window;
        case AppOptions::Surface::FromEnvironment:
            break;
    }
    return engine::EAGLView::surfaceKindFromEnvironment();
}

// Installs what the settings file gives the program before anything starts: the scrambler's
// values, the hall's copy (login servers, web bases), the account interface's address and
// certificate, the crash reporter's identifier, the device identifier and the download page the
// tables open for an old client. The reader has logged why a file is refused (naming no value).
std::optional<SystemSettings> installSettings() {
    // Before anything is added, the one search path is the resource root.
    const std::string root = engine::FileUtils::getInstance()->getSearchPaths().front();
    std::optional<SystemSettings> settings = loadSystemSettings(root);
    if (!settings) {
        engine::log("ddz: no usable settings file: the hall shows but cannot sign in");
        return settings;
    }
    // Without its certificate every account request would fail later, one by one: the file is
    // refused now. The line names the member, never the path it holds.
    std::error_code ignored;
    if (!settings->accountCaFile.empty() &&
        (!std::filesystem::is_regular_file(settings->accountCaFile, ignored) ||
         access(settings->accountCaFile.c_str(), R_OK) != 0)) {
        engine::log(
            "ddz: no usable settings file: \"account.ca_file\" names no readable file; the hall "
            "shows but cannot sign in");
        return std::nullopt;
    }
    installPacketCipherSettings(settings->cipher);
    installSystemSettings(*settings);
    installAccountInterface(settings->accountEndpoint, settings->accountCaFile);
    AppDelegate::setReporterId(settings->reporterId);
    Native_natv::sharedInstance()->setConfiguredDeviceIdentifier(settings->deviceIdentifier);
    GameRoomScene::setDownloadPage(settings->downloadPage);
    return settings;
}

// --table classic or regional: signs in with the account of $DDZ_TABLE_ACCOUNT and
// $DDZ_TABLE_PASSWORD (run.sh gives the local servers' demo account) and finds the rooms of that
// game the login server lists. Done before the engine starts, so that a failure ends the run with
// nothing to undo: nothing, with a line on standard error, when it cannot be done.
std::optional<std::vector<tagGameServer>> signInForTableRooms(
    const std::optional<SystemSettings>& settings, const std::string& table) {
    const char* account = std::getenv("DDZ_TABLE_ACCOUNT");
    const char* password = std::getenv("DDZ_TABLE_PASSWORD");
    if (!settings || !account || !password || !*account) {
        std::fprintf(stderr,
                     "ddz: --table %s needs the settings file and DDZ_TABLE_ACCOUNT and "
                     "DDZ_TABLE_PASSWORD (scripts/run.sh sets them)\n",
                     table.c_str());
        return std::nullopt;
    }
    TableSignInResult signedIn = signInForTable(*settings, account, password);
    std::vector<tagGameServer>& rooms =
        table == "regional" ? signedIn.regionalRooms : signedIn.classicRooms;
    if (signedIn.failure.empty() && rooms.empty())
        signedIn.failure = "the login server lists no " + table + " room";
    if (!signedIn.failure.empty()) {
        std::fprintf(stderr, "ddz: --table %s: %s\n", table.c_str(), signedIn.failure.c_str());
        return std::nullopt;
    }
    return std::move(rooms);
}

// Launches the application; nothing on success, else the cause the view logged (the window
// system's own words first; empty when the view gave none).
std::optional<std::string> launch(AppController& controller, engine::EAGLView::SurfaceKind kind) {
    if (controller.didFinishLaunching(kind)) return std::nullopt;
    return engine::EAGLView::lastCreateFailure();
}

// What --table and --self-play add to a run: the table layer the chosen game's scene builds,
// the pictures its steps ask for, whether its game is over, and why a self-played run gives up.
class TableRun {
  public:
    explicit TableRun(const AppOptions& options) : _options(options) {
        if (options.table.empty()) return;
        // The director's end takes the scenes and the dispatcher their labels reach for: the
        // table goes before them, whoever ends the director (a signal, the window, the run).
        _endObserver = engine::NotificationCenter::getInstance().addObserver(
            engine::kApplicationWillTerminate, this,
            [this](const engine::Notification&) { forgetTable(); });
        if (!options.selfPlay) return;
        auto request = [this](const std::string& step) { _pending.push_back(step); };
        auto shown = [this](const std::string& step) { _written = writePicture(step) && _written; };
        if (options.table == "regional") {
            KRAVO_GameScene::setTableMaker([this, request, shown]() -> RegionalTableView* {
                SelfPlayRegionalTable* table = SelfPlayRegionalTable::create();
                if (!table) return nullptr;
                table->setCaptureRequest(request);
                table->setShownFrameCaptureRequest(shown);
                _regional = table;
                return table;
            });
            return;
        }
        DDZ_GameScene::setTableMaker([this, request, shown]() -> ClassicTableView* {
            SelfPlayTable* table = SelfPlayTable::create();
            if (!table) return nullptr;
            table->setCaptureRequest(request);
            table->setShownFrameCaptureRequest(shown);
            _table = table;
            return table;
        });
    }
    ~TableRun() {
        engine::NotificationCenter::getInstance().removeObserver(_endObserver);
        DDZ_GameScene::setTableMaker(nullptr);
        KRAVO_GameScene::setTableMaker(nullptr);
    }
    TableRun(const TableRun&) = delete;
    TableRun& operator=(const TableRun&) = delete;

    bool gameOver() const {
        return (_table && _table->isGameOver()) || (_regional && _regional->isGameOver());
    }

    // A self-played run in which no hand has been dealt after this many frames gives up.
    static constexpr unsigned long kTableWaitFrames = 3600;
    // Why a self-played run gives up after the frames presented so far; empty while it plays
    // on. Called once a frame: it watches the table layer leave its scene.
    std::string givingUp(unsigned long presented) {
        if (!_options.selfPlay) return {};
        const engine::Node* layer = _table ? static_cast<const engine::Node*>(_table.get())
                                           : static_cast<const engine::Node*>(_regional.get());
        const SelfPlayJournal* journal =
            _table ? static_cast<const SelfPlayJournal*>(_table.get()) : _regional.get();
        if (layer && layer->isRunning()) _tableRan = true;
        // The scene goes back to the hall when the room refuses the player (too few coins,
        // every room full, a refused logon) or the connection ends: nothing brings it back.
        if (_tableRan && layer && !layer->isRunning() && !gameOver())
            return "the room sent the player back to the hall";
        if ((!journal || !journal->hasDealt()) && presented >= kTableWaitFrames)
            return "no hand was dealt within " + std::to_string(kTableWaitFrames) + " frames";
        return {};
    }
    // The surface the pictures are read from, once the view exists.
    void setSurface(engine::EAGLView* surface) { _surface = surface; }

    // Lets the table go before the director ends.
    void forgetTable() {
        _table = nullptr;
        _regional = nullptr;
    }

    // Writes the pictures asked for since the last frame (the frame just presented shows them);
    // false when one of these or of the pictures taken at once could not be written.
    bool writePictures() {
        for (const std::string& step : _pending) _written = writePicture(step) && _written;
        _pending.clear();
        return _written;
    }

  private:
    bool writePicture(const std::string& step) {
        if (_options.captureDir.empty() || !_surface) return true;
        const std::string path = _options.captureDir + "/" + step + ".png";
        std::string error;
        if (!captureFrame(*_surface, path, error)) {
            std::fprintf(stderr, "ddz: cannot write %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        std::printf("game: picture %s\n", path.c_str());
        return true;
    }

    const AppOptions& _options;
    engine::EAGLView* _surface = nullptr;
    engine::NotificationCenter::ObserverId _endObserver = 0;
    // Retained: they may outlive their scenes.
    engine::RefPtr<SelfPlayTable> _table;
    engine::RefPtr<SelfPlayRegionalTable> _regional;
    bool _tableRan = false;
    std::vector<std::string> _pending;
    bool _written = true;
};

// The run, from the command line to the orderly end; the exit status (see the top of the file).
int run(int argc, char** argv) {
    const AppOptionsResult parsed = parseAppOptions(argc, argv);
    if (!parsed.run) return parsed.exitStatus;
    const AppOptions& options = parsed.options;

    // From here on SIGINT, SIGTERM and SIGHUP wait for the orderly end; the parent's end sends
    // SIGTERM too (asked for once its handler is there), so a run script killed with SIGKILL leaves
    // no program behind.
    ShutdownSignals::install();
    if (engine::endWithParentIfAsked() == engine::ParentWatch::ParentGone) {
        std::fprintf(stderr, "ddz: the process named by %s is gone already; not starting\n",
                     engine::kEndWithParentVariable);
        return 1;
    }

    const engine::EAGLView::SurfaceKind kind = surfaceKind(options.surface);
    const bool windowed = kind == engine::EAGLView::SurfaceKind::Window;
    // A self-played game ends the run itself; headless it draws as many frames as it takes.
    const unsigned long headlessDefault =
        options.selfPlay ? AppOptions::kMaxFrames : AppOptions::kDefaultHeadlessFrames;
    const unsigned long limit =
        options.frames != 0 ? options.frames : (windowed ? 0 : headlessDefault);

    InputScript script;
    std::string error;
    if (!options.inputScript.empty() &&
        (!script.load(options.inputScript, error) || !script.fitsIn(limit, error))) {
        std::fprintf(stderr, "ddz: %s\n", error.c_str());
        return 2;
    }
    // A place the pictures cannot go refuses the run before it draws (status 1, as a capture
    // that could not be written).
    if (!picturePlacesWritable(options, !options.checkOnly, error)) {
        std::fprintf(stderr, "ddz: %s\n", error.c_str());
        return 1;
    }
    if (options.checkOnly) {
        std::printf("ddz: the options pass every check a run makes before it starts\n");
        return 0;
    }

    const std::optional<SystemSettings> settings = installSettings();
    std::optional<std::vector<tagGameServer>> tableRooms;
    if (!options.table.empty()) {
        tableRooms = signInForTableRooms(settings, options.table);
        if (!tableRooms) return 1;
        // A signal during the sign-in ends the run before the engine starts: nothing to undo.
        if (ShutdownSignals::received() != 0) return 1;
    }
    engine::Application::setVersion(LoginLayer::kVersion);
    engine::RunLoop& loop = engine::RunLoop::getMain();
    loop.setTimeMode(windowed ? engine::RunLoop::TimeMode::Real
                              : engine::RunLoop::TimeMode::Virtual);

    TableRun tableRun(options);
    // A table run starts at the table: the hall's scene would sign in a second time beneath it
    // and never close that session.
    if (tableRooms) {
        AppDelegate::setFirstSceneMaker([&options, &tableRooms]() -> engine::Scene* {
            return options.table == "regional"
                       ? KRAVO_GameScene::scene("1", "", "", kTableScoreLimit, *tableRooms)
                       : DDZ_GameScene::scene("1", "", "", kTableScoreLimit, *tableRooms);
        });
    }
    AppController controller;
    const std::optional<std::string> launchFailure = launch(controller, kind);
    AppDelegate::setFirstSceneMaker(nullptr);
    if (launchFailure) {
        std::fprintf(stderr, "ddz: no GL view could be made (OpenGL ES 2.0 through EGL)%s%s\n",
                     launchFailure->empty() ? "" : ": ", launchFailure->c_str());
        return 1;
    }
    engine::ApplicationState::setActive(true);
    ShutdownSignals::watchOnMainRunLoop();
    // Kept past the director's end, so that the last frame can still be read back and so that
    // an early end does not take the view away under the run loop's last steps.
    const engine::RefPtr<engine::GLViewImpl> view(controller.view());
    engine::EAGLView& surface = *view->getEAGLView();
    tableRun.setSurface(&surface);
    bool picturesWritten = true;
    bool signalled = false;
    std::string givenUp;
    while (!loop.isStopRequested() && (limit == 0 || surface.presentedFrames() < limit) &&
           !tableRun.gameOver() && givenUp.empty() && !script.endsRun(surface.presentedFrames()) &&
           !surface.windowLost()) {
        loop.step();
        picturesWritten = tableRun.writePictures();
        const unsigned long presented = surface.presentedFrames();
        if (options.signalFirstFrame && !signalled && presented > 0) {
            std::printf("first-frame\n");
            std::fflush(stdout);
            signalled = true;
        }
        script.runDue(presented, view.get());
        if (!loop.isStopRequested()) givenUp = tableRun.givingUp(presented);
    }
    // A signal or the window's close button ended the director.
    const bool endedEarly = loop.isStopRequested();
    const bool windowLost = surface.windowLost();
    if (windowLost) std::fprintf(stderr, "ddz: the window was destroyed by another program\n");
    if (!givenUp.empty())
        std::fprintf(stderr, "ddz: --self-play reached no %s game: %s\n", options.table.c_str(),
                     givenUp.c_str());
    const unsigned long drawn = surface.presentedFrames();
    const std::string scriptFailure =
        endedEarly || windowLost ? std::string() : script.failure(drawn);
    if (!scriptFailure.empty()) std::fprintf(stderr, "ddz: %s\n", scriptFailure.c_str());

    bool captured = true;
    if (!options.capture.empty()) {
        captured = captureFrame(surface, options.capture, error);
        if (!captured) {
            std::fprintf(stderr, "ddz: cannot write %s: %s\n", options.capture.c_str(),
                         error.c_str());
        }
    }

    tableRun.forgetTable();
    // The orderly end: the director ends (settings flushed, cookies written), then the view
    // and with it the run loop.
    if (!endedEarly) {
        engine::Director::getInstance()->end();
        while (!loop.isStopRequested()) loop.step();
    }
    Native_natv::destroyInstance();
    // A failure has said so in its one line; only a run that did what it was asked closes.
    if (!captured || !picturesWritten || !givenUp.empty() || !scriptFailure.empty() || windowLost)
        return 1;
    std::printf("ddz: %lu %s %s%s%s\n", drawn, drawn == 1 ? "frame" : "frames",
                windowed ? "in a window" : "headless", options.capture.empty() ? "" : ", wrote ",
                options.capture.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    // Everything the run made has ended in order by now. A run a signal ended then ends as
    // killed by it, as a program in a shell does, so that whoever started it knows.
    if (const int signal = ShutdownSignals::received()) ShutdownSignals::endAsSignalled(signal);
    return status;
}
