// Buttons, marks, tabs, fields, the clock, the glow and the spinners: the small pictures of
// the hall's and the tables' sprite sheets. Button captions are Chinese, drawn white with an
// outline of the button's border colour so that they read on every theme.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/art/Icons.h"
#include "tools/art/Painters.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265f;

float fw(int v) { return static_cast<float>(v); }

// A button's look in one of its states.
struct ButtonLook {
    Theme colors;
    float shift = 0;  // pressed buttons sink by this many pixels
    bool disabled = false;
};

// Reads "state" (default "normal"), which holds one value, so a look is pressed or disabled, never
// both. Disabled picks the "grey" theme whatever "theme" says and makes the caption light grey.
// Pressed darkens both gradient ends by 0.16 and sinks the plate 2 pixels.
ButtonLook lookOf(const Params& p) {
    ButtonLook look;
    const std::string state = p.text("state", "normal");
    look.disabled = state == "disabled";
    look.colors = theme(look.disabled ? "grey" : p.text("theme", "orange"));
    if (state == "pressed") {
        look.colors.top = shade(look.colors.top, -0.16f);
        look.colors.bottom = shade(look.colors.bottom, -0.16f);
        look.shift = 2;
    }
    if (look.disabled) look.colors.text = rgb(0xEDEDED);
    return look;
}

// A glossy plate: shadow, gradient body, border and a soft highlight on the upper half.
void plate(Canvas& c, const Shape& body, const ButtonLook& look, float top, float bottom) {
    // The shadow's drop is 2 - shift, so a pressed plate, already 2 pixels lower, casts its shadow
    // straight under itself, as if flat on the surface.
    c.shadow(body, 0, 2.0f - look.shift, 3, rgb(0x000000, 0.35f));
    c.fill(body, verticalGradient(look.colors.top, look.colors.bottom, top, bottom));
    // The highlight goes on its own canvas so that it can be clipped to the body shrunk by 2
    // pixels before it is laid down. That keeps it off the border and off the plate's outside.
    Canvas gloss(c.width(), c.height());
    const Box& b = body.bounds;
    // The ellipse is centred on the plate's top edge, so only its lower half overlaps the body.
    // That half becomes the highlight on the upper part. It is dimmer (0.18 against 0.3) when
    // pressed.
    gloss.fill(ellipse((b.x0 + b.x1) * 0.5f, top, (b.x1 - b.x0) * 0.48f, (bottom - top) * 0.42f),
               rgb(0xFFFFFF, look.shift > 0 ? 0.18f : 0.3f));
    gloss.clipTo(offset(body, -2));
    c.draw(gloss, 0, 0);
    // The border is stroked last so that it covers the edge of the gradient and the highlight.
    c.stroke(body, 2.0f, look.colors.border);
}

TextStyle captionStyle(const ButtonLook& look, float size) {
    TextStyle style;
    style.size = size;
    style.fill = solid(look.colors.text);
    style.outline = std::max(1.5f, size * 0.09f);
    style.outlineColor = shade(look.colors.border, -0.1f);
    return style;
}

// The caption's size: about half the height, smaller when the text would not fit the width.
float captionSize(const Studio& st, const std::string& text, float height, float width) {
    // Starts at 0.46 of the height and shrinks in proportion when the Sans pen advance is wider
    // than the room. For example, height 50 gives 23; an advance of 200 against a width of 150
    // gives 23 × 0.75 = 17.25. An empty text measures 0 and keeps the full size.
    float size = height * 0.46f;
    const float inkWidth = st.text.measure(text, Font::Sans, size);
    if (inkWidth > width) size *= width / inkWidth;
    return size;
}

// The plate runs from x 3 to w - 3, and from 2 + shift to h - 4 + shift. For h = 60 that is rows 2
// to 56 (4 to 58 pressed), with corner radius 0.34 × 54 ≈ 18.4.
Canvas button(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const ButtonLook look = lookOf(p);
    const float top = 2 + look.shift, bottom = fw(h) - 4 + look.shift;
    Shape body = roundedRect(3, top, fw(w) - 6, bottom - top, (bottom - top) * 0.34f);
    plate(c, body, look, top, bottom);
    const std::string text = p.text("text");
    Box area{10, top, fw(w) - 10, bottom};
    // An icon is 72% of the plate height and starts at x 12. The caption area then begins at 14 +
    // iconSize, leaving 2 pixels between icon and text. The width given to captionSize keeps 6
    // more pixels of margin.
    if (p.has("icon")) {
        const float iconSize = (bottom - top) * 0.72f;
        drawIcon(c, st, p.text("icon"), 12 + iconSize * 0.5f, (top + bottom) * 0.5f, iconSize,
                 look.colors.text);
        area.x0 = 14 + iconSize;
    }
    const TextStyle style =
        captionStyle(look, captionSize(st, text, bottom - top, area.x1 - area.x0 - 6));
    st.text.drawCentered(c, text, style, area);
    return c;
}

Canvas roundIcon(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const ButtonLook look = lookOf(p);
    // The 4-pixel inset leaves room for the shadow and border. The centre moves up 1 pixel and
    // down by the pressed shift. The thin white ring 3 pixels inside the edge adds a bevel. The
    // icon spans 1.3 times the radius.
    const float r = std::min(fw(w), fw(h)) * 0.5f - 4;
    const float cx = fw(w) * 0.5f, cy = fw(h) * 0.5f - 1 + look.shift;
    Shape body = circle(cx, cy, r);
    plate(c, body, look, cy - r, cy + r);
    c.stroke(circle(cx, cy, r - 3), 1.2f, withAlpha(rgb(0xFFFFFF), 0.45f));
    drawIcon(c, st, p.text("icon"), cx, cy, r * 1.3f, look.colors.text);
    return c;
}

// A mark laid on the table (a bid, a pass, ready, doubling): a dark translucent pill with a
// big caption in the theme's colours.
Canvas stamp(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const Theme t = theme(p.text("theme", "orange"));
    // A corner radius of half the height gives fully round ends. The caption's height factor 1.25
    // makes its size 0.575 of the height, before fitting to w - 16.
    Shape pill = roundedRect(2, 2, fw(w) - 4, fw(h) - 4, (fw(h) - 4) * 0.5f);
    c.fill(pill, rgb(0x101010, 0.55f));
    c.stroke(pill, 2.0f, withAlpha(t.top, 0.9f));
    const std::string text = p.text("text");
    TextStyle style;
    style.size = captionSize(st, text, fw(h) * 1.25f, fw(w) - 16);
    style.fill = verticalGradient(shade(t.top, 0.35f), t.top, fw(h) * 0.2f, fw(h) * 0.8f);
    style.outline = 2.2f;
    style.outlineColor = shade(t.border, -0.2f);
    st.text.drawCentered(c, text, style, {0, 0, fw(w), fw(h)});
    return c;
}

Canvas banner(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    // The default theme "dark" gets the theme's own text colour with no outline. Any other theme
    // gets white text outlined in the border colour, and a lightened border stroke. The size is
    // 0.95 × 0.46 ≈ 0.44 of the height.
    const std::string name = p.text("theme", "dark");
    const Theme t = theme(name);
    Shape pill = roundedRect(2, 2, fw(w) - 4, fw(h) - 4, (fw(h) - 4) * 0.5f);
    c.fill(pill, verticalGradient(withAlpha(t.top, 0.9f), withAlpha(t.bottom, 0.9f), 0, fw(h)));
    c.stroke(pill, 2.0f, name == "dark" ? t.border : shade(t.border, 0.2f));
    TextStyle style;
    style.size = captionSize(st, p.text("text"), fw(h) * 0.95f, fw(w) - 30);
    style.fill = solid(name == "dark" ? t.text : rgb(0xFFFFFF));
    style.outline = name == "dark" ? 0 : 1.5f;
    style.outlineColor = t.border;
    st.text.drawCentered(c, p.text("text"), style, {0, 0, fw(w), fw(h)});
    return c;
}

// A rule mark of the regional table: a small red label with a gold edge.
Canvas tag(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    Shape body = roundedRect(2, 2, fw(w) - 4, fw(h) - 4, 6);
    c.fill(body, verticalGradient(rgb(0xE53935), rgb(0xA31515), 0, fw(h)));
    c.stroke(body, 2.0f, rgb(0xFFD54F));
    TextStyle style;
    // The size is 1.05 × 0.46 ≈ 0.48 of the height, fitted to w - 12.
    style.size = captionSize(st, p.text("text"), fw(h) * 1.05f, fw(w) - 12);
    style.fill = solid(rgb(0xFFF8E1));
    st.text.drawCentered(c, p.text("text"), style, {0, 0, fw(w), fw(h)});
    return c;
}

// A call-value badge of the regional panel: a gold coin with the value.
Canvas badge(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    // The 2-pixel inset leaves room for the 1.5-pixel shadow and the rim. The gradient's light
    // centre sits up and left of the middle. The value's size is 1.35 × r and is not fitted to the
    // width, so long values can pass the rim.
    const float r = std::min(fw(w), fw(h)) * 0.5f - 2;
    const float cx = fw(w) * 0.5f, cy = fw(h) * 0.5f;
    c.shadow(circle(cx, cy, r), 0, 1.5f, 2, rgb(0x000000, 0.4f));
    c.fill(circle(cx, cy, r),
           radialGradient(rgb(0xFFF1A6), rgb(0xE2A012), {cx - r * 0.3f, cy - r * 0.3f}, r * 1.4f));
    c.stroke(circle(cx, cy, r), 2.0f, rgb(0x8A5A00));
    c.stroke(circle(cx, cy, r - 4), 1.0f, rgb(0xB57F10));
    TextStyle style;
    style.size = r * 1.35f;
    style.fill = solid(rgb(0xB71C1C));
    st.text.drawCentered(c, p.text("text"), style, {0, 0, fw(w), fw(h)});
    return c;
}

// A caption on a hall panel, in the panels' brown ink.
Canvas caption(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    TextStyle style;
    // The size is 1.2 × 0.46 ≈ 0.55 of the height, fitted to w - 6.
    style.size = captionSize(st, p.text("text"), fw(h) * 1.2f, fw(w) - 6);
    style.fill = solid(rgb(0x4F1506));
    st.text.drawCentered(c, p.text("text"), style, {0, 0, fw(w), fw(h)});
    return c;
}

// "selected" switches between a gold tab with a 3-pixel edge and a brown one with a 2-pixel edge.
// Without "vertical", the caption is one line sized at 0.23 of the height.
Canvas tab(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const bool selected = p.flag("selected");
    Shape body = roundedRect(4, 4, fw(w) - 8, fw(h) - 8, 14);
    c.shadow(body, 0, 2, 3, rgb(0x000000, 0.35f));
    if (selected) {
        c.fill(body, verticalGradient(rgb(0xFFE9A6), rgb(0xF0B429), 4, fw(h) - 4));
        c.stroke(body, 3.0f, rgb(0xB7791F));
    } else {
        c.fill(body, verticalGradient(rgb(0xA0522D), rgb(0x6B3419), 4, fw(h) - 4));
        c.stroke(body, 2.0f, rgb(0x4A230F));
    }
    TextStyle style;
    style.fill = solid(selected ? rgb(0x7A2E0E) : rgb(0xFBE3C0));
    if (!p.flag("vertical")) {
        style.size = captionSize(st, p.text("text"), fw(h) * 0.5f, fw(w) - 24);
        st.text.drawCentered(c, p.text("text"), style, {0, 0, fw(w), fw(h)});
        return c;
    }
    // A narrow side tab: one character under another, so the whole caption stays left of the
    // page its panel shows beside it.
    std::vector<std::string> characters;
    const std::string text = p.text("text");
    // Splits the UTF-8 text into code points: each lead byte starts a piece, and the following
    // continuation bytes (10xxxxxx) join it. For example, two 3-byte Chinese characters give two
    // pieces of 3 bytes each.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        characters.push_back(text.substr(at, next - at));
        at = next;
    }
    // An empty caption leaves the plate without text.
    if (characters.empty()) return c;
    // Each character gets a square cell that is no wider than w - 16 and fits all cells into h -
    // 20. For example, w = 60, h = 200 and three characters give min(44, 60) = 44. That means size
    // 39.6 and a first cell at (200 - 132) / 2 = 34.
    const float cell = std::min(fw(w) - 16, (fw(h) - 20) / static_cast<float>(characters.size()));
    style.size = cell * 0.9f;
    const float top = (fw(h) - cell * static_cast<float>(characters.size())) * 0.5f;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const float y = top + cell * static_cast<float>(i);
        st.text.drawCentered(c, characters[i], style, {0, y, fw(w), y + cell});
    }
    return c;
}

Canvas check(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    // The box is a square of side h - 10 at (4, 5). The tick's points are fractions of that side,
    // so the tick scales with the box.
    const float box = fw(h) - 10;
    Shape square = roundedRect(4, 5, box, box, 5);
    c.fill(square, verticalGradient(rgb(0xFFFFFF), rgb(0xE8E1D0), 5, 5 + box));
    c.stroke(square, 2.0f, rgb(0x8D6E63));
    if (p.flag("on")) {
        c.fill(polygon({{9, 5 + box * 0.5f},
                        {13, 5 + box * 0.42f},
                        {4 + box * 0.42f, 5 + box * 0.7f},
                        {4 + box * 0.86f, 5 + box * 0.12f},
                        {4 + box * 0.96f, 5 + box * 0.24f},
                        {4 + box * 0.44f, 5 + box * 0.92f}}),
               rgb(0x2E7D32));
    }
    TextStyle style;
    style.size = fw(h) * 0.55f;
    style.fill = solid(rgb(0x4F1506));
    // The label is centred in the space right of the box, from x box + 10 to w.
    st.text.drawCentered(c, p.text("text"), style, {box + 10, 0, fw(w), fw(h)});
    return c;
}

Canvas link(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    // The text box stops 4 pixels above the bottom to keep the underline, at row h - 6, clear of
    // the glyphs. The underline is as wide as the pen advance at the fitted size, centred like the
    // text.
    const bool pressed = p.text("state") == "pressed";
    const Color ink = pressed ? rgb(0x0D3C78) : rgb(0x1565C0);
    TextStyle style;
    style.size = captionSize(st, p.text("text"), fw(h) * 1.15f, fw(w) - 8);
    style.fill = solid(ink);
    st.text.drawCentered(c, p.text("text"), style, {0, 0, fw(w), fw(h) - 4});
    const float width = st.text.measure(p.text("text"), Font::Sans, style.size);
    c.fill(rectangle((fw(w) - width) * 0.5f, fw(h) - 6, width, 1.5f), ink);
    return c;
}

// The edit boxes' background, stretched by nine slices: corners in the outer thirds.
Canvas editField(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    Shape body = roundedRect(1, 1, fw(w) - 2, fw(h) - 2, 8);
    // The gradient runs only over the upper half, from the top edge to h / 2.
    c.fill(body, verticalGradient(rgb(0xF2ECE0), rgb(0xFFFFFF), 1, fw(h) * 0.5f));
    c.stroke(body, 2.0f, rgb(0xB08850));
    return c;
}

// The treasure-box bar: a dark capsule for the "played/target" label and a chest at x 170,
// where the glow is centred.
Canvas boxBar(const Studio&, const Params& p, int w, int h) {
    Canvas c(w, h);
    const std::string state = p.text("state", "normal");
    // The capsule is a fixed 150 by 30, vertically centred. The chest is centred at x 170, 4
    // pixels above the middle.
    Shape capsuleShape = roundedRect(2, fw(h) * 0.5f - 15, 150, 30, 15);
    c.fill(capsuleShape, rgb(0x101010, 0.6f));
    c.stroke(capsuleShape, 1.5f, rgb(0xD8B060, 0.9f));
    const float cx = 170, cy = fw(h) * 0.5f - 4;
    // The chest is drawn on its own canvas so that the pressed darkening and the disabled
    // desaturation apply to the chest alone, not to the capsule.
    Canvas chest(w, h);
    Shape lid = roundedRect(cx - 24, cy - 20, 48, 18, 8);
    Shape box = roundedRect(cx - 24, cy - 4, 48, 26, 4);
    chest.shadow(box, 0, 2, 3, rgb(0x000000, 0.4f));
    chest.fill(box, verticalGradient(rgb(0xB5651D), rgb(0x7A3E10), cy - 4, cy + 22));
    chest.fill(lid, verticalGradient(rgb(0xD2803A), rgb(0x9A4E18), cy - 20, cy - 2));
    // Two 4-pixel straps at cx - 14 and cx + 10 sit symmetrically, 10 to 14 pixels either side of
    // the centre. They run over both the lid and the box.
    for (float x : {cx - 14.0f, cx + 10.0f})
        chest.fill(rectangle(x, cy - 20, 4, 42), rgb(0xF2C14E));
    chest.fill(roundedRect(cx - 5, cy - 7, 10, 12, 2), rgb(0xFFD54F));
    // One outline goes round the union of lid and box, so the seam between them is not stroked.
    chest.stroke(unite(lid, box), 1.5f, rgb(0x4A230F));
    if (state == "pressed") chest.shadeAll(-0.2f);
    if (state == "disabled") chest.desaturate(0.55f);
    c.draw(chest, 0, 0);
    return c;
}

// The turn clock: an alarm clock whose white face holds the countdown (drawn by the table
// 8 points below the centre). Variants 2 and 4 lean left and right and glow red.
Canvas clockFace(const Studio&, const Params& p, int w, int h) {
    Canvas c(w, h);
    // "variant" defaults to 1. Only 2 and 4 count as warning: a red shell, a pink face and,
    // further down, the tilt and red halo.
    const int variant = p.integer("variant", 1);
    const bool warning = variant == 2 || variant == 4;
    // The centre sits 6 pixels below the middle to leave room for the bells above. The radius
    // keeps 6 pixels of margin.
    const float cx = fw(w) * 0.5f, cy = fw(h) * 0.5f + 6;
    const float r = std::min(fw(w) * 0.5f, fw(h) * 0.5f) - 6;
    Canvas body(w, h);
    const Color shell = warning ? rgb(0xE53935) : rgb(0xF57C00);
    // The bells are drawn before the shell, so the shell covers their lower parts.
    body.fill(circle(cx - r * 0.72f, cy - r * 0.78f, r * 0.34f), shade(shell, -0.15f));
    body.fill(circle(cx + r * 0.72f, cy - r * 0.78f, r * 0.34f), shade(shell, -0.15f));
    body.fill(capsule({cx - r * 0.55f, cy + r * 0.8f}, {cx - r * 0.8f, cy + r * 1.05f}, 4),
              rgb(0x5D4037));
    body.fill(capsule({cx + r * 0.55f, cy + r * 0.8f}, {cx + r * 0.8f, cy + r * 1.05f}, 4),
              rgb(0x5D4037));
    body.shadow(circle(cx, cy, r), 0, 2, 3, rgb(0x000000, 0.4f));
    body.fill(circle(cx, cy, r),
              verticalGradient(shade(shell, 0.25f), shade(shell, -0.2f), cy - r, cy + r));
    body.fill(circle(cx, cy, r - 5), warning ? rgb(0xFFEBEE) : rgb(0xFFFDF5));
    // Twelve ticks, measured clockwise from the top (x by sine, y by minus cosine). Every third
    // tick (12, 3, 6 and 9 o'clock) starts at r - 11 instead of r - 9, so it is longer. All ticks
    // end at r - 7.
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * kPi / 6.0f;
        const float inner = (i % 3 == 0) ? r - 11 : r - 9;
        body.fill(capsule({cx + std::sin(a) * inner, cy - std::cos(a) * inner},
                          {cx + std::sin(a) * (r - 7), cy - std::cos(a) * (r - 7)}, 1.4f),
                  rgb(0x9E9E9E));
    }
    // Variant 2 turns by -10 degrees and variant 4 by +10; every other variant is drawn unturned.
    const float tilt = variant == 2 ? -10.0f : variant == 4 ? 10.0f : 0.0f;
    if (tilt != 0) {
        Canvas turned(w, h);
        // Turn by drawing each pixel of the body through a rotated sampling.
        const float rad = tilt * kPi / 180.0f;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The mapping runs backwards: each target pixel centre is turned about the clock's
                // centre to find the source pixel, taken by floor with no filtering. Sources
                // outside the canvas and fully transparent pixels are skipped. That skip also
                // keeps the division by alpha below away from zero.
                const float dx = fw(x) + 0.5f - cx, dy = fw(y) + 0.5f - cy;
                const int sx =
                    static_cast<int>(std::floor(cx + dx * std::cos(rad) + dy * std::sin(rad)));
                const int sy =
                    static_cast<int>(std::floor(cy - dx * std::sin(rad) + dy * std::cos(rad)));
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                const Color& s = body.at(sx, sy);
                if (s.a <= 0) continue;
                turned.fill(rectangle(fw(x), fw(y), 1, 1),
                            Color{s.r / s.a, s.g / s.a, s.b / s.a, s.a});
            }
        }
        // The red halo, 2 pixels wider than the shell and softened over 8 pixels, goes down first
        // so that the turned clock sits on top of it.
        c.shadow(circle(cx, cy, r + 2), 0, 0, 8, rgb(0xFF1744, 0.5f));
        c.draw(turned, 0, 0);
    } else {
        c.draw(body, 0, 0);
    }
    return c;
}

// Marks laid over the clock: a telephone badge at the top right, or an "off-line" ribbon.
Canvas clockMark(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    // "kind" set to "phone" gives a badge whose centre is 12 pixels from the right edge and 13
    // from the top. Any other kind gives a 16-pixel ribbon along the bottom with a fixed 12-pixel
    // caption.
    if (p.text("kind") == "phone") {
        const float cx = fw(w) - 12, cy = 13, r = 11;
        c.fill(circle(cx, cy, r), rgb(0x1E88E5));
        c.stroke(circle(cx, cy, r), 1.5f, rgb(0xFFFFFF));
        c.fill(rotated(roundedRect(cx - 3, cy - 7, 6, 14, 3), 35, {cx, cy}), rgb(0xFFFFFF));
    } else {
        Shape ribbon = roundedRect(2, fw(h) - 18, fw(w) - 4, 16, 5);
        c.fill(ribbon, rgb(0x424242, 0.92f));
        c.stroke(ribbon, 1.0f, rgb(0xBDBDBD));
        TextStyle style;
        style.size = 12;
        style.fill = solid(rgb(0xFFFFFF));
        st.text.drawCentered(c, "离线", style, {2, fw(h) - 18, fw(w) - 2, fw(h) - 2});
    }
    return c;
}

// One frame of the treasure-box glow: twelve soft rays turning a twelfth of their spacing per
// frame (so the loop closes), over a pulsing halo.
Canvas glow(const Studio&, const Params& p, int w, int h) {
    Canvas c(w, h);
    // Frames are numbered from 1 in the parameters and from 0 here. A count below 1 is raised to
    // 1, which avoids a division by zero.
    const int frame = p.integer("frame", 1) - 1;
    const int count = std::max(1, p.integer("count", 24));
    const float phase = static_cast<float>(frame) / static_cast<float>(count);
    const float cx = fw(w) * 0.5f, cy = fw(h) * 0.5f;
    const float R = std::min(fw(w), fw(h)) * 0.5f - 1;
    // The pulse runs between 0.5 and 1 over one loop. Since phase reaches 1 exactly where the next
    // loop's frame 0 begins, brightness and ray angle both join up.
    const float pulse = 0.75f + 0.25f * std::sin(phase * 2 * kPi);
    c.fill(circle(cx, cy, R),
           radialGradient(rgb(0xFFF59D, 0.75f * pulse), rgb(0xFFB300, 0), {cx, cy}, R));
    constexpr int kRays = 12;
    for (int i = 0; i < kRays; ++i) {
        // Over a whole loop each ray turns by one ray spacing, 30 degrees, so the last frame leads
        // into the first. With the default 24 frames, each frame turns 1.25 degrees. Each ray is a
        // triangle 0.22 radians wide that fades to transparent at R.
        const float a = (static_cast<float>(i) + phase) * 2 * kPi / kRays;
        const float spread = 0.11f;
        Shape ray = polygon({{cx, cy},
                             {cx + std::cos(a - spread) * R, cy + std::sin(a - spread) * R},
                             {cx + std::cos(a + spread) * R, cy + std::sin(a + spread) * R}});
        c.fill(ray, radialGradient(rgb(0xFFFDE7, 0.8f * pulse), rgb(0xFFC107, 0), {cx, cy}, R));
    }
    return c;
}

// One frame of a waiting animation: dots on a ring, the bright one moving a step per frame.
Canvas spinner(const Studio&, const Params& p, int w, int h) {
    Canvas c(w, h);
    // "frame" is 1-based and "count" is at least 1. The ring style has 8 dots on a ring 9 pixels
    // in from the edge; the default has 10 dots, 12 pixels in.
    const int frame = p.integer("frame", 1) - 1;
    const int count = std::max(1, p.integer("count", 10));
    const bool ring = p.text("style") == "ring";
    const float cx = fw(w) * 0.5f, cy = fw(h) * 0.5f;
    const float R = std::min(fw(w), fw(h)) * 0.5f - (ring ? 9 : 12);
    const int dots = ring ? 8 : 10;
    // The bright head moves dots / count steps per frame. For example, 10 dots over 20 frames
    // gives half a step per frame. Since frame < count, head stays below dots.
    const float head =
        static_cast<float>(frame) * static_cast<float>(dots) / static_cast<float>(count);
    // A dark disc behind the dots, so that they show on light screens too.
    c.fill(circle(cx, cy, R + (ring ? 8 : 10)), rgb(0x000000, ring ? 0.45f : 0.35f));
    for (int i = 0; i < dots; ++i) {
        // behind is how many steps dot i trails the head, wrapped into [0, dots). The head gets t
        // = 1, the largest and brightest dot. For 10 dots, the dot just ahead of it gets t = 0.1,
        // the dimmest, so a fading tail follows the head round.
        float behind = head - static_cast<float>(i);
        while (behind < 0) behind += static_cast<float>(dots);
        const float t = 1.0f - behind / static_cast<float>(dots);
        // Dot 0 sits at the top, and indices go clockwise on screen.
        const float a = static_cast<float>(i) * 2 * kPi / static_cast<float>(dots) - kPi / 2;
        const float r = (ring ? 4.5f : 5.5f) + 2.5f * t;
        const Color col = ring ? mix(rgb(0x90CAF9, 0.35f), rgb(0xFFFFFF), t)
                               : mix(rgb(0xFFB74D, 0.3f), rgb(0xFFF8E1), t);
        c.fill(circle(cx + std::cos(a) * R, cy + std::sin(a) * R, r), col);
    }
    return c;
}

// The base-card panel: a dark plate with three outlined places where the base cards lie
// (scale 0.65, 65 points apart, centred).
Canvas baseCardPlate(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    Shape body = roundedRect(2, 2, fw(w) - 4, fw(h) - 4, 12);
    c.fill(body, rgb(0x102A1A, 0.65f));
    c.stroke(body, 2.0f, rgb(0xD8B060));
    // The places are 114 × 142 scaled by 0.65, so 74.1 × 92.3. With centres 65 apart, neighbouring
    // outlines overlap by about 9 pixels.
    const float cardW = 114 * 0.65f, cardH = 142 * 0.65f;
    for (int i = -1; i <= 1; ++i) {
        const float x = fw(w) * 0.5f + 65.0f * static_cast<float>(i) - cardW * 0.5f;
        c.stroke(roundedRect(x, (fw(h) - cardH) * 0.5f, cardW, cardH, 5), 1.5f,
                 rgb(0xD8B060, 0.6f));
    }
    return c;
}

// A transparent canvas of the requested size.
Canvas clear(const Studio&, const Params&, int w, int h) { return Canvas(w, h); }

// A hall menu entry: an icon in a round plate over its caption.
Canvas menuIcon(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    // The theme is forced to orange on a copy, so the caller's params stay untouched. A disabled
    // state still turns the plate grey.
    Params plateParams = p;
    plateParams.set("theme", "orange");
    const ButtonLook look = lookOf(plateParams);
    // 28 pixels at the bottom are kept for the caption, which is drawn at a fixed size 20 in the
    // last 26 rows.
    const float r = std::min(fw(w), fw(h) - 28) * 0.5f - 3;
    const float cx = fw(w) * 0.5f, cy = r + 4 + look.shift;
    plate(c, circle(cx, cy, r), look, cy - r, cy + r);
    drawIcon(c, st, p.text("icon"), cx, cy, r * 1.3f, rgb(0xFFFFFF));
    TextStyle style = captionStyle(look, 20);
    st.text.drawCentered(c, p.text("text"), style, {0, fw(h) - 26, fw(w), fw(h)});
    return c;
}

// A big card of the game list: the game's title over a fan of cards.
Canvas gameCard(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const ButtonLook look = lookOf(p);
    const float top = 4 + look.shift, bottom = fw(h) - 6 + look.shift;
    Shape body = roundedRect(4, top, fw(w) - 8, bottom - top, 22);
    plate(c, body, look, top, bottom);
    const std::string title = p.text("text");
    // The first substring is tested first, so a title holding both gives 4 cards. A title holding
    // neither gets a large "?" instead of cards.
    const int cards = title.find("四人") != std::string::npos   ? 4
                      : title.find("经典") != std::string::npos ? 3
                                                                : 0;
    const float fanY = top + (bottom - top) * 0.42f;
    if (cards > 0) {
        // One card face is painted once and copied for each card. Suits cycle 1 to 4, and each
        // suit is drawn at the card's centre (28.5, 35.5) at size 30.
        const Canvas front = st.paint("card_front", Params(), 57, 71);
        for (int i = 0; i < cards; ++i) {
            Canvas card = front;
            const int s = i % 4 + 1;
            card.fill(suitShape(s, 28.5f, 35.5f, 30), suitColor(s));
            // Cards are 34 pixels apart, centred on the plate, so neighbours overlap by 23 pixels.
            // For example, three cards are offset by -34, 0 and 34. Each card's top is 35 pixels
            // above fanY, so its middle lies on fanY.
            const float x =
                fw(w) * 0.5f - 28.5f + (static_cast<float>(i) - (cards - 1) * 0.5f) * 34;
            c.shadow(roundedRect(x, fanY - 35, 57, 71, 4), 0, 2, 3, rgb(0x000000, 0.35f));
            c.draw(card, x, fanY - 35);
        }
    } else {
        TextStyle q;
        q.size = 90;
        q.fill = solid(withAlpha(rgb(0xFFFFFF), 0.8f));
        st.text.drawCentered(c, "?", q, {0, fanY - 50, fw(w), fanY + 50});
    }
    TextStyle style = captionStyle(look, 34);
    st.text.drawCentered(c, title, style, {0, bottom - 96, fw(w), bottom - 50});
    TextStyle sub = captionStyle(look, 20);
    // The subtitle's outline is thinned to 1.2. captionStyle would give max(1.5, 1.8) = 1.8 at
    // size 20.
    sub.outline = 1.2f;
    st.text.drawCentered(c, p.text("subtext"), sub, {0, bottom - 46, fw(w), bottom - 14});
    return c;
}

// A room class of a game: one to three coin piles, the class name and its coin limit.
Canvas roomCard(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const ButtonLook look = lookOf(p);
    const float top = 4 + look.shift, bottom = fw(h) - 6 + look.shift;
    Shape body = roundedRect(4, top, fw(w) - 8, bottom - top, 20);
    plate(c, body, look, top, bottom);
    // A level of n gives n + 1 piles, 44 pixels apart and centred. Pile k holds 3 + k coins,
    // stacked 9 pixels apart. For example, level 2 gives piles of 3, 4 and 5 coins at offsets -44,
    // 0 and 44.
    const int level = p.integer("level", 0);
    const float baseY = top + (bottom - top) * 0.42f;
    for (int pile = 0; pile <= level; ++pile) {
        const float x =
            fw(w) * 0.5f + (static_cast<float>(pile) - static_cast<float>(level) * 0.5f) * 44;
        for (int k = 0; k < 3 + pile; ++k)
            drawCoin(c, x, baseY + 20 - static_cast<float>(k) * 9, 18);
    }
    // Desaturating before the captions mutes the plate and coins while the text keeps the grey
    // theme's colours.
    if (look.disabled) c.desaturate(0.8f);
    st.text.drawCentered(c, p.text("text"), captionStyle(look, 36),
                         {0, bottom - 100, fw(w), bottom - 52});
    TextStyle sub = captionStyle(look, 20);
    sub.outline = 1.2f;
    st.text.drawCentered(c, p.text("subtext"), sub, {0, bottom - 48, fw(w), bottom - 16});
    return c;
}

Canvas payButton(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    ButtonLook look = lookOf(p);
    // This replaces the colours lookOf chose, the grey of a disabled state included. So the
    // pressed darkening is applied again here, by 0.1, while the shift from lookOf still holds.
    look.colors = {rgb(0xFFFFFF), rgb(0xEDE3CF), rgb(0x9C7A4A), rgb(0x4F1506)};
    if (look.shift > 0) {
        look.colors.top = shade(look.colors.top, -0.1f);
        look.colors.bottom = shade(look.colors.bottom, -0.1f);
    }
    const float top = 3 + look.shift, bottom = fw(h) - 5 + look.shift;
    plate(c, roundedRect(3, top, fw(w) - 6, bottom - top, 14), look, top, bottom);
    const std::string icon = p.text("icon");
    // The icon name picks its ink; any name other than the three listed falls back to orange.
    const Color ink = icon == "ali"    ? rgb(0x1677FF)
                      : icon == "wx"   ? rgb(0x2AAE67)
                      : icon == "bank" ? rgb(0xC62828)
                                       : rgb(0xF57C00);
    const float iconSize = (bottom - top) * 0.8f;
    drawIcon(c, st, icon, 14 + iconSize * 0.5f, (top + bottom) * 0.5f, iconSize, ink);
    TextStyle style;
    // The text is fitted to w - iconSize - 30 and centred between iconSize + 16 and w - 8, to the
    // right of the icon.
    style.size = captionSize(st, p.text("text"), bottom - top, fw(w) - iconSize - 30);
    style.fill = solid(look.colors.text);
    st.text.drawCentered(c, p.text("text"), style, {iconSize + 16, top, fw(w) - 8, bottom});
    return c;
}

Canvas product(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    ButtonLook look = lookOf(p);
    // As with the pay button, the fixed palette replaces the theme, and the pressed state is
    // darkened again, here by 0.12.
    look.colors = {rgb(0xFFF8E6), rgb(0xF3DDB0), rgb(0xA0702A), rgb(0x7A2E0E)};
    if (look.shift > 0) {
        look.colors.top = shade(look.colors.top, -0.12f);
        look.colors.bottom = shade(look.colors.bottom, -0.12f);
    }
    const float top = 4 + look.shift, bottom = fw(h) - 6 + look.shift;
    plate(c, roundedRect(4, top, fw(w) - 8, bottom - top, 16), look, top, bottom);
    const float cx = fw(w) * 0.5f;
    for (int k = 0; k < 4; ++k) drawCoin(c, cx - 22, top + 74 - static_cast<float>(k) * 9, 20);
    for (int k = 0; k < 3; ++k) drawCoin(c, cx + 22, top + 74 - static_cast<float>(k) * 9, 20);
    TextStyle amount;
    // The height of 40 caps the amount's size at 18.4, before fitting to w - 24.
    amount.size = captionSize(st, p.text("text"), 40, fw(w) - 24);
    amount.fill = solid(rgb(0x7A2E0E));
    st.text.drawCentered(c, p.text("text"), amount, {0, top + 100, fw(w), top + 132});
    const Theme price = theme("orange");
    // The price tag is 38 high with radius 19, so its ends are fully round. Its caption uses the
    // orange theme through a ButtonLook with no shift that is not disabled.
    Shape tagShape = roundedRect(24, bottom - 48, fw(w) - 48, 38, 19);
    c.fill(tagShape, verticalGradient(price.top, price.bottom, bottom - 48, bottom - 10));
    c.stroke(tagShape, 2.0f, price.border);
    TextStyle priceStyle = captionStyle(ButtonLook{price, 0, false}, 24);
    st.text.drawCentered(c, p.text("price"), priceStyle,
                         {24, bottom - 48, fw(w) - 24, bottom - 10});
    return c;
}

Canvas giftBox(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    const float cx = fw(w) * 0.5f;
    // The box and lid scale with the height, while their widths are fixed at 104 and 120. The lid
    // overlaps the box from 0.38 to 0.42 of the height.
    Shape box = roundedRect(cx - 52, fw(h) * 0.38f, 104, fw(h) * 0.56f, 6);
    Shape lid = roundedRect(cx - 60, fw(h) * 0.26f, 120, fw(h) * 0.16f, 6);
    c.shadow(box, 0, 3, 4, rgb(0x000000, 0.4f));
    c.fill(box, verticalGradient(rgb(0xE53935), rgb(0xB71C1C), fw(h) * 0.38f, fw(h) * 0.94f));
    c.fill(lid, verticalGradient(rgb(0xEF5350), rgb(0xC62828), fw(h) * 0.26f, fw(h) * 0.42f));
    // The band runs from the lid's top to the box's bottom, 0.26 to 0.94 of the height. The bow's
    // two loops and knot sit above the lid.
    c.fill(rectangle(cx - 9, fw(h) * 0.26f, 18, fw(h) * 0.68f), rgb(0xFFD54F));
    c.stroke(ellipse(cx - 22, fw(h) * 0.18f, 22, 12), 7, rgb(0xFFC107));
    c.stroke(ellipse(cx + 22, fw(h) * 0.18f, 22, 12), 7, rgb(0xFFC107));
    c.fill(circle(cx, fw(h) * 0.22f, 9), rgb(0xFFB300));
    return c;
}

Canvas coin(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    // The coin is centred 1 pixel above the middle, and its radius keeps 3 pixels of margin for
    // the coin's edge.
    drawCoin(c, fw(w) * 0.5f, fw(h) * 0.5f - 1, std::min(fw(w), fw(h)) * 0.5f - 3);
    return c;
}

// A character map: one cell per character from `first`, left to right, each character
// centred in its cell on a common baseline.
Canvas digits(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    const std::string style = p.text("style", "gold");
    // "cellWidth" defaults to the whole width and "count" to 1, which is a single cell. Cells hold
    // the consecutive characters from the first character of "first".
    const int cellWidth = p.integer("cellWidth", w);
    const int count = p.integer("count", 1);
    const char first = p.text("first", "0")[0];
    TextStyle ts;
    ts.font = Font::Sans;
    ts.size = fw(h) * 0.98f;
    // Narrow cells take a narrower face so that the widest digit keeps a pixel of margin.
    if (st.text.measure("8", Font::Sans, ts.size) > fw(cellWidth) - 3) ts.font = Font::Condensed;
    const float inkW = st.text.measure("8", ts.font, ts.size);
    if (inkW > fw(cellWidth) - 3) ts.size *= (fw(cellWidth) - 3) / inkW;
    Color top = rgb(0xFFF59D), bottom = rgb(0xFFA000), edge = rgb(0x5D2E00);
    // The default "gold" palette is set first. Each recognised style name replaces all three
    // colours; any other name keeps gold.
    if (style == "yellow") top = rgb(0xFFFF8D), bottom = rgb(0xFFD600), edge = rgb(0x3E2723);
    if (style == "orange") top = rgb(0xFFE0B2), bottom = rgb(0xFF6D00), edge = rgb(0x4E1A00);
    if (style == "white") top = rgb(0xFFFFFF), bottom = rgb(0xE0E0E0), edge = rgb(0x1A237E);
    ts.fill = verticalGradient(top, bottom, fw(h) * 0.15f, fw(h) * 0.85f);
    ts.outline = std::max(1.0f, fw(h) / 14.0f);
    ts.outlineColor = edge;
    // A common baseline: the ink of "8" centred vertically in the cell.
    const TextMask eight = st.text.render("8", ts.font, ts.size, 0);
    // The baseline is placed so that the ink of "8" sits centred in the height. For example, h =
    // 40, baseline row 30 and ink rows 2 to 30 give 20 + 28 - 14 = 34.
    const float baseline = fw(h) * 0.5f + static_cast<float>(eight.baseline - eight.inkY0) -
                           static_cast<float>(eight.inkY1 - eight.inkY0) * 0.5f;
    for (int i = 0; i < count; ++i) {
        const std::string ch(1, static_cast<char>(first + i));
        const TextMask m = st.text.render(ch, ts.font, ts.size, 0);
        const float ink = static_cast<float>(m.inkX1 - m.inkX0);
        // The ink box is centred in the cell, and subtracting inkX0 - originX turns the ink's left
        // edge back into the pen start that drawAt expects.
        const float x = fw(cellWidth * i) + (fw(cellWidth) - ink) * 0.5f -
                        static_cast<float>(m.inkX0 - m.originX);
        // Each character is drawn on a canvas one cell wide, so its outline is cut at the cell's
        // edge rather than spilling into a neighbour.
        Canvas cell(cellWidth, h);
        st.text.drawAt(cell, ch, ts, x - fw(cellWidth * i), baseline);
        c.draw(cell, fw(cellWidth * i), 0);
    }
    return c;
}

}  // namespace

// Registers each painter under the name a sprite description uses. Every painter takes the studio,
// the parameters and the sprite's size, and returns a canvas of that size.
void addWidgetPainters(PainterTable& table) {
    table["button"] = button;
    table["round_icon"] = roundIcon;
    table["stamp"] = stamp;
    table["banner"] = banner;
    table["tag"] = tag;
    table["badge"] = badge;
    table["caption"] = caption;
    table["tab"] = tab;
    table["check"] = check;
    table["link"] = link;
    table["edit_field"] = editField;
    table["box_bar"] = boxBar;
    table["clock"] = clockFace;
    table["clock_mark"] = clockMark;
    table["glow"] = glow;
    table["spinner"] = spinner;
    table["base_card_plate"] = baseCardPlate;
    table["clear"] = clear;
    table["menu_icon"] = menuIcon;
    table["game_card"] = gameCard;
    table["room_card"] = roomCard;
    table["pay_button"] = payButton;
    table["product"] = product;
    table["gift_box"] = giftBox;
    table["coin"] = coin;
    table["digits"] = digits;
}

}  // namespace art
