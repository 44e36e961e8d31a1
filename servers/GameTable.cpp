#include "servers/GameTable.h"

#include <utility>

#include "engine/log/Log.h"

namespace servers {

GameTable::GameTable(TableHost& host, int table, int chairs, const TableSettings& settings)
    : _host(host), _table(table), _chairs(chairs), _settings(settings), _waits(chairs) {}

GameTable::~GameTable() { settleAll(); }

void GameTable::seatChanged(int chair) {
    if (awaiting(chair)) arm(chair);
}

void GameTable::await(int chair, std::function<void()> standIn) {
    _waits[chair].standIn = std::move(standIn);
    arm(chair);
}

void GameTable::arm(int chair) {
    Wait& wait = _waits[chair];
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
    return _settings.awayDelay;
}

}  // namespace servers
