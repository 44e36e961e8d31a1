#include "game/Table/LeaveTable.h"

#include "game/Login/ConfirmLayer.h"
#include "game/Net/GlobalUserData.h"
#include "game/Table/GameRoomScene.h"
#include "game/Table/Records/RoomRecords.h"

void LeaveTable::leave(GameRoomScene* scene, engine::Node* table, ConfirmLayerDelegate* asker,
                       int zOrder) {
    switch (GlobalUserData::Instance()->m_dwStatus) {
        case room::US_FREE:
            if (scene) scene->backToHall();
            break;
        case room::US_PLAY:
            if (m_pDialog) m_pDialog->removeFromParent();
            m_pDialog = ConfirmLayer::create();
            if (m_pDialog) {
                m_pDialog->setDelegate(asker);
                table->addChild(m_pDialog, zOrder);
            }
            break;
        default:
            if (scene) {
                scene->sendStandUp();
                scene->showLobby();
            }
            break;
    }
}

void LeaveTable::answer(GameRoomScene* scene, bool yes) {
    if (yes && scene) scene->exitGame();
    m_pDialog = nullptr;
}
