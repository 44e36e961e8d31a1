#include "tools/table_demo/RegionalDemo.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_GameLayer.h"
#include "game/Table/KRAVO_GameScene.h"
#include "game/Table/KRAVO_MingCardArea.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "servers/LoopbackServer.h"
#include "tools/DemoApplication.h"
#include "tools/table_demo/DemoRunner.h"
#include "tools/table_demo/WireBody.h"

namespace tabledemo {

namespace {

constexpr std::uint32_t kPlayerId = 2001;
constexpr std::uint32_t kRightId = 2002;
constexpr std::uint32_t kTopId = 2003;
constexpr std::uint32_t kLeftId = 2004;
constexpr std::uint16_t kTable = 3;
constexpr std::uint16_t kOwnChair = 0;
constexpr std::uint16_t kRightChair = 1;
constexpr std::uint16_t kTopChair = 2;
constexpr std::uint16_t kLeftChair = 3;
constexpr std::uint16_t kNone = 65535;
// The card shown face up at the top chair, which calls first: the big joker.
constexpr std::uint8_t kMingCard = 53;
// Play types of the regional rules.
constexpr std::uint32_t kDouble = 2;
// The deal is acknowledged 4 s after it; the hand deals in a card every 0.1 s.
constexpr double kDealSeconds = 4.2;
constexpr int kFramesPerSecond = 60;

// The player's 25 cards: two jokers, seven sevens, and threes, fours, fives, queens, an ace.
const std::vector<std::uint8_t> kDealt = {52, 53, 4,  17, 30, 43, 4,  17, 30, 0,  13, 26, 39,
                                          1,  14, 27, 2,  15, 28, 41, 9,  22, 35, 48, 11};
// The base cards: the other two jokers, the eighth seven, four twos and a king.
const std::vector<std::uint8_t> kBase = {52, 53, 43, 12, 25, 38, 51, 10};
// What the banker reports: the four jokers and the eight sevens (three groups).
const std::vector<std::uint8_t> kReported = {53, 53, 52, 52, 43, 43, 30, 30, 17, 17, 4, 4};
constexpr std::uint8_t kReportedGroups = 3;

std::vector<std::uint8_t> userCome(std::uint32_t id, std::uint16_t table, std::uint16_t chair,
                                   std::uint8_t status, std::int64_t score, std::uint16_t face,
                                   const std::string& nicknameGbk) {
    WireBody body(72);
    body.i64(0, score).u32(32, id).u16(60, face).u16(64, table).u16(66, chair).u8(68, status);
    body.item(3, nicknameGbk);
    body.item(306, std::string("\x07\0\0\0\x00\0\0\0", 8));
    return body.bytes();
}

std::vector<std::uint8_t> userStatus(std::uint32_t id, std::uint16_t table, std::uint16_t chair,
                                     std::uint8_t status) {
    return WireBody(12).u32(0, id).u16(4, table).u16(6, chair).u8(8, status).bytes();
}

std::vector<std::uint8_t> call(std::uint8_t value, std::uint16_t chair, std::uint16_t next) {
    return WireBody(6).u8(0, value).u16(2, chair).u16(4, next).bytes();
}

std::vector<std::uint8_t> play(std::uint16_t chair, std::uint16_t next, std::uint32_t type,
                               const std::vector<std::uint8_t>& cards, std::uint32_t value) {
    WireBody body(53);
    body.u16(0, chair).u16(2, next).u32(4, type).u32(8, static_cast<std::uint32_t>(cards.size()));
    body.u32(12, cards.empty() ? 0 : 1).u32(16, cards.empty() ? 255 : value);
    return body.cards(20, cards).bytes();
}

// The room's end of the connection, played on the main thread: every packet both ways goes
// into the transcript ("S (100,3) 31" the room's, "C (100,2) 2" the client's).
class RegionalRoom {
  public:
    explicit RegionalRoom(const PacketCipherSettings& settings) : _server(settings) {}

    bool isListening() const { return _server.isListening(); }
    std::uint16_t port() const { return _server.port(); }
    const std::vector<std::string>& transcript() const { return _transcript; }
    const std::string& failure() const { return _failure; }
    bool failed() const { return !_failure.empty(); }

    // The client's connection, made while the scene was built.
    bool accept() {
        _peer = _server.accept(kWatchdog);
        if (!_peer) fail("the client did not connect");
        return _peer != nullptr;
    }

    bool send(std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& body) {
        if (failed()) return false;
        _transcript.push_back(line("S", main, sub, body.size()));
        if (_peer->send(main, sub, body)) return true;
        fail("cannot send " + _transcript.back());
        return false;
    }

    // The client's next packet must be (main, sub).
    bool expect(std::uint16_t main, std::uint16_t sub) {
        if (failed()) return false;
        std::optional<servers::PeerPacket> packet = _peer->receive(kWatchdog);
        if (!packet) {
            fail("the client sent nothing where (" + std::to_string(main) + "," +
                 std::to_string(sub) + ") was due");
            return false;
        }
        _transcript.push_back(line("C", packet->mainCmd, packet->subCmd, packet->body.size()));
        if (packet->mainCmd == main && packet->subCmd == sub) return true;
        fail("expected (" + std::to_string(main) + "," + std::to_string(sub) + "), got " +
             _transcript.back());
        return false;
    }

    // Appends to the transcript's last line.
    void annotate(const std::string& text) {
        if (!_transcript.empty()) _transcript.back() += text;
    }

    void fail(const std::string& why) {
        if (_failure.empty()) _failure = why;
    }

  private:
    static std::string line(const char* side, std::uint16_t main, std::uint16_t sub,
                            std::size_t size) {
        char text[48];
        std::snprintf(text, sizeof text, "%s (%u,%u) %zu", side, main, sub, size);
        return text;
    }

    servers::LoopbackServer _server;
    std::unique_ptr<servers::PeerConnection> _peer;
    std::vector<std::string> _transcript;
    std::string _failure;
};

class RegionalDemo : public tools::DemoApplication {
  public:
    RegionalDemo(bool window, std::uint16_t roomPort)
        : tools::DemoApplication(kProgram, window, kDesignWidth, kDesignHeight),
          _roomPort(roomPort) {}

    // The game while its scene runs; null once the hall has replaced it.
    KRAVO_GameScene* game() const { return _game.get(); }
    // Lets the scene go; before the director ends.
    void releaseGame() { _game.release(); }

  protected:
    bool start(engine::Director* director) override {
        if (!loadTableArt()) return false;
        tagGameServer room;
        room.wKindID = GameSceneFactory::kRegionalKind;
        room.wServerID = 1;
        room.wServerPort = _roomPort;
        room.dwServerAddr = 0x0100007F;  // 127.0.0.1 in network byte order
        std::snprintf(room.szServerName, sizeof room.szServerName, "jsf demo");
        engine::Scene* scene = KRAVO_GameScene::scene("1", "", "", 600, {room});
        if (!scene) return false;
        KRAVO_GameScene* game = nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<KRAVO_GameScene*>(child)) game = layer;
        if (!game) return false;
        _game.hold(scene, game);
        director->runWithScene(scene);
        return true;
    }

  private:
    std::uint16_t _roomPort;
    RunningGame<KRAVO_GameScene> _game;
};

// The demo's script, one packet of the room at a time.
class Script {
  public:
    Script(RegionalRoom& room, Runner& run, const RegionalDemo& application)
        : _room(room), _run(run), _application(application) {}

    // Sends a packet and runs frames until the scene has handled it.
    bool serve(std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& body = {}) {
        // No frame runs while the packet travels, so the queue only grows until it arrives.
        const std::size_t waiting = queued();
        if (!_room.send(main, sub, body)) return false;
        // The packet reaches the scene's queue on the wall clock.
        const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        while (queued() <= waiting) {
            if (!_application.game()) return wentBack();
            if (std::chrono::steady_clock::now() > deadline) {
                _room.fail(_room.transcript().back() + " did not reach the scene");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Frames until the scene has taken it: the scene pumps its queue from the frame after
        // the one that starts it, so the first packets wait a frame longer.
        while (queued() > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                _room.fail(_room.transcript().back() + " was not handled by the scene");
                return false;
            }
            _run.frames(1);
        }
        const KRAVO_GameScene* game = _application.game();
        if (!game) return wentBack();
        if (main == room::MDM_GF_GAME)
            _room.annotate("  playStatus " + std::to_string(game->getPlayStatus()));
        return true;
    }

    void seconds(double time) {
        _run.frames(static_cast<unsigned long>(time * kFramesPerSecond + 0.5));
    }

  private:
    bool wentBack() {
        _room.fail("the scene went back to the hall after " + _room.transcript().back());
        return false;
    }

    // The packets waiting in the scene's socket; none once the scene has gone.
    std::size_t queued() const {
        const KRAVO_GameScene* game = _application.game();
        return game ? game->getSocket()->queueStats().packets : 0;
    }

    RegionalRoom& _room;
    Runner& _run;
    const RegionalDemo& _application;
};

bool seatPlayer(RegionalRoom& room, Script& script) {
    const std::string own = "\xCD\xE6\xBC\xD2";    // 玩家 in GBK
    const std::string right = "\xD3\xD2\xBC\xD2";  // 右家
    const std::string top = "\xB6\xD4\xBC\xD2";    // 对家
    const std::string left = "\xD7\xF3\xBC\xD2";   // 左家
    return room.expect(1, 3) && script.serve(1, 100, WireBody(4).bytes()) &&
           script.serve(2, 100, userCome(kPlayerId, kNone, kNone, 1, 8800, 3, own)) &&
           script.serve(1, 102) && room.expect(2, 5) &&
           script.serve(2, 101, userStatus(kPlayerId, kTable, kOwnChair, 2)) &&
           room.expect(101, 1) &&
           script.serve(2, 100, userCome(kRightId, kTable, kRightChair, 2, 12500, 6, right)) &&
           script.serve(2, 100, userCome(kTopId, kTable, kTopChair, 2, 3400, 1, top)) &&
           script.serve(2, 100, userCome(kLeftId, kTable, kLeftChair, 2, 26000, 8, left)) &&
           script.serve(100, 19, WireBody(2).u8(0, 1).u8(1, 1).bytes());
}

bool dealAndCall(RegionalRoom& room, Script& script) {
    if (!script.serve(100, 2)) return false;
    WireBody deal(31);
    deal.u8(0, 1).u8(1, kMingCard).cards(2, kDealt).u16(27, kTopChair).u16(29, kOwnChair);
    if (!script.serve(100, 3, deal.bytes())) return false;
    script.seconds(kDealSeconds);
    // The top chair calls first: 1, the left 0, the player 3, the right 2.
    return room.expect(100, 2) && script.serve(100, 4, call(1, kTopChair, kLeftChair)) &&
           script.serve(100, 4, call(0, kLeftChair, kOwnChair)) &&
           script.serve(100, 4, call(3, kOwnChair, kRightChair)) &&
           script.serve(100, 4, call(2, kRightChair, kNone));
}

bool baseCards(RegionalRoom& room, Script& script) {
    WireBody base(12);
    base.u8(0, 1).cards(2, kBase).u16(10, kOwnChair);
    return script.serve(100, 5, base.bytes()) && room.expect(100, 4);
}

bool openHandAndReport(RegionalRoom& room, Script& script) {
    std::vector<std::uint8_t> whole = kDealt;
    whole.insert(whole.end(), kBase.begin(), kBase.end());
    WireBody open(35);
    open.cards(0, whole).u16(33, kOwnChair);
    WireBody report(37);
    report.u8(0, static_cast<std::uint8_t>(kReported.size())).u8(1, kReportedGroups);
    report.cards(2, kReported).u16(35, kOwnChair);
    return script.serve(100, 6, WireBody(2).u16(0, kOwnChair).bytes()) &&
           script.serve(100, 7, open.bytes()) && room.expect(100, 6) &&
           script.serve(100, 8, WireBody(2).u16(0, kOwnChair).bytes()) &&
           script.serve(100, 9, report.bytes());
}

bool firstPlays(Script& script) {
    // The player leads a pair of queens (the room plays it for him), the right chair follows
    // with a pair of kings, the top chair passes.
    return script.serve(100, 10, play(kNone, kOwnChair, 0, {}, 0)) &&
           script.serve(100, 10, play(kOwnChair, kRightChair, kDouble, {9, 22}, 9)) &&
           script.serve(100, 10, play(kRightChair, kTopChair, kDouble, {10, 23}, 10)) &&
           script.serve(100, 10, play(kTopChair, kLeftChair, 0, {}, 0));
}

// ---- What the pictures must show, from the engine and the table ----

int markedCards(const engine::Node* area) {
    int marked = 0;
    for (engine::Node* child : area->getChildren()) {
        auto* card = dynamic_cast<KRAVO_SmallCardSprite*>(child);
        if (card && card->isMarked()) ++marked;
    }
    return marked;
}

void checkHand(const KRAVO_GameScene* game, std::size_t cards, const char* when,
               std::vector<std::string>& faults) {
    const auto* table = dynamic_cast<const KRAVO_GameLayer*>(game->getGameLayer());
    const std::size_t held = KRAVO_GameLogic::Instance().m_PlayerCard[kOwnChair].size();
    const std::size_t shown = table ? table->getCardLayer()->getCards().size() : 0;
    if (held != cards || shown != cards)
        faults.push_back(std::string(when) + ": the hand holds " + std::to_string(held) +
                         " cards and shows " + std::to_string(shown) + ", not " +
                         std::to_string(cards));
}

void checkPanels(const KRAVO_GameScene* game, bool badges, std::vector<std::string>& faults) {
    const auto* table = dynamic_cast<const KRAVO_GameLayer*>(game->getGameLayer());
    if (!table) {
        faults.push_back("the scene has no table layer");
        return;
    }
    for (int seat = 0; seat < KRAVO_GameLayer::kSeatCount; ++seat) {
        const KRAVO_FaceLayer* panel = table->getFace(static_cast<KRAVO_GameLayer::Seat>(seat));
        if (!panel || !panel->isVisible())
            faults.push_back("the panel of seat " + std::to_string(seat) + " is not shown");
        else if (badges && !panel->getCallBadge()->isVisible())
            faults.push_back("the panel of seat " + std::to_string(seat) + " shows no badge");
    }
    const KRAVO_FaceLayer* top = table->getFace(table->seatOf(kTopChair));
    if (!top || !top->getMingCard() || !top->getMingCard()->isVisible() ||
        top->getMingCard()->getCardId() != kMingCard)
        faults.push_back("the face-up card is not on the top panel");
}

}  // namespace

int runRegional(bool window, const std::string& outDir) {
    PacketCipherSettings cipher;
    if (!installedPacketCipherSettings(&cipher)) {
        std::fprintf(stderr, "%s: no scrambler settings are installed\n", kProgram);
        return 1;
    }
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_dwUserID = kPlayerId;
    user->m_strPassword = "demo123";
    user->m_lScore = 8800;
    user->m_strNickname = "玩家";

    RegionalRoom room(cipher);
    if (!room.isListening()) {
        std::fprintf(stderr, "%s: the room cannot listen on the loopback interface\n", kProgram);
        return 1;
    }
    if (!window) measureSilenceInFrames();
    RegionalDemo application(window, room.port());
    application.run();
    if (!application.view() || !application.game()) {
        std::fprintf(stderr, "%s: no GL view could be made\n", kProgram);
        return 1;
    }
    engine::ApplicationState::setActive(true);
    engine::RunLoop& loop = engine::RunLoop::getMain();
    loop.setTimeMode(window ? engine::RunLoop::TimeMode::Real : engine::RunLoop::TimeMode::Virtual);
    Runner run(application.view());
    // Kept past a return to the hall: the scene is retained until releaseGame(), and the
    // script stops at the first packet after the scene has gone.
    KRAVO_GameScene* game = application.game();
    game->seedVoices(1);
    Script script(room, run, application);
    std::vector<std::string> faults;
    bool written = true;
    auto save = [&](const char* name) { written = run.save(outDir + "/" + name) && written; };

    // The scene tries its room on the socket's own thread and logs on once its pump has the
    // outcome: frames run until then.
    const auto connected = [game] { return !game->getSocket()->isConnecting(); };
    if (room.accept() && run.whileNot(connected) && seatPlayer(room, script) &&
        dealAndCall(room, script)) {
        checkHand(game, 25, "after the deal", faults);
        checkPanels(game, false, faults);
        save("deal.png");
    }
    if (!room.failed() && baseCards(room, script)) {
        script.seconds(0.5);
        checkHand(game, 33, "after the base cards", faults);
        checkPanels(game, true, faults);
        save("base-cards.png");
    }
    const auto* table = dynamic_cast<const KRAVO_GameLayer*>(game->getGameLayer());
    if (!room.failed() && openHandAndReport(room, script) && table) {
        script.seconds(0.5);
        const engine::Node* shown = table->getMingCardArea();
        if (shown->getChildrenCount() != 33 || markedCards(shown) != 12)
            faults.push_back("the open hand shows " + std::to_string(shown->getChildrenCount()) +
                             " small cards, " + std::to_string(markedCards(shown)) + " marked");
        if (table->getCardLayer()->getSelectedCards().size() != kReported.size())
            faults.push_back("the reported cards are not raised in the hand");
        save("open-hand.png");
    }
    if (!room.failed() && firstPlays(script) && table) {
        script.seconds(0.5);
        checkHand(game, 31, "after the first play", faults);
        if (table->getMingCardArea()->getChildrenCount() != 31)
            faults.push_back("the open hand did not follow the banker's play");
        save("play.png");
    }

    for (const std::string& packet : room.transcript()) std::printf("%s\n", packet.c_str());
    if (room.failed()) faults.push_back("the room: " + room.failure());
    const int phase = game->getPlayStatus();

    application.releaseGame();
    engine::Director::getInstance()->end();
    while (!loop.isStopRequested()) loop.step();
    application.releaseView();
    engine::UserDefault::destroyInstance();
    std::printf("%s: regional, %s, playStatus %d%s%s\n", kProgram,
                window ? "in a window" : "headless", phase,
                written ? ", wrote the pictures in " : "", written ? outDir.c_str() : "");
    for (const std::string& fault : faults)
        std::fprintf(stderr, "%s: %s\n", kProgram, fault.c_str());
    return written && faults.empty() ? 0 : 1;
}

}  // namespace tabledemo
