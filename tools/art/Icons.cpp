/*
 * Draws small vector icons chosen by name, and a coin, all placed around a centre (cx, cy) and
 * scaled by s so one call fits any button size. drawIcon compares the name against each known icon
 * in turn and either paints it and returns true or, for an unknown name, returns false without
 * touching the canvas. Text icons go through glyph and the studio's text renderer; note, speaker
 * and robot are shape helpers reused by several names. Some parts use fixed colours, such as white
 * cut-outs and a red slash, whatever the ink.
 */
#include "tools/art/Icons.h"

#include <cmath>

namespace art {
namespace {

void glyph(Canvas& c, const Studio& st, const std::string& text, float cx, float cy, float size,
           const Color& ink) {
    TextStyle style;
    style.size = size;
    style.fill = solid(ink);
    // The text box is a square 2 x size wide around the centre, given as left, top, right, bottom.
    st.text.drawCentered(c, text, style, {cx - size, cy - size, cx + size, cy + size});
}

void note(Canvas& c, float cx, float cy, float s, const Color& ink) {
    // Two note heads, two stems rising from them and a four-point beam joining the stem tops, the
    // right end higher.
    c.fill(ellipse(cx - s * 0.18f, cy + s * 0.22f, s * 0.16f, s * 0.12f), ink);
    c.fill(ellipse(cx + s * 0.22f, cy + s * 0.14f, s * 0.16f, s * 0.12f), ink);
    c.fill(rectangle(cx - s * 0.06f, cy - s * 0.32f, s * 0.07f, s * 0.55f), ink);
    c.fill(rectangle(cx + s * 0.34f, cy - s * 0.4f, s * 0.07f, s * 0.55f), ink);
    c.fill(polygon({{cx - s * 0.06f, cy - s * 0.32f},
                    {cx + s * 0.41f, cy - s * 0.42f},
                    {cx + s * 0.41f, cy - s * 0.28f},
                    {cx - s * 0.06f, cy - s * 0.18f}}),
           ink);
}

void speaker(Canvas& c, float cx, float cy, float s, const Color& ink) {
    // A box and a cone widening to 0.68 s tall at x = cx + 0.05 s, leaving the right of the icon
    // box free for the cross or glyph callers add.
    c.fill(polygon({{cx - s * 0.38f, cy - s * 0.12f},
                    {cx - s * 0.2f, cy - s * 0.12f},
                    {cx + s * 0.05f, cy - s * 0.34f},
                    {cx + s * 0.05f, cy + s * 0.34f},
                    {cx - s * 0.2f, cy + s * 0.12f},
                    {cx - s * 0.38f, cy + s * 0.12f}}),
           ink);
}

void robot(Canvas& c, float cx, float cy, float s, const Color& ink) {
    Shape head = roundedRect(cx - s * 0.34f, cy - s * 0.22f, s * 0.68f, s * 0.5f, s * 0.12f);
    c.fill(head, ink);
    c.fill(capsule({cx, cy - s * 0.22f}, {cx, cy - s * 0.38f}, s * 0.06f), ink);
    c.fill(circle(cx, cy - s * 0.4f, s * 0.07f), ink);
    // Eyes and mouth are white whatever the ink, so they show only against a darker ink.
    const Color eye = rgb(0xFFFFFF);
    c.fill(circle(cx - s * 0.14f, cy - s * 0.02f, s * 0.075f), eye);
    c.fill(circle(cx + s * 0.14f, cy - s * 0.02f, s * 0.075f), eye);
    c.fill(roundedRect(cx - s * 0.14f, cy + s * 0.12f, s * 0.28f, s * 0.05f, s * 0.02f), eye);
    c.fill(roundedRect(cx - s * 0.42f, cy - s * 0.06f, s * 0.06f, s * 0.18f, s * 0.02f), ink);
    c.fill(roundedRect(cx + s * 0.36f, cy - s * 0.06f, s * 0.06f, s * 0.18f, s * 0.02f), ink);
}

}  // namespace

void drawCoin(Canvas& c, float cx, float cy, float r) {
    // A darker disc 0.08 r lower shows as the coin's edge under the face; the face gradient is
    // centred up and to the left.
    c.fill(circle(cx, cy + r * 0.08f, r), rgb(0x8A5A00));
    c.fill(circle(cx, cy, r),
           radialGradient(rgb(0xFFF2A8), rgb(0xE0A000), {cx - r * 0.3f, cy - r * 0.3f}, r * 1.3f));
    // The ring never gets thinner than 1 px: at r = 5, r * 0.1 is 0.5, so 1 is used.
    c.stroke(circle(cx, cy, r * 0.72f), std::max(1.0f, r * 0.1f), rgb(0xC08000));
    // The hole is a darker filled square 0.44 r wide, not a cut-out, so nothing under the coin
    // shows through.
    c.fill(rectangle(cx - r * 0.22f, cy - r * 0.22f, r * 0.44f, r * 0.44f), rgb(0xB07000));
}

bool drawIcon(Canvas& c, const Studio& st, const std::string& name, float cx, float cy, float s,
              const Color& ink) {
    if (name == "close") {
        c.fill(
            capsule({cx - s * 0.25f, cy - s * 0.25f}, {cx + s * 0.25f, cy + s * 0.25f}, s * 0.13f),
            ink);
        c.fill(
            capsule({cx + s * 0.25f, cy - s * 0.25f}, {cx - s * 0.25f, cy + s * 0.25f}, s * 0.13f),
            ink);
    } else if (name == "exit") {  // a door with an arrow leaving it
        c.stroke(roundedRect(cx - s * 0.34f, cy - s * 0.34f, s * 0.4f, s * 0.68f, s * 0.04f),
                 s * 0.08f, ink);
        c.fill(capsule({cx - s * 0.08f, cy}, {cx + s * 0.3f, cy}, s * 0.1f), ink);
        c.fill(polygon({{cx + s * 0.42f, cy},
                        {cx + s * 0.2f, cy - s * 0.18f},
                        {cx + s * 0.2f, cy + s * 0.18f}}),
               ink);
    } else if (name == "help") {
        glyph(c, st, "?", cx, cy, s * 0.75f, ink);
    } else if (name == "robot") {
        robot(c, cx, cy, s, ink);
    } else if (name == "music_on") {
        note(c, cx, cy, s, ink);
    } else if (name == "music_off") {
        note(c, cx, cy, s, ink);
        // The slash goes after the note so it covers it, and is red whatever the ink.
        c.fill(
            capsule({cx - s * 0.36f, cy - s * 0.36f}, {cx + s * 0.36f, cy + s * 0.36f}, s * 0.09f),
            rgb(0xD32F2F));
    } else if (name == "speaker_off") {
        // The speaker moves 0.06 s left to make room for the cross, which spans 0.14 s to 0.38 s
        // right of centre.
        speaker(c, cx - s * 0.06f, cy, s, ink);
        c.fill(
            capsule({cx + s * 0.14f, cy - s * 0.14f}, {cx + s * 0.38f, cy + s * 0.14f}, s * 0.08f),
            ink);
        c.fill(
            capsule({cx + s * 0.38f, cy - s * 0.14f}, {cx + s * 0.14f, cy + s * 0.14f}, s * 0.08f),
            ink);
    } else if (name == "voice_man" || name == "voice_woman") {
        // A speaker scaled to 0.8 and moved left, and a glyph picked by the name set 0.2 s right
        // of centre.
        speaker(c, cx - s * 0.16f, cy, s * 0.8f, ink);
        glyph(c, st, name == "voice_man" ? "男" : "女", cx + s * 0.2f, cy, s * 0.46f, ink);
    } else if (name == "user") {
        c.fill(circle(cx, cy - s * 0.16f, s * 0.2f), ink);
        // The shoulder ellipse is cut by a rectangle from cy down 0.4 s, giving a flat bottom.
        c.fill(intersect(ellipse(cx, cy + s * 0.38f, s * 0.36f, s * 0.34f),
                         rectangle(cx - s, cy, s * 2, s * 0.4f)),
               ink);
    } else if (name == "coin") {
        // A radius of 0.36 s leaves room in the s-wide box for the lower edge disc; for s = 40 the
        // radius is 14.4.
        drawCoin(c, cx, cy, s * 0.36f);
    } else if (name == "more") {
        // Three dots at -0.26 s, 0 and +0.26 s.
        for (int i = -1; i <= 1; ++i)
            c.fill(circle(cx + s * 0.26f * static_cast<float>(i), cy, s * 0.09f), ink);
    } else if (name == "notice") {  // a scroll
        c.fill(roundedRect(cx - s * 0.28f, cy - s * 0.32f, s * 0.56f, s * 0.64f, s * 0.06f), ink);
        // White lines at 0.18 s above, 0.02 s above and 0.14 s below centre.
        for (int i = 0; i < 3; ++i)
            c.fill(rectangle(cx - s * 0.18f, cy - s * 0.18f + s * 0.16f * static_cast<float>(i),
                             s * 0.36f, s * 0.05f),
                   rgb(0xFFFFFF));
    } else if (name == "gift") {
        c.fill(rectangle(cx - s * 0.32f, cy - s * 0.08f, s * 0.64f, s * 0.42f), ink);
        c.fill(rectangle(cx - s * 0.38f, cy - s * 0.22f, s * 0.76f, s * 0.14f), ink);
        c.fill(rectangle(cx - s * 0.05f, cy - s * 0.22f, s * 0.1f, s * 0.56f), rgb(0xFFFFFF));
        c.stroke(ellipse(cx - s * 0.12f, cy - s * 0.3f, s * 0.12f, s * 0.07f), s * 0.05f, ink);
        c.stroke(ellipse(cx + s * 0.12f, cy - s * 0.3f, s * 0.12f, s * 0.07f), s * 0.05f, ink);
    } else if (name == "store") {  // a shopping bag
        c.fill(roundedRect(cx - s * 0.3f, cy - s * 0.12f, s * 0.6f, s * 0.46f, s * 0.05f), ink);
        // The handle circle sits on the bag's top edge and the rectangle ends there, at cy - 0.12
        // s, so only the arc above the bag is stroked.
        c.stroke(intersect(circle(cx, cy - s * 0.12f, s * 0.17f),
                           rectangle(cx - s, cy - s, s * 2, s * 0.88f)),
                 s * 0.06f, ink);
    } else if (name == "rank") {  // three bars
        // All three bars end at cy + 0.32 s (-0.02 + 0.34, -0.3 + 0.62, -0.14 + 0.46), so heights
        // 0.34, 0.62 and 0.46 put the tallest in the middle.
        c.fill(rectangle(cx - s * 0.33f, cy - s * 0.02f, s * 0.18f, s * 0.34f), ink);
        c.fill(rectangle(cx - s * 0.09f, cy - s * 0.3f, s * 0.18f, s * 0.62f), ink);
        c.fill(rectangle(cx + s * 0.15f, cy - s * 0.14f, s * 0.18f, s * 0.46f), ink);
    } else if (name == "sms") {
        c.fill(roundedRect(cx - s * 0.36f, cy - s * 0.26f, s * 0.72f, s * 0.44f, s * 0.08f), ink);
        c.fill(polygon({{cx - s * 0.16f, cy + s * 0.16f},
                        {cx - s * 0.24f, cy + s * 0.34f},
                        {cx, cy + s * 0.16f}}),
               ink);
    } else if (name == "bank") {
        c.fill(roundedRect(cx - s * 0.38f, cy - s * 0.24f, s * 0.76f, s * 0.48f, s * 0.06f), ink);
        c.fill(rectangle(cx - s * 0.38f, cy - s * 0.12f, s * 0.76f, s * 0.1f), rgb(0x333333));
    } else if (name == "ali") {
        c.fill(roundedRect(cx - s * 0.36f, cy - s * 0.36f, s * 0.72f, s * 0.72f, s * 0.14f), ink);
        glyph(c, st, "支", cx, cy, s * 0.5f, rgb(0xFFFFFF));
    } else if (name == "wx") {
        c.fill(ellipse(cx - s * 0.08f, cy - s * 0.06f, s * 0.26f, s * 0.21f), ink);
        // The second ellipse is 0.2 darker so the overlap stays visible.
        c.fill(ellipse(cx + s * 0.14f, cy + s * 0.12f, s * 0.21f, s * 0.17f), shade(ink, -0.2f));
    } else {
        return false;
    }
    return true;
}

}  // namespace art
