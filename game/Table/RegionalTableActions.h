#pragma once
// RegionalTableActions: the regional game's requests the table layer (KRAVO_GameLayer) sends
// its scene, on top of the room's (RoomTableActions): the call, the open-hand (tanda), report
// (bao-dao) and fight (da) answers, the play and the pass, and the daily box. KRAVO_GameScene
// implements it.
//
// The room's actions are a virtual base, so that the scene implements them once
// (GameRoomScene) for both rule sets.
//
// Main thread only.

#include <cstdint>

#include "game/Rules/CardRecords.h"
#include "game/Table/Records/RegionalRecords.h"
#include "game/Table/RoomTableActions.h"

class RegionalTableActions : public virtual RoomTableActions {
  public:
    // The call's value (0 passes).
    virtual void sendJiaoZhuang(std::uint32_t value) = 0;
    // The open-hand choice (0 declines).
    virtual void sendTanDa(std::uint32_t choice) = 0;
    virtual void sendBaoDao(const regional::tagBaoDaoInfo& report) = 0;
    // The fight choice (0 declines).
    virtual void sendDa(std::uint32_t choice) = 0;
    virtual void sendPassCard() = 0;
    // The play with the given chair; at most 33 of its cards (and no more than it holds).
    virtual void sendOutCard(const tagOutCardInfo& info, std::uint16_t chair) = 0;
    // Claims the next daily box of the own record (the table has raised its count).
    virtual void sendClaimPlayReward(const tagRoomUserInfo& own) = 0;

  protected:
    RegionalTableActions() = default;
    ~RegionalTableActions() = default;
};
