/*
 * Routes the leave button by the global user status and keeps the single confirmation dialog it
 * may have opened.
 */
#include "game/Table/LeaveTable.h"

#include "game/Login/ConfirmLayer.h"
#include "game/Net/GlobalUserData.h"
#include "game/Table/Records/RoomRecords.h"
#include "game/Table/RoomTableActions.h"

void LeaveTable::leave(RoomTableActions* actions, engine::Node* table, ConfirmLayerDelegate* asker,
                       int zOrder) {
    switch (GlobalUserData::Instance()->m_dwStatus) {
        case room::US_FREE:
            if (actions) actions->returnToHall();
            break;
        case room::US_PLAY:
            // A question still open is taken off the table first, so only one shows.
            if (m_pDialog) m_pDialog->removeFromParent();
            m_pDialog = ConfirmLayer::create();
            if (m_pDialog) {
                m_pDialog->setDelegate(asker);
                table->addChild(m_pDialog, zOrder);
            }
            break;
        default:
            if (actions) {
                actions->sendStandUp();
                actions->showLobby();
            }
            break;
    }
}

void LeaveTable::answer(RoomTableActions* actions, bool yes) {
    if (yes && actions) actions->exitGame();
    // Only the pointer is cleared, for yes or no alike; the dialog has already gone.
    m_pDialog = nullptr;
}
