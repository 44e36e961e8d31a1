/*
 * Drives the regional card table from the room's game commands. onGameCommand routes each incoming
 * sub-command to a handler that checks the play status and the chair the record names against the
 * shared KRAVO_GameLogic singleton. The handler then updates the singleton's hands, calls and turn
 * pointers and tells the table layer what to show. The phases run from the deal through calls,
 * base cards, the TanDa and BaoDao steps, Da and play; a command out of its phase is either logged
 * and dropped or rejected. A rejection sets m_bRejected, closes the socket and leaves for the
 * hall, after which OnRecv ignores everything. Outgoing choices go through the regional builders
 * and sendGameData, and a scene record rebuilds the singleton and reopens the current phase on the
 * layer.
 */
#include "game/Table/KRAVO_GameScene.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "engine/core/Timer.h"
#include "engine/log/Log.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/KRAVO_CAlertJuBaoZuoBi.h"
#include "game/Table/KRAVO_GameLayer.h"
#include "game/Table/RegionalTableView.h"

namespace {

// Handed to the base room scene through the traits the constructor builds.
constexpr const char* kTableSheet = "ui/KRAVO.plist";
constexpr const char* kTableTexture = "ui/KRAVO.png";
// The card the client is not shown.
constexpr int kHiddenCard = 54;

// The texts of the rejections the scene decides itself (the records' own are
// regional::rejectionText).
constexpr const char* kDealPhaseText = "发牌状态错误!";
constexpr const char* kDealChairText = "发牌chair数据错误!";
constexpr const char* kCallChairText = "叫分数据错误1!";
constexpr const char* kBaseCardPhaseText = "发送底牌错误1!";
constexpr const char* kTandaChairText = "摊打错误2!";
constexpr const char* kTandaRetChairText = "摊打反馈错误2!";
constexpr const char* kBaoDaoChairText = "报道错误2!";
constexpr const char* kBaoDaoRetChairText = "报道反馈错误2!";
constexpr const char* kStartOfPlayText = "出牌错误2!";
constexpr const char* kPassText = "出牌错误3!";
// Used by onGameCommand for any sub-command its switch does not name.
constexpr const char* kUnknownSubText = "网络id错误!";

// The table's sounds (the layer maps the numbers to clips).
constexpr int kNoSound = -1;
// onJiaoZhuang also passes a call's own value to playSound, so the layer receives raw call values
// as sound numbers alongside these.
constexpr int kSoundSingle = 4;
constexpr int kSoundDouble = 5;
constexpr int kSoundThree = 6;
constexpr int kSoundSingleLine = 7;
constexpr int kSoundDoubleLine = 8;
constexpr int kSoundThreeLine = 9;
constexpr int kSoundThreeTakeDouble = 10;
constexpr int kSoundReported = 11;
constexpr int kSoundPassEven = 12;
constexpr int kSoundFollowEven = 13;
constexpr int kSoundOpenHand = 14;
constexpr int kSoundBomb = 15;
constexpr int kSoundSmallJoker = 16;
constexpr int kSoundBigJoker = 17;
constexpr int kSoundThreeLineTakeDouble = 18;
constexpr int kSoundGameStart = 20;
// Each Odd/Even pair is picked between at random by drawVoice.
constexpr int kSoundPassOdd = 23;
constexpr int kSoundFollowOdd = 24;

// Bomb limits by call: a chair that did not call has none, 0 and 1 allow one bomb, 2 two.
constexpr std::uint8_t kNoCall = 255;
// The limit for the banker and for every chair whose call is not 0, 1 or 2.
constexpr std::uint8_t kNoLimit = 255;

// A function-local static, so the maker exists from first use; while it is empty, makeTableLayer
// falls back to KRAVO_GameLayer::create.
KRAVO_GameScene::TableMaker& tableMaker() {
    static KRAVO_GameScene::TableMaker maker;
    return maker;
}

// A chair of the rule engine (-1 for none) as the wire carries it (65535 for none).
std::uint16_t wireChair(std::int16_t chair) { return static_cast<std::uint16_t>(chair); }
// A chair of a record (65535 for none) as the rule engine keeps it (-1 for none).
std::int16_t logicChair(std::uint16_t chair) { return static_cast<std::int16_t>(chair); }

// Rejects -1, the engine's "none", and any chair of GAME_PLAYER or more, so callers can index
// per-chair arrays after this check.
bool isChair(std::int16_t chair) { return chair >= 0 && chair < regional::GAME_PLAYER; }

// Widens each card byte to an int in order; count must not exceed what cards points to.
std::vector<int> idsOf(const std::uint8_t* cards, std::size_t count) {
    return std::vector<int>(cards, cards + count);
}

std::vector<int> idsOf(const std::vector<std::uint8_t>& cards) {
    return idsOf(cards.data(), cards.size());
}

// A card's place on the value scale, or -1 for an id that is no card.
int valueOf(int card) {
    // Only ids 0..53 are looked up, so kHiddenCard (54) and larger ids give -1 and never match a
    // real value or joker.
    if (card < 0 || card > 53) return -1;
    return GetCardInfo(static_cast<std::uint8_t>(card)).value;
}

bool isJokerValue(int value) {
    return value == CARD_VALUE_SMALL_JOKER || value == CARD_VALUE_BIG_JOKER;
}

// Erases the first card of `hand` whose value is `value`; false when there is none.
bool eraseFirstOfValue(std::vector<int>& hand, int value) {
    // Only the first match is erased, so a list holding two cards of one value keeps the other.
    const auto found = std::find_if(hand.begin(), hand.end(),
                                    [value](int card) { return valueOf(card) == value; });
    if (found == hand.end()) return false;
    hand.erase(found);
    return true;
}

// Either joker matches; DelBaoDaoCard calls this once per joker of a four-joker play.
bool eraseFirstJoker(std::vector<int>& hand) {
    const auto found = std::find_if(hand.begin(), hand.end(),
                                    [](int card) { return isJokerValue(valueOf(card)); });
    if (found == hand.end()) return false;
    hand.erase(found);
    return true;
}

}  // namespace

// Replaces the process-wide maker; it affects only layers that makeTableLayer builds afterwards.
void KRAVO_GameScene::setTableMaker(TableMaker maker) { tableMaker() = std::move(maker); }

engine::Scene* KRAVO_GameScene::scene(const char* roomFlag, const char* prevIp,
                                      const char* prevPort, int scoreLimit,
                                      const std::vector<tagGameServer>& rooms) {
    // The nothrow form yields null instead of throwing when allocation fails, and that pointer
    // goes to sceneHolding as it is.
    return sceneHolding(new (std::nothrow) KRAVO_GameScene(), roomFlag, prevIp, prevPort,
                        scoreLimit, rooms);
}

void KRAVO_GameScene::installInHall() {
    // Makes scene the factory's maker for the regional kind, so rooms of that kind are built
    // through it.
    GameSceneFactory::setMaker(GameSceneFactory::kRegionalKind, &KRAVO_GameScene::scene);
}

// The traits give the base room scene its rule set, factory kind, room texts, sprite sheet and
// report command; the voice generator is seeded once per scene from random_device.
KRAVO_GameScene::KRAVO_GameScene()
    : GameRoomScene(RuleSetTraits{room::RuleSet::Regional, GameSceneFactory::kRegionalKind,
                                  kFullRoom, kOtherRoomText, kOtherRoomSeconds, kTableSheet,
                                  kTableTexture, regional::CMD_CS_JUBAO, nullptr, true}),
      m_VoiceRandom(std::random_device{}()) {}

KRAVO_GameScene::~KRAVO_GameScene() {
    // The report dialog remembers its scene process-wide: it must not outlive this one there.
    KRAVO_CAlertJuBaoZuoBi::forgetScene(this);
}

RoomTableView* KRAVO_GameScene::makeTableLayer() {
    // A layer from the maker that is not a KRAVO_GameLayer still becomes m_pGameLayer, but it gets
    // no action target.
    m_pGameLayer = tableMaker() ? tableMaker()() : KRAVO_GameLayer::create();
    if (auto* table = dynamic_cast<KRAVO_GameLayer*>(m_pGameLayer)) table->setActions(this);
    return m_pGameLayer;
}

void KRAVO_GameScene::registerGameCommands() {
    NetSocket* socket = getSocket();
    // Registers every number from CHECK_SCORE_FAIL through HOSTING inclusive, so each value
    // between them is registered too; the report-state command lies outside that range and is
    // added on its own.
    for (int sub = regional::CMD_SC_CHECK_SCORE_FAIL; sub <= regional::CMD_SC_HOSTING; ++sub)
        socket->registerCommand(room::MDM_GF_GAME, sub);
    socket->registerCommand(room::MDM_GF_GAME, regional::CMD_SC_GETJUBAOBAOXIANG);
}

void KRAVO_GameScene::OnRecv(const tagPacketHead* head, void* body, int bodySize) {
    // After a rejection the connection is closing and the table no longer follows the room:
    // what the room sent behind the rejected command is not handled.
    if (m_bRejected) return;
    GameRoomScene::OnRecv(head, body, bodySize);
}

// Falls back to the layer's top seat when the base finds no chair. A user id of 0 never matches
// that seat.
bool KRAVO_GameScene::opponentChair(std::uint32_t userId, std::uint32_t* chair) const {
    if (GameRoomScene::opponentChair(userId, chair)) return true;
    if (!m_pGameLayer || userId == 0 || userId != m_pGameLayer->getTopUserId()) return false;
    *chair = m_pGameLayer->getTopChair();
    return true;
}

// The flag is set before the socket closes, so packets still delivered afterwards are dropped by
// OnRecv.
void KRAVO_GameScene::reject(const char* text) {
    m_bRejected = true;
    getSocket()->close(kNotifyClose, !kWaitForReceiver);
    // A rejection names no room to go to: the text shows and the hall follows.
    onLogonFailed(text, 1);
}

// Uses the generator's lowest bit: an odd draw picks the odd clip and an even draw the even one,
// about half the time each.
int KRAVO_GameScene::drawVoice(int odd, int even) { return (m_VoiceRandom() & 1u) ? odd : even; }

// ---- Sends ----

void KRAVO_GameScene::sendSendCardOver(float) {
    // onSendCard schedules this once after kSendCardOverSeconds. Unscheduling first keeps the
    // selector from firing again, and the frame delta is ignored.
    unschedule(engine::scheduleSelector(&KRAVO_GameScene::sendSendCardOver));
    sendGameData(regional::CMD_CS_SEND_CARD_OVER,
                 regional::buildSendCardOver(static_cast<std::uint16_t>(m_dwChairID)));
}

void KRAVO_GameScene::sendJiaoZhuang(std::uint32_t value) {
    sendGameData(regional::CMD_CS_JIAOZHUANG, regional::buildJiaoZhuang(value));
}

void KRAVO_GameScene::sendTanDa(std::uint32_t choice) {
    sendGameData(regional::CMD_CS_TANDA, regional::buildTanDa(choice));
}

void KRAVO_GameScene::sendBaoDao(const regional::tagBaoDaoInfo& report) {
    sendGameData(regional::CMD_CS_BAODAO, regional::buildBaoDao(report));
}

void KRAVO_GameScene::sendDa(std::uint32_t choice) {
    sendGameData(regional::CMD_CS_DA, regional::buildDa(choice));
}

void KRAVO_GameScene::sendPassCard() {
    sendGameData(regional::CMD_CS_OUT_CARD,
                 regional::buildPassCard(static_cast<std::uint16_t>(m_dwChairID)));
}

// The sender's chair comes in separately rather than from info.chair.
void KRAVO_GameScene::sendOutCard(const tagOutCardInfo& info, std::uint16_t chair) {
    regional::tagoutcardbuf play;
    play.wChairID = chair;
    play.wNextChair = wireChair(info.nextchair);
    play.dwCardType = static_cast<std::uint32_t>(info.cardtype);
    play.dwLength = info.length;
    play.dwValue = info.value;
    const std::size_t held = info.cards.size();
    // Sends the smallest of the claimed count (a negative count counts as 0), the cards really in
    // info.cards, and MAX_COUNT. For example, cardcount 5 with 3 cards sends 3 and logs the
    // difference.
    const std::size_t count = std::min({static_cast<std::size_t>(std::max(info.cardcount, 0)), held,
                                        static_cast<std::size_t>(regional::MAX_COUNT)});
    if (count != static_cast<std::size_t>(std::max(info.cardcount, 0)))
        engine::log("sendOutCard: a play of %d cards holding %d sends %d", info.cardcount,
                    static_cast<int>(held), static_cast<int>(count));
    play.dwCardCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        play.cbCardData[i] = static_cast<std::uint8_t>(info.cards[i]);
    sendGameData(regional::CMD_CS_OUT_CARD, regional::buildOutCard(play));
}

// ---- The regional commands (main 100) ----

void KRAVO_GameScene::onGameCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) {
    // With no layer, no handler could show anything, so every command is dropped; unknown
    // sub-commands are then not rejected either.
    if (!m_pGameLayer) {
        engine::log("KRAVO_GameScene: no table layer, game command %d dropped", sub);
        return;
    }
    switch (sub) {
        case regional::CMD_SC_CHECK_SCORE_FAIL:
            regional::logCheckScoreFail(size);
            break;
        case regional::CMD_SC_GAME_START:
            // Clears the clock, resets the rule engine and puts the status back to FREE, the only
            // status in which onSendCard accepts a deal.
            m_pGameLayer->showClock(RegionalTableView::kNoChair, 0);
            KRAVO_GameLogic::Instance().Reset();
            m_pGameLayer->setBaseScore(m_lBaseScore);
            setPlayStatus(regional::GAME_STATE_FREE);
            m_pGameLayer->setChangeTableButtonVisible(false);
            m_pGameLayer->playSound(kSoundGameStart);
            break;
        case regional::CMD_SC_SEND_CARD:
            onSendCard(body, size);
            break;
        case regional::CMD_SC_JIAOZHUANG:
            onJiaoZhuang(body, size);
            break;
        case regional::CMD_SC_SEND_BASECARD:
            onSendBaseCard(body, size);
            break;
        case regional::CMD_SC_TANDA:
            onTanDa(body, size);
            break;
        case regional::CMD_SC_TANDA_RET:
            onTanDaRet(body, size);
            break;
        case regional::CMD_SC_BAODAO:
            onBaoDao(body, size);
            break;
        case regional::CMD_SC_BAODAO_RET:
            onBaoDaoRet(body, size);
            break;
        case regional::CMD_SC_OUT_CARD:
            onOutCard(body, size);
            break;
        case regional::CMD_SC_GAME_END:
            onGameEnd(body, size);
            break;
        // These three are only logged.
        case regional::CMD_SC_MATCH_OVER_KICK:
            engine::log("CMD_SC_MATCH_OVER_KICK : __");
            break;
        case regional::CMD_SC_ISMATCH_SERVER:
            engine::log("CMD_SC_ISMATCH_SERVER : __");
            break;
        case regional::CMD_SC_SET_BASESCORE:
            engine::log("CMD_SC_SET_BASESCORE : __");
            break;
        case regional::CMD_SC_HOSTING:
            // Only the size is checked; a well-formed hosting record changes nothing here.
            if (!regional::checkHosting(size)) reject(regional::rejectionText(sub));
            break;
        case regional::CMD_SC_GETJUBAOBAOXIANG:
            onReportState(body, size);
            break;
        default:
            reject(kUnknownSubText);
            break;
    }
}

void KRAVO_GameScene::onSendCard(const std::uint8_t* body, std::size_t size) {
    // A deal outside FREE is rejected, not just dropped.
    if (getPlayStatus() != regional::GAME_STATE_FREE) {
        reject(kDealPhaseText);
        return;
    }
    // The status becomes SENDCARD before the record is parsed, so a malformed deal leaves it there
    // while the rejection closes the connection.
    setPlayStatus(regional::GAME_STATE_SENDCARD);
    const std::optional<regional::tagSendCard> deal = regional::readSendCard(body, size);
    if (!deal) {
        reject(regional::rejectionText(regional::CMD_SC_SEND_CARD));
        return;
    }
    // The deal must name this client's own chair; it carries only that chair's cards.
    if (!isOwnChair(deal->wChairID)) {
        reject(kDealChairText);
        return;
    }

    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    logic.m_HhFlag = deal->cbHhFlag;
    // m_CurrentPlayer takes the converted chair, so "none" becomes -1, while m_FirstPlayer keeps
    // the wire value as sent.
    logic.m_CurrentPlayer = logicChair(deal->wFirstChair);
    logic.m_FirstPlayer = deal->wFirstChair;
    // -1 means nobody has played yet, which onStartOfPlay requires before play can open.
    logic.m_LastOutPlayer = -1;
    logic.m_MingCard = deal->cbMingCard;
    // Each hand is the deal's 25 cards, whatever an earlier hand left (a deal that follows a
    // round of calls without a new start must not add to the hands of that round).
    for (int chair = 0; chair < regional::GAME_PLAYER; ++chair) {
        std::vector<int>& hand = logic.m_PlayerCard[chair];
        if (isOwnChair(static_cast<std::uint16_t>(chair))) {
            hand = idsOf(deal->cbCardData.data(), deal->cbCardData.size());
            std::stable_sort(hand.begin(), hand.end());
        } else {
            // Other chairs get DEALT_COUNT placeholders so their counts show; onPlay pops one
            // placeholder for each card such a chair plays.
            hand.assign(regional::DEALT_COUNT, kHiddenCard);
        }
    }

    m_pGameLayer->hideReadyMarks();
    // m_ChairDone marks the chairs that have called in the coming round.
    std::fill(std::begin(logic.m_ChairDone), std::end(logic.m_ChairDone), 0);
    // The calls of a round that ended in four passes are not calls of this deal's round.
    std::fill(std::begin(logic.m_CallScore), std::end(logic.m_CallScore), kNoCall);
    m_pGameLayer->onSendCard(m_dwChairID);
    m_pGameLayer->setBaseScore(m_lBaseScore);
    m_pGameLayer->updateCardCounts(true);
    m_pGameLayer->showMingCard(deal->wFirstChair, deal->cbMingCard);
    // The acknowledgement goes after a delay rather than at once.
    scheduleOnce(engine::scheduleSelector(&KRAVO_GameScene::sendSendCardOver),
                 kSendCardOverSeconds);
    m_pGameLayer->updateRuleMarks();
}

// Accepted in SENDCARD for the first call and in JIAOFEN afterwards; other phases are logged and
// dropped, not rejected.
void KRAVO_GameScene::onJiaoZhuang(const std::uint8_t* body, std::size_t size) {
    const int phase = getPlayStatus();
    if (phase != regional::GAME_STATE_SENDCARD && phase != regional::GAME_STATE_JIAOFEN) {
        engine::log("playStatus != GAME_STATE_SENDCARD && playStatus != GAME_STATE_JIAOFEN");
        return;
    }
    setPlayStatus(regional::GAME_STATE_JIAOFEN);
    const std::optional<regional::tagJiaoZhuang> call = regional::readJiaoZhuang(body, size);
    if (!call) {
        reject(regional::rejectionText(regional::CMD_SC_JIAOZHUANG));
        return;
    }

    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    // A record with no chair carries no call: it only clears every done mark before the turn moves
    // on.
    if (call->wChairID == records::NONE) {
        std::fill(std::begin(logic.m_ChairDone), std::end(logic.m_ChairDone), 0);
    } else {
        // A call must come from the chair whose turn the engine holds. A current player of -1
        // converts to the wire's "none", which the branch above has already taken.
        if (call->wChairID != wireChair(logic.m_CurrentPlayer)) {
            engine::log(
                "jiaozhuang.chair != INVALID_CHAIR && jiaozhuang.chair != "
                "CGameLogic::Instance().m_CurrentPlayer");
            reject(kCallChairText);
            return;
        }
        logic.m_ChairDone[call->wChairID] = 1;
        logic.m_CallScore[call->wChairID] = call->cbValue;
        m_pGameLayer->showCallFlag(call->wChairID, call->cbValue);
        // The call value doubles as the sound number.
        m_pGameLayer->playSound(call->cbValue);
    }

    logic.m_CurrentPlayer = logicChair(call->wNextChair);
    m_pGameLayer->hideCallPanel();
    m_pGameLayer->cancelCallTimeout();
    m_pGameLayer->onCallTurn(call->wNextChair);
    // No next chair ends the calling, and decideBanker then works from m_CallScore.
    if (call->wNextChair == records::NONE) decideBanker();
    m_pGameLayer->updateRuleMarks();
}

// Picks the first chair whose call is strictly highest above 0, so ties go to the lower chair.
// With calls {1, 3, kNoCall, 3}, chair 1 wins, because chair 3's 3 is not greater than 3. If
// nobody called above 0, banker stays 0 and the status returns to FREE.
void KRAVO_GameScene::decideBanker() {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    int banker = 0;
    int highest = 0;
    for (int chair = 0; chair < regional::GAME_PLAYER; ++chair) {
        const std::uint8_t value = logic.m_CallScore[chair];
        if (value != kNoCall && value > highest) {
            highest = value;
            banker = chair;
        }
    }
    for (int chair = 0; chair < regional::GAME_PLAYER; ++chair) {
        const std::uint8_t value = logic.m_CallScore[chair];
        std::uint8_t limit = kNoLimit;
        // For example, a call of 3 or kNoCall keeps kNoLimit.
        if (value == 0 || value == 1)
            limit = 1;
        else if (value == 2)
            limit = 2;
        logic.m_BombLimit[chair] = limit;
    }
    // The banker is unlimited whatever it called, overriding the loop above.
    logic.m_BombLimit[banker] = kNoLimit;
    if (highest == 0) setPlayStatus(regional::GAME_STATE_FREE);
    logic.m_Banker = static_cast<std::int16_t>(banker);
}

// Unlike the call handler, a wrong phase here is rejected.
void KRAVO_GameScene::onSendBaseCard(const std::uint8_t* body, std::size_t size) {
    if (getPlayStatus() != regional::GAME_STATE_JIAOFEN) {
        engine::log("playStatus != GAME_STATE_JIAOFEN");
        reject(kBaseCardPhaseText);
        return;
    }
    const std::optional<regional::tagSendBaseCard> base = regional::readSendBaseCard(body, size);
    if (!base) {
        reject(regional::rejectionText(regional::CMD_SC_SEND_BASECARD));
        return;
    }

    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    // The call flags give way to the settled call values once calling is over.
    for (std::uint32_t chair = 0; chair < regional::GAME_PLAYER; ++chair) {
        m_pGameLayer->showCallFlag(chair, RegionalTableView::kHideMark);
        m_pGameLayer->showCallValue(chair, logic.m_CallScore[chair]);
    }
    setPlayStatus(regional::GAME_STATE_SENDBASECARD);
    // The base record's banker overrides the one decideBanker chose.
    logic.m_Banker = logicChair(base->wBanker);
    logic.m_CurrentPlayer = logicChair(base->wBanker);
    logic.m_TlFlag = base->cbTlFlag;
    std::copy(base->cbBaseCard.begin(), base->cbBaseCard.end(), logic.m_BaseCard);
    std::vector<int>& hand = logic.m_PlayerCard[base->wBanker];
    // The base cards go after the banker's existing cards; for another chair, they follow its
    // hidden placeholders.
    hand.insert(hand.end(), base->cbBaseCard.begin(), base->cbBaseCard.end());

    m_pGameLayer->showBaseCards();
    m_pGameLayer->showRoles();
    // Acknowledged at once, unlike the deal.
    sendGameData(regional::CMD_CS_SEND_BASECARD_OVER,
                 regional::buildSendBaseCardOver(static_cast<std::uint16_t>(m_dwChairID)));
    m_pGameLayer->updateRuleMarks();
}

// Dropped unless the base cards have come; the banker the record names must match the engine's.
void KRAVO_GameScene::onTanDa(const std::uint8_t* body, std::size_t size) {
    if (getPlayStatus() != regional::GAME_STATE_SENDBASECARD) {
        engine::log("CMD_SC_TANDA : playStatus != GAME_STATE_SENDBASECARD");
        return;
    }
    const std::optional<regional::CMD_SC_BankerChair> tanda = regional::readTanDa(body, size);
    if (!tanda) {
        reject(regional::rejectionText(regional::CMD_SC_TANDA));
        return;
    }
    if (tanda->wBanker != wireChair(KRAVO_GameLogic::Instance().m_Banker)) {
        engine::log("%s", kTandaChairText);
        reject(kTandaChairText);
        return;
    }
    setPlayStatus(regional::GAME_STATE_TANDA);
    startTanda();
    m_pGameLayer->updateRuleMarks();
}

void KRAVO_GameScene::onTanDaRet(const std::uint8_t* body, std::size_t size) {
    // The clock is cleared even when the command is then dropped.
    m_pGameLayer->showClock(RegionalTableView::kNoChair, 0);
    if (getPlayStatus() != regional::GAME_STATE_TANDA) {
        engine::log("CMD_SC_TANDA_RET: playStatus != GAME_STATE_TANDA");
        return;
    }
    const std::optional<regional::tagTandInfo> open = regional::readTandaRet(body, size);
    if (!open) {
        reject(regional::rejectionText(regional::CMD_SC_TANDA_RET));
        return;
    }
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (open->wBanker != wireChair(logic.m_Banker)) {
        engine::log("CMD_SC_TANDA_RET: tandainfo.banker != CGameLogic::Instance().m_Banker");
        reject(kTandaRetChairText);
        return;
    }
    logic.m_TanDa = 1;
    // The banker's hand is replaced by the opened cards, so placeholders give way to real ids and
    // onPlay removes that banker's plays by id.
    logic.m_PlayerCard[open->wBanker] = idsOf(open->cbCardData.data(), open->cbCardData.size());
    m_pGameLayer->showBankerCards(true);
    m_pGameLayer->playSound(kSoundOpenHand);
    m_pGameLayer->hideTandaPanel();
    m_pGameLayer->cancelTandaTimeout();
    // Only the banker's own client acknowledges, with an empty body.
    if (isOwnChair(open->wBanker)) sendGameData(regional::CMD_CS_TANDA_OVER, {});
    m_pGameLayer->updateRuleMarks();
}

void KRAVO_GameScene::onBaoDao(const std::uint8_t* body, std::size_t size) {
    // Accepted from JIAOFEN, SENDBASECARD or TANDA; the banker must also hold the turn.
    const int phase = getPlayStatus();
    if (phase != regional::GAME_STATE_JIAOFEN && phase != regional::GAME_STATE_SENDBASECARD &&
        phase != regional::GAME_STATE_TANDA) {
        engine::log("CMD_SC_BAODAO : playStatus = %d && p", phase);
        return;
    }
    const std::optional<regional::CMD_SC_BankerChair> report = regional::readBaoDao(body, size);
    if (!report) {
        reject(regional::rejectionText(regional::CMD_SC_BAODAO));
        return;
    }
    const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (report->wBanker != wireChair(logic.m_Banker) ||
        report->wBanker != wireChair(logic.m_CurrentPlayer)) {
        engine::log(
            "CMD_SC_BAODAO : chair != CGameLogic::Instance().m_Banker || chair != "
            "CGameLogic::Instance().m_CurrentPlayer");
        reject(kBaoDaoChairText);
        return;
    }
    setPlayStatus(regional::GAME_STATE_BAODAO);
    m_pGameLayer->enableHandTouches();
    DoBaoDaoAction();
    m_pGameLayer->updateRuleMarks();
}

// Shared by onBaoDao and restorePhase. On the own turn, the cards GetBaoDaoCard finds are
// preselected in the hand, and an empty list is only logged.
void KRAVO_GameScene::DoBaoDaoAction() {
    const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    const std::uint16_t current = wireChair(logic.m_CurrentPlayer);
    if (isOwnChair(current)) {
        std::vector<int> reportable;
        logic.GetBaoDaoCard(current, reportable);
        if (reportable.empty())
            engine::log("DoBaoDaoAction(): 获取报道牌错误！");
        else
            m_pGameLayer->selectInHand(reportable);
    }
    m_pGameLayer->enableHandTouches();
    m_pGameLayer->onBaoDaoTurn(current);
}

void KRAVO_GameScene::onBaoDaoRet(const std::uint8_t* body, std::size_t size) {
    // Silently dropped outside BAODAO.
    if (getPlayStatus() != regional::GAME_STATE_BAODAO) return;
    const std::optional<regional::tagBaoDaoInfo> report = regional::readBaoDaoRet(body, size);
    if (!report) {
        reject(regional::rejectionText(regional::CMD_SC_BAODAO_RET));
        return;
    }
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (report->wChairID != wireChair(logic.m_Banker) ||
        report->wChairID != wireChair(logic.m_CurrentPlayer)) {
        engine::log(
            "CMD_SC_BAODAO_RET : baodaoinfo.chair != CGameLogic::Instance().m_Banker || "
            "baodaoinfo.chair != CGameLogic::Instance().m_CurrentPlayer");
        reject(kBaoDaoRetChairText);
        return;
    }
    // The reported cards are kept for DelBaoDaoCard; the banker's cards are shown only when at
    // least one group was reported.
    logic.m_BaoDao = report->cbGroupCount;
    // cbCardCount bounds how much of cbCardData is taken.
    logic.m_BaoDaoCard = idsOf(report->cbCardData.data(), report->cbCardCount);
    if (report->cbGroupCount != 0) m_pGameLayer->showBankerCards(true);
    m_pGameLayer->playSound(kSoundReported);
    m_pGameLayer->hideBaoDaoPanel();
    m_pGameLayer->cancelBaoDaoTimeout();
    // Moves straight on to the Da turn of the current chair.
    startDa();
    m_pGameLayer->updateRuleMarks();
}

// Both helpers take the turn from the engine's current player, so callers must set that player
// first.
void KRAVO_GameScene::startTanda() {
    m_pGameLayer->onTandaTurn(wireChair(KRAVO_GameLogic::Instance().m_CurrentPlayer));
}

void KRAVO_GameScene::startDa() {
    m_pGameLayer->onDaTurn(wireChair(KRAVO_GameLogic::Instance().m_CurrentPlayer));
}

// ---- Plays ----

void KRAVO_GameScene::onOutCard(const std::uint8_t* body, std::size_t size) {
    const int phase = getPlayStatus();
    // Accepted from the base cards onward; the status then becomes PLAY whatever phase it was.
    if (phase != regional::GAME_STATE_SENDBASECARD && phase != regional::GAME_STATE_TANDA &&
        phase != regional::GAME_STATE_BAODAO && phase != regional::GAME_STATE_DA &&
        phase != regional::GAME_STATE_PLAY) {
        engine::log("CMD_SC_OUT_CARD : playStatus=%d", phase);
        return;
    }
    // As with the deal, the status changes before the record is checked.
    setPlayStatus(regional::GAME_STATE_PLAY);
    const std::optional<regional::tagoutcardbuf> record = regional::readOutCard(body, size);
    if (!record) {
        reject(regional::rejectionText(regional::CMD_SC_OUT_CARD));
        return;
    }

    tagOutCardInfo info;
    info.chair = logicChair(record->wChairID);
    info.nextchair = logicChair(record->wNextChair);
    info.cardtype = static_cast<KRAVO_CardType>(record->dwCardType);
    info.cardcount = static_cast<std::int32_t>(record->dwCardCount);
    info.length = record->dwLength;
    info.value = record->dwValue;
    info.cards = idsOf(record->cbCardData.data(), record->dwCardCount);

    // Three record shapes: no cards and no chair opens play, no cards with a chair is a pass, and
    // cards with a chair is a play.
    const bool noCards = record->dwCardType == 0 && record->dwCardCount == 0;
    if (noCards && record->wChairID == records::NONE) {
        // The first turn of play gets kFirstPlaySeconds, later turns kPlaySeconds.
        if (onStartOfPlay(info)) startTurn(info, kFirstPlaySeconds);
        return;
    }
    if (noCards) {
        if (onPass(info)) startTurn(info, kPlaySeconds);
        return;
    }
    // A play names the chair whose hand it comes from.
    if (record->wChairID == records::NONE) {
        engine::log("CMD_SC_OUT_CARD : a play of %d cards by no chair",
                    static_cast<int>(record->dwCardCount));
        reject(regional::rejectionText(regional::CMD_SC_OUT_CARD));
        return;
    }
    onPlay(info);
    // A play that names no next chair starts no turn and counts no bomb.
    if (record->wNextChair != records::NONE) startTurn(info, kPlaySeconds);
}

// Resets hints and shows the call values before the check, so the table is updated even when the
// check then rejects.
bool KRAVO_GameScene::onStartOfPlay(const tagOutCardInfo& info) {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    m_pGameLayer->enableHandTouches();
    m_pGameLayer->updateRuleMarks();
    logic.m_HintList.clear();
    logic.m_HintIndex = 0;
    for (std::uint32_t chair = 0; chair < regional::GAME_PLAYER; ++chair) {
        m_pGameLayer->showCallFlag(chair, RegionalTableView::kHideMark);
        m_pGameLayer->showCallValue(chair, logic.m_CallScore[chair]);
    }
    // Play opens only when nobody has played yet and the engine's current chair is the one the
    // record names next.
    if (isChair(logic.m_LastOutPlayer) || logic.m_CurrentPlayer != info.nextchair) {
        engine::log(
            "CMD_SC_OUT_CARD : m_GameLogic.m_LastOutPlayer!=INVALID_CHAIR || "
            "m_GameLogic.m_CurrentPlayer!=outcard.nextchair");
        reject(kStartOfPlayText);
        return false;
    }
    return true;
}

bool KRAVO_GameScene::onPass(const tagOutCardInfo& info) {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    // A pass needs an earlier play in the round and must come from the current chair.
    if (!isChair(logic.m_LastOutPlayer) || logic.m_CurrentPlayer != info.chair) {
        engine::log(
            "CMD_SC_OUT_CARD :m_GameLogic.m_LastOutPlayer==INVALID_CHAIR || "
            "m_GameLogic.m_CurrentPlayer != outcard.chair");
        reject(kPassText);
        return false;
    }
    const auto chair = static_cast<std::uint32_t>(info.chair);
    m_pGameLayer->showCallFlag(chair, RegionalTableView::kPassMark);
    // A next chair that differs from GetNextPlayer's is only logged; the record's chair is
    // followed.
    if (KRAVO_GameLogic::GetNextPlayer(wireChair(logic.m_CurrentPlayer)) !=
        wireChair(info.nextchair))
        engine::log("CMD_SC_OUT_CARD : (tempnext == outcard.nextchair)");
    logic.m_CurrentPlayer = info.nextchair;
    // For example, if chair 2 played and each later chair passed until the record names 2 next,
    // that equals m_LastOutPlayer and the round resets.
    if (info.nextchair == logic.m_LastOutPlayer) {
        // Everyone else passed: the round is over and the next chair leads.
        logic.m_LastOutPlayer = -1;
        m_pGameLayer->clearOutCards();
        for (std::uint32_t seat = 0; seat < regional::GAME_PLAYER; ++seat)
            m_pGameLayer->showCallFlag(seat, RegionalTableView::kHideMark);
    }
    m_pGameLayer->playSound(drawVoice(kSoundPassOdd, kSoundPassEven));
    return true;
}

void KRAVO_GameScene::onPlay(const tagOutCardInfo& info) {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    const auto chair = static_cast<std::uint16_t>(info.chair);
    const bool banker = info.chair == logic.m_Banker;
    // Reported groups are struck from m_BaoDaoCard before the hand changes.
    if (banker && logic.m_BaoDao != 0) DelBaoDaoCard(chair, info);

    if (isOwnChair(chair)) {
        // The server played for the player while the controls were up; otherwise the table
        // took the cards out when the player played them.
        if (m_pGameLayer->isOwnTurnOpen()) m_pGameLayer->removeFromHand(removePlayedCards(info));
    } else if (banker && logic.m_TanDa != 0) {
        // An opened banker hand holds real ids, so the exact cards are removed.
        removePlayedCards(info);
    } else {
        // Hidden hands hold placeholders, so one is popped per card played; running out is only
        // logged.
        std::vector<int>& hand = logic.m_PlayerCard[chair];
        for (int i = 0; i < info.cardcount; ++i) {
            if (!hand.empty()) {
                hand.erase(hand.begin());
            } else if (banker) {
                engine::log(
                    "CMD_SC_OUT_CARD : CGameLogic::Instance().m_PlayerCard[outcard.chair].size() > "
                    "0");
            } else {
                engine::log(
                    "CMD_SC_OUT_CARD : 111 "
                    "CGameLogic::Instance().m_PlayerCard[outcard.chair].size() "
                    "> 0");
            }
        }
    }
    if (!isOwnChair(chair)) m_pGameLayer->updateCardCounts(true);

    // The voice is chosen before m_LastOutPlayer is updated, so playVoice still sees whether this
    // play follows another.
    const int voice = playVoice(info);
    if (voice != kNoSound) m_pGameLayer->playSound(voice);

    logic.m_OutCardList.push_back(info);
    // These turn pointers drive onPass and startTurn for the next record.
    logic.m_LastOutPlayer = info.chair;
    logic.m_CurrentPlayer = info.nextchair;
    m_pGameLayer->showOutCards(chair);
    if (banker) m_pGameLayer->showBankerCards(true);
}

int KRAVO_GameScene::playVoice(const tagOutCardInfo& info) {
    // Bombs get no voice here; their sound is left to startTurn. When following a play, only
    // jokers get their own clip, and everything else draws a random follow clip.
    const bool following = isChair(KRAVO_GameLogic::Instance().m_LastOutPlayer);
    if (info.cardtype == KRAVO_CardType::CardTypeBomb) return kNoSound;
    if (following) {
        if (info.value == CARD_VALUE_BIG_JOKER) return kSoundBigJoker;
        if (info.value == CARD_VALUE_SMALL_JOKER) return kSoundSmallJoker;
        return drawVoice(kSoundFollowOdd, kSoundFollowEven);
    }
    // A leading play is voiced by its type; a single joker is voiced by its value.
    switch (info.cardtype) {
        case KRAVO_CardType::CardTypeSingle:
            if (info.value == CARD_VALUE_SMALL_JOKER) return kSoundSmallJoker;
            if (info.value == CARD_VALUE_BIG_JOKER) return kSoundBigJoker;
            return kSoundSingle;
        case KRAVO_CardType::CardTypeDouble:
            return kSoundDouble;
        case KRAVO_CardType::CardTypeThree:
            return kSoundThree;
        case KRAVO_CardType::CardTypeSingleLine:
            return kSoundSingleLine;
        case KRAVO_CardType::CardTypeThreeTakeDouble:
            return kSoundThreeTakeDouble;
        case KRAVO_CardType::CardTypeDoubleLine:
            return kSoundDoubleLine;
        case KRAVO_CardType::CardTypeThreeLine:
            return kSoundThreeLine;
        case KRAVO_CardType::CardTypeThreeLineTakeDouble:
            return kSoundThreeLineTakeDouble;
        default:
            return kNoSound;
    }
}

// Counts a bomb against the playing chair and plays its sound, then hands the turn to the engine's
// current player, which onPass or onPlay has already advanced.
void KRAVO_GameScene::startTurn(const tagOutCardInfo& info, int seconds) {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (info.cardtype == KRAVO_CardType::CardTypeBomb && isChair(info.chair)) {
        ++logic.m_BombCount[info.chair];
        m_pGameLayer->playSound(kSoundBomb);
    }
    m_pGameLayer->hidePlayPanel();
    m_pGameLayer->cancelPlayTimeout();
    m_pGameLayer->onPlayerTurn(wireChair(logic.m_CurrentPlayer), seconds);
}

void KRAVO_GameScene::DelBaoDaoCard(std::uint16_t chair, const tagOutCardInfo& info) {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (chair != wireChair(logic.m_Banker)) {
        engine::log("GameScene::DelBaoDaoCard : CGameLogic::Instance().m_Banker != chair");
        return;
    }
    std::uint32_t groups = 0;
    const std::size_t count = info.cards.size();
    // Nothing is removed for an empty play, for cards IsBaoDaoCard does not accept, or when more
    // cards are played than remain reported.
    if (count == 0 || !KRAVO_GameLogic::IsBaoDaoCard(info.cards, groups) ||
        logic.m_BaoDaoCard.size() < count)
        return;

    std::vector<int>& reported = logic.m_BaoDaoCard;
    // The last card's value decides the kind. With jokers, only a four-joker play counts, and four
    // jokers are erased whichever they are.
    const int v = valueOf(info.cards.back());
    if (isJokerValue(v)) {
        const bool fourJokers =
            count == 4 && std::all_of(info.cards.begin(), info.cards.end(),
                                      [](int card) { return isJokerValue(valueOf(card)); });
        if (!fourJokers) return;
        for (int i = 0; i < 4; ++i)
            if (!eraseFirstJoker(reported)) engine::log("GameScene::DelBaoDaoCard : if(!flag)");
        return;
    }
    // For example, if three cards of value v are reported and all three are played, held 3 equals
    // count 3 and all go; playing two of them leaves all three.
    const bool allOfValue = std::all_of(info.cards.begin(), info.cards.end(),
                                        [v](int card) { return valueOf(card) == v; });
    const auto held = static_cast<std::size_t>(std::count_if(
        reported.begin(), reported.end(), [v](int card) { return valueOf(card) == v; }));
    // A reported group leaves the list only when it is played whole.
    if (!allOfValue || held == 0 || held != count) return;
    for (std::size_t i = 0; i < held; ++i)
        if (!eraseFirstOfValue(reported, v))
            engine::log("GameScene::DelBaoDaoCard : 111 if(!flag)");
}

// Removes each played id once where it is found and skips ids the hand lacks, returning only what
// it removed, so the layer trims its hand by the same cards.
std::vector<int> KRAVO_GameScene::removePlayedCards(const tagOutCardInfo& info) {
    const auto chair = static_cast<std::uint16_t>(info.chair);
    std::vector<int>& hand = KRAVO_GameLogic::Instance().m_PlayerCard[chair];
    std::vector<int> removed;
    for (int card : info.cards) {
        const auto found = std::find(hand.begin(), hand.end(), card);
        if (found == hand.end()) continue;
        hand.erase(found);
        removed.push_back(card);
    }
    return removed;
}

// ---- The end of a hand, the report state ----

void KRAVO_GameScene::onGameEnd(const std::uint8_t* body, std::size_t size) {
    // Runs in any phase; real cards from the end record replace every chair's hand, placeholders
    // included.
    m_pGameLayer->showClock(RegionalTableView::kNoChair, 0);
    const std::optional<regional::tagGameEndInfo> end = regional::readGameEnd(body, size);
    if (!end) {
        reject(regional::rejectionText(regional::CMD_SC_GAME_END));
        return;
    }
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    for (int chair = 0; chair < regional::GAME_PLAYER; ++chair)
        logic.m_PlayerCard[chair] = idsOf(end->cbCardData[chair], end->cbCardCount[chair]);
    // FREE lets the next deal pass onSendCard's phase check.
    setPlayStatus(regional::GAME_STATE_FREE);
    logic.m_HhFlag = 0;
    m_pGameLayer->onGameEnd(*end, false);
}

void KRAVO_GameScene::onReportState(const std::uint8_t* body, std::size_t size) {
    // Unlike the other readers, this one returns a plain record, so the flags are stored and there
    // is no rejection path.
    const regional::CMD_SC_GetJuBaoBaoXiang state = regional::readGetJuBaoBaoXiang(body, size);
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    logic.m_JuBaoEnable = state.cbJuBaoEnable;
    logic.m_BaoXiangEnable = state.cbBaoXiangEnable;
    const tagRoomUserInfo* own = ownUser();
    if (!own) {
        engine::log("CMD_SC_GETJUBAOBAOXIANG: no record of the own user, no play-count box");
        return;
    }
    m_pGameLayer->showPlayCountBox(own->dwPlayCount, own->dwBoxCount);
}

// ---- The scene restore (101,101) ----

void KRAVO_GameScene::onSceneRecord(const std::uint8_t* body, std::size_t size) {
    // Answered before parsing, so it is answered even when the record fails to parse and nothing
    // is restored.
    answerSceneRecord(regional::CLIENT_CODE, regional::CMD_CS_GETJUBAOBAOXIANG);
    const std::optional<regional::tagSceneRestore> restore =
        regional::readSceneRestore(body, size, getPlayStatus());
    if (!restore) return;

    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    m_RestoreHead = restore->head;
    m_lBaseScore = restore->lBaseScore;
    logic.m_Banker = logicChair(restore->wBanker);
    logic.m_CurrentPlayer = logicChair(restore->wCurrentPlayer);
    logic.m_LastOutPlayer = logicChair(restore->wLastOutPlayer);
    // As in onSendCard, m_FirstPlayer keeps the wire value while the other chairs are converted.
    logic.m_FirstPlayer = restore->wFirstPlayer;
    logic.m_MingCard = restore->cbMingCard;
    logic.m_TlFlag = restore->cbTlFlag;
    logic.m_TanDa = restore->cbTanDa;
    logic.m_HhFlag = restore->cbHhFlag;
    logic.m_BaoDao = restore->cbBaoDao;
    logic.m_BaoDaoCard = idsOf(restore->baoDaoCards);
    for (int chair = 0; chair < regional::GAME_PLAYER; ++chair) {
        const regional::tagChairRestore& block = restore->chairs[chair];
        logic.m_CallScore[chair] = block.cbCallScore;
        logic.m_BombCount[chair] = block.cbBombCount;
        logic.m_BombLimit[chair] = block.cbBombLimit;
        logic.m_ChairDone[chair] = block.cbChairDone;
        logic.m_PlayerCard[chair] = idsOf(block.hand);
        // Restored hands are sorted by the engine's SortCard, whereas onSendCard uses a
        // stable_sort of the ids.
        logic.SortCard(static_cast<std::uint16_t>(chair));
    }
    // Cleared first, so a restore replaces the play list rather than adding to it.
    logic.m_OutCardList.clear();
    for (const regional::tagPlayRecord& play : restore->plays) {
        tagOutCardInfo info;
        info.chair = logicChair(play.wChairID);
        info.nextchair = logicChair(play.wNextChair);
        info.cardtype = static_cast<KRAVO_CardType>(play.dwCardType);
        // cardcount comes from the cards present, not from a separate count field.
        info.cardcount = static_cast<std::int32_t>(play.cards.size());
        info.length = play.dwLength;
        info.value = play.dwValue;
        info.cards = idsOf(play.cards);
        logic.m_OutCardList.push_back(std::move(info));
    }

    // The layer is only brought to the restored state when ownUserPlays holds.
    if (ownUserPlays(regional::GAME_PLAYER)) restoreRunningGame();
}

void KRAVO_GameScene::restoreRunningGame() {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    reseatOwnTable();
    m_pGameLayer->setChangeTableButtonVisible(false);

    const int phase = getPlayStatus();
    // Relies on the GAME_STATE values being ordered: at or past SENDCARD a deal exists, and at or
    // past SENDBASECARD calling is over.
    if (phase >= regional::GAME_STATE_SENDCARD) {
        m_pGameLayer->showClock(RegionalTableView::kNoChair, 0);
        m_pGameLayer->onSendCard(m_dwChairID);
        m_pGameLayer->setBaseScore(m_lBaseScore);
        m_pGameLayer->updateCardCounts(true);
        m_pGameLayer->showMingCard(logic.m_FirstPlayer, logic.m_MingCard);
        if (logic.m_TanDa != 0 || logic.m_BaoDao != 0) m_pGameLayer->showBankerCards(true);
        if (phase >= regional::GAME_STATE_SENDBASECARD) {
            for (std::uint32_t chair = 0; chair < regional::GAME_PLAYER; ++chair) {
                m_pGameLayer->showCallFlag(chair, RegionalTableView::kHideMark);
                m_pGameLayer->showCallValue(chair, logic.m_CallScore[chair]);
            }
        }
        m_pGameLayer->enableHandTouches();
        m_pGameLayer->updateRuleMarks();
    }
    // restorePhase then reopens whatever the current phase expects of this client.
    restorePhase();
    // The base score is set again in every phase except calling.
    if (phase != regional::GAME_STATE_JIAOFEN) m_pGameLayer->setBaseScore(m_lBaseScore);
}

// Re-sends the acknowledgement a phase calls for when m_ChairDone shows the own chair is not
// marked, and reopens the current chair's turn as the live handlers would.
void KRAVO_GameScene::restorePhase() {
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    const std::uint16_t current = wireChair(logic.m_CurrentPlayer);
    const std::uint16_t ownChair = static_cast<std::uint16_t>(m_dwChairID);
    switch (getPlayStatus()) {
        case regional::GAME_STATE_FREE:
            break;
        case regional::GAME_STATE_SENDCARD:
            if (logic.m_ChairDone[ownChair] == 0)
                sendGameData(regional::CMD_CS_SEND_CARD_OVER,
                             regional::buildSendCardOver(ownChair));
            break;
        case regional::GAME_STATE_JIAOFEN:
            for (std::uint32_t chair = 0; chair < regional::GAME_PLAYER; ++chair) {
                if (logic.m_ChairDone[chair] != 0)
                    m_pGameLayer->showCallFlag(chair, logic.m_CallScore[chair]);
            }
            m_pGameLayer->onCallTurn(current);
            break;
        case regional::GAME_STATE_SENDBASECARD:
            if (logic.m_ChairDone[ownChair] == 0)
                sendGameData(regional::CMD_CS_SEND_BASECARD_OVER,
                             regional::buildSendBaseCardOver(ownChair));
            break;
        case regional::GAME_STATE_TANDA:
            m_pGameLayer->onTandaTurn(current);
            break;
        // None of the handlers here set TANDA_OVER; a restore into it re-sends the banker's
        // acknowledgement.
        case regional::GAME_STATE_TANDA_OVER:
            if (isOwnChair(wireChair(logic.m_Banker)))
                sendGameData(regional::CMD_CS_TANDA_OVER, {});
            break;
        case regional::GAME_STATE_BAODAO:
            DoBaoDaoAction();
            break;
        case regional::GAME_STATE_DA:
            m_pGameLayer->onDaTurn(current);
            break;
        case regional::GAME_STATE_PLAY:
            // An empty play list means play has just opened, so hints reset as in onStartOfPlay
            // and the first-play time applies.
            if (logic.m_OutCardList.empty()) {
                logic.m_HintList.clear();
                logic.m_HintIndex = 0;
                m_pGameLayer->onPlayerTurn(current, kFirstPlaySeconds);
                break;
            }
            // The last play is shown only while a round is in progress.
            if (isChair(logic.m_LastOutPlayer))
                m_pGameLayer->showOutCards(wireChair(logic.m_OutCardList.back().chair));
            m_pGameLayer->onPlayerTurn(current, kPlaySeconds);
            break;
        default:
            engine::log("场景包阶段错误!");
            break;
    }
}
