/*
 * Draws the regional game's table as an engine layer: a background, a face panel and a bid mark
 * for each seat, the own hand as a CardLayer, a node for the banker's shown cards and a card area
 * per seat. Seats are screen places and chairs are the game's; updateSeatChairs ties seat s to
 * chair (own chair + s) mod GAME_PLAYER, and every method taking a chair goes through seatOfChair.
 * Card, banker and bid state is read from the KRAVO_GameLogic singleton, while the users shown are
 * kept per seat in m_SeatUsers. The map is built from m_dwOwnChair as it stands in init, so a
 * later change of own chair needs updateSeatChairs before chair-based calls land on the right
 * seat.
 */
#include "game/Table/RegionalHandTable.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/Net/GlobalUserData.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CallFlagLayer.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardRows.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_GameScene.h"

namespace {

constexpr const char* kTableBackground = "ui/bg/kravo_playingbg.png";
// The background sits below the panels and marks; bid marks at 10 stay under the panels at 20.
constexpr int kBackgroundZOrder = -1;
constexpr int kCallFlagZOrder = 10;
constexpr int kPanelZOrder = 20;

// Where each seat's panel and bid mark stand on the 960 × 640 table (own, right, top, left),
// and the right panel's score change, which rises left of it.
constexpr float kPanelPositions[RegionalHandTable::kSeatCount][2] = {
    {12.0f, 148.0f}, {859.0f, 309.0f}, {158.0f, 419.0f}, {12.0f, 309.0f}};
constexpr float kCallFlagPositions[RegionalHandTable::kSeatCount][2] = {
    {442.0f, 200.0f}, {742.0f, 330.0f}, {359.0f, 438.0f}, {214.0f, 330.0f}};
constexpr float kRightScoreBaseX = -30.0f;

// The picture of a seat's user: none before the banker is known, then the banker's or a
// farmer's.
constexpr int kRoleNone = 0;
constexpr int kRoleBanker = 1;
constexpr int kRoleFarmer = 2;
// Equal to the room's ready status; showSeatUser turns the ready mark on for it.
constexpr std::uint8_t kStatusReady = 3;
// A user whose status is below this has left the table.
constexpr std::uint8_t kStatusSeated = 2;
// A banker's hand once the base cards are in it.
constexpr int kBankerCards = 33;

// A banker of -1, or one past the last chair, counts as not known, so no role picture is chosen.
bool isChair(std::int16_t chair) { return chair >= 0 && chair < regional::GAME_PLAYER; }

}  // namespace

RegionalHandTable* RegionalHandTable::create() {
    auto* table = new (std::nothrow) RegionalHandTable();
    // A failed init deletes the table and gives nullptr; a good one is autoreleased before it is
    // returned.
    if (table && table->init()) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

bool RegionalHandTable::init() {
    if (!engine::Layer::init()) return false;
    if (engine::Sprite* background = engine::Sprite::create(kTableBackground)) {
        background->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        addChild(background, kBackgroundZOrder);
    }
    for (int seat = 0; seat < kSeatCount; ++seat) {
        if (KRAVO_FaceLayer* panel = KRAVO_FaceLayer::create()) {
            panel->setSeatIndex(seat);
            panel->setPosition(engine::Vec2(kPanelPositions[seat][0], kPanelPositions[seat][1]));
            if (seat == kRightSeat) panel->setScoreBase(engine::Vec2(kRightScoreBaseX, 0.0f));
            addChild(panel, kPanelZOrder);
            m_pPanels[static_cast<std::size_t>(seat)] = panel;
        }
        if (CallFlagLayer* flag = CallFlagLayer::create()) {
            flag->setPosition(
                engine::Vec2(kCallFlagPositions[seat][0], kCallFlagPositions[seat][1]));
            addChild(flag, kCallFlagZOrder);
            m_pCallFlags[static_cast<std::size_t>(seat)] = flag;
        }
    }
    m_pHand = CardLayer::create();
    if (m_pHand) {
        m_pHand->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        addChild(m_pHand);
    }
    m_pShownCards = engine::Node::create();
    if (m_pShownCards) addChild(m_pShownCards);
    for (engine::Node*& area : m_pOutCards) {
        area = engine::Node::create();
        if (area) addChild(area);
    }
    // Builds the seat-to-chair map from m_dwOwnChair as it is now; nothing created above depends
    // on it.
    updateSeatChairs();
    return true;
}

KRAVO_FaceLayer* RegionalHandTable::getPanel(int seat) const {
    // Any seat outside 0 to kSeatCount − 1 gives nullptr; the chair-based methods pass
    // seatOfChair's result straight in and rely on this test.
    return seat >= 0 && seat < kSeatCount ? m_pPanels[static_cast<std::size_t>(seat)] : nullptr;
}

CallFlagLayer* RegionalHandTable::getCallFlag(int seat) const {
    return seat >= 0 && seat < kSeatCount ? m_pCallFlags[static_cast<std::size_t>(seat)] : nullptr;
}

engine::Node* RegionalHandTable::getOutCardArea(int seat) const {
    return seat >= 0 && seat < kSeatCount ? m_pOutCards[static_cast<std::size_t>(seat)] : nullptr;
}

int RegionalHandTable::seatOfChair(std::uint32_t chair) const {
    // A linear search of the map; a chair no seat shows, such as one at or past GAME_PLAYER, gives
    // kNoSeat.
    for (int seat = 0; seat < kSeatCount; ++seat)
        if (m_SeatChairs[static_cast<std::size_t>(seat)] == chair) return seat;
    return kNoSeat;
}

void RegionalHandTable::updateSeatChairs() {
    // With four chairs and own chair 2, seats 0 to 3 show chairs 2, 3, 0 and 1; the modulo keeps
    // every entry a valid chair.
    for (int seat = 0; seat < kSeatCount; ++seat)
        m_SeatChairs[static_cast<std::size_t>(seat)] =
            (m_dwOwnChair + static_cast<std::uint32_t>(seat)) % regional::GAME_PLAYER;
}

void RegionalHandTable::showSeatUser(int seat) {
    KRAVO_FaceLayer* panel = getPanel(seat);
    if (!panel) return;
    const tagRoomUserInfo& user = m_SeatUsers[static_cast<std::size_t>(seat)];
    // An empty slot (user id 0) clears the panel.
    if (user.dwUserID == 0) {
        panel->setUserInfo(false, 0, kRoleNone, "", "");
        return;
    }
    const std::int16_t banker = KRAVO_GameLogic::Instance().m_Banker;
    int role = kRoleNone;
    // Until the banker is a valid chair every seat shows kRoleNone; after that the banker's seat
    // shows kRoleBanker and the rest kRoleFarmer.
    if (isChair(banker))
        role = m_SeatChairs[static_cast<std::size_t>(seat)] == static_cast<std::uint32_t>(banker)
                   ? kRoleBanker
                   : kRoleFarmer;
    char coins[32];
    // The score as decimal text; 32 bytes hold any 64-bit value.
    std::snprintf(coins, sizeof coins, "%lld", static_cast<long long>(user.lScore));
    panel->setUserInfo(true, user.wFaceID, role, user.szNickName, coins);
    // The mark is only turned on here; hideReadyMarks turns it off.
    if (user.cbUserStatus == kStatusReady) panel->showReady(true);
}

void RegionalHandTable::updateUser(const tagRoomUserInfo& user) {
    // A user dropping below seated is looked for on the three other seats only, and the first
    // match is emptied and redrawn; the own seat is never cleared this way.
    if (user.cbUserStatus < kStatusSeated) {
        for (int seat : {kLeftSeat, kRightSeat, kTopSeat}) {
            if (m_SeatUsers[static_cast<std::size_t>(seat)].dwUserID != user.dwUserID) continue;
            m_SeatUsers[static_cast<std::size_t>(seat)] = tagRoomUserInfo();
            showSeatUser(seat);
            return;
        }
        return;
    }
    // Seated users of other tables are ignored.
    if (user.wTableID != m_dwSeatTable) return;
    // The own user is placed by id, whatever chair the record names; anyone else goes by chair,
    // and a chair no seat shows is dropped.
    const int seat = user.dwUserID == m_dwOwnUserId ? kOwnSeat : seatOfChair(user.wChairID);
    if (seat == kNoSeat) return;
    m_SeatUsers[static_cast<std::size_t>(seat)] = user;
    // The own seat's score is also copied into GlobalUserData.
    if (seat == kOwnSeat) GlobalUserData::Instance()->m_lScore = user.lScore;
    showSeatUser(seat);
}

void RegionalHandTable::showRoles() {
    // Redraws each seat, which picks up the role pictures once a banker is set.
    for (int seat = 0; seat < kSeatCount; ++seat) showSeatUser(seat);
}

void RegionalHandTable::showCallFlag(std::uint32_t chair, int mark) {
    if (CallFlagLayer* flag = getCallFlag(seatOfChair(chair)))
        flag->showFlag(mark >= 0 && mark < CallFlagLayer::kMarkCount ? mark : CallFlagLayer::kNone);
}

void RegionalHandTable::showCallValue(std::uint32_t chair, int value) {
    if (KRAVO_FaceLayer* panel = getPanel(seatOfChair(chair))) panel->showCallScore(true, value);
}

void RegionalHandTable::showMingCard(std::uint32_t chair, int cardId) {
    const int shown = seatOfChair(chair);
    // Every panel is told: the chair's seat shows cardId and the others hide theirs, so an unknown
    // chair hides it on all.
    for (int seat = 0; seat < kSeatCount; ++seat) {
        if (KRAVO_FaceLayer* panel = getPanel(seat)) panel->showMingCard(seat == shown, cardId);
    }
}

void RegionalHandTable::hideReadyMarks() {
    for (KRAVO_FaceLayer* panel : m_pPanels)
        if (panel) panel->showReady(false);
}

void RegionalHandTable::updateCardCounts(bool show) {
    const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    // The own seat is left out because its cards are in the hand; each count is the size of the
    // logic's list for that seat's chair.
    for (int seat : {kRightSeat, kTopSeat, kLeftSeat}) {
        const std::uint32_t chair = m_SeatChairs[static_cast<std::size_t>(seat)];
        if (KRAVO_FaceLayer* panel = getPanel(seat))
            panel->showCardCount(show, static_cast<int>(logic.m_PlayerCard[chair].size()));
    }
}

void RegionalHandTable::onSendCard(std::uint32_t ownChair) {
    m_bOwnTurn = false;
    if (!m_pHand) return;
    m_pHand->removeAllChildrenWithCleanup(true);
    // The hand is cleared and the own-turn flag dropped first, so an own chair past the last chair
    // leaves an empty hand.
    if (ownChair >= static_cast<std::uint32_t>(regional::GAME_PLAYER)) return;
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    // Sorting comes before setCards, so the hand is shown in SortCard's order.
    logic.SortCard(static_cast<std::uint16_t>(ownChair));
    m_pHand->setCards(logic.m_PlayerCard[ownChair]);
}

void RegionalHandTable::showBaseCards() {
    const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (!isChair(logic.m_Banker)) return;
    const auto banker = static_cast<std::uint32_t>(logic.m_Banker);
    // An own banker gets the base cards added to the hand and laid out once after all are in;
    // another banker's panel shows 33 cards.
    if (banker == m_dwOwnChair) {
        if (!m_pHand) return;
        for (std::uint8_t card : logic.m_BaseCard) m_pHand->addCards(card);
        m_pHand->relayout();
        return;
    }
    if (KRAVO_FaceLayer* panel = getPanel(seatOfChair(banker)))
        panel->showCardCount(true, kBankerCards);
}

void RegionalHandTable::showBankerCards(bool show) {
    if (!m_pShownCards) return;
    m_pShownCards->removeAllChildrenWithCleanup(true);
    const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (!show || !isChair(logic.m_Banker)) return;
    // With m_TanDa set the banker's whole hand is laid out, otherwise with m_BaoDao set only
    // m_BaoDaoCard; m_BaoDaoCard is the second argument in both, and with neither set the row
    // stays empty.
    if (logic.m_TanDa != 0)
        layoutSmallCardRow(m_pShownCards, logic.m_PlayerCard[logic.m_Banker], logic.m_BaoDaoCard);
    else if (logic.m_BaoDao != 0)
        layoutSmallCardRow(m_pShownCards, logic.m_BaoDaoCard, logic.m_BaoDaoCard);
}

void RegionalHandTable::onPlayerTurn(std::uint32_t chair, int) {
    const int seat = seatOfChair(chair);
    // The seat's area is cleared as its turn begins; the second argument is not used.
    if (engine::Node* area = getOutCardArea(seat)) area->removeAllChildrenWithCleanup(true);
    m_bOwnTurn = seat == kOwnSeat;
}

void RegionalHandTable::showOutCards(std::uint32_t chair) {
    const int found = seatOfChair(chair);
    // A chair no seat shows falls back to the own seat's area.
    const int seat = found == kNoSeat ? kOwnSeat : found;
    engine::Node* area = getOutCardArea(seat);
    if (!area) return;
    area->removeAllChildrenWithCleanup(true);
    const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    if (logic.m_OutCardList.empty()) return;
    // Only the last entry of the logic's out-card list is shown.
    layoutCardRow(area, logic.m_OutCardList.back().cards, seat);
}

void RegionalHandTable::clearOutCards() {
    for (engine::Node* area : m_pOutCards)
        if (area) area->removeAllChildrenWithCleanup(true);
}

void RegionalHandTable::onGameEnd(const regional::tagGameEndInfo& end, bool leaving) {
    m_bOwnTurn = false;
    // Leaving clears the hand, shown cards, out-card areas, panel marks and bid marks, and shows
    // no score changes.
    if (leaving) {
        if (m_pHand) {
            // Emptied through the hand itself, so that it keeps no card it no longer shows.
            m_pHand->removeAllChildrenWithCleanup(true);
            m_pHand->setCards({});
        }
        if (m_pShownCards) m_pShownCards->removeAllChildrenWithCleanup(true);
        clearOutCards();
        for (int seat = 0; seat < kSeatCount; ++seat) {
            if (KRAVO_FaceLayer* panel = getPanel(seat)) panel->clearMarks();
            if (CallFlagLayer* flag = getCallFlag(seat)) flag->showFlag(CallFlagLayer::kNone);
        }
        return;
    }
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const std::uint32_t chair = m_SeatChairs[static_cast<std::size_t>(seat)];
        // end.lScore and the card arrays are indexed by chair, so each seat shows its own chair's
        // result.
        if (KRAVO_FaceLayer* panel = getPanel(seat)) panel->showScoreChange(end.lScore[chair]);
        // The own seat's cards are still in the hand, so only the other seats get their remaining
        // cards laid out.
        if (seat == kOwnSeat) continue;
        std::vector<int> left(end.cbCardData[chair],
                              end.cbCardData[chair] + end.cbCardCount[chair]);
        // stable_sort keeps cards that MySortCard ranks alike in the order the end record gave
        // them.
        std::stable_sort(left.begin(), left.end(), [](int a, int b) {
            return KRAVO_GameLogic::MySortCard(static_cast<unsigned char>(a),
                                               static_cast<unsigned char>(b));
        });
        layoutCardRow(getOutCardArea(seat), left, seat);
    }
}

void RegionalHandTable::onUserReady(float) {
    // Does nothing while no scene is set.
    if (m_pScene) m_pScene->sendUserReady();
}
