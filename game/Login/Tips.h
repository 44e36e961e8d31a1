#pragma once
// The hall's and the tables' one transient message per screen: a looping loading ring or a
// boxed text in the middle of the window, held as the child tagged kTipTag of the node it is
// shown on. A new tip replaces the old one; removeTip takes it away (the callers schedule that
// once, 1.5 s after an input check, 2.0 s after a server or network message).
//
// Main thread only.

#include <string>

namespace engine {
class Node;
}

// The tip's tag and local z order on the node that shows it.
constexpr int kTipTag = 9009;
constexpr int kTipZOrder = 100;

// Kinds of tip: the loading ring, and the boxed text of input checks and of server and
// network messages (the two look the same; any kind but the ring is a boxed text).
constexpr int kTipKindInputCheck = 1;
constexpr int kTipKindServerMessage = 2;
constexpr int kTipKindLoadingRing = 9;

// How long the callers leave a tip up before removing it.
constexpr float kTipSecondsInputCheck = 1.5f;
constexpr float kTipSecondsServerMessage = 2.0f;

// Replaces node's tip with a new one of `kind`; the text is shown by the boxed kinds only.
// A picture that cannot be loaded leaves the node without a tip, with one log line.
void showTip(engine::Node* node, const std::string& text, int kind);

// Takes node's tip away (with cleanup); nothing when it has none.
void removeTip(engine::Node* node);
