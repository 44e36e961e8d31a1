#pragma once
// The painters of the art generator. Each manifest entry names a painter ("paint") and gives
// it its size and its own keys (a caption, a colour theme, a card rank...); the painter draws
// a new canvas of exactly that size. Painters are grouped by what they draw: cards
// (CardPainters.cpp), buttons, marks and other widgets (WidgetPainters.cpp), faces
// (FacePainters.cpp) and whole screens (ScenePainters.cpp).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/art/Canvas.h"
#include "tools/art/Text.h"

namespace art {

// The keys of one manifest entry, as text (numbers and flags in their JSON spelling; a list
// of texts joined by newlines).
class Params {
  public:
    void set(const std::string& key, const std::string& value) { _values[key] = value; }
    bool has(const std::string& key) const { return _values.count(key) != 0; }
    std::string text(const std::string& key, const std::string& fallback = "") const;
    int integer(const std::string& key, int fallback = 0) const;
    bool flag(const std::string& key) const { return text(key) == "true"; }
    std::vector<std::string> lines(const std::string& key) const;

  private:
    std::map<std::string, std::string> _values;
};

// What painters share: the text renderer, and a way to draw another painter's picture (a
// card face inside a preview, a card back inside a plate).
struct Studio {
    const TextRenderer& text;
    std::function<Canvas(const std::string& painter, const Params&, int, int)> paint;
};

using Painter = std::function<Canvas(const Studio&, const Params&, int width, int height)>;
using PainterTable = std::map<std::string, Painter>;

void addCardPainters(PainterTable& table);
void addWidgetPainters(PainterTable& table);
void addFacePainters(PainterTable& table);
void addScenePainters(PainterTable& table);

// Colour themes of buttons and marks.
struct Theme {
    Color top, bottom, border, text;
};
Theme theme(const std::string& name);

// Suit shapes centred on (cx, cy), `size` pixels tall: 1 spade, 2 heart, 3 club, 4 diamond.
Shape suitShape(int suit, float cx, float cy, float size);
// Red for hearts and diamonds, near-black for spades and clubs.
Color suitColor(int suit);

// A deterministic hash of integers into [0, 1), for patterns and variations.
float hash01(int a, int b = 0, int c = 0);

}  // namespace art
