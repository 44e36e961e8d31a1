#include "servers/GameTable.h"

#include <algorithm>
#include <utility>

#include "engine/log/Log.h"

namespace servers {

GameTable::GameTable(TableHost& host, int table, int chairs, const TableSettings& settings)
    : _host(host),
      _table(table),
      _chairs(chairs),
      _settings(settings),
      _waits(chairs),
      _ready(chairs, false) {}

// The scheduled callbacks capture this table, so every timer is cancelled here.
GameTable::~GameTable() { settleAll(); }

void GameTable::ready(int chair) {
    // Readiness during a hand is ignored; freeTable() clears every chair's readiness when the hand
    // ends.
    if (playing()) return;
    _ready[chair] = true;
    const bool allReady = std::all_of(_ready.begin(), _ready.end(), [](bool r) { return r; });
    bool player = false;
    for (int c = 0; c < _chairs; ++c) player = player || !isComputer(c);
    // A table of computer players alone never starts, even when every chair is ready.
    if (allReady && player) startHand();
}

void GameTable::unready(int chair) { _ready[chair] = false; }

void GameTable::startHand() {
    ++_handsStarted;
    _host.handStarted(_table);
    deal();
}

std::vector<int> GameTable::deck(int decks) {
    const int deal = _host.nextDeal(_table);
    // nextDeal is taken even without a seed, so the room's deal count keeps advancing. With a
    // seed, equal seed, table and deal number give _random the same state.
    _random = SeededRandom(_settings.seed ? handSeed(*_settings.seed, _table, deal) : systemSeed());
    return shuffledDeck(_random, decks);
}

void GameTable::seatChanged(int chair) {
    if (awaiting(chair)) arm(chair);
}

void GameTable::await(int chair, std::function<void()> standIn) {
    _waits[chair].standIn = std::move(standIn);
    arm(chair);
}

void GameTable::arm(int chair) {
    Wait& wait = _waits[chair];
    // Cancelling first keeps a chair from holding two live timers.
    _host.timers().cancel(&wait.timer);
    wait.timer = _host.timers().schedule(delayFor(chair), [this, chair] {
        // The stand-in may settle this chair (it acts through packet()); take it out first.
        Wait& due = _waits[chair];
        due.timer = TimerQueue::kNone;
        std::function<void()> standIn = std::move(due.standIn);
        due.standIn = nullptr;
        if (standIn) standIn();
    });
}

void GameTable::settle(int chair) {
    _host.timers().cancel(&_waits[chair].timer);
    _waits[chair].standIn = nullptr;
}

void GameTable::settleAll() {
    for (int chair = 0; chair < _chairs; ++chair) settle(chair);
}

bool GameTable::awaiting(int chair) const { return _waits[chair].timer != TimerQueue::kNone; }

void GameTable::act(int chair, std::uint16_t subCmd, std::vector<std::uint8_t> body) {
    _host.noteSeatAnswer(_table, chair, subCmd, body);
    packet(chair, subCmd, body);
}

void GameTable::reject(int chair, const std::string& why) {
    if (_host.seatKind(_table, chair) == TableHost::SeatKind::Online) {
        _host.rejectSeat(_table, chair, why);
    } else {
        engine::log("room table %d: the answer given for chair %d was refused: %s", _table, chair,
                    why.c_str());
    }
}

void GameTable::broadcast(std::uint16_t subCmd, const std::vector<std::uint8_t>& body) {
    for (int chair = 0; chair < _chairs; ++chair) _host.sendToSeat(_table, chair, subCmd, body);
}

bool GameTable::isComputer(int chair) const {
    return _host.seatKind(_table, chair) == TableHost::SeatKind::Computer;
}

bool GameTable::playerHere() const {
    for (int chair = 0; chair < _chairs; ++chair)
        if (_host.seatKind(_table, chair) == TableHost::SeatKind::Online) return true;
    return false;
}

std::chrono::milliseconds GameTable::delayFor(int chair) const {
    switch (_host.seatKind(_table, chair)) {
        case TableHost::SeatKind::Computer:
            return _settings.computerDelay;
        case TableHost::SeatKind::Online:
            return _settings.silentDelay;
        case TableHost::SeatKind::Away:
        case TableHost::SeatKind::Empty:
            break;
    }
    // Away and Empty seats both fall through to the away delay.
    return _settings.awayDelay;
}

std::uint16_t GameTable::wire(int chair) const {
    // For example, chair 3 at a three-chair table, or -1, goes out as 0xFFFF.
    return chair < 0 || chair >= _chairs ? kNoChair : static_cast<std::uint16_t>(chair);
}

std::int64_t GameTable::shareOf(int bid, int doubles) const {
    // The shift is capped at 30 doubles. With base 10, bid 3 and 2 doubles, the share is 10 * 3 *
    // 4 = 120.
    return _settings.baseScore * bid * (std::int64_t{1} << std::min(doubles, 30));
}

std::vector<std::int64_t> GameTable::changesOf(int banker, bool bankerWon, std::int64_t share,
                                               std::int64_t bankerShares) const {
    std::vector<std::int64_t> changes;
    for (int chair = 0; chair < _chairs; ++chair) {
        // The sign is +1 for the winning side: the banker when bankerWon, the farmers otherwise.
        // With share 120, bankerShares 2 and a winning banker, the banker gets +240 and each of
        // two farmers -120.
        const std::int64_t sign = (chair == banker) == bankerWon ? 1 : -1;
        changes.push_back(sign * share * (chair == banker ? bankerShares : 1));
    }
    return changes;
}

void GameTable::finishHand(std::uint16_t endSub, const std::vector<std::uint8_t>& endBody,
                           const std::vector<std::int64_t>& changes) {
    // Freeing the table first means playing() is already false while the end record goes out and
    // handEnded runs.
    freeTable();
    broadcast(endSub, endBody);
    _host.handEnded(_table, changes);
}

void GameTable::giveUpHand() {
    freeTable();
    _host.handEnded(_table, std::vector<std::int64_t>(_chairs, 0));
}

void GameTable::freeTable() {
    _phase = kPhaseFree;
    std::fill(_ready.begin(), _ready.end(), false);
}

// Each listed card takes out one matching copy. A card the hand does not hold is skipped.
void GameTable::removeCards(std::vector<int>& hand, const std::vector<int>& cards) {
    for (int card : cards) {
        const auto found = std::find(hand.begin(), hand.end(), card);
        if (found != hand.end()) hand.erase(found);
    }
}

}  // namespace servers
