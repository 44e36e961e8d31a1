#pragma once
// LeaveTable: the leave button of both tables. By the player's status: a free player goes
// back to the hall, a playing one is asked first (a ConfirmLayer over the table, whose yes
// exits the game), and any other stands up to the panel between games.
//
// Main thread only.

class ConfirmLayer;
class ConfirmLayerDelegate;
class RoomTableActions;

namespace engine {
class Node;
}

class LeaveTable {
  public:
    // The button pressed on `table` (null `actions`: nothing is sent). The question goes over
    // the table at `zOrder` and answers `asker`; a question already open is replaced.
    void leave(RoomTableActions* actions, engine::Node* table, ConfirmLayerDelegate* asker,
               int zOrder);
    // The question's answer (the dialog has closed itself): yes exits the game.
    void answer(RoomTableActions* actions, bool yes);

    // The open question, or null.
    ConfirmLayer* getDialog() const { return m_pDialog; }

  private:
    ConfirmLayer* m_pDialog = nullptr;  // a child of the table while open
};
