/*
 * The classic table's scene: it makes the table layer, registers the game's server commands and
 * turns each one into a view step. A handler decodes its body, checks that the own chair and the
 * layer are known, writes the result into the rule engine (DDZ_GameLogic::Instance) and only then
 * calls the layer, which reads the engine. The layer's buttons come back through the send methods,
 * each stamped with the own chair. A scene record refills the whole engine state, and
 * restoreRunningGame then replays the running stage onto a fresh table.
 */
#include "game/Table/DDZ_GameScene.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "engine/log/Log.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/ClassicTableView.h"
#include "game/Table/DDZ_CAlertJuBaoZuoBi.h"
#include "game/Table/DDZ_GameLayer.h"
#include "game/Table/Records/ClassicRecords.h"

namespace {

// The table's frame sheet and its texture, handed to the room scene through the traits in the
// constructor.
constexpr const char* kTableSheet = "ui/DDZ.plist";
constexpr const char* kTableTexture = "ui/DDZ.png";
// Only the classic loading screen carries the logo.
constexpr const char* kLoadingLogo = "ui/logo.png";
// The bid that makes a farmer's doubling panel appear even when not the banker.
constexpr std::uint8_t kTopBid = 3;
// Acted flags of a restored chair: 0 not yet, 255 none (neither shows a bid mark).
constexpr std::uint8_t kNotActed = 0;
// restoreRunningGame shows a bid mark only for an acted flag that is neither this nor kNotActed.
constexpr std::uint8_t kNoneActed = 255;
// showDaoButtons' choices by name: the doubling is offered, on the redoubling panel or the
// doubling one.
constexpr bool kOfferDouble = true;
// Passed negated (!kRedoublingPanel) where the plain doubling panel is wanted.
constexpr bool kRedoublingPanel = true;

// A function-local static is built on first use, so setTableMaker works even before any scene
// exists. While the maker is empty, makeTableLayer falls back to DDZ_GameLayer::create.
DDZ_GameScene::TableMaker& tableMaker() {
    static DDZ_GameScene::TableMaker maker;
    return maker;
}

// A chair of the rule engine (-1 for none) as the table takes it (65535 for none).
std::uint32_t tableChair(std::int16_t chair) { return static_cast<std::uint16_t>(chair); }

// A chair of a record (65535 for none) as the rule engine keeps it (-1 for none).
std::int16_t logicChair(std::uint16_t chair) { return static_cast<std::int16_t>(chair); }

// Widens each byte to an int, keeping the order; an empty list gives an empty list.
std::vector<int> idsOf(const std::vector<std::uint8_t>& cards) {
    return std::vector<int>(cards.begin(), cards.end());
}

}  // namespace

// Every later makeTableLayer uses this maker; an empty one restores the default layer.
void DDZ_GameScene::setTableMaker(TableMaker maker) { tableMaker() = std::move(maker); }

// The nothrow new yields null instead of throwing when allocation fails, and sceneHolding receives
// that pointer as it is.
engine::Scene* DDZ_GameScene::scene(const char* roomFlag, const char* prevIp, const char* prevPort,
                                    int scoreLimit, const std::vector<tagGameServer>& rooms) {
    return sceneHolding(new (std::nothrow) DDZ_GameScene(), roomFlag, prevIp, prevPort, scoreLimit,
                        rooms);
}

// Registers this scene's scene function as the factory's maker for the classic kind.
void DDZ_GameScene::installInHall() {
    GameSceneFactory::setMaker(GameSceneFactory::kClassicKind, &DDZ_GameScene::scene);
}

// The traits carry the rule set, the factory kind, the full-room and other-room texts, the
// back-to-hall delay, the sheet and texture, the report command and the loading logo.
DDZ_GameScene::DDZ_GameScene()
    : GameRoomScene(RuleSetTraits{room::RuleSet::Classic, GameSceneFactory::kClassicKind, kFullRoom,
                                  kOtherRoomText, kBackToHallSeconds, kTableSheet, kTableTexture,
                                  classic::CMD_CS_JUBAO, kLoadingLogo, false}) {}

// The dialog may outlive the scene, so it is told to drop this scene before the scene goes away.
DDZ_GameScene::~DDZ_GameScene() {
    // A report dialog of this scene's table must not report to it once it is gone.
    DDZ_CAlertJuBaoZuoBi::forgetScene(this);
}

// Only a DDZ_GameLayer gets the actions, so a view from another maker sends nothing. A null from
// create passes through dynamic_cast as null and is returned as it is.
RoomTableView* DDZ_GameScene::makeTableLayer() {
    m_pGameLayer = tableMaker() ? tableMaker()() : DDZ_GameLayer::create();
    if (auto* layer = dynamic_cast<DDZ_GameLayer*>(m_pGameLayer)) layer->setActions(this);
    return m_pGameLayer;
}

// The loop registers every sub-command from CMD_SC_CALL_SCORE up to and including 17.
void DDZ_GameScene::registerGameCommands() {
    NetSocket* socket = getSocket();
    socket->registerCommand(room::MDM_GF_GAME, classic::CMD_SC_CHECK_SCORE_FAIL);
    socket->registerCommand(room::MDM_GF_GAME, classic::CMD_SC_SEND_CARD);
    for (int sub = classic::CMD_SC_CALL_SCORE; sub <= 17; ++sub)
        socket->registerCommand(room::MDM_GF_GAME, sub);
    socket->registerCommand(room::MDM_GF_GAME, classic::CMD_SC_GETJUBAOBAOXIANG);
}

// ---- Sends ----

void DDZ_GameScene::sendCallScore(std::uint8_t bid) {
    // The own chair is narrowed to 16 bits for the record, as in every send below.
    sendGameData(classic::CMD_CS_CALL_SCORE,
                 classic::buildCallScore(bid, static_cast<std::uint16_t>(m_dwChairID)));
}

// Doubling and declining share one command and differ only in the choice: 1 here, 0 in sendNoDao.
void DDZ_GameScene::sendDao() {
    sendGameData(classic::CMD_CS_DAO,
                 classic::buildDao(1, static_cast<std::uint16_t>(m_dwChairID)));
}

void DDZ_GameScene::sendNoDao() {
    sendGameData(classic::CMD_CS_DAO,
                 classic::buildDao(0, static_cast<std::uint16_t>(m_dwChairID)));
}

void DDZ_GameScene::sendOutCard(const std::vector<int>& cards) {
    sendGameData(classic::CMD_CS_OUT_CARD,
                 classic::buildOutCard(cards, static_cast<std::uint16_t>(m_dwChairID)));
}

void DDZ_GameScene::sendPassCard() {
    sendGameData(classic::CMD_CS_PASS_CARD,
                 classic::buildPassCard(static_cast<std::uint16_t>(m_dwChairID)));
}

// ---- The classic commands (main 100) ----

bool DDZ_GameScene::ownChairKnown(const char* command) const {
    // Every game handler except the report state returns early through this check, so the chair
    // indexes below never touch the layer while it is missing.
    if (m_dwChairID < static_cast<std::uint32_t>(classic::GAME_PLAYER) && m_pGameLayer) return true;
    engine::log("%s: the own chair %u is none of the table's, command dropped", command,
                m_dwChairID);
    return false;
}

// The five commands of the first group only have their size checked and change nothing;
// sub-commands not listed are ignored.
void DDZ_GameScene::onGameCommand(std::uint16_t sub, const std::uint8_t* body, std::size_t size) {
    switch (sub) {
        case classic::CMD_SC_CHECK_SCORE_FAIL:
        case classic::CMD_SC_HOSTING:
        case classic::CMD_SC_AUTOCARD_EN:
        case classic::CMD_SC_MATCH_OVER_KICK:
        case classic::CMD_SC_ISMATCH_SERVER:
            classic::checkSizeOnly(sub, size);
            break;
        case classic::CMD_SC_SEND_CARD:
            onSendCard(body, size);
            break;
        case classic::CMD_SC_CALL_SCORE:
            onCallScore(body, size);
            break;
        case classic::CMD_SC_CALL_SCORE_RET:
            onCallScoreRet(body, size);
            break;
        case classic::CMD_SC_BANKER:
            onBanker(body, size);
            break;
        case classic::CMD_SC_DAO_RET:
            onDaoRet(body, size);
            break;
        case classic::CMD_SC_CUR_USER:
            onCurUser(body, size);
            break;
        case classic::CMD_SC_OUT_CARD:
            onOutCard(body, size);
            break;
        case classic::CMD_SC_PASS_CARD:
            onPassCard(body, size);
            break;
        case classic::CMD_SC_GAME_END:
            onGameEnd(body, size);
            break;
        case classic::CMD_SC_GETJUBAOBAOXIANG:
            onReportState(body, size);
            break;
        default:
            break;
    }
}

// The order matters. The engine is reset, then the own hand takes the dealt cards and each
// opponent gets DEALT_COUNT hidden cards, and the base cards are hidden. The layer draws only
// after that, and the deal-over answer goes last.
void DDZ_GameScene::onSendCard(const std::uint8_t* body, std::size_t size) {
    if (!ownChairKnown("CMD_SC_SEND_CARD")) return;
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    logic.Reset();
    const classic::tagSendCard deal = classic::readSendCard(body, size);
    for (int chair = 0; chair < classic::GAME_PLAYER; ++chair) {
        std::vector<int>& hand = logic.m_HandCardList[chair];
        hand.clear();
        if (static_cast<std::uint32_t>(chair) == m_dwChairID)
            hand.assign(deal.cbCardData.begin(), deal.cbCardData.end());
        else
            hand.assign(classic::DEALT_COUNT, classic::HIDDEN_CARD);
    }
    std::fill(std::begin(logic.m_BaseCard), std::end(logic.m_BaseCard), classic::HIDDEN_CARD);
    // records::NONE as the second chair names no seat.
    m_pGameLayer->onSendCard(m_dwChairID, records::NONE);
    m_pGameLayer->setBaseScore(m_lBaseScore);
    m_pGameLayer->setChangeTableButtonVisible(false);
    sendGameData(classic::CMD_CS_SEND_CARD_OVER,
                 classic::buildSendCardOver(static_cast<std::uint16_t>(m_dwChairID)));
}

void DDZ_GameScene::onCallScore(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::CMD_SC_CallScore> turn = classic::readCallScore(body, size);
    if (!turn || !ownChairKnown("CMD_SC_CALL_SCORE")) return;
    // The engine's current player is set before the layer is asked to show the call turn.
    DDZ_GameLogic::Instance().m_CurrentPlayer = logicChair(turn->wChairID);
    // Any panel left from the previous call turn is hidden before the new one is shown.
    m_pGameLayer->hideCallPanel();
    m_pGameLayer->showCallScore(turn->wChairID);
}

void DDZ_GameScene::onCallScoreRet(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::CMD_SC_CallScoreRet> bid = classic::readCallScoreRet(body, size);
    if (!bid || !ownChairKnown("CMD_SC_CALL_SCORE_RET")) return;
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    // The acted flag 1 marks the chair as having bid; restore keeps it apart from 0 and 255.
    logic.m_CallScore[bid->wChairID] = bid->cbScore;
    logic.m_CallFlag[bid->wChairID] = 1;
    m_pGameLayer->hideCallPanel();
    // The server's answer came first, so the layer's pending call time-out must not fire as well.
    m_pGameLayer->cancelCallScoreTimeout();
    m_pGameLayer->showCallFlag(bid->cbScore, bid->wChairID, true);
}

void DDZ_GameScene::onBanker(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::CMD_SC_Banker> banker = classic::readBanker(body, size);
    if (!banker || !ownChairKnown("CMD_SC_BANKER")) return;
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    // Each chair's bid mark is cleared before the banker's outcome is shown.
    for (int chair = 0; chair < classic::GAME_PLAYER; ++chair)
        m_pGameLayer->showCallFlag(0, static_cast<std::uint32_t>(chair), false);
    logic.m_Banker = banker->wChairID;
    std::copy(banker->cbBaseCard.begin(), banker->cbBaseCard.end(), logic.m_BaseCard);

    // With cbDecided at 0 the banker is not final. That chair becomes current and gets the
    // redoubling panel, while the hands and the base score stay untouched.
    if (banker->cbDecided == 0) {
        logic.m_CurrentPlayer = logicChair(banker->wChairID);
        m_pGameLayer->showDaoButtons(banker->wChairID, kOfferDouble, kRedoublingPanel);
        return;
    }
    m_pGameLayer->setBaseScore(m_lBaseScore);
    m_pGameLayer->onBankerDecided();
    m_pGameLayer->setChangeTableButtonVisible(false);
    const bool ownBanker = banker->wChairID == m_dwChairID;
    // The base cards join the banker's hand: real values for the own chair, hidden cards for an
    // opponent, so the opponent's count grows by the number of base cards.
    std::vector<int>& hand = logic.m_HandCardList[banker->wChairID];
    for (std::uint8_t card : banker->cbBaseCard)
        hand.push_back(ownBanker ? card : classic::HIDDEN_CARD);

    // A top bid or an own banker brings up the doubling panel for the current chair. Otherwise the
    // decline is sent at once; for example, a banker's bid of 2 with the own chair a farmer sends
    // buildDao(0).
    if (logic.m_CallScore[banker->wChairID] == kTopBid || ownBanker) {
        m_pGameLayer->showDaoButtons(tableChair(logic.m_CurrentPlayer), kOfferDouble,
                                     !kRedoublingPanel);
        return;
    }
    // A farmer under a banker who bid less than the top declines to double at once.
    sendGameData(classic::CMD_CS_DAO,
                 classic::buildDao(0, static_cast<std::uint16_t>(m_dwChairID)));
}

void DDZ_GameScene::onDaoRet(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::CMD_SC_DaoRet> choice = classic::readDaoRet(body, size);
    if (!choice || !ownChairKnown("CMD_SC_DAO_RET")) return;
    // Each chair's flag is redrawn, but only the own chair's answer closes its panel and stops its
    // clock.
    DDZ_GameLogic::Instance().m_DaoChoice[choice->wChairID] = choice->cbChoice;
    m_pGameLayer->showDaoFlags();
    if (choice->wChairID == m_dwChairID) {
        m_pGameLayer->hideDaoPanel();
        m_pGameLayer->cancelDaoTimeout();
    }
}

void DDZ_GameScene::onCurUser(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::CMD_SC_CurUser> turn = classic::readCurUser(body, size);
    if (!turn || !ownChairKnown("CMD_SC_CUR_USER")) return;
    // The engine's current player is written before the layer draws the turn.
    DDZ_GameLogic::Instance().m_CurrentPlayer = logicChair(turn->wChairID);
    m_pGameLayer->onPlayerTurn(turn->wChairID);
}

void DDZ_GameScene::onOutCard(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::CMD_SC_OutCard> play = classic::readOutCard(body, size);
    if (!play || !ownChairKnown("CMD_SC_OUT_CARD")) return;
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    const std::uint16_t chair = play->wChairID;
    // The chair's previous play is cleared so that only this play's cards are collected below.
    logic.m_LastOutCard[chair].clear();
    logic.m_CurrentPlayer = logicChair(play->wNextChair);
    logic.m_LastOutPlayer = logicChair(chair);

    const bool own = chair == m_dwChairID;
    // The server played for the player: the cards are still in the hand view.
    const bool inHandView = own && m_pGameLayer->isOwnTurnOpen();
    std::vector<int>& hand = logic.m_HandCardList[chair];
    // For the own chair each card is removed once by value. For an opponent, one hidden card is
    // dropped per card played and none once the hand is empty; for example, 17 hidden cards less a
    // play of 3 leave 14.
    for (int i = 0; i < play->cbCardCount; ++i) {
        const int card = play->cbCardData[static_cast<std::size_t>(i)];
        logic.m_LastOutCard[chair].push_back(card);
        if (own) {
            const auto found = std::find(hand.begin(), hand.end(), card);
            if (found != hand.end()) hand.erase(found);
        } else if (!hand.empty()) {
            hand.pop_back();
        }
    }
    // The hand view is touched only when it still holds the cards; otherwise the own play has
    // already left it.
    if (inHandView) m_pGameLayer->removeFromHand(logic.m_LastOutCard[chair]);
    m_pGameLayer->hidePlayPanel();
    m_pGameLayer->cancelPlayTimeout();
    m_pGameLayer->onOutCard(chair);
}

void DDZ_GameScene::onPassCard(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::CMD_SC_PassCard> pass = classic::readPassCard(body, size);
    if (!pass || !ownChairKnown("CMD_SC_PASS_CARD")) return;
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    logic.m_LastOutCard[pass->wChairID].clear();
    logic.m_CurrentPlayer = logicChair(pass->wNextChair);
    // The engine keeps the chair named by the server as the last one to play, which decides whom
    // the next player must beat.
    logic.m_LastOutPlayer = logicChair(pass->wLastOutChair);
    m_pGameLayer->hidePlayPanel();
    m_pGameLayer->cancelPlayTimeout();
    m_pGameLayer->onPassCard(pass->wChairID);
}

void DDZ_GameScene::onGameEnd(const std::uint8_t* body, std::size_t size) {
    const std::optional<classic::tagGameEndInfo> end = classic::readGameEnd(body, size);
    if (!end || !ownChairKnown("CMD_SC_GAME_END")) return;
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    // The raw end record is stored in the engine before the layer shows it; false means the seat
    // is not leaving.
    std::copy(end->raw.begin(), end->raw.end(), logic.m_GameEndInfo);
    m_pGameLayer->onGameEnd(*end, false);
}

// There is no own-chair check here. The engine's two flags are stored even without a layer, and
// the box is shown only when both the own user's record and the layer exist.
void DDZ_GameScene::onReportState(const std::uint8_t* body, std::size_t size) {
    const classic::CMD_SC_GetJuBaoBaoXiang state = classic::readGetJuBaoBaoXiang(body, size);
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    logic.m_TreasureBox[0] = state.cbJuBao;
    logic.m_TreasureBox[1] = state.cbBaoXiang;
    const tagRoomUserInfo* own = ownUser();
    if (!own) {
        engine::log("CMD_SC_GETJUBAOBAOXIANG: no record of the own user, no treasure box");
        return;
    }
    if (m_pGameLayer) m_pGameLayer->showTreasureBox(own->dwPlayCount, own->dwBoxCount);
}

// ---- The scene record (101,101) ----

void DDZ_GameScene::onSceneRecord(const std::uint8_t* body, std::size_t size) {
    // The answer goes out before decoding, so a refused record is answered too.
    answerSceneRecord(classic::CLIENT_CODE, classic::CMD_CS_GETJUBAOBAOXIANG);
    const std::optional<classic::tagSceneRestore> restore = classic::readSceneRestore(body, size);
    if (!restore) {
        // Nothing of a refused record is applied, but a seat between games still gets its
        // ready and change-table buttons, or the table would wait for nothing.
        static_cast<void>(ownUserPlays(classic::GAME_PLAYER));
        return;
    }

    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    m_lBaseScore = restore->lBaseScore;
    std::copy(restore->cbBaseCard.begin(), restore->cbBaseCard.end(), logic.m_BaseCard);
    logic.m_Banker = restore->wBanker;
    logic.m_LastOutPlayer = logicChair(restore->wLastOutPlayer);
    logic.m_CurrentPlayer = logicChair(restore->wCurrentPlayer);
    // Per chair: the flags, the bid and the doubling choice, then the hand, sorted by the engine
    // after it is assigned, and the last play.
    for (int chair = 0; chair < classic::GAME_PLAYER; ++chair) {
        const classic::tagChairRestore& block = restore->chairs[chair];
        logic.m_CallFlag[chair] = block.cbActed;
        logic.m_CallScore[chair] = block.cbBid;
        logic.m_DaoChoice[chair] = block.cbDouble;
        logic.m_HandCardList[chair] = idsOf(block.hand);
        logic.SortCard(static_cast<std::uint16_t>(chair));
        logic.m_LastOutCard[chair] = idsOf(block.lastPlayed);
    }
    // The play history is rebuilt from scratch. Each record's count is narrowed to 8 bits and its
    // card type is worked out from the cards.
    logic.m_OutCardHistory.clear();
    for (const classic::tagPlayRecord& play : restore->plays) {
        tagOutCardRecord record;
        record.word1 = play.wChairID;
        record.word2 = play.wSecondChair;
        record.cardcount = static_cast<std::uint8_t>(play.cards.size());
        record.cards = idsOf(play.cards);
        record.typeInfo = DDZ_GameLogic::GetCardType(record.cards);
        logic.m_OutCardHistory.push_back(std::move(record));
    }

    // The running game is redrawn only when the own user is taking part.
    if (ownUserPlays(classic::GAME_PLAYER)) restoreRunningGame();
}

void DDZ_GameScene::restoreRunningGame() {
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
    // The order: reseat, deal the own view, restore the table, then the stage's own step.
    reseatOwnTable();
    m_pGameLayer->onSendCard(m_dwChairID, records::NONE);
    m_pGameLayer->restoreTable();

    const std::uint32_t current = tableChair(logic.m_CurrentPlayer);
    switch (m_dwGameStatus) {
        // The own deal-over answer is sent again only when the own chair has not acted yet.
        case 1:
            if (logic.m_CallFlag[m_dwChairID] == kNotActed)
                sendGameData(classic::CMD_CS_SEND_CARD_OVER,
                             classic::buildSendCardOver(static_cast<std::uint16_t>(m_dwChairID)));
            break;
        case 2:
            // Bid marks are shown for each chair whose flag is neither 0 nor 255, and then the
            // call panel for the current chair.
            for (int chair = 0; chair < classic::GAME_PLAYER; ++chair) {
                const std::uint8_t acted = logic.m_CallFlag[chair];
                if (acted != kNotActed && acted != kNoneActed)
                    m_pGameLayer->showCallFlag(logic.m_CallScore[chair],
                                               static_cast<std::uint32_t>(chair), true);
            }
            m_pGameLayer->showCallScore(current);
            break;
        case 3:
            if (logic.m_CallFlag[m_dwChairID] == kNotActed)
                m_pGameLayer->showDaoButtons(current, kOfferDouble, current != records::NONE);
            break;
        case 4:
            m_pGameLayer->onPlayerTurn(current);
            break;
        default:
            // Any other status is only logged; the two steps below still run.
            engine::log("场景状态错误!");
            break;
    }
    // After every status the change-table button is hidden and the restored base score is shown.
    m_pGameLayer->setChangeTableButtonVisible(false);
    m_pGameLayer->setBaseScore(m_lBaseScore);
}
