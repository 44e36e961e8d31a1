// The game scenes end to end against scripted rooms. "classic": the scene is made as the hall
// makes it, connects to a room on a loopback port (ScriptedRoom, on a thread of its own), logs
// on, is seated, has an idle table restored, is dealt a hand, and the player swipes across
// three cards of it; then the room stands the player up and the panel between games shows.
// It prints the room's transcript and writes three pictures into the output directory:
// "loading.png" (the loading screen after the logon), "hand.png" (the dealt hand as the rule
// engine holds it, three cards raised) and "lobby.png" (the panel between games).
// With --room-closes the room closes the connection right after the logon instead: the scene
// must go back to the hall, and the demo stops showing it.
//
// "regional": the regional scene through a hand's declarations (RegionalDemo.h).
//
//     table_demo classic|regional [--window] [--room-closes] [--out-dir DIRECTORY]
//
// Headless the run loop steps in virtual time; with --window (or DDZ_WINDOW=1) it runs in real
// time in a window. The art is read from $DDZ_RESOURCES, else from the build's resources.
// Exits 0 when the script ran to its end, the hand holds what was dealt with three cards
// raised and the pictures were written (with --room-closes: when the scene went back to the
// hall); otherwise 1, with what went wrong on standard error; 2 for a mistake on the command
// line.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/Scene.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Settings/SystemSettings.h"
#include "game/Table/CardLayer.h"
#include "game/Table/ClassicTableView.h"
#include "game/Table/DDZ_GameScene.h"
#include "game/Table/LobbyLayer.h"
#include "tools/CommandLine.h"
#include "tools/DemoApplication.h"
#include "tools/table_demo/DemoRunner.h"
#include "tools/table_demo/RegionalDemo.h"
#include "tools/table_demo/ScriptedRoom.h"

namespace {

using tabledemo::kDesignHeight;
using tabledemo::kDesignWidth;
using tabledemo::kProgram;
using tabledemo::Runner;

// The swipe: across the first three cards of the hand, at this height (design points).
constexpr std::ptrdiff_t kRaisedCards = 3;
constexpr float kSwipeY = 150.0f;

struct Options {
    std::string game;
    bool window = false;
    bool roomCloses = false;
    std::string outDir = ".";
};

constexpr const char* kBackToHall =
    "the scene went back to the hall: the room closed the connection";

class TableDemo : public tools::DemoApplication {
  public:
    TableDemo(const Options& options, std::uint16_t roomPort)
        : tools::DemoApplication(kProgram, options.window, kDesignWidth, kDesignHeight),
          _roomPort(roomPort) {}

    // The game while its scene runs; null once the hall has replaced it.
    DDZ_GameScene* game() const { return _game.get(); }
    // Lets the scene go; before the director ends.
    void releaseGame() { _game.release(); }

  protected:
    bool start(engine::Director* director) override {
        if (!tabledemo::loadTableArt()) return false;

        tagGameServer room;
        room.wKindID = GameSceneFactory::kClassicKind;
        room.wServerID = 1;
        room.wServerPort = _roomPort;
        room.dwServerAddr = 0x0100007F;  // 127.0.0.1 in network byte order
        std::snprintf(room.szServerName, sizeof room.szServerName, "xsf demo");
        engine::Scene* scene = DDZ_GameScene::scene("1", "", "", 600, {room});
        if (!scene) return false;
        DDZ_GameScene* game = nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<DDZ_GameScene*>(child)) game = layer;
        if (!game) return false;
        _game.hold(scene, game);
        director->runWithScene(scene);
        return true;
    }

  private:
    std::uint16_t _roomPort;
    tabledemo::RunningGame<DDZ_GameScene> _game;
};

// The hand: the loading screen after the logon, the deal, a swipe across three cards and the
// panel between games, each picture written. Stops where the scene went back to the hall.
// Returns the number of raised cards; `written` false when a picture could not be written.
std::size_t playHand(TableDemo& application, tabledemo::ScriptedRoom& room, Runner& run,
                     const Options& options, std::vector<std::string>& faults, bool& written) {
    const auto loadingShown = [&application] {
        const DDZ_GameScene* game = application.game();
        return game == nullptr || game->getLoadingLayer()->isVisible();
    };
    if (!run.whileNot(loadingShown)) faults.push_back("the logon did not bring the loading screen");
    if (!application.game()) {
        faults.push_back(kBackToHall);
        return 0;
    }
    written = run.save(options.outDir + "/loading.png") && written;
    if (!run.until(room, tabledemo::ScriptedRoom::Stage::Dealt)) faults.push_back("no deal came");
    run.frames(150);  // the hand deals in, a card every 0.1 s

    DDZ_GameScene* game = application.game();
    if (!game) {
        faults.push_back(kBackToHall);
        return 0;
    }
    const std::uint32_t chair = game->getOwnChair();
    std::vector<int> dealt(tabledemo::ScriptedRoom::dealtHand().begin(),
                           tabledemo::ScriptedRoom::dealtHand().end());
    // The table sorts the hand in the rule engine as it deals it in.
    std::vector<int> held =
        chair < 3 ? DDZ_GameLogic::Instance().m_HandCardList[chair] : std::vector<int>();
    std::sort(held.begin(), held.end());
    std::sort(dealt.begin(), dealt.end());
    if (chair >= 3 || held != dealt)
        faults.push_back("the rule engine does not hold the dealt hand");
    CardLayer* hand = game->getGameLayer() ? game->getGameLayer()->getCardLayer() : nullptr;
    if (hand && hand->getCards().size() >= kRaisedCards) {
        const float spacing = static_cast<float>(hand->getSpacing());
        const float first = hand->getCards().at(0)->getPosition().x + spacing * 0.5f;
        run.swipe(first, first + spacing * (kRaisedCards - 1), kSwipeY, 8);
    }
    if (!application.game()) {
        faults.push_back(kBackToHall);
        return 0;
    }
    const std::size_t raised = hand ? hand->getSelectedCards().size() : 0;
    if (raised != static_cast<std::size_t>(kRaisedCards))
        faults.push_back("the swipe did not raise three cards");
    written = run.save(options.outDir + "/hand.png") && written;

    room.release();
    if (!run.until(room, tabledemo::ScriptedRoom::Stage::StoodUp))
        faults.push_back("the room did not stand the player up");
    // The room has sent the stand-up; the table reads it from the connection in its own time,
    // so a count of frames alone may look before it has.
    run.whileNot([&application] {
        const DDZ_GameScene* shown = application.game();
        return shown == nullptr || (shown->getLobbyLayer() && shown->getLobbyLayer()->isVisible());
    });
    run.frames(10);
    game = application.game();
    if (!game) {
        faults.push_back(kBackToHall);
        return raised;
    }
    if (!game->getLobbyLayer() || !game->getLobbyLayer()->isVisible())
        faults.push_back("the panel between games is not shown");
    written = run.save(options.outDir + "/lobby.png") && written;
    return raised;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.window =
        engine::EAGLView::surfaceKindFromEnvironment() == engine::EAGLView::SurfaceKind::Window;
    tools::CommandLine line(kProgram,
                            "classic|regional [--window] [--room-closes] [--out-dir DIRECTORY]");
    line.operand("game", options.game);
    line.flag("--window", options.window);
    line.flag("--room-closes", options.roomCloses);
    line.text("--out-dir", options.outDir);
    if (!line.parse(argc, argv)) return line.exitStatus();
    if (options.game != "classic" && options.game != "regional") {
        std::fprintf(stderr, "%s: game %s: only \"classic\" and \"regional\" are shown\n", kProgram,
                     tools::CommandLine::quoted(options.game).c_str());
        return 2;
    }
    if (options.roomCloses && options.game != "classic") {
        std::fprintf(stderr, "%s: --room-closes is shown with the classic game only\n", kProgram);
        return 2;
    }
    if (::mkdir(options.outDir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "%s: cannot make %s\n", kProgram, options.outDir.c_str());
        return 1;
    }

    // The settings a logon writes go to a directory of the demo's own, not the user's.
    char home[] = "/tmp/table_demo-XXXXXX";
    if (!::mkdtemp(home)) {
        std::fprintf(stderr, "%s: cannot make a settings directory\n", kProgram);
        return 1;
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        ::setenv(variable, home, 1);
    const struct RemoveHome {
        const char* path;
        ~RemoveHome() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removeHome{home};

    // Both ends share fresh scrambler values, as the local servers and the program do.
    const std::optional<PacketCipherSettings> cipher = makeRandomCipherSettings();
    if (!cipher || !installPacketCipherSettings(*cipher)) {
        std::fprintf(stderr, "%s: no scrambler settings could be made\n", kProgram);
        return 1;
    }
    if (options.game == "regional") return tabledemo::runRegional(options.window, options.outDir);
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_dwUserID = 1001;
    user->m_strPassword = "demo123";
    user->m_lScore = 8800;
    user->m_strNickname = "玩家";

    tabledemo::ScriptedRoom room(*cipher, options.roomCloses
                                              ? tabledemo::ScriptedRoom::Script::CloseAfterLogon
                                              : tabledemo::ScriptedRoom::Script::WholeHand);
    if (!room.isListening()) {
        std::fprintf(stderr, "%s: the room cannot listen on the loopback interface\n", kProgram);
        return 1;
    }
    if (!options.window) tabledemo::measureSilenceInFrames();
    TableDemo application(options, room.port());
    application.run();
    if (!application.view() || !application.game()) {
        std::fprintf(stderr, "%s: no GL view could be made\n", kProgram);
        return 1;
    }
    // The scene connected while it was built (the connection waits in the room's backlog):
    // the room's wait for it starts only now, however long the start took.
    room.start();
    engine::ApplicationState::setActive(true);
    engine::RunLoop& loop = engine::RunLoop::getMain();
    loop.setTimeMode(options.window ? engine::RunLoop::TimeMode::Real
                                    : engine::RunLoop::TimeMode::Virtual);
    Runner run(application.view());
    std::vector<std::string> faults;
    bool written = true;
    std::size_t raised = 0;
    if (options.roomCloses) {
        if (!run.whileNot([&application] { return application.game() == nullptr; }))
            faults.push_back("the scene stayed after the room closed the connection");
    } else {
        raised = playHand(application, room, run, options, faults, written);
    }

    for (const std::string& packet : room.transcript()) std::printf("%s\n", packet.c_str());
    if (room.stage() == tabledemo::ScriptedRoom::Stage::Failed)
        faults.push_back("the room: " + room.failure());

    // The program's own way out: the director ends, ends the view, and the run loop stops.
    application.releaseGame();
    engine::Director::getInstance()->end();
    while (!loop.isStopRequested()) loop.step();
    application.releaseView();
    engine::UserDefault::destroyInstance();
    if (options.roomCloses) {
        std::printf("%s: classic, %s, the room closed after the logon%s\n", kProgram,
                    options.window ? "in a window" : "headless",
                    faults.empty() ? " and the scene went back to the hall" : "");
    } else {
        std::printf("%s: classic, %s, %zu cards raised%s%s\n", kProgram,
                    options.window ? "in a window" : "headless", raised,
                    written ? ", wrote the pictures in " : "",
                    written ? options.outDir.c_str() : "");
    }
    for (const std::string& fault : faults)
        std::fprintf(stderr, "%s: %s\n", kProgram, fault.c_str());
    return written && faults.empty() ? 0 : 1;
}
