#pragma once
// A full-window layer, black at opacity 100 of 255, that claims and swallows every touch that
// reaches it, so nothing drawn below it can be touched while it is on the screen. Hall panels
// carry one behind their content to be modal; the hall and the tables put one on top while a
// scene change is pending. Made fully transparent it still blocks.
//
// Main thread only.

#include "engine/scene/LayerColor.h"

class MaskTouchLayer : public engine::LayerColor {
  public:
    static constexpr unsigned char kOpacity = 100;

    // A new autoreleased mask, or null.
    static MaskTouchLayer* create();

    bool init() override;

  protected:
    MaskTouchLayer() = default;
    ~MaskTouchLayer() override = default;
};
