/*
 * Keeps a minimal classic table: a background that shows only once a valid seat table is set, and
 * the own hand layer, which is refilled from the rule engine's hand list. The scene sets the own
 * chair, seats and user ids; onSendCard and the own chair's onOutCard redeal the hand, and a
 * resetting game end clears it. Neighbour user ids follow updateUserPanel.
 */
#include "game/Table/ClassicHandTable.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/app/Director.h"
#include "engine/scene/Sprite.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "game/Table/DDZ_GameScene.h"
#include "game/Table/Records/ClassicRecords.h"

namespace {

constexpr const char* kTableBackground = "ui/bg/ddz_playingbg.png";
constexpr int kBackgroundZOrder = -1;

}  // namespace

ClassicHandTable* ClassicHandTable::create() {
    auto* table = new (std::nothrow) ClassicHandTable();
    if (table && table->init()) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

// Both children are optional: a missing background or hand layer is skipped, and init still
// succeeds. The background stays hidden until setSeatTable gets a valid table.
bool ClassicHandTable::init() {
    if (!engine::Layer::init()) return false;
    m_pBackground = engine::Sprite::create(kTableBackground);
    if (m_pBackground) {
        m_pBackground->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        m_pBackground->setVisible(false);
        addChild(m_pBackground, kBackgroundZOrder);
    }
    m_pHand = CardLayer::create();
    if (m_pHand) {
        m_pHand->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        m_pHand->setPosition(engine::Vec2(kHandX, kHandY));
        addChild(m_pHand, kHandZOrder);
    }
    return true;
}

void ClassicHandTable::setSeats() {
    // The right chair is the next chair after the own one and the left chair is the one after
    // that, both wrapping at classic::GAME_PLAYER.
    m_dwRightChair = (m_dwOwnChair + 1) % classic::GAME_PLAYER;
    m_dwLeftChair = (m_dwRightChair + 1) % classic::GAME_PLAYER;
}

void ClassicHandTable::setSeatTable(std::uint32_t table) {
    m_dwSeatTable = table;
    if (m_pBackground)
        m_pBackground->setVisible(table < static_cast<std::uint32_t>(records::ROOM_TABLE_COUNT));
}

void ClassicHandTable::updateUserPanel(const tagRoomUserInfo& user) {
    // Seated means on this table with a status of at least 2. Only the first matching branch runs,
    // so the own user is never stored as a neighbour, and a user who is not seated clears a
    // neighbour slot only if that slot holds their id.
    const bool seated = user.wTableID == m_dwSeatTable && user.cbUserStatus >= 2;
    if (user.wChairID == m_dwLeftChair && seated && user.dwUserID != m_dwOwnUserId)
        m_dwLeftUserId = user.dwUserID;
    else if (user.wChairID == m_dwRightChair && seated && user.dwUserID != m_dwOwnUserId)
        m_dwRightUserId = user.dwUserID;
    else if (!seated && user.dwUserID == m_dwLeftUserId)
        m_dwLeftUserId = 0;
    else if (!seated && user.dwUserID == m_dwRightUserId)
        m_dwRightUserId = 0;
}

void ClassicHandTable::dealOwnHand() {
    // The chair indexes m_HandCardList, so an out-of-range chair or a missing hand layer does
    // nothing.
    if (!m_pHand || m_dwOwnChair >= static_cast<std::uint32_t>(classic::GAME_PLAYER)) return;
    // Dealt in the hand's order: higher value first, then higher id.
    std::vector<int> cards = DDZ_GameLogic::Instance().m_HandCardList[m_dwOwnChair];
    // Sorts a copy; stable_sort keeps equal-ranked cards in the engine's order.
    std::stable_sort(cards.begin(), cards.end(), [](int a, int b) {
        return DDZ_GameLogic::MySortCard(static_cast<unsigned char>(a),
                                         static_cast<unsigned char>(b));
    });
    // Old card nodes are removed before setCards, so the layer never holds both the old hand and
    // the new one.
    m_pHand->removeAllChildrenWithCleanup(true);
    m_pHand->setCards(cards);
}

// The dealt chair is ignored; every deal redraws the whole own hand.
void ClassicHandTable::onSendCard(std::uint32_t ownChair, std::uint32_t) {
    m_dwOwnChair = ownChair;
    dealOwnHand();
}

// Only the own chair's plays change the drawn hand.
void ClassicHandTable::onOutCard(std::uint32_t chair) {
    if (chair == m_dwOwnChair) dealOwnHand();
}

void ClassicHandTable::onGameEnd(bool reset) {
    // A non-resetting end leaves the hand and background as they are.
    if (!reset) return;
    if (m_pHand) m_pHand->removeAllChildrenWithCleanup(true);
    if (m_pBackground) m_pBackground->setVisible(false);
}

// Forwards the readiness only when a scene has been set; the delta from the scheduler is unused.
void ClassicHandTable::onUserReady(float) {
    if (m_pScene) m_pScene->sendUserReady();
}
