/*
 * Runs one classic hand at a table as a sequence of phases. The deal waits for all three
 * acknowledgements; bidding then starts at a random chair and goes round; the banker takes the
 * base cards and both farmers answer the doubling; the banker is asked to redouble only if a
 * farmer doubled; play goes in turns until a hand is empty, and the game end follows. packet()
 * sends each client answer to a handler, which checks it with a reader from ClassicCommands, then
 * against _phase and _current, then settles the chair's wait and broadcasts the result. Each
 * await() leaves standIn() to answer for a silent chair through act(), using a ClassicRobot for
 * computer chairs. sceneFor() and snapshot() describe the current state.
 */
#include "servers/ClassicTable.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace servers {

namespace {

using namespace classic;

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint8_t kNoBid = 0xFF;
constexpr std::uint8_t kTopBid = 3;
// Changes: a farmer's share is base x bid x 2^(doubles + bombs), the banker's two shares.
constexpr std::int64_t kBankerShares = 2;

// Takes a copy, sorts it and looks for equal neighbours. For example, {9, 4, 9} fails, and an
// empty list passes.
bool distinct(std::vector<int> cards) {
    std::sort(cards.begin(), cards.end());
    return std::adjacent_find(cards.begin(), cards.end()) == cards.end();
}

}  // namespace

ClassicTable::ClassicTable(TableHost& host, int table, const TableSettings& settings)
    : GameTable(host, table, kChairs, settings) {
    for (int chair = 0; chair < kChairs; ++chair)
        _robots.push_back(std::make_unique<ClassicRobot>(chair));
}

ClassicTable::~ClassicTable() = default;

// Only chairs that have acted count, because an unacted chair holds kNoBid (255) and would
// otherwise always be the highest.
std::uint8_t ClassicTable::highestBid() const {
    std::uint8_t highest = 0;
    for (int chair = 0; chair < kChairs; ++chair)
        if (_bidActed[chair]) highest = std::max(highest, _bids[chair]);
    return highest;
}

// An empty list means the chair leads.
const std::vector<int>& ClassicTable::toBeat() const {
    static const std::vector<int> kLead;
    return _lastOut < 0 ? kLead : _trick[_lastOut];
}

// ---- The steps of a hand ----

void ClassicTable::deal() {
    // Settles any waits left from the last hand before the new deal replaces all hand state.
    settleAll();
    const std::vector<int> cards = deck(1);
    // Chair c gets cards 17c to 17c + 16, and the last three cards of the deck become the base.
    for (int chair = 0; chair < kChairs; ++chair) {
        _hands[chair].assign(cards.begin() + kDealtCards * chair,
                             cards.begin() + kDealtCards * (chair + 1));
        SortHand(_hands[chair]);
        _trick[chair].clear();
    }
    std::copy(cards.end() - kBaseCards, cards.end(), _base.begin());
    _dealt.fill(false);
    _bidActed.fill(false);
    _bids.fill(kNoBid);
    _bidsMade = 0;
    _doubleActed.fill(false);
    _doubles.fill(0);
    _bankerStage = false;
    _banker = _current = _lastOut = -1;
    _bombs = 0;
    _trickPlays.clear();
    _phase = kPhaseDealt;
    for (int chair = 0; chair < kChairs; ++chair) {
        _host.sendToSeat(_table, chair, kScSendCard, sendCardBody(_hands[chair]));
        await(chair, [this, chair] { standIn(chair); });
    }
}

// Setting _current makes onBid refuse a bid from any other chair.
void ClassicTable::askBid(int chair) {
    _current = chair;
    broadcast(kScCallScore, callScoreBody(wire(chair)));
    await(chair, [this, chair] { standIn(chair); });
}

void ClassicTable::concludeBidding() {
    const std::uint8_t highest = highestBid();
    // With every bid at 0, a table with no player gives the hand up, and a table with a player is
    // dealt again.
    if (highest == 0 && !playerHere()) {
        engine::log("room table %d: every chair bid 0 and no player is here; the hand is given up",
                    _table);
        giveUpHand();
        return;
    }
    if (highest == 0) {
        engine::log("room table %d: every chair bid 0; a new deal", _table);
        deal();
        return;
    }
    // The first chair to reach the highest bid is the banker (a later equal bid is refused).
    for (int chair = 0; chair < kChairs && _banker < 0; ++chair)
        if (_bidActed[chair] && _bids[chair] == highest) _banker = chair;
    // The banker's hand grows to kMaxHand cards and is sorted again before anyone sees it.
    _hands[_banker].insert(_hands[_banker].end(), _base.begin(), _base.end());
    SortHand(_hands[_banker]);
    _phase = kPhaseDoubling;
    _current = -1;
    // _current is -1 and both farmers are awaited at once, since either may answer first.
    broadcast(kScBanker, bankerBody(_base, 1, wire(_banker)));
    for (int chair = 0; chair < kChairs; ++chair)
        if (chair != _banker) askDouble(chair);
}

// No record is sent here; the banker record broadcast before the call opens this turn.
void ClassicTable::askDouble(int chair) {
    await(chair, [this, chair] { standIn(chair); });
}

void ClassicTable::startPlay() {
    _phase = kPhasePlaying;
    _lastOut = -1;
    broadcast(kScCurUser, curUserBody(wire(_banker)));
    askPlay(_banker);
}

void ClassicTable::askPlay(int chair) {
    _current = chair;
    await(chair, [this, chair] { standIn(chair); });
}

void ClassicTable::endHand(int winner) {
    settleAll();
    int doubles = 0;
    // Each chair with a nonzero answer counts once, the banker's redouble included. Bombs are
    // added to that count: for example, one farmer double, a redouble and one bomb give 3 for
    // shareOf, together with the banker's bid.
    for (int chair = 0; chair < kChairs; ++chair) doubles += _doubles[chair] ? 1 : 0;
    const std::vector<std::int64_t> changes = changesOf(
        _banker, winner == _banker, shareOf(_bids[_banker], doubles + _bombs), kBankerShares);
    _current = _lastOut = -1;
    // _hands now holds each chair's remaining cards for the game-end record.
    finishHand(kScGameEnd, gameEndBody(changes, _hands), changes);
}

// ---- The answers ----

void ClassicTable::packet(int chair, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) {
    // Plays and passes that arrive between hands are logged and dropped rather than refused.
    switch (subCmd) {
        case kCsSendCardOver:
            onDealt(chair, body);
            return;
        case kCsCallScore:
            onBid(chair, body);
            return;
        case kCsDao:
            onDouble(chair, body);
            return;
        case kCsOutCard:
        case kCsPassCard:
            // A client hosting its turns answers the turn the last play named before it reads
            // the game end; between hands that answer is stale, not a broken rule.
            if (_phase == kPhaseFree) {
                engine::log("room table %d: dropped a play of chair %d between hands", _table,
                            chair);
                return;
            }
            if (subCmd == kCsOutCard)
                onPlay(chair, body);
            else
                onPass(chair, body);
            return;
        default:
            engine::log("room table %d: dropped the unknown game command %u of chair %d", _table,
                        subCmd, chair);
    }
}

// A malformed or misaddressed acknowledgement is refused. A late or repeated one is only logged.
void ClassicTable::onDealt(int chair, const std::vector<std::uint8_t>& body) {
    const ClientChair ack = readSendCardOver(body);
    if (!ack.problem.empty()) return reject(chair, ack.problem);
    if (ack.chair != chair) return reject(chair, "the deal acknowledgement names another chair");
    if (_phase != kPhaseDealt || _dealt[chair]) {
        engine::log("room table %d: dropped a deal acknowledgement of chair %d out of turn", _table,
                    chair);
        return;
    }
    settle(chair);
    _dealt[chair] = true;
    // Bidding starts at a random chair once every chair has acknowledged.
    if (std::all_of(_dealt.begin(), _dealt.end(), [](bool d) { return d; })) {
        _phase = kPhaseBidding;
        askBid(_random.below(kChairs));
    }
}

void ClassicTable::onBid(int chair, const std::vector<std::uint8_t>& body) {
    const ClientBid bid = readCallScore(body);
    if (!bid.problem.empty()) return reject(chair, bid.problem);
    if (bid.chair != chair) return reject(chair, "the bid names another chair");
    if (_phase != kPhaseBidding || chair != _current) return reject(chair, "a bid out of turn");
    // A bid of 0 is always allowed. Any other bid must beat the highest: with 1 standing, a bid of
    // 1 is refused and 2 is accepted.
    if (bid.bid != 0 && bid.bid <= highestBid())
        return reject(chair, "the bid " + std::to_string(bid.bid) + " does not beat the highest");
    settle(chair);
    _bidActed[chair] = true;
    _bids[chair] = bid.bid;
    ++_bidsMade;
    broadcast(kScCallScoreRet, callScoreRetBody(bid.bid, wire(chair)));
    // Bidding ends at a bid of 3 or after three bids. Because of that, the turn passing to the
    // next chair never asks a chair twice.
    if (bid.bid == kTopBid || _bidsMade == kChairs)
        concludeBidding();
    else
        askBid((chair + 1) % kChairs);
}

void ClassicTable::onDouble(int chair, const std::vector<std::uint8_t>& body) {
    const ClientDao answer = readDao(body);
    if (!answer.problem.empty()) return reject(chair, answer.problem);
    if (answer.chair != chair) return reject(chair, "the doubling answer names another chair");
    // Only farmers may answer first. Only the banker may answer in the banker stage, and only
    // once.
    const bool expected = _phase == kPhaseDoubling && !_doubleActed[chair] &&
                          (_bankerStage ? chair == _banker : chair != _banker);
    if (!expected) return reject(chair, "a doubling answer out of turn");
    settle(chair);
    _doubleActed[chair] = true;
    _doubles[chair] = answer.choice;
    broadcast(kScDaoRet, daoRetBody(answer.choice, wire(chair)));
    if (_bankerStage) return startPlay();
    bool farmersDone = true;
    bool doubled = false;
    for (int c = 0; c < kChairs; ++c) {
        if (c == _banker) continue;
        farmersDone = farmersDone && _doubleActed[c];
        doubled = doubled || _doubles[c] != 0;
    }
    // Play starts when no farmer doubled. Otherwise a banker record with decided 0 asks the banker
    // to redouble.
    if (!farmersDone) return;
    if (!doubled) return startPlay();
    _bankerStage = true;
    _current = _banker;
    broadcast(kScBanker, bankerBody(_base, 0, wire(_banker)));
    askDouble(_banker);
}

void ClassicTable::onPlay(int chair, const std::vector<std::uint8_t>& body) {
    const ClientPlay play = readOutCard(body);
    if (!play.problem.empty()) return reject(chair, play.problem);
    if (play.chair != chair) return reject(chair, "the play names another chair");
    if (_phase != kPhasePlaying || chair != _current) return reject(chair, "a play out of turn");
    // The engine's copy of the chair's hand is refreshed before HasCards checks the play against
    // it.
    _engine.m_HandCardList[chair] = _hands[chair];
    // distinct refuses a repeated card id such as {12, 12}.
    if (!distinct(play.cards) || !_engine.HasCards(static_cast<std::uint16_t>(chair), play.cards))
        return reject(chair, "the play holds cards that are not in its hand");
    const tagCardTypeInfo type = DDZ_GameLogic::GetCardType(play.cards);
    if (type.type == DDZ_CardType::CardTypeNothing) return reject(chair, "the cards are no play");
    // A lead (_lastOut < 0) only needs to be a valid play. A follow must beat the standing play.
    if (_lastOut >= 0 &&
        !DDZ_GameLogic::CompareCard(play.cards, DDZ_GameLogic::GetCardType(_trick[_lastOut])))
        return reject(chair, "the play does not beat the play before");

    settle(chair);
    removeCards(_hands[chair], play.cards);
    // Each bomb raises the exponent used in endHand by one.
    if (type.type == DDZ_CardType::CardTypeBomb) ++_bombs;
    _trick[chair] = play.cards;
    _lastOut = chair;
    // The last play names the next chair too: a client opens that chair's turn after every
    // play, and the game end that follows closes it.
    const int next = (chair + 1) % kChairs;
    const bool last = _hands[chair].empty();
    _trickPlays.push_back({wire(chair), wire(next), play.cards});
    broadcast(kScOutCard, outCardBody(play.cards, wire(chair), wire(next)));
    if (last)
        endHand(chair);
    else
        askPlay(next);
}

void ClassicTable::onPass(int chair, const std::vector<std::uint8_t>& body) {
    const ClientPass pass = readPassCard(body);
    if (!pass.problem.empty()) return reject(chair, pass.problem);
    if (pass.chair != chair) return reject(chair, "the pass names another chair");
    if (_phase != kPhasePlaying || chair != _current) return reject(chair, "a pass out of turn");
    // A leading chair cannot pass, because there is no play to pass on.
    if (_lastOut < 0) return reject(chair, "a pass while leading");

    settle(chair);
    _trick[chair].clear();
    const int next = (chair + 1) % kChairs;
    // For example, chair 0 plays, chair 1 passes (next 2, standing 0), then chair 2 passes: next
    // is 0, which equals _lastOut, so chair 0 leads again.
    if (next == _lastOut) {
        // Everybody else passed: the trick is over and `next` leads.
        broadcast(kScPassCard, passCardBody(wire(chair), wire(next), kNone));
        _lastOut = -1;
        for (std::vector<int>& played : _trick) played.clear();
        _trickPlays.clear();
    } else {
        broadcast(kScPassCard, passCardBody(wire(chair), wire(next), wire(_lastOut)));
    }
    askPlay(next);
}

// A player who is away bids 0 and does not double, but the robot chooses their plays. A computer
// chair uses the robot for every step.
void ClassicTable::standIn(int chair) {
    const bool computer = isComputer(chair);
    const std::uint16_t own = wire(chair);
    switch (_phase) {
        case kPhaseDealt:
            act(chair, kCsSendCardOver, clientChairBody(own));
            return;
        case kPhaseBidding: {
            const std::uint8_t bid =
                computer ? _robots[chair]->bid(_hands[chair], highestBid()) : 0;
            act(chair, kCsCallScore, clientCallBody(bid, own));
            return;
        }
        case kPhaseDoubling: {
            const std::uint8_t choice =
                computer ? _robots[chair]->dao(_hands[chair], chair == _banker, _bids[_banker]) : 0;
            act(chair, kCsDao, clientDaoBody(choice, own));
            return;
        }
        case kPhasePlaying: {
            std::vector<int> cards = _robots[chair]->play(_hands[chair], toBeat());
            // A leading chair cannot pass, so an empty robot answer becomes the last card of the
            // sorted hand.
            if (cards.empty() && _lastOut < 0) cards = {_hands[chair].back()};
            if (cards.empty())
                act(chair, kCsPassCard, clientPassBody(own));
            else
                act(chair, kCsOutCard, clientOutCardBody(cards, own));
            return;
        }
        default:
            return;
    }
}

// ---- What others see ----

std::vector<std::uint8_t> ClassicTable::sceneFor(int viewer) const {
    Scene scene;
    scene.baseScore = _settings.baseScore;
    // Between hands the scene carries only the base score.
    if (_phase == kPhaseFree) return sceneBody(scene);
    // The base cards are shown from the doubling phase on, once they belong to the banker.
    if (_phase >= kPhaseDoubling) std::copy(_base.begin(), _base.end(), scene.baseCards.begin());
    scene.banker = wire(_banker);
    scene.lastOut = wire(_lastOut);
    // In the doubling phase the current chair tells the stage: none while the farmers answer.
    scene.current = _phase == kPhaseDealt || (_phase == kPhaseDoubling && !_bankerStage)
                        ? kNone
                        : wire(_current);
    for (int chair = 0; chair < kChairs; ++chair) {
        SceneChair& seat = scene.chairs[chair];
        switch (_phase) {
            case kPhaseDealt:
                seat.acted = _dealt[chair];
                break;
            case kPhaseBidding:
                seat.acted = _bidActed[chair];
                break;
            case kPhaseDoubling:
                seat.acted = _doubleActed[chair];
                break;
            default:
                seat.acted = !_trick[chair].empty();
        }
        seat.bid = _bids[chair];
        seat.dao = _doubles[chair];
        // Other chairs' hands are sent as HIDDEN_CARD entries, so the viewer sees how many cards
        // they hold but not which.
        seat.hand =
            chair == viewer ? _hands[chair] : std::vector<int>(_hands[chair].size(), HIDDEN_CARD);
        seat.lastPlay = _trick[chair];
    }
    scene.plays = _trickPlays;
    return sceneBody(scene);
}

// A copy of the table state in which nothing is hidden, unlike sceneFor.
TableSnapshot ClassicTable::snapshot() const {
    TableSnapshot snapshot;
    snapshot.table = _table;
    snapshot.phase = _phase;
    snapshot.handsStarted = _handsStarted;
    snapshot.banker = _banker;
    snapshot.current = _current;
    snapshot.lastOut = _lastOut;
    snapshot.hands.assign(_hands.begin(), _hands.end());
    snapshot.baseCards.assign(_base.begin(), _base.end());
    return snapshot;
}

}  // namespace servers
