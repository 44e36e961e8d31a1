#pragma once
// RoomTableActions: what a table layer asks of its game scene in both rule sets, the other way
// round from RoomTableView: the room's requests its buttons send (ready, change table, the
// treasure box, the cheating report), the ways of leaving the table, and the users of the
// room the panels show. GameRoomScene implements it; the rule sets' actions
// (ClassicTableActions, RegionalTableActions) add their game's requests. A layer holds the
// actions, never the scene, so that the table knows nothing of the room's protocol.
//
// Requests go out only while the scene is connected; otherwise they do nothing.
//
// Main thread only.

#include <cstdint>

#include "game/Table/tagRoomUserInfo.h"

class RoomTableActions {
  public:
    // ---- Leaving the table (LeaveTable) ----
    // Stops everything of the scene and goes back to the hall.
    virtual void returnToHall() = 0;
    virtual void sendStandUp() = 0;
    // The panel between games.
    virtual void showLobby() = 0;
    // The player confirmed leaving a running game.
    virtual void exitGame() = 0;

    // ---- Between games ----
    virtual void sendUserReady() = 0;
    // Asks for another table; the game option is asked for again at the new seat.
    virtual void changeTable() = 0;
    // Opens the next treasure box of the own record (the table has raised its count).
    virtual void sendOpenTreasureBox(const tagRoomUserInfo& own) = 0;

    // ---- The cheating report ----
    // The user id the next report names (the table writes it when a game end offers one).
    virtual void setReportUserId(std::uint32_t userId) = 0;
    virtual void sendReportCheat() = 0;

    // ---- The room's users ----
    // The user's record, or null when the room has none.
    virtual tagRoomUserInfo* findUser(std::uint32_t userId) const = 0;

  protected:
    RoomTableActions() = default;
    ~RoomTableActions() = default;  // scenes are never deleted through their actions
};
