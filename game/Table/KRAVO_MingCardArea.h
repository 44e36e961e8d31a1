#pragma once
// KRAVO_MingCardArea: the banker's cards shown on the regional table: his whole hand once he opened
// it, or only his reported cards, laid out by layoutSmallCardRow. A window-sized layer at the
// table's origin that holds only card nodes, so the rows inside use table coordinates; the table
// layer empties and refills it.
//
// Main thread only.

#include "engine/scene/Layer.h"

class KRAVO_MingCardArea : public engine::Layer {
  public:
    // Autoreleased; null when the layer cannot be made.
    static KRAVO_MingCardArea* create();

  protected:
    KRAVO_MingCardArea() = default;
};
