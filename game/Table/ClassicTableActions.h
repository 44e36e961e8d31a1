#pragma once
// ClassicTableActions: the classic game's requests the table layer (DDZ_GameLayer) sends its
// scene, on top of the room's (RoomTableActions): the bid, the doubling, the play and the
// pass, with the own chair the scene knows. DDZ_GameScene implements it.
//
// The room's actions are a virtual base, so that the scene implements them once
// (GameRoomScene) for both rule sets.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "game/Rules/CardRecords.h"
#include "game/Table/RoomTableActions.h"

class ClassicTableActions : public virtual RoomTableActions {
  public:
    // The bid of 0 (pass) to 3.
    virtual void sendCallScore(std::uint8_t bid) = 0;
    virtual void sendDao() = 0;
    virtual void sendNoDao() = 0;
    virtual void sendOutCard(const std::vector<int>& cards) = 0;
    virtual void sendPassCard() = 0;
    // The type of the cards the table's last hint selected, kept by the scene for the whole
    // visit; the table resets and reads it.
    virtual tagCardTypeInfo& getHintInfo() = 0;

  protected:
    ClassicTableActions() = default;
    ~ClassicTableActions() = default;
};
