// Whole screens and dialogs: the loading background and logo, the tables (the classic room,
// its felt table top with its clear top and sides, the regional table), the panels between
// games, the help pages, the hall's backgrounds and panels, and the dialogs that the game
// writes its own text on. Images are drawn y down; the game's places (y up, 960 x 640) are
// turned into image rows where they matter.

#include <algorithm>
#include <cmath>

#include "tools/art/Icons.h"
#include "tools/art/Painters.h"

namespace art {
namespace {

float fw(int v) { return static_cast<float>(v); }

// Image row of a design-space y (y up) on a picture `h` high.
float rowOf(float designY, int h) { return fw(h) - designY; }

// A diamond lattice over a colour, faint: wallpaper and felt.
Paint latticePaint(const Paint& base, float step, float strength) {
    return [=](float x, float y) {
        Color c = base(x, y);
        const float u = std::fmod(std::fabs(x + y), step),
                    v = std::fmod(std::fabs(x - y + 4000), step);
        if (u < 1.2f || v < 1.2f) c = shade(c, strength);
        return c;
    };
}

// A fine weave for felt: every other diagonal a touch lighter.
Paint feltPaint(const Paint& base) {
    return [=](float x, float y) {
        Color c = base(x, y);
        const int k = (static_cast<int>(x) + static_cast<int>(y) * 3) % 6;
        if (k == 0) c = shade(c, 0.03f);
        return c;
    };
}

// Big faint suits scattered over a picture.
void scatterSuits(Canvas& c, int seed, float alpha, const Color& ink) {
    for (int i = 0; i < 14; ++i) {
        const float x = hash01(seed, i, 1) * fw(c.width());
        const float y = hash01(seed, i, 2) * fw(c.height());
        const float size = 40 + hash01(seed, i, 3) * 70;
        const Shape s =
            rotated(suitShape(i % 4 + 1, x, y, size), hash01(seed, i, 4) * 50 - 25, {x, y});
        c.fill(s, withAlpha(ink, alpha));
    }
}

TextStyle titleStyle(float size) {
    TextStyle style;
    style.font = Font::Serif;
    style.size = size;
    style.fill = verticalGradient(rgb(0xFFF8D0), rgb(0xF0B020), 0, 0);
    style.outline = std::max(2.0f, size * 0.08f);
    style.outlineColor = rgb(0x5A1600);
    style.shadowOffset = std::max(2.0f, size * 0.06f);
    style.shadowColor = rgb(0x000000, 0.45f);
    return style;
}

// Title text with its gradient laid over the text's own height.
void drawTitle(Canvas& c, const Studio& st, const std::string& text, float size, const Box& box) {
    TextStyle style = titleStyle(size);
    const float cy = (box.y0 + box.y1) * 0.5f;
    style.fill =
        verticalGradient(rgb(0xFFF8D0), rgb(0xF0A818), cy - size * 0.45f, cy + size * 0.45f);
    st.text.drawCentered(c, text, style, box);
}

// A framed panel: shadow, wooden edge, parchment inside, an optional red title bar.
void panelPlate(Canvas& c, const Studio& st, const Box& b, const std::string& title, bool dark) {
    Shape outer = roundedRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, 22);
    Shape inner = roundedRect(b.x0 + 9, b.y0 + 9, b.x1 - b.x0 - 18, b.y1 - b.y0 - 18, 15);
    c.shadow(outer, 0, 5, 10, rgb(0x000000, 0.5f));
    c.fill(outer, verticalGradient(rgb(0xC8872E), rgb(0x7A4512), b.y0, b.y1));
    c.stroke(outer, 2.0f, rgb(0x4A230F));
    if (dark)
        c.fill(inner, verticalGradient(rgb(0x3E2A1E, 0.96f), rgb(0x24160E, 0.96f), b.y0, b.y1));
    else
        c.fill(inner, verticalGradient(rgb(0xFFF6E2), rgb(0xF3DDB3), b.y0, b.y1));
    c.stroke(inner, 2.0f, rgb(0xE8C070));
    if (title.empty()) return;
    const float barW = std::min(360.0f, (b.x1 - b.x0) * 0.62f);
    const float cx = (b.x0 + b.x1) * 0.5f;
    Shape bar = roundedRect(cx - barW * 0.5f, b.y0 - 6, barW, 52, 18);
    c.shadow(bar, 0, 3, 4, rgb(0x000000, 0.4f));
    c.fill(bar, verticalGradient(rgb(0xE53935), rgb(0xA31515), b.y0 - 6, b.y0 + 46));
    c.stroke(bar, 2.5f, rgb(0xFFD54F));
    drawTitle(c, st, title, 30, {cx - barW * 0.5f, b.y0 - 6, cx + barW * 0.5f, b.y0 + 46});
}

Canvas loadingBg(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    c.fill(
        rectangle(0, 0, fw(w), fw(h)),
        radialGradient(rgb(0xB71C1C), rgb(0x3E0A0A), {fw(w) * 0.5f, fw(h) * 0.45f}, fw(w) * 0.7f));
    scatterSuits(c, 7, 0.07f, rgb(0xFFD54F));
    c.stroke(roundedRect(14, 14, fw(w) - 28, fw(h) - 28, 26), 3, rgb(0xE8B923, 0.7f));
    return c;
}

Canvas logo(const Studio& st, const Params&, int w, int h) {
    Canvas c(w, h);
    const Canvas front = st.paint("card_front", Params(), 70, 88);
    const Canvas back = st.paint("card_back", Params(), 70, 88);
    // A fan of three cards behind the title.
    for (int i = 0; i < 3; ++i) {
        Canvas card = i == 1 ? back : front;
        if (i != 1) card.fill(suitShape(i == 0 ? 1 : 2, 35, 44, 40), suitColor(i == 0 ? 1 : 2));
        const float x = fw(w) * 0.5f - 35 + static_cast<float>(i - 1) * 62;
        c.shadow(roundedRect(x, 6, 70, 88, 6), 0, 3, 4, rgb(0x000000, 0.4f));
        c.draw(card, x, 6 + std::fabs(static_cast<float>(i - 1)) * 8);
    }
    drawTitle(c, st, "斗地主", 92, {0, 40, fw(w), fw(h) - 6});
    return c;
}

// Dialog pictures the game writes its own text on. "alert": a dark box with an icon at the
// left (the tip's text starts at x 180); "confirm": the leave question with room for the two
// buttons below; "report": a dark box for two white lines and two buttons.
Canvas dialog(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const std::string style = p.text("style");
    const Box b{6, 6, fw(w) - 6, fw(h) - 10};
    if (style == "confirm") {
        panelPlate(c, st, {b.x0, b.y0 + 24, b.x1, b.y1}, "提示", false);
        TextStyle text;
        text.size = 28;
        text.fill = solid(rgb(0x4F1506));
        st.text.drawCentered(c, p.text("text"), text, {b.x0, b.y0 + 70, b.x1, b.y0 + 150});
        return c;
    }
    Shape body = roundedRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, 20);
    c.shadow(body, 0, 4, 8, rgb(0x000000, 0.5f));
    c.fill(body, verticalGradient(rgb(0x2C3E50, 0.94f), rgb(0x15202B, 0.94f), b.y0, b.y1));
    c.stroke(body, 3, rgb(0xE8B923));
    c.stroke(roundedRect(b.x0 + 7, b.y0 + 7, b.x1 - b.x0 - 14, b.y1 - b.y0 - 14, 15), 1,
             rgb(0xE8B923, 0.5f));
    if (style == "alert") {
        const float cx = 95, cy = fw(h) * 0.5f;
        c.fill(circle(cx, cy, 42),
               verticalGradient(rgb(0xFFD54F), rgb(0xF57F17), cy - 42, cy + 42));
        c.stroke(circle(cx, cy, 42), 3, rgb(0xFFF8E1));
        TextStyle mark;
        mark.size = 64;
        mark.fill = solid(rgb(0xFFFFFF));
        mark.outline = 2;
        mark.outlineColor = rgb(0xBF360C);
        st.text.drawCentered(c, "!", mark, {cx - 40, cy - 40, cx + 40, cy + 40});
    } else {
        drawIcon(c, st, "notice", fw(w) - 52, 48, 44, rgb(0xE8B923, 0.55f));
    }
    return c;
}

Canvas help(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    panelPlate(c, st, {8, 30, fw(w) - 8, fw(h) - 12}, p.text("title"), false);
    TextStyle line;
    line.size = 22;
    line.fill = solid(rgb(0x4F1506));
    float y = 118;
    for (const std::string& text : p.lines("lines")) {
        st.text.drawAt(c, text, line, 52, y);
        y += 54;
    }
    TextStyle hint = line;
    hint.size = 18;
    hint.fill = solid(rgb(0x8D6E63));
    st.text.drawCentered(c, "点击任意处关闭", hint, {0, fw(h) - 64, fw(w), fw(h) - 30});
    return c;
}

// The classic room behind the table: a wall with a lattice and a wooden floor.
Canvas roomBg(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    const float floorY = fw(h) * 0.55f;
    c.fill(rectangle(0, 0, fw(w), floorY),
           latticePaint(verticalGradient(rgb(0x7B2D26), rgb(0x4A1512), 0, floorY), 48, 0.08f));
    c.fill(rectangle(0, floorY, fw(w), fw(h) - floorY), [=](float x, float y) {
        Color base = mix(rgb(0x6D4C33), rgb(0x3E2A1C), (y - floorY) / (fw(h) - floorY));
        if (std::fmod(y - floorY, 36.0f) < 2) base = shade(base, -0.25f);
        if (std::fmod(x + std::floor((y - floorY) / 36) * 97, 180.0f) < 2)
            base = shade(base, -0.2f);
        return base;
    });
    c.fill(rectangle(0, floorY - 10, fw(w), 10), rgb(0x2E1A10));
    return c;
}

// The classic table top, drawn over the room: a felt oval with a wooden rim and the bottom
// information bar. Everything the table puts above y 300 (side panels, base cards) stays
// visible: the oval's top is at y 470 and the picture is clear outside it.
Canvas tableClassic(const Studio& st, const Params&, int w, int h) {
    Canvas c(w, h);
    const float cx = fw(w) * 0.5f, cy = rowOf(230, h);
    const float rx = 400, ry = 240;
    c.shadow(ellipse(cx, cy, rx + 8, ry + 8), 0, 8, 14, rgb(0x000000, 0.55f));
    c.fill(ellipse(cx, cy, rx + 8, ry + 8),
           verticalGradient(rgb(0xA0672E), rgb(0x5D3512), cy - ry, cy + ry));
    c.stroke(ellipse(cx, cy, rx + 8, ry + 8), 2, rgb(0x3A1F0A));
    c.fill(ellipse(cx, cy, rx - 4, ry - 4),
           feltPaint(radialGradient(rgb(0x3FA066), rgb(0x1B5E3A), {cx, cy - 40}, rx)));
    c.stroke(ellipse(cx, cy, rx - 14, ry - 14), 2, rgb(0xC8E6C9, 0.25f));
    // The bottom bar and its captions (the numbers are the table's labels).
    const float barTop = fw(h) - 50;
    c.fill(rectangle(0, barTop, fw(w), 50),
           verticalGradient(rgb(0x2A2A2A), rgb(0x050505), barTop, fw(h)));
    c.fill(rectangle(0, barTop, fw(w), 2), rgb(0xE8B923, 0.8f));
    TextStyle label;
    label.size = 20;
    label.fill = solid(rgb(0xFFE082));
    const float y = rowOf(25, h);
    auto rightAligned = [&](const std::string& text, float right) {
        const TextMask m = st.text.render(text, label.font, label.size, 0);
        st.text.drawCentered(
            c, text, label,
            {right - static_cast<float>(m.inkX1 - m.inkX0) - 2, y - 12, right, y + 12});
    };
    // The coin stands clear of the caption's first character.
    drawCoin(c, 136, y, 12);
    rightAligned("金豆", 196);
    rightAligned("底分", 730);
    rightAligned("倍数", 905);
    return c;
}

// The regional table: a felt table filling the screen in a thin wooden frame, with a plate
// for the base score at the top right (its label stands at (814, 583)). The side seats' panels
// stand at x 12 and reach x 945: the frame stays outside them.
Canvas tableRegional(const Studio& st, const Params&, int w, int h) {
    Canvas c(w, h);
    c.fill(rectangle(0, 0, fw(w), fw(h)), latticePaint(solid(rgb(0x3B1F14)), 40, 0.06f));
    Shape rim = roundedRect(1, 1, fw(w) - 2, fw(h) - 2, 44);
    Shape felt = roundedRect(9, 9, fw(w) - 18, fw(h) - 18, 38);
    c.fill(rim, verticalGradient(rgb(0xA0672E), rgb(0x5D3512), 0, fw(h)));
    c.fill(felt, feltPaint(radialGradient(rgb(0x3A9A5E), rgb(0x15502F),
                                          {fw(w) * 0.5f, fw(h) * 0.45f}, fw(w) * 0.62f)));
    // No inner frame line on the felt: the seats sit at the table's edges, and any line round
    // the middle would run through their pictures and names.
    c.stroke(felt, 2, rgb(0x0B2A18));
    Shape plate = roundedRect(742, rowOf(615, h), 176, 40, 14);
    c.fill(plate, rgb(0x000000, 0.45f));
    c.stroke(plate, 1.5f, rgb(0xE8B923, 0.8f));
    TextStyle label;
    label.size = 20;
    label.fill = solid(rgb(0xFFE082));
    st.text.drawCentered(c, "底分", label, {748, rowOf(615, h), 808, rowOf(575, h)});
    TextStyle mark;
    mark.size = 64;
    mark.fill = solid(rgb(0xFFFFFF, 0.07f));
    st.text.drawCentered(c, "四人斗地主", mark, {0, fw(h) * 0.5f - 60, fw(w), fw(h) * 0.5f + 20});
    return c;
}

// Between games: a top bar for the avatar, nickname and gold (left) and the exit (right),
// the game's title, and the middle left free for the continue button.
Canvas lobby(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const bool regional = p.text("title").find("四人") != std::string::npos;
    const Color a = regional ? rgb(0x1E5A8C) : rgb(0xA3261E),
                b = regional ? rgb(0x0B2236) : rgb(0x3E0A0A);
    c.fill(rectangle(0, 0, fw(w), fw(h)),
           radialGradient(shade(a, 0.1f), b, {fw(w) * 0.5f, fw(h) * 0.55f}, fw(w) * 0.7f));
    scatterSuits(c, regional ? 21 : 13, 0.06f, rgb(0xFFFFFF));
    const float barBottom = rowOf(490, h);
    c.fill(rectangle(0, 0, fw(w), barBottom),
           verticalGradient(rgb(0x000000, 0.55f), rgb(0x000000, 0.35f), 0, barBottom));
    c.fill(rectangle(0, barBottom - 3, fw(w), 3), rgb(0xE8B923, 0.85f));
    // The avatar's frame (the avatar is 100 points at scale 0.8, centred on (74, 550)).
    const float ax = 74, ay = rowOf(550, h);
    c.fill(roundedRect(ax - 46, ay - 46, 92, 92, 14), rgb(0x000000, 0.4f));
    c.stroke(roundedRect(ax - 46, ay - 46, 92, 92, 14), 3, rgb(0xE8B923));
    drawCoin(c, 170, rowOf(522, h), 12);
    drawTitle(c, st, p.text("title"), 72, {0, rowOf(470, h), fw(w), rowOf(370, h)});
    TextStyle hint;
    hint.size = 22;
    hint.fill = solid(rgb(0xFFF3E0, 0.85f));
    st.text.drawCentered(c, "点击“继续游戏”开始新的一局", hint,
                         {0, rowOf(230, h), fw(w), rowOf(190, h)});
    return c;
}

Canvas hallBg(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    c.fill(
        rectangle(0, 0, fw(w), fw(h)),
        radialGradient(rgb(0xD84315), rgb(0x4E0E06), {fw(w) * 0.5f, fw(h) * 0.5f}, fw(w) * 0.72f));
    scatterSuits(c, 3, 0.06f, rgb(0xFFE082));
    c.fill(rectangle(0, 0, fw(w), 96),
           verticalGradient(rgb(0x000000, 0.6f), rgb(0x000000, 0.35f), 0, 96));
    c.fill(rectangle(0, 94, fw(w), 3), rgb(0xE8B923, 0.85f));
    c.fill(rectangle(0, fw(h) - 104, fw(w), 104),
           verticalGradient(rgb(0x000000, 0.35f), rgb(0x000000, 0.6f), fw(h) - 104, fw(h)));
    c.fill(rectangle(0, fw(h) - 104, fw(w), 3), rgb(0xE8B923, 0.85f));
    return c;
}

// The sign-in screen: the title on the left, a plate on the right with the account and
// password captions beside the boxes (at x 550, y 417 and 340, 360 x 40).
Canvas loginBg(const Studio& st, const Params&, int w, int h) {
    Canvas c(w, h);
    c.fill(
        rectangle(0, 0, fw(w), fw(h)),
        radialGradient(rgb(0xC62828), rgb(0x3E0A0A), {fw(w) * 0.3f, fw(h) * 0.45f}, fw(w) * 0.8f));
    scatterSuits(c, 5, 0.07f, rgb(0xFFE082));
    const Canvas title = st.paint("logo", Params(), 420, 170);
    c.draw(title, 12, 170);
    const Box plate{430, rowOf(520, h), 946, rowOf(120, h)};
    panelPlate(c, st, plate, "账号登录", false);
    TextStyle label;
    label.size = 26;
    label.fill = solid(rgb(0x4F1506));
    st.text.drawCentered(c, "账号", label, {462, rowOf(437, h), 540, rowOf(397, h)});
    st.text.drawCentered(c, "密码", label, {462, rowOf(360, h), 540, rowOf(320, h)});
    return c;
}

// "plate_top" moves the plate (and its title ribbon) up for a panel whose web page reaches
// close to its top edge, so that the page leaves the title in sight.
Canvas panel(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const float top = static_cast<float>(p.integer("plate_top", 30));
    panelPlate(c, st, {8, top, fw(w) - 8, fw(h) - 12}, p.text("title"), false);
    return c;
}

}  // namespace

void addScenePainters(PainterTable& table) {
    table["loading_bg"] = loadingBg;
    table["logo"] = logo;
    table["dialog"] = dialog;
    table["help"] = help;
    table["room_bg"] = roomBg;
    table["table_classic"] = tableClassic;
    table["table_regional"] = tableRegional;
    table["lobby"] = lobby;
    table["hall_bg"] = hallBg;
    table["login_bg"] = loginBg;
    table["panel"] = panel;
}

}  // namespace art
