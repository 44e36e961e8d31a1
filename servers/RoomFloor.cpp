/*
 * Holds the room's users and tables and routes every client packet by its main and sub command. A
 * connection is tied to a user id in _visitors at logon, and until then only the logon is
 * accepted. Sitting down takes a wholly free table, fills its other chairs with computer users,
 * creates the rule set's GameTable and readies the computers; the game then calls back through the
 * TableHost methods (handStarted, nextDeal, sendToSeat, noteSeatAnswer, handEnded, rejectSeat). A
 * player who drops mid-hand stays Offline at the seat until it logs on again or the hand ends,
 * when it is erased. A table left with no connected player is closed from a zero-delay timer
 * rather than inside the game's own call.
 */
#include "servers/RoomFloor.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "servers/ClassicCommands.h"
#include "servers/ClassicTable.h"
#include "servers/CommandBytes.h"
#include "servers/RegionalCommands.h"
#include "servers/RegionalTable.h"

namespace servers {

using namespace room;

namespace {

// Computer players' names, faces and coins.
constexpr const char* kComputerNames[4] = {"电脑甲", "电脑乙", "电脑丙", "电脑丁"};
constexpr std::int64_t kComputerScore = 100000;
// Faces are taken modulo kFaces, for account faces and computer faces alike, so each face sent
// lies in 0..9.
constexpr std::uint16_t kFaces = 10;
// The seed of the seating: apart from the hands' seeds.
constexpr std::uint64_t kSeatingSalt = 0x5EA7;

// Any negative index, table or chair, goes out as kNoTable; every other value is narrowed to 16
// bits.
std::uint16_t wire(int value) { return value < 0 ? kNoTable : static_cast<std::uint16_t>(value); }

}  // namespace

// With a configured table seed the seating generator is seeded from it XOR kSeatingSalt, so a
// fixed seed repeats the chair choices while staying apart from the hands' seeds; otherwise
// systemSeed(). _tables starts with kTableCount empty tables.
RoomFloor::RoomFloor(RoomLink& link, AccountBook& accounts, const Settings& settings)
    : _link(link),
      _accounts(accounts),
      _settings(settings),
      _seating(settings.table.seed ? std::uint64_t{*settings.table.seed} ^ kSeatingSalt
                                   : systemSeed()),
      _tables(kTableCount) {}

RoomFloor::~RoomFloor() {
    for (Table& table : _tables) {
        // Pending computer-ready timers are cancelled first, so none can run computerReady on a
        // floor that no longer exists.
        for (TimerQueue::Id& timer : table.readyTimers) _link.timers().cancel(&timer);
        table.game.reset();
    }
}

// This and the next four methods pick the Classic constant when the rule set is Classic and the
// regional one in every other case.
std::uint16_t RoomFloor::kind() const {
    return _settings.rules == RuleSet::Classic ? classic::kKind : regional::kKind;
}

int RoomFloor::chairCount() const {
    return _settings.rules == RuleSet::Classic ? classic::kChairs : regional::kChairs;
}

std::uint16_t RoomFloor::reportSub() const {
    return _settings.rules == RuleSet::Classic ? classic::kCsReport : regional::kCsReport;
}

std::uint16_t RoomFloor::reportBoxSub() const {
    return _settings.rules == RuleSet::Classic ? classic::kCsReportBox : regional::kCsReportBox;
}

std::uint32_t RoomFloor::clientCodeExpected() const {
    return _settings.rules == RuleSet::Classic ? classic::kClientCode : regional::kClientCode;
}

RoomRegistry::Room RoomFloor::registryRoom() const { return {kind(), _settings.serverId}; }

std::unique_ptr<GameTable> RoomFloor::makeGame(int table) {
    if (_settings.rules == RuleSet::Classic)
        return std::make_unique<ClassicTable>(*this, table, _settings.table);
    return std::make_unique<RegionalTable>(*this, table, _settings.table);
}

// ---- Requests ----

void RoomFloor::packet(std::uint32_t connection, std::uint16_t mainCmd, std::uint16_t subCmd,
                       const std::vector<std::uint8_t>& body) {
    // count() is checked before operator[] so that an unknown connection is not inserted into
    // _visitors; 0 stands for a connection with no logon.
    const std::uint32_t userId = _visitors.count(connection) ? _visitors[connection] : 0;
    if (userId == 0) {
        if (mainCmd == kLogonMain && subCmd == kLogonUserIdSub) return logon(connection, body);
        engine::log("room %u: dropped (%u, %u) from connection %u before its logon", kind(),
                    mainCmd, subCmd, connection);
        return;
    }
    // operator[] would create an empty record if the user were missing, so this relies on logon
    // having inserted the user together with the visitor entry.
    User& user = _users[userId];
    if (mainCmd == kUserMain && subCmd == kSitDownSub) return sitDown(user, body);
    if (mainCmd == kUserMain && subCmd == kStandUpSub) return standUp(user);
    if (mainCmd == kUserMain && subCmd == kUserInfoRequestSub) return userInfo(user, body);
    if (mainCmd == kFrameMain && subCmd == kGameInfoSub) return gameInfo(user, body);
    if (mainCmd == kFrameMain && subCmd == kUserReadySub) return ready(user);
    if (mainCmd == kFrameMain && subCmd == kClientCodeSub) return clientCode(user, body);
    if (mainCmd == kFrameMain && subCmd == kOpenBoxSub) return openBox(user, body);
    // The report subs differ between the rule sets, so they are matched through reportSub() and
    // reportBoxSub() before the catch-all for game commands.
    if (mainCmd == kGameMain && subCmd == reportSub()) return report(user, body);
    if (mainCmd == kGameMain && subCmd == reportBoxSub())
        return sendTo(user, kGameMain, subCmd,
                      reportBoxBody(_settings.reportSwitch, _settings.boxSwitch));
    // Every other game-main sub goes to the user's table, subject to gameCommand's checks.
    if (mainCmd == kGameMain) return gameCommand(user, subCmd, body);
    engine::log("room %u: dropped the command (%u, %u) of user %u", kind(), mainCmd, subCmd,
                userId);
}

void RoomFloor::logon(std::uint32_t connection, const std::vector<std::uint8_t>& body) {
    const RoomLogon logon = readRoomLogon(body);
    // A malformed logon gets no answer: the connection is closed straight away.
    if (!logon.wellFormed()) {
        engine::log("room %u: dropped a logon: %s; closing connection %u", kind(),
                    logon.problem.c_str(), connection);
        _link.close(connection);
        return;
    }
    // The checks run in order (account, already connected, playing in another room) and each
    // refusal goes through refuse, so the visitor entry below is made only for a logon that passes
    // them all.
    const std::optional<Account> account = _accounts.roomSignIn(logon.userId, logon.passwordDigest);
    if (!account) {
        engine::log("room %u: refused the logon of user %u", kind(), logon.userId);
        return refuse(connection, kRefusedAccount, kAccountText);
    }
    const auto known = _users.find(logon.userId);
    // A known user whose connection is 0 is one that dropped mid-hand; it is not refused here and
    // goes on to resume below.
    if (known != _users.end() && known->second.connection != 0) {
        engine::log("room %u: refused a second logon of user %u", kind(), logon.userId);
        return refuse(connection, kRefusedTwice, kTwiceText);
    }
    if (_settings.registry) {
        if (const auto other = _settings.registry->elsewhere(logon.userId, registryRoom())) {
            engine::log("room %u: refused user %u, who plays in room %u_%u", kind(), logon.userId,
                        other->kind, other->serverId);
            return refuse(connection, kRefusedElsewhere,
                          elsewhereText(other->kind, other->serverId));
        }
    }
    // The visitor is mapped before resume or the new record, since both send through the user's
    // connection.
    _visitors[connection] = logon.userId;
    if (known != _users.end()) return resume(known->second, connection);

    User& user = _users[logon.userId];
    user.userId = logon.userId;
    user.connection = connection;
    user.nickname = account->nickname;
    // Example: an account face of 23 becomes face 3.
    user.face = static_cast<std::uint16_t>(account->face % kFaces);
    user.voice = account->gender;
    user.score = account->coins;
    engine::log("room %u: user %u logged on", kind(), user.userId);
    sendTo(user, kLogonMain, kLogonSuccessSub, logonSuccessBody());
    sendTo(user, kUserMain, kUserComeSub, userComeBody(recordOf(user)));
    sendTo(user, kLogonMain, kLogonFinishSub, {});
}

void RoomFloor::refuse(std::uint32_t connection, std::uint32_t code, const std::string& text) {
    SeatAddress to;
    to.connection = connection;
    _link.send(to, kLogonMain, kLogonErrorSub, logonErrorBody(code, text));
    // The close is given the refusalGrace setting instead of closing at once.
    _link.close(connection, _settings.refusalGrace);
}

// Known users with connection 0 are only offline players (connectionLost erases the rest), so
// user.table names a table whose game still exists. The client is sent its own record, then every
// other seat's record, then the logon finish; the others at the table learn the new status; last,
// the game is told the seat changed, since seatKind now reports Online.
void RoomFloor::resume(User& user, std::uint32_t connection) {
    user.connection = connection;
    user.status = kStatusPlaying;
    engine::log("room %u: user %u is back at table %d", kind(), user.userId, user.table);
    sendTo(user, kLogonMain, kLogonSuccessSub, logonSuccessBody());
    sendTo(user, kUserMain, kUserComeSub, userComeBody(recordOf(user)));
    for (int chair = 0; chair < chairCount(); ++chair) {
        const User* other = userAt(user.table, chair);
        if (other && other != &user)
            sendTo(user, kUserMain, kUserComeSub, userComeBody(recordOf(*other)));
    }
    sendTo(user, kLogonMain, kLogonFinishSub, {});
    for (int chair = 0; chair < chairCount(); ++chair) {
        const User* other = userAt(user.table, chair);
        if (other && other != &user)
            sendTo(*other, kUserMain, kUserStatusSub,
                   userStatusBody(user.userId, wire(user.table), wire(user.chair), user.status));
    }
    _tables[user.table].game->seatChanged(user.chair);
}

void RoomFloor::sitDown(User& user, const std::vector<std::uint8_t>& body) {
    const SitDownRequest request = readSitDown(body);
    if (!request.problem.empty()) {
        engine::log("room %u: dropped a sit-down of user %u: %s", kind(), user.userId,
                    request.problem.c_str());
        return;
    }
    // A playing user cannot move during a hand.
    if (user.status == kStatusPlaying) {
        engine::log("room %u: ignored the sit-down of user %u, who plays at table %d", kind(),
                    user.userId, user.table);
        return;
    }
    const int previous = user.table;
    // The table being left is passed to findTable as `avoid`, so sitting down again always picks
    // another table.
    if (previous >= 0) leaveTable(user, true);
    const int table = findTable(request.table, previous);
    if (table < 0) {
        engine::log("room %u: no table for user %u (asked for %u)", kind(), user.userId,
                    request.table);
        // No free table: the user has already left its previous one and stays in the room.
        sendTo(user, kUserMain, kSitFailedSub, messageBody(kMessagePlain, "没有空座位"));
        return;
    }
    seat(user, table);
}

void RoomFloor::standUp(User& user) {
    if (user.status == kStatusPlaying || user.table < 0) {
        engine::log("room %u: ignored the stand-up of user %u (status %u)", kind(), user.userId,
                    user.status);
        return;
    }
    leaveTable(user, true);
}

void RoomFloor::userInfo(User& user, const std::vector<std::uint8_t>& body) {
    const UserInfoRequest request = readUserInfoRequest(body);
    // The table index is bounds-checked here and the chair inside userAt; a malformed request
    // yields nullptr and is logged.
    const User* other = request.problem.empty() && request.table < kTableCount
                            ? userAt(request.table, request.chair)
                            : nullptr;
    if (!other) {
        engine::log("room %u: no user at table %u chair %u for user %u", kind(), request.table,
                    request.chair, user.userId);
        return;
    }
    sendTo(user, kUserMain, kUserComeSub, userComeBody(recordOf(*other)));
}

void RoomFloor::gameInfo(User& user, const std::vector<std::uint8_t>& body) {
    const std::string problem = gameInfoProblem(body);
    if (!problem.empty() || user.table < 0) {
        engine::log("room %u: dropped a game request of user %u: %s", kind(), user.userId,
                    problem.empty() ? "it has no table" : problem.c_str());
        return;
    }
    const GameTable& game = *_tables[user.table].game;
    // The option carries the game's phase and comes before the scene for the user's own chair.
    sendTo(user, kFrameMain, kOptionSub, optionBody(game.phase()));
    sendTo(user, kFrameMain, kSceneSub, game.sceneFor(user.chair));
}

void RoomFloor::ready(User& user) {
    // Readiness counts only at a table and between hands.
    if (user.table < 0 || user.status == kStatusPlaying) {
        engine::log("room %u: dropped the readiness of user %u (status %u)", kind(), user.userId,
                    user.status);
        return;
    }
    user.status = kStatusReady;
    tellStatus(user.table, user);
    _tables[user.table].game->ready(user.chair);
}

void RoomFloor::clientCode(User& user, const std::vector<std::uint8_t>& body) {
    const ClientCode code = readClientCode(body);
    if (!code.problem.empty()) {
        engine::log("room %u: dropped a client code of user %u: %s", kind(), user.userId,
                    code.problem.c_str());
        return;
    }
    // A matching code needs no answer.
    if (code.code == clientCodeExpected()) return;
    engine::log("room %u: user %u runs client code %u, not %u; told to upgrade", kind(),
                user.userId, code.code, clientCodeExpected());
    // A client with another code is told to close the room, and the connection is closed after the
    // refusal grace.
    sendTo(user, kFrameMain, kFrameMessageSub, messageBody(kMessageCloseRoom, kVersionText));
    _link.close(user.connection, _settings.refusalGrace);
}

void RoomFloor::openBox(User& user, const std::vector<std::uint8_t>& body) {
    const OpenBoxRequest request = readOpenBox(body);
    DayCounts& day = _days[user.userId];
    std::string problem = request.problem;
    if (problem.empty() && request.userId != user.userId) problem = "it names another user";
    // Boxes open strictly in order 1, 2, 3: with day.boxes 0 only box 1 passes. A request for box
    // 0 or 4 fails here, so the kBoxPlays and kBoxGifts indexes below always lie in 0..2.
    if (problem.empty() && (request.box != day.boxes + 1 || request.box > 3))
        problem = "box " + std::to_string(request.box) + " is not the next";
    // day.plays counts hands with a nonzero change (see handEnded); box n needs kBoxPlays[n-1] of
    // them.
    if (problem.empty() && day.plays < kBoxPlays[request.box - 1])
        problem =
            std::to_string(day.plays) + " plays do not open box " + std::to_string(request.box);
    if (!problem.empty()) {
        engine::log("room %u: dropped a box request of user %u: %s", kind(), user.userId,
                    problem.c_str());
        return;
    }
    const std::uint32_t gift = kBoxGifts[request.box - 1];
    day.boxes = request.box;
    // When addCoins returns no value the locally known score is raised by the gift instead.
    user.score = _accounts.addCoins(user.userId, gift).value_or(user.score + gift);
    engine::log("room %u: user %u opened box %u", kind(), user.userId, request.box);
    sendTo(user, kFrameMain, kOpenBoxSub, giftBody(gift));
    sendTo(user, kUserMain, kUserScoreSub, userScoreBody(user.userId, user.score));
}

void RoomFloor::report(User& user, const std::vector<std::uint8_t>& body) {
    const CheatReport report = readCheatReport(body);
    std::string problem = report.problem;
    if (problem.empty() && report.userId != user.userId) problem = "it names another user";
    if (!problem.empty()) {
        engine::log("room %u: dropped a cheating report of user %u: %s", kind(), user.userId,
                    problem.c_str());
        return;
    }
    // A well-formed report naming the sender is only logged.
    engine::log("room %u: user %u reported cheating at table %d", kind(), user.userId, user.table);
}

void RoomFloor::gameCommand(User& user, std::uint16_t subCmd,
                            const std::vector<std::uint8_t>& body) {
    // Game commands reach a table only while the user plays there; seated or ready users are
    // dropped.
    if (user.table < 0 || user.status != kStatusPlaying) {
        engine::log("room %u: dropped game command %u of user %u, who is not playing", kind(),
                    subCmd, user.userId);
        return;
    }
    _tables[user.table].game->packet(user.chair, subCmd, body);
}

void RoomFloor::connectionLost(std::uint32_t connection) {
    const auto visitor = _visitors.find(connection);
    if (visitor == _visitors.end()) return;
    const std::uint32_t userId = visitor->second;
    _visitors.erase(visitor);
    const auto found = _users.find(userId);
    // When the user's record holds another connection, the lost one was stale and the user is left
    // alone.
    if (found == _users.end() || found->second.connection != connection) return;
    User& user = found->second;
    user.connection = 0;
    // A playing user keeps its seat as Offline; the game is told so it can play for the seat until
    // the user is back or the hand ends.
    if (user.status == kStatusPlaying) {
        user.status = kStatusOffline;
        engine::log("room %u: user %u dropped while playing at table %d; played for until back",
                    kind(), user.userId, user.table);
        tellStatus(user.table, user);
        _tables[user.table].game->seatChanged(user.chair);
        return;
    }
    engine::log("room %u: user %u left", kind(), user.userId);
    // The user has no connection any more, so its table is left without telling it, and its record
    // is erased.
    if (user.table >= 0) leaveTable(user, false);
    _users.erase(found);
}

// ---- Seats ----

int RoomFloor::findTable(std::uint16_t requested, int avoid) const {
    // A table is free when no seat holds a user id and it is not `avoid`; a table whose seats
    // vector is empty counts as free.
    auto free = [&](int table) {
        return table != avoid &&
               std::none_of(_tables[table].seats.begin(), _tables[table].seats.end(),
                            [](std::uint32_t id) { return id != 0; });
    };
    // An explicit table must be in range and free, or the request fails with -1; with kNoTable the
    // lowest free table is taken. Example: tables 0 and 1 taken, the rest free, no request: table
    // 2.
    if (requested != kNoTable) return requested < kTableCount && free(requested) ? requested : -1;
    for (int table = 0; table < kTableCount; ++table)
        if (free(table)) return table;
    return -1;
}

void RoomFloor::seat(User& user, int table) {
    Table& seats = _tables[table];
    const int chairs = chairCount();
    // Seats are sized to the rule set's chair count and emptied before the player is placed.
    seats.seats.assign(chairs, 0);
    // A configured playerChair is taken modulo the chair count (5 with 4 chairs gives chair 1);
    // otherwise the chair is drawn at random below the count.
    const int chair =
        _settings.playerChair >= 0 ? _settings.playerChair % chairs : _seating.below(chairs);
    seats.seats[chair] = user.userId;
    user.table = table;
    user.chair = chair;
    user.status = kStatusSeated;
    // The game is created before the computers are seated, but the computers are readied only
    // after every chair is filled, so the game sees a full table when it is told of them.
    seats.game = makeGame(table);
    engine::log("room %u: user %u sits at table %d chair %d", kind(), user.userId, table, chair);
    sendTo(user, kUserMain, kUserStatusSub,
           userStatusBody(user.userId, wire(table), wire(chair), kStatusSeated));
    for (int c = 0; c < chairs; ++c) {
        if (c == chair) continue;
        // Each computer gets a fresh id from _nextComputerId, a face from table plus chair, a
        // voice alternating by chair, and starts Ready; the player is not readied here and must
        // send its own readiness.
        User& computer = _users[_nextComputerId];
        computer.userId = _nextComputerId++;
        computer.computer = true;
        computer.nickname = kComputerNames[c];
        computer.face = static_cast<std::uint16_t>((table + c) % kFaces);
        computer.voice = static_cast<std::uint8_t>(c % 2);
        computer.score = kComputerScore;
        computer.status = kStatusReady;
        computer.table = table;
        computer.chair = c;
        seats.seats[c] = computer.userId;
        sendTo(user, kUserMain, kUserComeSub, userComeBody(recordOf(computer)));
    }
    for (int c = 0; c < chairs; ++c)
        if (c != chair) seats.game->ready(c);
}

void RoomFloor::leaveTable(User& user, bool tellUser) {
    const int table = user.table;
    Table& seats = _tables[table];
    // Ready timers are cancelled so no computerReady runs against a table that no longer has a
    // game.
    for (TimerQueue::Id& timer : seats.readyTimers) _link.timers().cancel(&timer);
    seats.readyTimers.clear();
    for (std::uint32_t id : seats.seats) {
        const auto other = _users.find(id);
        // Only computers are removed from _users; other seat ids are skipped.
        if (id == 0 || other == _users.end() || !other->second.computer) continue;
        if (tellUser)
            sendTo(user, kUserMain, kUserStatusSub,
                   userStatusBody(id, kNoTable, kNoChair, kStatusLeft));
        _users.erase(other);
    }
    // Clearing the seats makes the table free again for findTable.
    seats.seats.clear();
    seats.game.reset();
    user.table = -1;
    user.chair = -1;
    user.status = kStatusInRoom;
    if (tellUser)
        sendTo(user, kUserMain, kUserStatusSub,
               userStatusBody(user.userId, kNoTable, kNoChair, kStatusInRoom));
}

// Runs from the zero-delay timer scheduled in handEnded, after the game's call has returned.
void RoomFloor::closeTable(int table) {
    Table& seats = _tables[table];
    for (TimerQueue::Id& timer : seats.readyTimers) _link.timers().cancel(&timer);
    seats.readyTimers.clear();
    for (std::uint32_t id : seats.seats) {
        const auto user = _users.find(id);
        // Gone, or a player who has logged on afresh since it left this table.
        if (user == _users.end() || user->second.table != table) continue;
        // Computers and offline players are erased; a connected player goes back to the room
        // without being sent a status.
        if (user->second.computer || user->second.connection == 0) {
            _users.erase(user);
        } else {
            user->second.table = -1;
            user->second.chair = -1;
            user->second.status = kStatusInRoom;
        }
    }
    seats.seats.clear();
    seats.game.reset();
}

// Timer callback from handEnded: it does nothing when the seat no longer holds a computer.
void RoomFloor::computerReady(int table, int chair) {
    User* computer = userAt(table, chair);
    if (!computer || !computer->computer) return;
    computer->status = kStatusReady;
    tellStatus(table, *computer);
    _tables[table].game->ready(chair);
}

// ---- TableHost ----

TableHost::SeatKind RoomFloor::seatKind(int table, int chair) const {
    const User* user = userAt(table, chair);
    if (!user) return SeatKind::Empty;
    if (user->computer) return SeatKind::Computer;
    // A human with no connection is Away, the case the game plays for.
    return user->connection != 0 ? SeatKind::Online : SeatKind::Away;
}

void RoomFloor::sendToSeat(int table, int chair, std::uint16_t subCmd,
                           const std::vector<std::uint8_t>& body) {
    if (const User* user = userAt(table, chair))
        _link.send(addressOf(*user), kGameMain, subCmd, body);
}

// The answer is recorded as coming from a computer with no connection, whatever kind of user sits
// at the chair.
void RoomFloor::noteSeatAnswer(int table, int chair, std::uint16_t subCmd,
                               const std::vector<std::uint8_t>& body) {
    const User* user = userAt(table, chair);
    if (!user) return;
    SeatAddress from = addressOf(*user);
    from.connection = 0;
    from.computer = true;
    _link.noteAnswer(from, kGameMain, subCmd, body);
}

void RoomFloor::handStarted(int table) {
    const Table& seats = _tables[table];
    // Every seat becomes Playing; humans are entered in the registry, so a logon to another room
    // is refused until handEnded removes them.
    for (std::uint32_t id : seats.seats) {
        User& user = _users[id];
        user.status = kStatusPlaying;
        if (!user.computer && _settings.registry)
            _settings.registry->enter(user.userId, registryRoom());
    }
    // Statuses are broadcast only after every seat is updated, so each message carries the final
    // state.
    for (std::uint32_t id : seats.seats) tellStatus(table, _users[id]);
}

// Returns the count before incrementing: the table's first hand gets 0, the next 1.
int RoomFloor::nextDeal(int table) { return _tables[table].deals++; }

void RoomFloor::handEnded(int table, const std::vector<std::int64_t>& changes) {
    Table& seats = _tables[table];
    std::vector<std::uint32_t> away;
    for (std::size_t chair = 0; chair < seats.seats.size(); ++chair) {
        User& user = _users[seats.seats[chair]];
        // Changes are indexed by chair; a chair beyond the vector gets 0.
        const std::int64_t change = chair < changes.size() ? changes[chair] : 0;
        if (user.computer) {
            user.score += change;
        } else {
            // Human coins go through the account book, falling back to the local score when
            // addCoins returns no value; only a nonzero change counts as a play for the boxes.
            user.score = _accounts.addCoins(user.userId, change).value_or(user.score + change);
            if (change != 0) ++_days[user.userId].plays;
            if (_settings.registry) _settings.registry->leave(user.userId, registryRoom());
        }
        // A human with no connection is marked Left and collected so its record is erased after
        // the broadcasts.
        if (!user.computer && user.connection == 0) {
            user.status = kStatusLeft;
            away.push_back(user.userId);
        } else {
            user.status = kStatusSeated;
        }
    }
    // Statuses, scores and option 0 go to the table before any record is erased; tellTable reaches
    // only connected users.
    for (std::uint32_t id : seats.seats) tellStatus(table, _users[id]);
    for (std::uint32_t id : seats.seats) {
        const User& user = _users[id];
        tellTable(table, kUserMain, kUserScoreSub, userScoreBody(user.userId, user.score));
    }
    tellTable(table, kFrameMain, kOptionSub, optionBody(0));

    bool player = false;
    for (std::uint32_t id : seats.seats) {
        const User& user = _users[id];
        // Checked before the erase so that the seats still name every user.
        player = player || (!user.computer && user.connection != 0);
    }
    // A player who was away has left with the hand: its next logon starts afresh, never
    // back at this table.
    for (std::uint32_t id : away) _users.erase(id);
    if (!player) {
        // The table's hand has ended inside the game's own call: close it afterwards. Its
        // seats stay taken until then, so that nobody is seated at it meanwhile.
        engine::log("room %u: table %d closes; its players are gone", kind(), table);
        // Closing here would destroy the game inside its own call. Until the timer runs, the seats
        // still hold ids, some already erased; closeTable skips those.
        _link.timers().schedule(std::chrono::milliseconds(0), [this, table] { closeTable(table); });
        return;
    }
    // With a player still there, seats of erased players are emptied.
    for (std::uint32_t id : away)
        for (std::uint32_t& seat : seats.seats)
            if (seat == id) seat = 0;
    for (std::size_t chair = 0; chair < seats.seats.size(); ++chair) {
        const auto user = _users.find(seats.seats[chair]);
        if (user == _users.end() || !user->second.computer) continue;
        const int c = static_cast<int>(chair);
        // Each computer readies after computerDelay; the timer ids are kept so leaveTable,
        // closeTable or the destructor can cancel them.
        seats.readyTimers.push_back(_link.timers().schedule(
            _settings.table.computerDelay, [this, table, c] { computerReady(table, c); }));
    }
}

void RoomFloor::rejectSeat(int table, int chair, const std::string& why) {
    const User* user = userAt(table, chair);
    // Computers and away players have no connection to close.
    if (!user || user->connection == 0) return;
    engine::log("room %u: closed the connection of user %u at table %d: %s", kind(), user->userId,
                table, why.c_str());
    _link.close(user->connection);
}

// ---- Sending ----

room::RoomUserRecord RoomFloor::recordOf(const User& user) const {
    RoomUserRecord record;
    record.score = user.score;
    record.userId = user.userId;
    record.face = user.face;
    record.table = wire(user.table);
    record.chair = wire(user.chair);
    record.status = user.status;
    record.voice = user.voice;
    record.nickname = user.nickname;
    const auto day = _days.find(user.userId);
    // Plays and boxes are filled only when the user has a day record; otherwise the record's
    // defaults stay.
    if (day != _days.end()) {
        record.plays = day->second.plays;
        record.boxes = day->second.boxes;
    }
    return record;
}

SeatAddress RoomFloor::addressOf(const User& user) const {
    SeatAddress address;
    address.connection = user.connection;
    address.userId = user.userId;
    address.table = user.table;
    address.chair = user.chair;
    address.computer = user.computer;
    return address;
}

SeatAddress RoomFloor::addressOf(std::uint32_t connection) const {
    SeatAddress address;
    address.connection = connection;
    const auto visitor = _visitors.find(connection);
    // An unknown connection or user yields an address carrying only the connection.
    if (visitor == _visitors.end()) return address;
    const auto user = _users.find(visitor->second);
    if (user == _users.end()) return address;
    return addressOf(user->second);
}

std::uint32_t RoomFloor::connectionOf(std::uint32_t userId) const {
    const auto user = _users.find(userId);
    return user == _users.end() ? 0 : user->second.connection;
}

std::optional<TableSnapshot> RoomFloor::snapshotOf(std::uint32_t userId) const {
    const auto user = _users.find(userId);
    if (user == _users.end() || user->second.table < 0) return std::nullopt;
    const Table& table = _tables[user->second.table];
    // A table can be found but have no game, as after leaveTable; that also gives no snapshot.
    if (!table.game) return std::nullopt;
    return table.game->snapshot();
}

void RoomFloor::sendTo(const User& user, std::uint16_t mainCmd, std::uint16_t subCmd,
                       const std::vector<std::uint8_t>& body) {
    // Computers and away players have connection 0 and receive nothing.
    if (user.connection != 0) _link.send(addressOf(user), mainCmd, subCmd, body);
}

void RoomFloor::tellTable(int table, std::uint16_t mainCmd, std::uint16_t subCmd,
                          const std::vector<std::uint8_t>& body) {
    for (std::uint32_t id : _tables[table].seats) {
        const auto user = _users.find(id);
        if (user != _users.end()) sendTo(user->second, mainCmd, subCmd, body);
    }
}

void RoomFloor::tellStatus(int table, const User& user) {
    // A Left user is announced with no table and no chair, whatever its stored indexes.
    tellTable(
        table, kUserMain, kUserStatusSub,
        userStatusBody(user.userId, user.status == kStatusLeft ? kNoTable : wire(user.table),
                       user.status == kStatusLeft ? kNoChair : wire(user.chair), user.status));
}

RoomFloor::User* RoomFloor::userAt(int table, int chair) {
    // A seat holding 0 or an erased user's id yields nullptr, as do out-of-range indexes.
    if (table < 0 || table >= kTableCount || chair < 0) return nullptr;
    const std::vector<std::uint32_t>& seats = _tables[table].seats;
    if (chair >= static_cast<int>(seats.size()) || seats[chair] == 0) return nullptr;
    const auto user = _users.find(seats[chair]);
    return user == _users.end() ? nullptr : &user->second;
}

const RoomFloor::User* RoomFloor::userAt(int table, int chair) const {
    // The const overload reuses the non-const lookup, which changes nothing.
    return const_cast<RoomFloor*>(this)->userAt(table, chair);
}

}  // namespace servers
