// Faces: the thirty player avatars, the landlord and farmer portraits of the tables, the
// blank avatar and the avatar frame. Avatars 0 to 4 of every ten are men and 5 to 9 women,
// as the regional panel picks its portraits (kind 1 from face 5 on).

#include <algorithm>
#include <cmath>

#include "tools/art/Painters.h"

namespace art {
namespace {

// Paints the player avatars, role portraits, blank avatar and avatar frame as vector shapes, and
// addFacePainters registers them by name. faceOf turns an avatar index into a Face of colours and
// feature choices, and drawPerson paints any Face into a box, so avatar and role share one figure
// and differ only in backdrop, headwear and caption. Each portrait draws its figure on a separate
// canvas, clips that canvas to the tile offset by -1, composites it onto the backdrop and strokes
// the tile border last so the border covers the clip edge. fw only converts an int size to float.
float fw(int v) { return static_cast<float>(v); }

// The moduli 6, 7, 10 and 7 used in faceOf and avatar are these arrays' lengths; resizing a
// palette means changing its modulus too, or indices run past the end or entries go unused.
const uint32_t kSkins[] = {0xF9D7B5, 0xF1C27D, 0xE0AC69, 0xFFDBC4, 0xC68642, 0xEAC39E};
const uint32_t kHairs[] = {0x2B1B10, 0x4A2C17, 0x7B4A21, 0x121212, 0xA0522D, 0x5A3825, 0xD6B370};
const uint32_t kBacks[] = {0x64B5F6, 0x81C784, 0xFFB74D, 0xBA68C8, 0x4DB6AC,
                           0xF06292, 0x9575CD, 0xAED581, 0x4FC3F7, 0xFF8A65};
const uint32_t kShirts[] = {0x1E88E5, 0xD32F2F, 0x388E3C, 0x6D4C41, 0x8E24AA, 0xF9A825, 0x00897B};

// The look of one figure as drawPerson reads it; role leaves glasses, hat and eyeSize at these
// defaults.
struct Face {
    bool woman = false;
    Color skin, hair, shirt;
    int hairStyle = 0;  // 0 to 2
    bool glasses = false, blush = false, hat = false;
    float eyeSize = 1.0f;
    int mouth = 0;  // 0 smile, 1 open smile, 2 grin
};

// The face of avatar i: every choice is a different function of i, so the thirty differ.
Face faceOf(int i) {
    Face f;
    f.woman = i % 10 >= 5;
    // The i / 10 terms shift each group of ten so avatars 3 and 13 differ. Worked for i = 13: skin
    // (91 + 1) % 6 = 2, hair (39 + 2) % 7 = 6, shirt (65 + 1) % 7 = 3, hair style 14 % 3 = 2;
    // glasses since 13 % 4 == 1; no blush since he is a man and 13 % 5 == 3; no hat since 14 % 6
    // == 2; mouth 17 % 3 = 2, a grin.
    f.skin = rgb(kSkins[(i * 7 + i / 10) % 6]);
    f.hair = rgb(kHairs[(i * 3 + i / 10 * 2) % 7]);
    f.shirt = rgb(kShirts[(i * 5 + i / 10) % 7]);
    f.hairStyle = (i + i / 10) % 3;
    f.glasses = (i % 4 == 1) || (i % 7 == 3);
    f.blush = f.woman || i % 5 == 2;
    // Only men can get a hat.
    f.hat = !f.woman && (i / 10 + i) % 6 == 4;
    f.eyeSize = 0.85f + 0.3f * hash01(i, 11);
    f.mouth = (i / 3 + i) % 3;
    return f;
}

// Draws a head and shoulders centred in a w x h box (the box's own coordinates).
void drawPerson(Canvas& c, const Face& f, float w, float h) {
    // For a 100 x 100 box the head has radius 24 and centre (50, 46); every feature below is
    // placed in multiples of headR from that centre, so the figure scales with the box.
    const float cx = w * 0.5f;
    const float headR = w * 0.24f;
    const float headY = h * 0.46f;
    // Long hair behind the head and shoulders.
    if (f.woman) {
        // Drawn before shoulders and head so those cover it except at the sides and below; it
        // hangs 1.7, 2.2 or 1.4 head radii for styles 0, 1 and 2.
        const float len = f.hairStyle == 0 ? 1.7f : f.hairStyle == 1 ? 2.2f : 1.4f;
        c.fill(roundedRect(cx - headR * 1.22f, headY - headR * 1.05f, headR * 2.44f,
                           headR * (1.05f + len), headR * 0.9f),
               f.hair);
    }
    // The shoulder ellipse is centred just below the box's bottom edge, so only its top shows; the
    // gradient covers the lowest quarter of the box.
    c.fill(ellipse(cx, h * 1.02f, w * 0.38f, h * 0.27f),
           verticalGradient(shade(f.shirt, 0.15f), shade(f.shirt, -0.2f), h * 0.75f, h));
    // Neck and ears go before the head so the head overlaps their inner edges.
    c.fill(rectangle(cx - headR * 0.32f, headY + headR * 0.7f, headR * 0.64f, headR * 0.6f),
           shade(f.skin, -0.08f));
    c.fill(circle(cx - headR * 0.98f, headY + headR * 0.05f, headR * 0.2f), shade(f.skin, -0.05f));
    c.fill(circle(cx + headR * 0.98f, headY + headR * 0.05f, headR * 0.2f), shade(f.skin, -0.05f));
    c.fill(ellipse(cx, headY, headR, headR * 1.08f), f.skin);
    // Hair on top.
    Shape cap =
        intersect(ellipse(cx, headY - headR * 0.15f, headR * 1.08f, headR * 1.02f),
                  rectangle(cx - headR * 1.2f, headY - headR * 1.3f, headR * 2.4f, headR * 0.95f));
    // The cap is the head-sized ellipse cut to the band from 1.3 to 0.35 head radii above the head
    // centre, so hair covers only the top of the head.
    c.fill(cap, f.hair);
    // Style 1 adds an ellipse of hair to the left; style 2 adds one to the right for men and a bun
    // on top for women.
    if (f.hairStyle == 1)
        c.fill(ellipse(cx - headR * 0.35f, headY - headR * 0.45f, headR * 0.6f, headR * 0.28f),
               f.hair);
    if (f.hairStyle == 2 && !f.woman)
        c.fill(ellipse(cx + headR * 0.3f, headY - headR * 0.98f, headR * 0.55f, headR * 0.3f),
               f.hair);
    if (f.woman && f.hairStyle == 2)
        c.fill(circle(cx, headY - headR * 1.25f, headR * 0.45f), f.hair);  // a bun
    // The hat is drawn after the hair so it sits over it.
    if (f.hat) {
        c.fill(ellipse(cx, headY - headR * 0.72f, headR * 1.35f, headR * 0.22f), rgb(0x37474F));
        c.fill(roundedRect(cx - headR * 0.8f, headY - headR * 1.45f, headR * 1.6f, headR * 0.8f,
                           headR * 0.25f),
               rgb(0x455A64));
    }
    // Eyes, brows, mouth.
    const float eyeY = headY + headR * 0.05f, eyeDx = headR * 0.4f, er = headR * 0.13f * f.eyeSize;
    // s = -1 then 1 mirrors each feature across the face centre: a dark eye, a white highlight up
    // and to its right, a slightly slanted brow, and a cheek spot when blush is set.
    for (float s : {-1.0f, 1.0f}) {
        c.fill(ellipse(cx + s * eyeDx, eyeY, er, er * 1.2f), rgb(0x2B2B2B));
        c.fill(circle(cx + s * eyeDx + er * 0.3f, eyeY - er * 0.35f, er * 0.35f), rgb(0xFFFFFF));
        c.fill(capsule({cx + s * eyeDx - er * 1.1f, eyeY - headR * 0.32f},
                       {cx + s * eyeDx + er * 1.1f, eyeY - headR * 0.36f}, headR * 0.07f),
               shade(f.hair, -0.1f));
        if (f.blush)
            c.fill(
                ellipse(cx + s * headR * 0.62f, headY + headR * 0.38f, headR * 0.17f, headR * 0.1f),
                rgb(0xFF8A80, 0.55f));
    }
    if (f.glasses) {
        for (float s : {-1.0f, 1.0f})
            c.stroke(circle(cx + s * eyeDx, eyeY, er * 2.2f), headR * 0.06f, rgb(0x263238));
        // The bridge joins the inner edges of the rims: with eyeSize 1, er is 0.13 headR, each rim
        // reaches 0.286 headR from its eye, so the bridge spans 0.114 headR either side of the
        // centre.
        c.fill(
            capsule({cx - eyeDx + er * 2.2f, eyeY}, {cx + eyeDx - er * 2.2f, eyeY}, headR * 0.06f),
            rgb(0x263238));
    }
    const float mouthY = headY + headR * 0.45f;
    // Mouth 0 strokes the part of a circle below mouthY; 1 and 2 fill that part, 2 with the larger
    // radius 0.34 against 0.28 and a white band along its top 0.08 head radii.
    if (f.mouth == 0) {
        c.stroke(intersect(circle(cx, mouthY - headR * 0.2f, headR * 0.32f),
                           rectangle(cx - headR, mouthY, headR * 2, headR)),
                 headR * 0.08f, rgb(0x8D3A2A));
    } else {
        Shape smile =
            intersect(circle(cx, mouthY - headR * 0.12f, headR * (f.mouth == 1 ? 0.28f : 0.34f)),
                      rectangle(cx - headR, mouthY, headR * 2, headR));
        c.fill(smile, rgb(0xB23A2E));
        if (f.mouth == 2)
            c.fill(intersect(smile, rectangle(cx - headR, mouthY, headR * 2, headR * 0.08f)),
                   rgb(0xFFFFFF));
    }
}

Canvas avatar(const Studio&, const Params& p, int w, int h) {
    Canvas c(w, h);
    // The backdrop colour index is (i + i / 10 * 3) % 10; for i = 13 that is 16 % 10 = 6.
    const int i = p.integer("index", 0);
    Shape tile = roundedRect(1, 1, fw(w) - 2, fw(h) - 2, 14);
    const Color back = rgb(kBacks[(i + i / 10 * 3) % 10]);
    c.fill(tile, radialGradient(shade(back, 0.35f), shade(back, -0.1f),
                                {fw(w) * 0.5f, fw(h) * 0.35f}, fw(w) * 0.8f));
    // The figure has its own canvas so clipTo trims only the figure and leaves the backdrop whole.
    Canvas person(w, h);
    drawPerson(person, faceOf(i), fw(w), fw(h));
    person.clipTo(offset(tile, -1));
    c.draw(person, 0, 0);
    c.stroke(tile, 2.0f, rgb(0xFFFFFF, 0.85f));
    return c;
}

// A landlord (gold, a round cap with a red knob, a moustache) or a farmer (green, a straw
// hat), man or woman, looking towards the table's middle; the caption is never mirrored.
Canvas role(const Studio& st, const Params& p, int w, int h) {
    Canvas c(w, h);
    // Any role text other than "landlord" gives the farmer.
    const bool landlord = p.text("role") == "landlord";
    const bool woman = p.flag("female");
    Shape tile = roundedRect(2, 2, fw(w) - 4, fw(h) - 4, 16);
    c.fill(tile, landlord ? radialGradient(rgb(0xFFE082), rgb(0xE6A100),
                                           {fw(w) * 0.5f, fw(h) * 0.3f}, fw(w) * 0.8f)
                          : radialGradient(rgb(0xC5E1A5), rgb(0x558B2F),
                                           {fw(w) * 0.5f, fw(h) * 0.3f}, fw(w) * 0.8f));
    Face f;
    f.woman = woman;
    f.skin = rgb(landlord ? 0xF6CFA6 : 0xE0AC69);
    f.hair = rgb(woman ? 0x3B2314 : 0x2B1B10);
    f.shirt = rgb(landlord ? 0xB71C1C : 0x1565C0);
    f.hairStyle = woman ? (landlord ? 2 : 0) : 0;
    f.mouth = landlord ? 2 : 0;
    f.blush = woman;
    Canvas person(w, h);
    // Drawing into 0.92 of the height lifts the figure and leaves the bottom strip for the ribbon.
    drawPerson(person, f, fw(w), fw(h) * 0.92f);
    // These repeat drawPerson's head formulas for the 0.92 h box so the headwear lands on the
    // drawn head; if drawPerson's proportions change, these must change with it.
    const float cx = fw(w) * 0.5f, headY = fw(h) * 0.92f * 0.46f, headR = fw(w) * 0.24f;
    // Headwear is painted onto the figure's canvas before mirroring, so it flips with the face.
    // The man's cap is a circle cut off above 0.45 head radii over the centre, with a knob and two
    // moustache halves that leave a 0.16 headR gap in the middle.
    if (landlord && !woman) {
        person.fill(intersect(circle(cx, headY - headR * 0.35f, headR * 1.04f),
                              rectangle(0, 0, fw(w), headY - headR * 0.45f)),
                    rgb(0x212121));
        person.fill(circle(cx, headY - headR * 1.35f, headR * 0.22f), rgb(0xD32F2F));
        person.fill(capsule({cx - headR * 0.5f, headY + headR * 0.33f},
                            {cx - headR * 0.08f, headY + headR * 0.3f}, headR * 0.12f),
                    rgb(0x2B1B10));
        person.fill(capsule({cx + headR * 0.08f, headY + headR * 0.3f},
                            {cx + headR * 0.5f, headY + headR * 0.33f}, headR * 0.12f),
                    rgb(0x2B1B10));
    } else if (landlord) {
        person.fill(polygon({{cx - headR * 0.7f, headY - headR * 0.85f},
                             {cx, headY - headR * 1.6f},
                             {cx + headR * 0.7f, headY - headR * 0.85f}}),
                    rgb(0xFFD54F));
        person.fill(circle(cx, headY - headR * 1.1f, headR * 0.16f), rgb(0xD32F2F));
    } else {  // the farmer's straw hat
        // Brim ellipse, then a crown that is the half circle above the brim line, then a band
        // across its base.
        person.fill(ellipse(cx, headY - headR * 0.62f, headR * 1.7f, headR * 0.3f), rgb(0xE6C35C));
        person.fill(intersect(circle(cx, headY - headR * 0.62f, headR * 0.82f),
                              rectangle(0, 0, fw(w), headY - headR * 0.62f)),
                    rgb(0xF2D774));
        person.fill(
            rectangle(cx - headR * 0.82f, headY - headR * 0.85f, headR * 1.64f, headR * 0.14f),
            rgb(0xC62828));
    }
    person.clipTo(offset(tile, -1));
    // The ribbon and caption are drawn on c after this, which is why the flag never flips them.
    if (p.flag("mirror"))
        c.drawMirrored(person, 0, 0);
    else
        c.draw(person, 0, 0);
    c.stroke(tile, 3.0f, landlord ? rgb(0x8A5A00) : rgb(0x2E5E17));
    // The caption box is left, top, right, bottom and matches the ribbon: for h = 160 both span y
    // 134 to 156.
    Shape ribbon = roundedRect(14, fw(h) - 26, fw(w) - 28, 22, 8);
    c.fill(ribbon, landlord ? rgb(0xC62828) : rgb(0x2E7D32));
    c.stroke(ribbon, 1.5f, rgb(0xFFE082));
    TextStyle style;
    style.size = 16;
    style.fill = solid(rgb(0xFFFFFF));
    st.text.drawCentered(c, landlord ? "地主" : "农民", style,
                         {14, fw(h) - 26, fw(w) - 14, fw(h) - 4});
    return c;
}

Canvas blankAvatar(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    Shape tile = roundedRect(1, 1, fw(w) - 2, fw(h) - 2, 14);
    c.fill(tile, verticalGradient(rgb(0xCFD8DC), rgb(0x90A4AE), 0, fw(h)));
    Canvas shape(w, h);
    shape.fill(circle(fw(w) * 0.5f, fw(h) * 0.4f, fw(w) * 0.2f), rgb(0xECEFF1));
    shape.fill(ellipse(fw(w) * 0.5f, fw(h) * 1.0f, fw(w) * 0.36f, fw(h) * 0.32f), rgb(0xECEFF1));
    // Unlike avatar, the shapes are clipped to the tile itself, not an offset copy.
    shape.clipTo(tile);
    c.draw(shape, 0, 0);
    c.stroke(tile, 2.0f, rgb(0xFFFFFF, 0.85f));
    return c;
}

// A gold frame around an avatar, clear inside.
Canvas avatarRing(const Studio&, const Params&, int w, int h) {
    Canvas c(w, h);
    Shape outer = roundedRect(2, 2, fw(w) - 4, fw(h) - 4, 18);
    Shape inner = roundedRect(7, 7, fw(w) - 14, fw(h) - 14, 14);
    // The band is outer minus inner, 5 px wide at the sides (from 2 to 7), with corner radii 18
    // and 14; its shadow is painted first so the band's fill covers it.
    c.shadow(subtract(outer, inner), 0, 2, 3, rgb(0x000000, 0.4f));
    c.fill(subtract(outer, inner), verticalGradient(rgb(0xFFE59A), rgb(0xB7791F), 2, fw(h) - 2));
    c.stroke(outer, 1.5f, rgb(0x6D4C1F));
    c.stroke(inner, 1.0f, rgb(0x6D4C1F));
    return c;
}

}  // namespace

void addFacePainters(PainterTable& table) {
    // The string keys are the names the painters are reached by through the table.
    table["avatar"] = avatar;
    table["role"] = role;
    table["blank_avatar"] = blankAvatar;
    table["avatar_ring"] = avatarRing;
}

}  // namespace art
