#pragma once
// KRAVO_OutCardArea: one seat's played cards on the regional table: the seat's last play (and,
// after a hand, the cards the player still held), laid out by layoutCardRow. A window-sized layer
// at the table's origin that holds only card nodes, so the rows inside use table coordinates; the
// table layer empties and refills it.
//
// Main thread only.

#include "engine/scene/Layer.h"

class KRAVO_OutCardArea : public engine::Layer {
  public:
    // Autoreleased; null when the layer cannot be made.
    static KRAVO_OutCardArea* create();

  protected:
    KRAVO_OutCardArea() = default;
};
