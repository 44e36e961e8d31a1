/*
 * Lays named pictures out on one texture and writes the property list that describes where each
 * one landed. `packSheet` sorts the pictures, tries power-of-two widths with `placeShelves` until
 * the result fits, then draws every picture at its place and sorts the frames by name.
 * `sheetPlist` only reads a packed sheet, so it must come after `packSheet`, and the frame
 * rectangles it writes are the ones the packer chose.
 */
#include "tools/art/SpriteSheet.h"

#include <algorithm>
#include <cstdio>

namespace art {
namespace {

// The widths tried run 64, 128, 256 and so on, doubling, up to this limit.
constexpr int kSmallestWidth = 64;
constexpr int kLargestWidth = 4096;

// Shelf placement at a given width; the height used, or -1 when a picture is wider.
int placeShelves(const std::vector<const std::pair<std::string, Canvas>*>& order, int width,
                 int padding, std::vector<PackedFrame>* placed) {
    placed->clear();
    int x = 0, y = 0, shelfHeight = 0;
    for (const auto* picture : order) {
        const int w = picture->second.width() + 2 * padding;
        const int h = picture->second.height() + 2 * padding;
        // A picture wider than the whole sheet can never fit, so this width is given up at once.
        if (w > width) return -1;
        if (x + w > width) {
            y += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        placed->push_back({picture->first, x + padding, y + padding, picture->second.width(),
                           picture->second.height()});
        x += w;
        shelfHeight = std::max(shelfHeight, h);
    }
    return y + shelfHeight;
}

}  // namespace

PackedSheet packSheet(const std::vector<std::pair<std::string, Canvas>>& pictures, int padding) {
    std::vector<const std::pair<std::string, Canvas>*> order;
    for (const auto& picture : pictures) order.push_back(&picture);
    // Tallest first makes each shelf's height come from its first picture, so shorter ones after
    // it waste less room. Ties are ordered by name, so the layout is the same from run to run.
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        if (a->second.height() != b->second.height())
            return a->second.height() > b->second.height();
        return a->first < b->first;
    });

    std::vector<PackedFrame> placed;
    int width = kSmallestWidth, height = -1;
    for (; width <= kLargestWidth; width *= 2) {
        height = placeShelves(order, width, padding, &placed);
        // The first width whose shelves fit within a square is kept.
        if (height >= 0 && height <= width) break;
    }
    // Rounds the height up to a multiple of 4, so 130 becomes 132.
    height = (height + 3) / 4 * 4;

    PackedSheet sheet;
    sheet.texture = Canvas(width, height);
    // Frames hold names, not pictures, so each frame finds its picture again by name in the sorted
    // list.
    for (const PackedFrame& frame : placed) {
        for (const auto* picture : order) {
            if (picture->first != frame.name) continue;
            sheet.texture.draw(picture->second, static_cast<float>(frame.x),
                               static_cast<float>(frame.y));
            break;
        }
    }
    sheet.frames = placed;
    std::sort(sheet.frames.begin(), sheet.frames.end(),
              [](const PackedFrame& a, const PackedFrame& b) { return a.name < b.name; });
    return sheet;
}

// Writes each frame's rectangle, a zero offset and no rotation. Because nothing is trimmed,
// sourceColorRect covers the whole frame and sourceSize equals the frame size.
std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    char line[256];
    for (const PackedFrame& f : sheet.frames) {
        std::snprintf(line, sizeof line,
                      "\t\t<key>%s</key>\n\t\t<dict>\n"
                      "\t\t\t<key>frame</key>\n\t\t\t<string>{{%d,%d},{%d,%d}}</string>\n"
                      "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
                      "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n",
                      f.name.c_str(), f.x, f.y, f.width, f.height);
        out += line;
        std::snprintf(line, sizeof line,
                      "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0},{%d,%d}}</string>\n"
                      "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{%d,%d}</string>\n"
                      "\t\t</dict>\n",
                      f.width, f.height, f.width, f.height);
        out += line;
    }
    std::snprintf(line, sizeof line,
                  "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
                  "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
                  "\t\t<key>size</key>\n\t\t<string>{%d,%d}</string>\n",
                  sheet.texture.width(), sheet.texture.height());
    out += line;
    out += "\t\t<key>textureFileName</key>\n\t\t<string>" + textureFileName +
           "</string>\n\t</dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace art
