/*
 * Runs one regional hand on a four-chair table. It deals, takes the calls in turn, gives the base
 * cards to the highest caller, offers the open hand, the report and the fight, then runs the play
 * rounds and settles. Each step broadcasts a server record, sets _phase and awaits one chair or
 * all of them. standIn is the fallback: it builds the same client body a client would send and
 * passes it to act. Answers arrive through packet. Its handlers check size, phase, turn and
 * content before they change the KRAVO_GameLogic in _engine and start the next step. m_ChairDone
 * tracks acknowledgements in the steps that wait on every chair.
 */
#include "servers/RegionalTable.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace servers {

namespace {

using namespace regional;

// kNone is the wire chair for nobody. kNoCall marks a chair that has not called, and kNoLimit
// marks a bomb count without a limit.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint8_t kNoCall = 0xFF;
constexpr std::uint8_t kTopCall = 3;
constexpr std::uint8_t kNoLimit = 0xFF;
// Changes: a farmer's share is base x call x 2^(bombs, open hand, fight), the banker's three.
constexpr std::int64_t kBankerShares = 3;

// The engine stores "no chair" as -1 in an int16. Cast to u16 that is 0xFFFF, so -1 comes back as
// -1, and chairs 0 to 3 pass through unchanged.
int chairOf(std::int16_t chair) { return static_cast<std::uint16_t>(chair) == kNone ? -1 : chair; }

// Whether every card of `part` is in `hand`, as many times as `part` holds it.
bool holds(std::vector<int> hand, const std::vector<int>& part) {
    // hand is a copy, and erasing each match makes a card in part count as many times as the hand
    // holds it. For example, part {5, 5} against hand {5, 7} fails on the second 5.
    for (int card : part) {
        const auto found = std::find(hand.begin(), hand.end(), card);
        if (found == hand.end()) return false;
        hand.erase(found);
    }
    return true;
}

// Copies an engine play into the wire form field by field. The casts turn the engine's -1 next
// chair into 0xFFFF.
OutCard wireOf(const tagOutCardInfo& info) {
    OutCard play;
    play.chair = static_cast<std::uint16_t>(info.chair);
    play.next = static_cast<std::uint16_t>(info.nextchair);
    play.type = static_cast<std::uint32_t>(info.cardtype);
    play.count = static_cast<std::uint32_t>(info.cardcount);
    play.length = info.length;
    play.value = info.value;
    play.cards = info.cards;
    return play;
}

}  // namespace

RegionalTable::RegionalTable(TableHost& host, int table, const TableSettings& settings)
    : GameTable(host, table, kChairs, settings) {
    // One robot per chair is kept for the whole table. standIn uses it for computer chairs and, in
    // the play phase, for any chair it answers for.
    for (int chair = 0; chair < kChairs; ++chair)
        _robots.push_back(std::make_unique<RegionalRobot>(chair));
}

RegionalTable::~RegionalTable() = default;

std::uint8_t RegionalTable::highestCall() const {
    // Calls still at kNoCall are skipped. Calls {0xFF, 2, 0, 0xFF} give 2, and a round where
    // nobody has called yet gives 0.
    std::uint8_t highest = 0;
    for (std::uint8_t call : _engine.m_CallScore)
        if (call != kNoCall) highest = std::max(highest, call);
    return highest;
}

void RegionalTable::awaitEvery() {
    for (int chair = 0; chair < kChairs; ++chair) {
        // Clearing each done flag before the await lets everyDone count only the acknowledgements
        // of the current step.
        _engine.m_ChairDone[chair] = 0;
        await(chair, [this, chair] { standIn(chair); });
    }
}

bool RegionalTable::everyDone() const {
    return std::all_of(std::begin(_engine.m_ChairDone), std::end(_engine.m_ChairDone),
                       [](std::uint8_t done) { return done != 0; });
}

// ---- The steps of a hand ----

void RegionalTable::deal() {
    settleAll();
    // Chair c takes the 25 cards from 25c, so the four hands use the first 100 cards of the deck,
    // and the base cards are its last 8.
    const std::vector<int> cards = deck(2);
    _engine.Reset();
    _engine.m_HhFlag = 0;
    _callsMade = 0;
    _fight = false;
    for (int chair = 0; chair < kChairs; ++chair) {
        _engine.m_PlayerCard[chair].assign(cards.begin() + kDealtCards * chair,
                                           cards.begin() + kDealtCards * (chair + 1));
        _engine.SortCard(static_cast<std::uint16_t>(chair));
        _engine.m_CallScore[chair] = kNoCall;
        _engine.m_BombLimit[chair] = kNoLimit;
    }
    std::copy(cards.end() - kBaseCards, cards.end(), std::begin(_engine.m_BaseCard));
    // The first chair to call is random, and the face-up card is a random one of that chair's 25
    // cards.
    const int first = _random.below(kChairs);
    const std::vector<int>& firstHand = _engine.m_PlayerCard[first];
    _engine.m_FirstPlayer = wire(first);
    _engine.m_MingCard = static_cast<std::uint8_t>(firstHand[_random.below(kDealtCards)]);
    _phase = kPhaseSendCard;
    broadcast(kScGameStart, {});
    // Each chair gets its own hand in its own record. The face-up card and the first chair are the
    // same for all.
    for (int chair = 0; chair < kChairs; ++chair)
        _host.sendToSeat(_table, chair, kScSendCard,
                         sendCardBody(_engine.m_HhFlag, _engine.m_MingCard,
                                      _engine.m_PlayerCard[chair], wire(first), wire(chair)));
    awaitEvery();
}

void RegionalTable::concludeCalls() {
    const std::uint8_t highest = highestCall();
    // When every call is 0, the hand is given up if playerHere is false and dealt again otherwise.
    if (highest == 0 && !playerHere()) {
        engine::log(
            "room table %d: every chair called 0 and no player is here; the hand is given up",
            _table);
        giveUpHand();
        return;
    }
    if (highest == 0) {
        engine::log("room table %d: every chair called 0; a new hand", _table);
        deal();
        return;
    }
    // The banker is the lowest-numbered chair holding the highest call. The loop always ends,
    // because highest came from one of the calls.
    int banker = 0;
    while (_engine.m_CallScore[banker] != highest) ++banker;
    for (int chair = 0; chair < kChairs; ++chair) {
        const std::uint8_t call = _engine.m_CallScore[chair];
        // Bomb limits follow each chair's call: a call of 0 or 1 allows one bomb, 2 allows two,
        // and 3 has no limit. The banker is then unlimited whatever it called.
        _engine.m_BombLimit[chair] = call <= 1 ? 1 : call == 2 ? 2 : kNoLimit;
    }
    _engine.m_BombLimit[banker] = kNoLimit;
    _engine.m_Banker = static_cast<std::int16_t>(banker);
    _engine.m_CurrentPlayer = static_cast<std::int16_t>(banker);
    std::vector<int>& hand = _engine.m_PlayerCard[banker];
    // The 8 base cards join the banker's 25, which gives the 33 cards that the card slots are
    // sized for.
    hand.insert(hand.end(), std::begin(_engine.m_BaseCard), std::end(_engine.m_BaseCard));
    _engine.SortCard(static_cast<std::uint16_t>(banker));
    _phase = kPhaseBaseCards;
    broadcast(kScSendBaseCard, sendBaseCardBody(_engine.m_TlFlag,
                                                std::vector<int>(std::begin(_engine.m_BaseCard),
                                                                 std::end(_engine.m_BaseCard)),
                                                wire(banker)));
    awaitEvery();
}

void RegionalTable::afterOpenHand() {
    const int banker = _engine.m_Banker;
    std::vector<int> reportable;
    _engine.GetBaoDaoCard(static_cast<std::uint16_t>(banker), reportable);
    // With nothing reportable, the report and fight steps are skipped and play starts at once.
    if (reportable.empty()) return startPlay();
    _phase = kPhaseBaoDao;
    broadcast(kScBaoDao, chairBody(wire(banker)));
    await(banker, [this, banker] { standIn(banker); });
}

void RegionalTable::startPlay() {
    _phase = kPhasePlay;
    // -1 as the last player marks a lead, which onPlay reads through chairOf to refuse a pass.
    _engine.m_LastOutPlayer = -1;
    _engine.m_OutCardList.clear();
    OutCard opening;
    // The opening record keeps the default chair 0xFFFF and names only the banker as next.
    opening.next = wire(_engine.m_Banker);
    broadcast(kScOutCard, outCardBody(opening));
    askPlay(_engine.m_Banker);
}

void RegionalTable::askPlay(int chair) {
    _engine.m_CurrentPlayer = static_cast<std::int16_t>(chair);
    await(chair, [this, chair] { standIn(chair); });
}

void RegionalTable::endHand(int winner) {
    settleAll();
    const int banker = _engine.m_Banker;
    // doubles counts the open hand, the fight and every bomb of every chair. An open hand, a fight
    // and one bomb give 3.
    int doubles = _engine.m_TanDa + (_fight ? 1 : 0);
    for (std::uint8_t bombs : _engine.m_BombCount) doubles += bombs;
    // The share rests on the banker's call, and winner == banker tells changesOf which side took
    // the hand.
    const std::vector<std::int64_t> changes = changesOf(
        banker, winner == banker, shareOf(_engine.m_CallScore[banker], doubles), kBankerShares);
    std::array<std::vector<int>, kChairs> remaining;
    // The remaining hands go unhidden to every chair in the end record.
    for (int chair = 0; chair < kChairs; ++chair) remaining[chair] = _engine.m_PlayerCard[chair];
    finishHand(kScGameEnd, gameEndBody(remaining, changes), changes);
}

// ---- The answers ----

void RegionalTable::packet(int chair, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) {
    // Each client sub goes to its handler. Unknown subs are only logged, not rejected.
    switch (subCmd) {
        case kCsSendCardOver:
            return onDealt(chair, body);
        case kCsJiaoZhuang:
            return onCall(chair, body);
        case kCsSendBaseCardOver:
            return onBaseSeen(chair, body);
        case kCsTanda:
            return onOpenHand(chair, body);
        case kCsTandaOver:
            return onOpenHandSeen(chair, body);
        case kCsBaoDao:
            return onReport(chair, body);
        case kCsDa:
            return onFight(chair, body);
        case kCsOutCard:
            return onPlay(chair, body);
        default:
            engine::log("room table %d: dropped the unknown game command %u of chair %d", _table,
                        subCmd, chair);
    }
}

void RegionalTable::onDealt(int chair, const std::vector<std::uint8_t>& body) {
    const ClientChair ack = readChairAck(body);
    // A wrong size or a foreign chair is rejected, while a late or repeated acknowledgement is
    // only logged and changes nothing.
    if (!ack.problem.empty()) return reject(chair, ack.problem);
    if (ack.chair != chair) return reject(chair, "the deal acknowledgement names another chair");
    if (_phase != kPhaseSendCard || _engine.m_ChairDone[chair]) {
        engine::log("room table %d: dropped a deal acknowledgement of chair %d out of turn", _table,
                    chair);
        return;
    }
    settle(chair);
    _engine.m_ChairDone[chair] = 1;
    // Once all four chairs have acknowledged, the calls open with chair kNone and with the first
    // chair as next.
    if (!everyDone()) return;
    _phase = kPhaseCalls;
    std::fill(std::begin(_engine.m_ChairDone), std::end(_engine.m_ChairDone), 0);
    const int first = _engine.m_FirstPlayer;
    _engine.m_CurrentPlayer = static_cast<std::int16_t>(first);
    broadcast(kScJiaoZhuang, jiaoZhuangBody(0, kNone, wire(first)));
    await(first, [this, first] { standIn(first); });
}

void RegionalTable::onCall(int chair, const std::vector<std::uint8_t>& body) {
    const ClientChoice call = readChoice(body, kTopCall);
    if (!call.problem.empty()) return reject(chair, call.problem);
    if (_phase != kPhaseCalls || chair != _engine.m_CurrentPlayer)
        return reject(chair, "a call out of turn");
    const std::uint8_t value = static_cast<std::uint8_t>(call.value);
    // A call must be 0, 3 or above the highest so far. After a 1, another 1 is refused and a 2 is
    // accepted; 3 is accepted even after another 3.
    if (value != 0 && value != kTopCall && value <= highestCall())
        return reject(chair, "the call " + std::to_string(value) + " does not beat the highest");
    settle(chair);
    _engine.m_CallScore[chair] = value;
    _engine.m_ChairDone[chair] = 1;
    ++_callsMade;
    // Calls go round once, starting from the first chair. After the fourth call, next becomes -1
    // and the calls are concluded instead of awaited.
    const int next = _callsMade == kChairs ? -1 : (chair + 1) % kChairs;
    broadcast(kScJiaoZhuang, jiaoZhuangBody(value, wire(chair), wire(next)));
    if (next < 0) return concludeCalls();
    _engine.m_CurrentPlayer = static_cast<std::int16_t>(next);
    await(next, [this, next] { standIn(next); });
}

void RegionalTable::onBaseSeen(int chair, const std::vector<std::uint8_t>& body) {
    const ClientChair ack = readChairAck(body);
    if (!ack.problem.empty()) return reject(chair, ack.problem);
    if (ack.chair != chair) return reject(chair, "the acknowledgement names another chair");
    if (_phase != kPhaseBaseCards || _engine.m_ChairDone[chair]) {
        engine::log("room table %d: dropped a base-card acknowledgement of chair %d out of turn",
                    _table, chair);
        return;
    }
    settle(chair);
    _engine.m_ChairDone[chair] = 1;
    // After all four chairs have seen the base cards, only the banker is asked about the open
    // hand.
    if (!everyDone()) return;
    std::fill(std::begin(_engine.m_ChairDone), std::end(_engine.m_ChairDone), 0);
    const int banker = _engine.m_Banker;
    _phase = kPhaseTanda;
    broadcast(kScTanda, chairBody(wire(banker)));
    await(banker, [this, banker] { standIn(banker); });
}

void RegionalTable::onOpenHand(int chair, const std::vector<std::uint8_t>& body) {
    const ClientChoice open = readChoice(body, 1);
    if (!open.problem.empty()) return reject(chair, open.problem);
    if (_phase != kPhaseTanda || chair != _engine.m_Banker)
        return reject(chair, "an open-hand answer out of turn");
    settle(chair);
    // Declining goes straight on to the report step. Opening shows the banker's whole hand to
    // everyone and waits for the banker's acknowledgement.
    if (open.value == 0) return afterOpenHand();
    _engine.m_TanDa = 1;
    _phase = kPhaseTandaOver;
    broadcast(kScTandaRet, tandaRetBody(_engine.m_PlayerCard[chair], wire(chair)));
    await(chair, [this, chair] { standIn(chair); });
}

void RegionalTable::onOpenHandSeen(int chair, const std::vector<std::uint8_t>& body) {
    // The acknowledgement has no body, so any body is rejected.
    if (!body.empty()) return reject(chair, "the open-hand acknowledgement carries a body");
    if (_phase != kPhaseTandaOver || chair != _engine.m_Banker) {
        engine::log("room table %d: dropped an open-hand acknowledgement of chair %d out of turn",
                    _table, chair);
        return;
    }
    settle(chair);
    afterOpenHand();
}

void RegionalTable::onReport(int chair, const std::vector<std::uint8_t>& body) {
    const ClientBaoDao read = readBaoDao(body);
    if (!read.problem.empty()) return reject(chair, read.problem);
    if (_phase != kPhaseBaoDao || chair != _engine.m_Banker)
        return reject(chair, "a report out of turn");
    if (read.report.chair != chair) return reject(chair, "the report names another chair");
    std::uint32_t groups = 0;
    const std::vector<int>& cards = read.report.cards;
    // A non-empty report must form valid report groups, claim the same group count the engine
    // finds, and lie entirely in the banker's hand. An empty report must claim zero groups.
    if (!cards.empty() &&
        (!KRAVO_GameLogic::IsBaoDaoCard(cards, groups) || groups != read.report.groups ||
         !holds(_engine.m_PlayerCard[chair], cards)))
        return reject(chair, "the report is not whole groups of its hand");
    if (cards.empty() && read.report.groups != 0)
        return reject(chair, "an empty report counts groups");
    settle(chair);
    // groups stays 0 for an empty report, so m_BaoDao records whether anything was reported, and
    // dropReported is skipped later when nothing was.
    _engine.m_BaoDao = static_cast<std::uint8_t>(groups);
    _engine.m_BaoDaoCard = cards;
    BaoDao echo = read.report;
    broadcast(kScBaoDaoRet, baoDaoBody(echo));
    // After the report, only the banker is asked whether to fight.
    _phase = kPhaseDa;
    await(chair, [this, chair] { standIn(chair); });
}

void RegionalTable::onFight(int chair, const std::vector<std::uint8_t>& body) {
    const ClientChoice fight = readChoice(body, 1);
    if (!fight.problem.empty()) return reject(chair, fight.problem);
    if (_phase != kPhaseDa || chair != _engine.m_Banker)
        return reject(chair, "a fight answer out of turn");
    settle(chair);
    // Any non-zero answer sets the fight double; readChoice limits the answer to 1.
    _fight = fight.value != 0;
    startPlay();
}

void RegionalTable::onPlay(int chair, const std::vector<std::uint8_t>& body) {
    const ClientOutCard read = readOutCard(body);
    if (!read.problem.empty()) return reject(chair, read.problem);
    if (read.play.chair != chair) return reject(chair, "the play names another chair");
    if (_phase != kPhasePlay || chair != _engine.m_CurrentPlayer)
        return reject(chair, "a play out of turn");
    const int lastOut = chairOf(_engine.m_LastOutPlayer);
    const int next = (chair + 1) % kChairs;

    // A pass has count 0 and type 0, and it is refused while the chair is leading.
    if (read.play.count == 0) {
        if (read.play.type != 0) return reject(chair, "a pass with a type");
        if (lastOut < 0) return reject(chair, "a pass while leading");
        settle(chair);
        // For example, chair 1 played and chairs 2, 3 and 0 passed. After chair 0's pass, next is
        // 1, which equals lastOut, so the list is cleared and chair 1 leads anew.
        if (next == lastOut) {
            // Everybody else passed: the round is over and `next` leads.
            _engine.m_LastOutPlayer = -1;
            _engine.m_OutCardList.clear();
        }
        OutCard pass = passOf(wire(chair));
        pass.next = wire(next);
        broadcast(kScOutCard, outCardBody(pass));
        return askPlay(next);
    }

    std::vector<int>& hand = _engine.m_PlayerCard[chair];
    // The cards must be in the hand with their multiplicity, form a play type, and carry the type,
    // length and value that the engine computes for them.
    if (!holds(hand, read.play.cards))
        return reject(chair, "the play holds cards that are not in its hand");
    tagOutCardInfo info;
    info.cards = read.play.cards;
    if (!KRAVO_GameLogic::GetCardType(info)) return reject(chair, "the cards are no play");
    if (static_cast<std::uint32_t>(info.cardtype) != read.play.type ||
        info.length != read.play.length || info.value != read.play.value)
        return reject(chair, "the play's type, length or value is not that of its cards");
    const tagOutCardInfo lead;
    // While leading, an empty tagOutCardInfo stands for the table; otherwise the last recorded
    // play is the one to beat.
    const tagOutCardInfo& previous = lastOut < 0 ? lead : _engine.m_OutCardList.back();
    if (!_engine.CompareCard(info, previous)) {
        const bool bomb = info.cardtype == KRAVO_CardType::CardTypeBomb;
        // A failed comparison is blamed on the bomb limit only when the play is a bomb and the
        // chair's bomb count has reached its limit.
        return reject(chair, bomb && _engine.m_BombCount[chair] >= _engine.m_BombLimit[chair]
                                 ? "a bomb beyond its limit"
                                 : "the play is not allowed after the play before");
    }

    settle(chair);
    removeCards(hand, info.cards);
    if (info.cardtype == KRAVO_CardType::CardTypeBomb) ++_engine.m_BombCount[chair];
    // Only the banker's plays can shrink the reported cards, and only once something was reported.
    if (chair == _engine.m_Banker && _engine.m_BaoDao != 0) dropReported(info.cards);
    const bool last = hand.empty();
    info.chair = static_cast<std::int16_t>(chair);
    // The last card ends the hand, so nextchair is -1 and no next chair is asked.
    info.nextchair = last ? -1 : static_cast<std::int16_t>(next);
    _engine.m_OutCardList.push_back(info);
    _engine.m_LastOutPlayer = static_cast<std::int16_t>(chair);
    broadcast(kScOutCard, outCardBody(wireOf(info)));
    if (last) return endHand(chair);
    askPlay(next);
}

void RegionalTable::dropReported(const std::vector<int>& played) {
    std::uint32_t groups = 0;
    std::vector<int>& reported = _engine.m_BaoDaoCard;
    // Only a play that is itself a report group can remove reported cards, and only when the
    // report holds at least as many cards as the play.
    if (!KRAVO_GameLogic::IsBaoDaoCard(played, groups) || reported.size() < played.size()) return;
    const CardValueCounts inReport = CountCardValues(reported);
    const CardValueCounts inPlay = CountCardValues(played);
    const int value = CardValueOf(played.back());
    // Playing all four jokers together removes every joker from the report; any other joker play
    // leaves the report as it is.
    if (value >= CARD_VALUE_SMALL_JOKER) {
        if (played.size() == 4 && JokerCount(inPlay) == 4) {
            reported.erase(std::remove_if(reported.begin(), reported.end(),
                                          [](int card) {
                                              return CardValueOf(card) >= CARD_VALUE_SMALL_JOKER;
                                          }),
                           reported.end());
        }
        return;
    }
    // A value leaves the report only when the play is all of that value and the report holds
    // exactly as many of it. Seven reported eights leave once those seven are played.
    if (inPlay[value] == static_cast<int>(played.size()) && inReport[value] == inPlay[value])
        reported.erase(std::remove_if(reported.begin(), reported.end(),
                                      [value](int card) { return CardValueOf(card) == value; }),
                       reported.end());
}

void RegionalTable::standIn(int chair) {
    const bool computer = isComputer(chair);
    const std::uint16_t own = wire(chair);
    switch (_phase) {
        case kPhaseSendCard:
            return act(chair, kCsSendCardOver, chairBody(own));
        case kPhaseCalls: {
            // Only computer chairs call through the robot; any other chair calls 0.
            const std::uint32_t call =
                computer ? _robots[chair]->call(_engine.m_PlayerCard[chair], highestCall()) : 0;
            return act(chair, kCsJiaoZhuang, clientChoiceBody(call));
        }
        case kPhaseBaseCards:
            return act(chair, kCsSendBaseCardOver, chairBody(own));
        case kPhaseTanda:
            return act(chair, kCsTanda, clientChoiceBody(0));
        case kPhaseTandaOver:
            return act(chair, kCsTandaOver, {});
        case kPhaseBaoDao: {
            BaoDao report;
            report.chair = own;
            std::uint32_t groups = 0;
            // A chair that is not a computer reports nothing, which with groups 0 passes as an
            // empty report.
            if (computer) report.cards = _robots[chair]->report(_engine, &groups);
            report.groups = static_cast<std::uint8_t>(groups);
            return act(chair, kCsBaoDao, baoDaoBody(report));
        }
        case kPhaseDa:
            return act(chair, kCsDa, clientChoiceBody(0));
        case kPhasePlay: {
            // In play the robot decides for every chair that standIn answers for, and no play
            // means a pass.
            const std::optional<tagOutCardInfo> play = _robots[chair]->play(_engine);
            if (!play) return act(chair, kCsOutCard, outCardBody(passOf(own)));
            OutCard out = wireOf(*play);
            out.chair = own;
            out.next = kNone;
            return act(chair, kCsOutCard, outCardBody(out));
        }
        default:
            return;
    }
}

// ---- What others see ----

std::vector<std::uint8_t> RegionalTable::sceneFor(int viewer) const {
    Scene scene;
    scene.baseScore = _settings.baseScore;
    // Before a hand, only the base score is filled in, and the rest keeps Scene's defaults.
    if (_phase == kPhaseFree) return sceneBody(scene);
    const int banker = chairOf(_engine.m_Banker);
    scene.banker = wire(banker);
    scene.current = wire(chairOf(_engine.m_CurrentPlayer));
    scene.lastOut = wire(chairOf(_engine.m_LastOutPlayer));
    scene.first = _engine.m_FirstPlayer;
    scene.mingCard = _engine.m_MingCard;
    scene.tl = _engine.m_TlFlag;
    scene.tanda = _engine.m_TanDa;
    scene.hh = _engine.m_HhFlag;
    scene.baoDao = _engine.m_BaoDao;
    // The reported cards are written only in the play phase.
    scene.withReported = _phase == kPhasePlay;
    scene.reported = _engine.m_BaoDaoCard;
    for (int chair = 0; chair < kChairs; ++chair) {
        SceneChair& seat = scene.chairs[chair];
        seat.call = _engine.m_CallScore[chair];
        seat.bombCount = _engine.m_BombCount[chair];
        seat.bombLimit = _engine.m_BombLimit[chair];
        seat.done = _engine.m_ChairDone[chair];
        const std::vector<int>& hand = _engine.m_PlayerCard[chair];
        // A chair's cards are shown to its own viewer, and after an open hand the banker's cards
        // are shown to everyone. Other hands go out as HIDDEN_CARD ids of the same count.
        const bool shown = chair == viewer || (chair == banker && _engine.m_TanDa);
        seat.hand = shown ? hand : std::vector<int>(hand.size(), HIDDEN_CARD);
    }
    for (const tagOutCardInfo& play : _engine.m_OutCardList) scene.plays.push_back(wireOf(play));
    return sceneBody(scene);
}

TableSnapshot RegionalTable::snapshot() const {
    TableSnapshot snapshot;
    snapshot.table = _table;
    snapshot.phase = _phase;
    snapshot.handsStarted = _handsStarted;
    snapshot.banker = chairOf(_engine.m_Banker);
    snapshot.current = chairOf(_engine.m_CurrentPlayer);
    snapshot.lastOut = chairOf(_engine.m_LastOutPlayer);
    // Unlike sceneFor, the snapshot keeps every hand and the base cards unhidden.
    for (const std::vector<int>& hand : _engine.m_PlayerCard) snapshot.hands.push_back(hand);
    snapshot.baseCards.assign(std::begin(_engine.m_BaseCard), std::end(_engine.m_BaseCard));
    return snapshot;
}

}  // namespace servers
