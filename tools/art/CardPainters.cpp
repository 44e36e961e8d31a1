// Playing cards. A hand card is composed by the table from frames laid over "cardfront.png"
// (114 x 142): the rank at its top-left corner (anchor (0, 1) at (4, 124)), the small suit
// centred at (16, 70) and the big picture centred at (69, 47) for number cards or at the
// card's centre for faces and jokers. The pictures here are drawn for exactly those places:
// face and joker pictures leave their left strip clear for the rank column.

#include <algorithm>
#include <cmath>

#include "tools/art/Painters.h"

namespace art {
namespace {

constexpr uint32_t kRed = 0xD11A1A;
constexpr uint32_t kBlack = 0x1A1A1A;
constexpr float kCardRadius = 8.0f;

float fw(int v) { return static_cast<float>(v); }

Color inkColor(const Params& p) { return rgb(p.text("color") == "red" ? kRed : kBlack); }

// The largest pixel size at which the text's ink fits the box.
float fittingSize(const TextRenderer& text, const std::string& s, Font font, float w, float h) {
    float size = h;
    for (int pass = 0; pass < 3; ++pass) {
        const TextMask mask = text.render(s, font, size, 0);
        const float inkW = static_cast<float>(mask.inkX1 - mask.inkX0);
        const float inkH = static_cast<float>(mask.inkY1 - mask.inkY0);
        if (inkW <= 0 || inkH <= 0) break;
        size *= std::min(w / inkW, h / inkH);
    }
    return std::floor(size * 4.0f) / 4.0f;
}

Canvas cardFront(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    Shape body = roundedRect(0.5f, 0.5f, fw(w) - 1, fw(h) - 1, kCardRadius);
    c.fill(body, verticalGradient(rgb(0xFFFFFF), rgb(0xF3EFE4), 0, fw(h)));
    c.stroke(body, 1.2f, rgb(0x8C8C8C));
    return c;
}

// A red back with a lattice and a gold diamond in the middle; the pattern scales with the card.
Canvas cardBack(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    const float unit = std::min(fw(w), fw(h)) / 114.0f;
    const float radius = std::max(2.0f, kCardRadius * unit);
    Shape body = roundedRect(0.5f, 0.5f, fw(w) - 1, fw(h) - 1, radius);
    c.fill(body, rgb(0xFFFFFF));
    c.stroke(body, 1.2f, rgb(0x8C8C8C));
    const float margin = std::max(2.0f, 6.0f * unit);
    Shape field = roundedRect(margin, margin, fw(w) - 2 * margin, fw(h) - 2 * margin,
                              std::max(1.5f, radius - margin * 0.5f));
    c.fill(field, verticalGradient(rgb(0xC62828), rgb(0x8E1111), margin, fw(h) - margin));
    // Lattice: two families of diagonal lines, clipped to the field.
    Canvas lattice(w, h);
    const float step = std::max(5.0f, 12.0f * unit);
    const float lineWidth = std::max(0.8f, 1.6f * unit);
    for (float t = -fw(h); t < fw(w) + fw(h); t += step) {
        lattice.fill(capsule({t, 0}, {t + fw(h), fw(h)}, lineWidth), rgb(0xF2C14E, 0.55f));
        lattice.fill(capsule({t, 0}, {t - fw(h), fw(h)}, lineWidth), rgb(0xF2C14E, 0.55f));
    }
    lattice.clipTo(offset(field, -1));
    c.draw(lattice, 0, 0);
    c.stroke(field, std::max(1.0f, 1.5f * unit), rgb(0xF2C14E));
    // Small backs carry a number or a card of their own on top: the lattice alone.
    if (std::min(w, h) < 80) return c;
    // The emblem: a gold diamond with a red heart inside.
    const float cx = fw(w) * 0.5f, cy = fw(h) * 0.5f;
    const float e = std::min(fw(w), fw(h)) * 0.42f;
    Shape emblem = suitShape(4, cx, cy, e);
    c.fill(offset(emblem, std::max(1.0f, 2.0f * unit)), rgb(0x8E1111));
    c.fill(emblem, verticalGradient(rgb(0xFFE9A0), rgb(0xD9A520), cy - e / 2, cy + e / 2));
    c.fill(suitShape(2, cx, cy, e * 0.42f), rgb(0xB71C1C));
    return c;
}

Canvas cardGray(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    c.fill(roundedRect(0.5f, 0.5f, fw(w) - 1, fw(h) - 1, kCardRadius), rgb(0x20304A, 0.42f));
    return c;
}

Canvas suit(const Studio&, const Params& p, int w, int h) {
    Canvas c(w, h);
    const int s = p.integer("suit", 1);
    const float size = std::min(fw(w), fw(h)) * 0.96f;
    Shape shape = suitShape(s, fw(w) * 0.5f, fw(h) * 0.5f, size);
    const Color base = suitColor(s);
    c.fill(shape, verticalGradient(shade(base, 0.22f), shade(base, -0.12f), 0, fw(h)));
    return c;
}

// The rank in the corner. "10" is set as tall as the other ranks and squeezed to the width.
Canvas rank(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const std::string r = p.text("rank");
    TextStyle style;
    style.fill = solid(inkColor(p));
    if (r != "10") {
        style.size = fittingSize(st.text, r, Font::Sans, fw(w) - 1, fw(h) - 2);
        st.text.drawCentered(c, r, style, {0, 0, fw(w), fw(h)});
        return c;
    }
    style.font = Font::Condensed;
    style.size = fittingSize(st.text, "8", Font::Condensed, fw(w), fw(h) - 2);
    const int natural =
        static_cast<int>(std::ceil(st.text.measure(r, Font::Condensed, style.size))) + 4;
    Canvas wide(natural, h);
    st.text.drawCentered(wide, r, style, {0, 0, fw(natural), fw(h)});
    c.drawStretched(wide, 0, 0, fw(w), fw(h));
    return c;
}

// "JOKER" written downwards, one letter under the other.
Canvas jokerCorner(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const std::string letters = "JOKER";
    const float cell = fw(h) / static_cast<float>(letters.size());
    TextStyle style;
    style.size = fittingSize(st.text, "O", Font::Sans, fw(w), cell - 2);
    style.fill = solid(inkColor(p));
    for (size_t i = 0; i < letters.size(); ++i) {
        const float y = cell * static_cast<float>(i);
        st.text.drawCentered(c, letters.substr(i, 1), style, {0, y, fw(w), y + cell});
    }
    return c;
}

// The area of a face or joker picture that the rank column leaves free.
Box pictureArea(int w, int h) { return {26, 6, fw(w) - 4, fw(h) - 6}; }

Canvas faceCard(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const std::string letter = p.text("letter", "K");
    const Box a = pictureArea(w, h);
    const Color robe = letter == "J"   ? rgb(0x2E7D32)
                       : letter == "Q" ? rgb(0x7B1FA2)
                                       : rgb(0xB71C1C);
    Shape frame = roundedRect(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0, 6);
    c.fill(frame, verticalGradient(rgb(0xFFF6D8), rgb(0xF0DCA0), a.y0, a.y1));
    // The big letter, faint, behind the figure.
    TextStyle big;
    big.font = Font::Serif;
    big.size = (a.y1 - a.y0) * 0.5f;
    big.fill = solid(withAlpha(robe, 0.18f));
    st.text.drawCentered(c, letter, big, {a.x0, a.y0, a.x1, a.y0 + (a.y1 - a.y0) * 0.45f});

    const float cx = (a.x0 + a.x1) * 0.5f;
    const float headY = a.y0 + (a.y1 - a.y0) * 0.42f;
    const float headR = (a.x1 - a.x0) * 0.17f;
    Canvas figure(w, h);
    // Shoulders and robe, with a gold trim.
    Shape body = ellipse(cx, a.y1 + 4, (a.x1 - a.x0) * 0.46f, (a.y1 - headY) * 0.92f);
    figure.fill(body, verticalGradient(shade(robe, 0.2f), shade(robe, -0.25f), headY, a.y1));
    figure.stroke(ellipse(cx, a.y1 + 4, (a.x1 - a.x0) * 0.3f, (a.y1 - headY) * 0.62f), 3,
                  rgb(0xE8B923));
    // Hair (long for the queen) behind the head.
    const Color hair = letter == "Q" ? rgb(0x5D3A1A) : rgb(0x3B2A1A);
    if (letter == "Q")
        figure.fill(roundedRect(cx - headR * 1.25f, headY - headR * 0.6f, headR * 2.5f,
                                headR * 3.0f, headR),
                    hair);
    figure.fill(circle(cx, headY, headR), rgb(0xF6CFA6));
    figure.fill(circle(cx - headR * 0.38f, headY - headR * 0.05f, headR * 0.12f), rgb(0x2A2A2A));
    figure.fill(circle(cx + headR * 0.38f, headY - headR * 0.05f, headR * 0.12f), rgb(0x2A2A2A));
    figure.stroke(intersect(circle(cx, headY + headR * 0.1f, headR * 0.5f),
                            rectangle(cx - headR, headY + headR * 0.35f, headR * 2, headR)),
                  1.6f, rgb(0xA0452A));
    if (letter == "K") {  // beard and a crown with three points
        figure.fill(intersect(circle(cx, headY + headR * 0.55f, headR * 0.75f),
                              rectangle(cx - headR, headY + headR * 0.55f, headR * 2, headR)),
                    rgb(0x6D4C2F));
        const float y0 = headY - headR * 0.75f, y1 = headY - headR * 1.9f;
        figure.fill(polygon({{cx - headR * 1.05f, y0},
                             {cx - headR * 1.05f, y1},
                             {cx - headR * 0.52f, y0 - headR * 0.55f},
                             {cx, y1 - headR * 0.2f},
                             {cx + headR * 0.52f, y0 - headR * 0.55f},
                             {cx + headR * 1.05f, y1},
                             {cx + headR * 1.05f, y0}}),
                    verticalGradient(rgb(0xFFE27A), rgb(0xD49A10), y1, y0));
        figure.fill(circle(cx, y0 - headR * 0.35f, headR * 0.16f), rgb(0xD32F2F));
    } else if (letter == "Q") {  // a tiara
        figure.fill(intersect(circle(cx, headY - headR * 0.35f, headR * 0.95f),
                              rectangle(cx - headR, headY - headR * 1.4f, headR * 2, headR * 0.7f)),
                    rgb(0xF2C94C));
        figure.fill(circle(cx, headY - headR * 1.22f, headR * 0.2f), rgb(0x42A5F5));
    } else {  // a cap with a feather
        figure.fill(ellipse(cx, headY - headR * 0.8f, headR * 1.25f, headR * 0.55f), rgb(0x1565C0));
        figure.fill(capsule({cx + headR * 0.6f, headY - headR * 1.0f},
                            {cx + headR * 1.7f, headY - headR * 2.1f}, headR * 0.35f),
                    rgb(0xE53935));
    }
    figure.clipTo(frame);
    c.draw(figure, 0, 0);
    c.stroke(frame, 2.2f, rgb(0xC9961E));
    return c;
}

// A jester: the black joker in greys, the red joker in red and gold.
Canvas jokerPicture(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const bool red = p.text("color") == "red";
    const Box a = pictureArea(w, h);
    const Color main = red ? rgb(0xD32F2F) : rgb(0x37474F);
    const Color second = red ? rgb(0xFFC107) : rgb(0x9E9E9E);
    Shape frame = roundedRect(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0, 6);
    c.fill(frame, verticalGradient(red ? rgb(0xFFF1E0) : rgb(0xF1F3F5),
                                   red ? rgb(0xFFD9B0) : rgb(0xD5DBE0), a.y0, a.y1));
    Canvas figure(w, h);
    const float cx = (a.x0 + a.x1) * 0.5f;
    const float headY = a.y0 + (a.y1 - a.y0) * 0.52f;
    const float r = (a.x1 - a.x0) * 0.18f;
    // A star behind the head.
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        const float ang = -1.5708f + static_cast<float>(i) * 0.6283f;
        const float rad = (i % 2 == 0) ? r * 3.0f : r * 1.3f;
        star.push_back({cx + rad * std::cos(ang), headY - r * 0.4f + rad * std::sin(ang)});
    }
    figure.fill(polygon(star), withAlpha(second, 0.55f));
    figure.fill(ellipse(cx, a.y1 + 6, (a.x1 - a.x0) * 0.45f, (a.y1 - headY) * 0.8f),
                verticalGradient(main, shade(main, -0.3f), headY, a.y1));
    // The hat's three points with bells.
    const float hatY = headY - r * 0.6f;
    const Point tips[] = {
        {cx - r * 2.0f, hatY - r * 1.2f}, {cx, hatY - r * 2.3f}, {cx + r * 2.0f, hatY - r * 1.2f}};
    for (int i = 0; i < 3; ++i) {
        figure.fill(polygon({{cx - r * 0.9f, hatY}, tips[i], {cx + r * 0.9f, hatY}}),
                    i == 1 ? second : main);
        figure.fill(circle(tips[i].x, tips[i].y, r * 0.28f), rgb(0xFFD54F));
    }
    figure.fill(circle(cx, headY, r), rgb(0xF6CFA6));
    figure.fill(circle(cx - r * 0.4f, headY - r * 0.1f, r * 0.13f), rgb(0x222222));
    figure.fill(circle(cx + r * 0.4f, headY - r * 0.1f, r * 0.13f), rgb(0x222222));
    figure.fill(circle(cx, headY + r * 0.18f, r * 0.17f), rgb(0xE53935));
    figure.stroke(intersect(circle(cx, headY + r * 0.1f, r * 0.62f),
                            rectangle(cx - r, headY + r * 0.4f, r * 2, r)),
                  1.8f, rgb(0xA0452A));
    figure.clipTo(frame);
    c.draw(figure, 0, 0);
    TextStyle word;
    word.size = 13;
    word.fill = solid(main);
    st.text.drawCentered(c, "JOKER", word, {a.x0, a.y1 - 20, a.x1, a.y1 - 4});
    c.stroke(frame, 2.2f, red ? rgb(0xC62828) : rgb(0x455A64));
    return c;
}

Canvas smallCard(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    Shape body = roundedRect(0.5f, 0.5f, fw(w) - 1, fw(h) - 1, 3);
    c.fill(body, verticalGradient(rgb(0xFFFFFF), rgb(0xF1EDE2), 0, fw(h)));
    c.stroke(body, 1.0f, rgb(0x808080));
    return c;
}

// The mark of a reported card: an orange tint and border over the small card.
Canvas smallMark(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    Shape body = roundedRect(1, 1, fw(w) - 2, fw(h) - 2, 3);
    c.fill(body, rgb(0xFF9800, 0.28f));
    c.stroke(body, 2.0f, rgb(0xF57C00));
    return c;
}

// 小王 or 大王 written downwards, for the small face-up cards.
Canvas jokerSmall(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const bool red = p.text("color") == "red";
    TextStyle style;
    style.size = fw(w) * 0.72f;
    style.fill = solid(red ? rgb(kRed) : rgb(kBlack));
    st.text.drawCentered(c, red ? "大" : "小", style, {0, 0, fw(w), fw(h) * 0.5f});
    st.text.drawCentered(c, "王", style, {0, fw(h) * 0.5f, fw(w), fw(h)});
    return c;
}

}  // namespace

void addCardPainters(PainterTable& table) {
    table["card_front"] = cardFront;
    table["card_back"] = cardBack;
    table["card_gray"] = cardGray;
    table["suit"] = suit;
    table["rank"] = rank;
    table["joker_corner"] = jokerCorner;
    table["face_card"] = faceCard;
    table["joker_picture"] = jokerPicture;
    table["small_card"] = smallCard;
    table["small_mark"] = smallMark;
    table["joker_small"] = jokerSmall;
}

}  // namespace art
