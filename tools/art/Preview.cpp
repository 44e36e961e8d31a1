/*
 * Draws preview pages that put the generated art where the game's screens would show it, so the
 * output can be checked by eye. writePreviews builds one Mockup per page over the maps of drawn
 * pictures and sheet frames. Each page's builder then places pictures by name in design
 * coordinates with y pointing up, and the page is written as a PNG. Cards are composed in their
 * own small Mockup from a card id and then placed like any other picture. Frames are looked up
 * before drawn pictures, so a frame wins when both maps hold the same name.
 */
#include "tools/art/Preview.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "tools/art/ImageFiles.h"

namespace art {
namespace {

// The design size of the game screens. The table, sign-in and lobby pages use it.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
// The size of one composed hand card. The allCards grid spaces cards 122 by 152, leaving gaps of 8
// and 10 pixels.
constexpr float kCardWidth = 114;
constexpr float kCardHeight = 142;

float fw(int v) { return static_cast<float>(v); }

// A page under construction: a public canvas plus lookups by name into two maps held by reference,
// so both maps must outlive the Mockup.
class Mockup {
  public:
    Mockup(const std::map<std::string, Canvas>& drawn, const std::map<std::string, Canvas>& frames,
           int width = kWidth, int height = kHeight)
        : canvas(width, height), _drawn(drawn), _frames(frames) {}

    // A frame (or a picture file, when the name holds a '/') with its anchor at the design
    // point (x, y), y up.
    void place(const std::string& name, float x, float y, float ax = 0.5f, float ay = 0.5f,
               float scale = 1.0f) {
        const Canvas* c = find(name);
        if (c == nullptr) {
            std::fprintf(stderr, "artgen: preview: no picture %s\n", name.c_str());
            return;
        }
        place(*c, x, y, ax, ay, scale);
    }

    void place(const Canvas& c, float x, float y, float ax, float ay, float scale = 1.0f) {
        // The anchor (ax, ay) is a fraction of the scaled size, and y is flipped to the canvas's
        // top-down rows. For example, a 100 x 50 picture anchored at its centre at (480, 320) on a
        // 960 x 640 page has its top-left at (430, 295).
        const float w = fw(c.width()) * scale, h = fw(c.height()) * scale;
        canvas.draw(c, x - ax * w, fw(canvas.height()) - y - (1 - ay) * h, scale);
    }

    // A nine-slice stretch of a frame to w x h (corners one third of the frame each way).
    void placeStretched(const std::string& name, float x, float y, float w, float h, float ax,
                        float ay) {
        const Canvas* src = find(name);
        if (src == nullptr) return;
        // Corners keep their source size and only the middle row and column stretch. A 30 x 30
        // frame stretched to 360 x 40 gives columns 0-10, 10-350 and 350-360, and rows 0-10, 10-30
        // and 30-40.
        const int cw = src->width() / 3, ch = src->height() / 3;
        Canvas out(static_cast<int>(w), static_cast<int>(h));
        const int xs[4] = {0, cw, src->width() - cw, src->width()};
        const int ys[4] = {0, ch, src->height() - ch, src->height()};
        const int xd[4] = {0, cw, static_cast<int>(w) - cw, static_cast<int>(w)};
        const int yd[4] = {0, ch, static_cast<int>(h) - ch, static_cast<int>(h)};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                for (int py = yd[j]; py < yd[j + 1]; ++py) {
                    for (int px = xd[i]; px < xd[i + 1]; ++px) {
                        // Nearest-pixel mapping within each slice. In the 340-pixel middle column
                        // above, destination x 180 reads source x 10 + 170 * 10 / 340 = 15. The
                        // max(1, ...) keeps the division defined for an empty slice.
                        const int sx = xs[i] + (px - xd[i]) * (xs[i + 1] - xs[i]) /
                                                   std::max(1, xd[i + 1] - xd[i]);
                        const int sy = ys[j] + (py - yd[j]) * (ys[j + 1] - ys[j]) /
                                                   std::max(1, yd[j + 1] - yd[j]);
                        const Color& c = src->at(sx, sy);
                        // Transparent pixels are skipped, which also avoids dividing by a zero
                        // alpha. The others are copied one pixel at a time, with r, g and b
                        // divided by alpha.
                        if (c.a > 0)
                            out.fill(rectangle(fw(px), fw(py), 1, 1),
                                     Color{c.r / c.a, c.g / c.a, c.b / c.a, c.a});
                    }
                }
            }
        }
        place(out, x, y, ax, ay, 1);
    }

    // Text of a character map (a strip of cells from `first`), its left end at x.
    void charText(const std::string& file, int cellW, int cellH, char first,
                  const std::string& text, float x, float y, float ax, float ay,
                  float scale = 1.0f) {
        const Canvas* strip = find(file);
        if (strip == nullptr) return;
        Canvas line(cellW * static_cast<int>(text.size()), cellH);
        for (size_t i = 0; i < text.size(); ++i) {
            // Cells are indexed from the map's first character. With first '-', the text "10/10"
            // uses cells 4, 3, 2, 4, 3, because '/' and '0' follow '-' in ASCII.
            const int index = text[i] - first;
            Canvas cell(cellW, cellH);
            // The strip is shifted left by the cell's offset, and the one-cell-wide canvas keeps
            // only that character.
            cell.draw(*strip, -fw(index * cellW), 0);
            line.draw(cell, fw(cellW * static_cast<int>(i)), 0);
        }
        place(line, x, y, ax, ay, scale);
    }

    // Frames are searched before drawn pictures. A null result means neither map holds the name,
    // and callers then skip the placement.
    const Canvas* find(const std::string& name) const {
        auto it = _frames.find(name);
        if (it != _frames.end()) return &it->second;
        it = _drawn.find(name);
        return it == _drawn.end() ? nullptr : &it->second;
    }

    Canvas canvas;

  private:
    const std::map<std::string, Canvas>& _drawn;
    const std::map<std::string, Canvas>& _frames;
};

// A hand card composed as the table composes it: the front, the big picture, the small suit
// and the rank (or the joker's letters, or the back for any other id).
Canvas composeCard(const Mockup& m, int id) {
    Mockup card(std::map<std::string, Canvas>(), std::map<std::string, Canvas>(),
                static_cast<int>(kCardWidth), static_cast<int>(kCardHeight));
    auto put = [&](const std::string& name, float x, float y, float ax, float ay) {
        if (const Canvas* c = m.find(name)) card.place(*c, x, y, ax, ay, 1);
    };
    put("cardfront.png", 0, 0, 0, 0);
    // Ids 0-51 take id % 13 as their value. Ids 52, 53 and any higher id map to 20, 21 and 22,
    // which select the black joker, the red joker and the back.
    const int value = id <= 51 ? id % 13 : id == 52 ? 20 : id == 53 ? 21 : 22;
    // Ids run in blocks of 13 per suit: 0-12 diamonds (4), 13-25 clubs (3), 26-38 hearts (2),
    // 39-51 spades (1). Higher ids also land on suit 1, but their pictures do not use it.
    const int suit = id <= 12 ? 4 : id <= 25 ? 3 : id <= 38 ? 2 : 1;
    const bool red = (id <= 12) || (id >= 26 && id <= 38);
    std::string big = value == 8    ? "blackjack"
                      : value == 9  ? "blackqueen"
                      : value == 10 ? "blackking"
                      : value == 20 ? "blackjoker"
                      : value == 21 ? "redjoker"
                      : value == 22 ? "smallCardBack"
                                    : "b0" + std::to_string(suit);
    // Values 8, 9 and 10 (the jack, queen and king pictures), the jokers and the back are centred.
    // Every other value places its suit picture 12 to the right of centre and 24 lower.
    const bool centred = !(value < 20 && value != 8 && value != 9 && value != 10);
    put(big + ".png", centred ? kCardWidth * 0.5f : kCardWidth * 0.5f + 12,
        centred ? kCardHeight * 0.5f : kCardHeight * 0.5f - 24, 0.5f, 0.5f);
    // Only ids 0-51 reach this branch, since every other id has a value of at least 20.
    if (value <= 13) {
        put("b0" + std::to_string(suit) + "s.png", 16, 70, 0.5f, 0.5f);
        // The rank picture is chosen by colour and value: id 30 (hearts, value 4) uses "r4.png",
        // with its top-left anchored at (4, 124).
        put((red ? "r" : "b") + std::to_string(value) + ".png", 4, 124, 0, 1);
    } else {
        put(value == 20   ? "bjoker.png"
            : value == 21 ? "rjoker.png"
                          : "card_bg.png",
            value == 22 ? 0 : 4, 124, 0, 1);
    }
    return card.canvas;
}

// A small face-up card of the regional table (compact in rows).
Canvas composeSmallCard(const Mockup& m, int id, bool compact, bool marked) {
    // A 34 x 46 card whose background is scaled by 1.1.
    Mockup card(std::map<std::string, Canvas>(), std::map<std::string, Canvas>(), 34, 46);
    auto put = [&](const std::string& name, float x, float y, float ax, float ay, float s) {
        if (const Canvas* c = m.find(name)) card.place(*c, x, y, ax, ay, s);
    };
    put("small_card.png", 0, 0, 0, 0, 1.1f);
    if (id <= 51) {
        const int suit = id <= 12 ? 4 : id <= 25 ? 3 : id <= 38 ? 2 : 1;
        const bool red = (id <= 12) || (id >= 26 && id <= 38);
        // Compact cards, used in overlapping rows, move the suit and rank left and shrink the suit
        // from 0.6 to 0.5.
        put("b0" + std::to_string(suit) + "s.png", compact ? 8 : 14, 10, 0.5f, 0.5f,
            compact ? 0.5f : 0.6f);
        put((red ? "r" : "b") + std::to_string(id % 13) + ".png", compact ? 2 : 8, 18, 0, 0, 0.5f);
    } else {
        const bool joker = id == 52 || id == 53;
        put(id == 52   ? "bjoker_small.png"
            : id == 53 ? "rjoker_small.png"
                       : "card_bg02.png",
            joker ? (compact ? 2 : 4) : (compact ? 2 : 8), joker ? 4 : 18, 0, 0, 0.5f);
    }
    // The marker is drawn last so it sits on top of the card.
    if (marked) put("td_icon.png", 0, 0, 0, 0, 1);
    return card.canvas;
}

// Cards sorted high to low as the hand shows them (higher value first, then higher id).
std::vector<int> sortedHand(std::vector<int> ids) {
    // Jokers rank above everything else: 53 ranks 14, 52 ranks 13, and any other id ranks id % 13
    // (id 54 ranks 2). Ties go to the higher id, so 25 comes before 12. Equal ids keep their order
    // through stable_sort.
    auto rank = [](int id) { return id == 52 ? 13 : id == 53 ? 14 : id % 13; };
    std::stable_sort(ids.begin(), ids.end(),
                     [&](int a, int b) { return rank(a) != rank(b) ? rank(a) > rank(b) : a > b; });
    return ids;
}

void allCards(Mockup& m, const Mockup& frames) {
    m.canvas.fill(rectangle(0, 0, fw(m.canvas.width()), fw(m.canvas.height())), rgb(0x1B5E3A));
    // All 55 ids are drawn 14 per row, 122 by 152 apart, by top-down canvas coordinates rather
    // than through place. Id 54 sits in column 12 of row 3 at x 1472, and the loose back fills
    // column 13 of that row.
    for (int id = 0; id <= 54; ++id) {
        const float x = 8 + fw(id % 14) * 122, y = 8 + fw(id / 14) * 152;
        m.canvas.draw(composeCard(frames, id), x, y);
    }
    if (const Canvas* back = frames.find("card_bg.png"))
        m.canvas.draw(*back, 8 + 13 * 122, 8 + 3 * 152);
}

void classicTable(Mockup& m) {
    m.place("ui/bg/ddz_playingbg.png", 0, 0, 0, 0);
    m.place("dipai_bg.png", 480, 570);
    for (int i = 0; i < 3; ++i) {
        // Ids 53, 39 and 25 are the red joker, spade value 0 and club value 12. They are shown at
        // 0.65 scale with their centres 65 apart around x 480 and at y 570, because half the
        // scaled size is subtracted from a bottom-left anchor.
        const Canvas card = composeCard(m, 53 - i * 14);
        m.place(card, 480 + 65 * fw(i - 1) - kCardWidth / 2 * 0.65f,
                570 - 55 + 55 - kCardHeight / 2 * 0.65f, 0, 0, 0.65f);
    }
    m.place("ui/bg/ddz_table.png", 0, 0, 0, 0);
    // Panels: own (72, 110), right (888, 425), left (72, 425).
    struct Seat {
        float x, y;
        int face;
        bool right;
    };
    for (const Seat& s :
         {Seat{72, 110, 3, false}, Seat{888, 425, 7, true}, Seat{72, 425, 14, false}}) {
        // Face 7 marks the right seat, which shows a game icon instead of an avatar on a head
        // background.
        if (s.face == 7) {
            m.place("GameIconright01.png", s.x - 5, s.y - 5);
        } else {
            m.place("register_head_bg.png", s.x, s.y);
            m.place("avatar/head" + std::to_string(s.face) + ".png", s.x, s.y);
        }
        // Coin texts are centred 77 above the seat's point.
        m.charText("fonts/coinnumber.png", 12, 22, '-', "35800", s.x, s.y + 78 - 1, 0.5f, 0.5f);
    }
    m.place("ok.png", 72 + 120, 425 + 50, 0.5f, 1);
    m.place("call3.png", 480, 260);
    m.place("notout.png", 960 - 180, 464);
    m.place("clock1.png", 220, 377);
    m.place("smallCardBack.png", 100, 334);
    m.charText("fonts/leftcardnumber.png", 17, 23, '0', "17", 100, 334 - 6, 0.5f, 0.5f);
    m.place("smallCardBack.png", 860, 334);
    m.charText("fonts/leftcardnumber.png", 17, 23, '0', "12", 860, 334 - 6, 0.5f, 0.5f);
    // Played cards: the right area ends at its right edge, the left starts at its left.
    const std::vector<int> right = {11, 24, 37, 50, 10};
    // The last card's left edge stays at 733 (481 + 252) whatever the count. With 5 cards the
    // first starts at 621, and each next one is 28 further right.
    for (size_t i = 0; i < right.size(); ++i)
        m.place(
            composeCard(m, right[i]),
            481 + 252 - 28 * fw(static_cast<int>(right.size()) - 1) + 28 * fw(static_cast<int>(i)),
            325 + 4, 0, 0, 0.8f);
    // Ids 5, 18 and 31: value 5 in diamonds, clubs and hearts.
    for (int i = 0; i < 3; ++i)
        m.place(composeCard(m, 5 + 13 * i), 130 + 28 * fw(i), 325 + 4, 0, 0, 0.8f);
    // The hand after a relayout: 17 cards, spacing 30 from x 225, at y 4 in a layer at y 50.
    std::vector<int> hand =
        sortedHand({52, 53, 12, 25, 11, 37, 9, 22, 48, 7, 20, 33, 4, 17, 1, 27, 40});
    for (size_t i = 0; i < hand.size(); ++i) {
        // Cards 6 and 7 of the sorted hand are drawn 40 higher, as selected cards.
        const bool up = i == 6 || i == 7;
        m.place(composeCard(m, hand[i]), 225 + 30 * fw(static_cast<int>(i)), 50 + 4 + (up ? 40 : 0),
                0, 0);
    }
    const char* actions[] = {"Room_Action0Btn0.png", "Room_Action1Btn0.png", "Room_Action2Btn0.png",
                             "Room_Action3Btn1.png"};
    for (int i = 0; i < 4; ++i) m.place(actions[i], 310 + 160 * fw(i), 270);
    m.place("gameexit01.png", 860, 585);
    m.place("help_01.png", 180, 585);
    m.place("ico_tuo01.png", 100, 585);
    m.place("music_on.png", 780, 585);
    m.place("bxbox_01.png", 450, 25, 0, 0.5f);
    m.place("b0007.png", 450 + 170, 25 + 8);
    m.charText("fonts/gamescore.png", 18, 23, '-', "10/10", 500, 25, 0, 0.5f);
    m.charText("fonts/gamescore.png", 18, 23, '-', "35800", 200, 25, 0, 0.5f);
    m.charText("fonts/gamescore.png", 18, 23, '-', "100", 735, 25, 0, 0.5f);
    m.charText("fonts/gamescore.png", 18, 23, '-', "3", 910, 25, 0, 0.5f);
    m.charText("fonts/number.png", 21, 31, '-', "-300", 888, 425 + 60, 0.5f, 0, 1.2f);
}

void regionalTable(Mockup& m) {
    m.place("ui/bg/kravo_playingbg.png", 0, 0, 0, 0);
    m.charText("fonts/gamescore.png", 18, 23, '-', "200", 814, 583, 0, 0);
    struct Seat {
        float x, y;
        int index;
        int face;
        int role;
    };
    // Role 0 is the own seat, shown with an avatar. Other roles show an icon named by two digits:
    // the first is 1 for faces 5 and up, the second is 1 for role 1. So face 6 with role 1 uses
    // "GameIconright11.png", and face 8 with role 2 uses "GameIconright10.png".
    for (const Seat& s : {Seat{12, 148, 0, 2, 0}, Seat{859, 309, 1, 6, 1}, Seat{158, 419, 2, 11, 2},
                          Seat{12, 309, 3, 8, 2}}) {
        if (s.role == 0) {
            m.place("avatar/head" + std::to_string(s.face) + ".png", s.x + 5, s.y + 5, 0, 0, 0.75f);
        } else {
            m.place(std::string("GameIconright") + (s.face >= 5 ? "1" : "0") +
                        (s.role == 1 ? "1" : "0") + ".png",
                    s.x + (s.role == 1 ? 12 : 10), s.y + 12, 0, 0, 0.85f);
        }
        const bool right = s.index == 1;
        // Seat 0 shows no card back. The right seat (index 1) puts its back and marker 23 to the
        // left, the other seats 110 to the right.
        if (s.index != 0) {
            m.place("smallCardBack.png", s.x + (right ? -23 : 110), s.y + 30, 0.5f, 0.5f, 1.1f);
        }
        m.place(std::to_string(s.index % 4) + "_d.png", s.x + (right ? -23 : 110),
                s.y + (s.index == 0 ? 24 : -4));
    }
    // The red joker as a non-compact small card beside seat 2.
    m.place(composeSmallCard(m, 53, false, false), 158 + 96, 419 + 50, 0, 0, 1);
    m.place("button_mw.png", 456, 602);
    m.place("button_td.png", 624, 602);
    // The banker's open hand as a marked row of small cards.
    std::vector<int> shown =
        sortedHand({52, 52, 53, 53, 11, 11, 24, 37, 50, 9, 22, 5, 18, 31, 44, 2});
    for (size_t i = 0; i < shown.size(); ++i)
        m.place(composeSmallCard(m, shown[i], true, i < 4), 332 + 12 * fw(static_cast<int>(i)), 530,
                0, 0, 1);
    // A top seat's play as a row of scaled hand cards.
    for (int i = 0; i < 4; ++i)
        m.place(composeCard(m, 7 + 13 * i), 286 + 14 * fw(i), 424, 0, 0, 0.6f);
    m.place("clock1.png", 760, 360);
    m.place("call2.png", 742, 330);
    // The hand: 33 cards, spacing 27 from x 4.
    std::vector<int> hand;
    // Since 7 and 54 share no factor, i * 7 % 54 gives 33 distinct ids from 0 to 53, with 53 among
    // them and 52 not.
    for (int i = 0; i < 33; ++i) hand.push_back((i * 7) % 54);
    hand = sortedHand(hand);
    for (size_t i = 0; i < hand.size(); ++i)
        m.place(composeCard(m, hand[i]), 4 + 27 * fw(static_cast<int>(i)), 4, 0, 0);
    const char* calls[] = {"Room_Land0Btn0.png", "Room_Land1Btn2.png", "Room_Land2Btn0.png",
                           "Room_Land3Btn0.png"};
    // The four call buttons sit 180 apart from x 280 on one row.
    for (int i = 0; i < 4; ++i) m.place(calls[i], 280 + 180 * fw(i), 240);
    m.place("soundbtn_21.png", 76, 480);
    m.place("gameexit01.png", 110, 584);
    m.place("ico_tuo01.png", 186, 584);
    m.place("help_01.png", 260, 584);
    m.place("ok.png", 12 + 180, 309 + 60);
}

void signIn(Mockup& m, const Studio& studio) {
    m.place("ui/bg/login_bg.png", 0, 0, 0, 0);
    m.placeStretched("editback.png", 550, 417, 360, 40, 0, 0.5f);
    m.placeStretched("editback.png", 550, 340, 360, 40, 0, 0.5f);
    m.place("remember_02.png", 640, 285);
    m.place("autologin_01.png", 820, 285);
    m.place("login_01.png", 600, 215);
    m.place("quickin_01.png", 820, 215);
    m.place("reg_01.png", 600, 150);
    m.place("findpwd_01.png", 820, 150);
    m.place("ui/bg/alertbg.png", 480, 320);
    // The tip's label: 28 points, a 400 x 100 box from x 180 of the box, centred vertically.
    TextStyle tip;
    tip.size = 28;
    // The label's left edge is 360: the alert box centre 480, less 300, plus 180. kHeight - 320
    // counts the box centre's row from the top as place does, and the extra 10 moves it down to
    // 330.
    studio.text.drawAt(m.canvas, "请先登陆", tip, 480 - 300 + 180, fw(kHeight) - 320 + 10);
}

void lobbyPanel(Mockup& m) {
    m.place("ui/bg/ddz_lobby.png", 480, 320);
    m.place("avatar/head3.png", 74, 550, 0.5f, 0.5f, 0.8f);
    m.charText("fonts/gamescore.png", 18, 23, '-', "35800", 187, 522, 0, 0.5f);
    m.place("exit01.png", 890, 550);
    m.place("btnContine_01.png", 480, 320);
    m.place("ui/bg/outgame.png", 480, 320);
    m.place("yes_01.png", 380, 220);
    m.place("no_01.png", 580, 220);
}

// Every frame of the chosen sheets on a grey board, in manifest order, for a look at each.
void frameBoard(Mockup& m, const Manifest& manifest, const std::set<std::string>& sheets) {
    m.canvas.fill(
        rectangle(0, 0, fw(m.canvas.width()), fw(m.canvas.height())), [](float x, float y) {
            // A checkerboard of 12-pixel squares in two greys, so the transparent parts of each
            // frame stay visible.
            return ((static_cast<int>(x) / 12 + static_cast<int>(y) / 12) % 2) ? rgb(0x9E9E9E)
                                                                               : rgb(0xBDBDBD);
        });
    float x = 4, y = 4, rowH = 0;
    for (const SheetEntry& sheet : manifest.sheets) {
        if (sheets.count(sheet.plist) == 0) continue;
        for (const Drawing& d : sheet.frames) {
            const Canvas* c = m.find(d.name);
            // Missing frames and frames wider than 400 are skipped, keeping the board to small
            // pieces.
            if (c == nullptr || c->width() > 400) continue;
            // A frame that would cross the 4-pixel right margin starts a new row below the tallest
            // frame of the current row.
            if (x + fw(c->width()) > fw(m.canvas.width()) - 4) {
                x = 4;
                y += rowH + 4;
                rowH = 0;
            }
            m.canvas.draw(*c, x, y);
            x += fw(c->width()) + 4;
            rowH = std::max(rowH, fw(c->height()));
        }
    }
}

}  // namespace

bool writePreviews(const Studio& studio, const Manifest& manifest,
                   const std::map<std::string, Canvas>& drawn,
                   const std::map<std::string, Canvas>& frames, const std::string& directory,
                   std::string* error) {
    struct Page {
        const char* file;
        int width, height;
        std::function<void(Mockup&)> build;
    };
    // A lookup shared by the cards page, whose allCards composes every card from it while drawing
    // onto the page's own Mockup.
    const Mockup frameSource(drawn, frames);
    const Page pages[] = {
        {"cards.png", 1712, 620, [&](Mockup& m) { allCards(m, frameSource); }},
        {"table_classic.png", kWidth, kHeight, classicTable},
        {"table_regional.png", kWidth, kHeight, regionalTable},
        {"sign_in.png", kWidth, kHeight, [&](Mockup& m) { signIn(m, studio); }},
        {"lobby.png", kWidth, kHeight, lobbyPanel},
        {"frames_common.png", 1400, 900,
         [&](Mockup& m) {
             frameBoard(m, manifest,
                        {"ui/card.plist", "ui/clock.plist", "ui/light.plist", "ui/loading.plist",
                         "ui/sloading.plist"});
         }},
        {"frames_classic.png", 1200, 800,
         [&](Mockup& m) { frameBoard(m, manifest, {"ui/DDZ.plist"}); }},
        {"frames_regional.png", 1200, 900,
         [&](Mockup& m) { frameBoard(m, manifest, {"ui/KRAVO.plist"}); }},
        {"frames_hall.png", 1600, 2600,
         [&](Mockup& m) { frameBoard(m, manifest, {"ui/hall.plist"}); }},
    };
    // Each page gets a fresh canvas of its own size. The first failed write stops the loop with
    // writeFile's message, leaving any pages already written on disk.
    for (const Page& page : pages) {
        Mockup m(drawn, frames, page.width, page.height);
        page.build(m);
        if (!writeFile(directory + "/" + page.file,
                       encodePng(m.canvas.toRGBA8(), page.width, page.height), error))
            return false;
    }
    return true;
}

}  // namespace art
