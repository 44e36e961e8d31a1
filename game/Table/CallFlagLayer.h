#pragma once
// CallFlagLayer: the mark by a seat that shows its bid or its pass: 0 "notcall.png" (no bid),
// 1..3 "call1.png".."call3.png" (the bid), 4 "notout.png" (did not play). At most one mark
// shows; any other index (5 by convention) shows none. The marks sit at the layer's origin.
//
// Main thread only.

#include <array>

#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

class CallFlagLayer : public engine::Layer {
  public:
    static constexpr int kNoCall = 0;
    static constexpr int kNotOut = 4;
    static constexpr int kMarkCount = 5;
    static constexpr int kNone = 5;

    // Autoreleased; null when the layer cannot be made.
    static CallFlagLayer* create();

    // The five marks, all hidden. True.
    bool init() override;

    // Hides every mark, then shows the one of `index` when it is 0..4.
    void showFlag(int index);

    // The mark of an index 0..4; null for any other.
    engine::Sprite* getFlag(int index) const;
    // The index of the mark showing, or -1 when none shows.
    int shownFlag() const;

  protected:
    CallFlagLayer() = default;

  private:
    std::array<engine::Sprite*, kMarkCount> m_pFlags{};  // children (the node tree holds them)
};
