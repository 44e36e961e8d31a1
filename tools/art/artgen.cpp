// artgen: draws the game's stand-in art from tools/art/manifest.json into a resource
// directory: single pictures as PNG, sprite sheets as a packed texture (PNG, or a PVR in an
// ECZ container when the manifest names a ".pvr.ecz" texture) with its property list,
// character maps as a strip of cells. A copy of the manifest goes beside them.
//
//   artgen --manifest tools/art/manifest.json --out build/dev/app/resources [--preview DIR]
//
// --preview also writes contact sheets and mock-ups of the screens, composed from the drawn
// frames at the places the game puts them, for a person to look at.
//
// Exits 1 with a message when the manifest is unreadable, names an unknown painter, or a
// file cannot be written.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tools/art/Canvas.h"
#include "tools/art/ImageFiles.h"
#include "tools/art/Manifest.h"
#include "tools/art/Painters.h"
#include "tools/art/Preview.h"
#include "tools/art/SpriteSheet.h"
#include "tools/art/Text.h"

namespace {

using namespace art;

// Paths from the command line; preview stays empty unless --preview is given, and an empty preview
// skips the mock-ups.
struct Options {
    std::string manifest;
    std::string out;
    std::string preview;
};

// Reads arguments as key and value pairs starting after the program name; any key not listed
// fails, and a repeated key keeps its last value.
bool parseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--manifest")
            options->manifest = argv[i + 1];
        else if (key == "--out")
            options->out = argv[i + 1];
        else if (key == "--preview")
            options->preview = argv[i + 1];
        else
            return false;
    }
    // Both --manifest and --out are required, and an odd argc means every key had a value: "artgen
    // --manifest m --out o --preview" has argc 6, so the loop stops before the dangling key and
    // this returns false.
    return !options->manifest.empty() && !options->out.empty() && argc % 2 == 1;
}

// The size check comes first so the subtraction below cannot wrap for a suffix longer than the
// string.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Drops everything up to the last slash: "sheets/cards.pvr.ecz" gives "cards.pvr.ecz", and a name
// with no slash comes back whole.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Generator {
  public:
    // _painters is declared before _studio, so the table is bound before the studio's callback can
    // use it; the callback lets a painter draw with another painter by name through the studio.
    Generator(const TextRenderer& text, const PainterTable& painters)
        : _painters(painters),
          _studio{text, [this](const std::string& painter, const Params& params, int w, int h) {
                      return paintWith(painter, params, w, h);
                  }} {}

    // Writes in a fixed order (pictures, sheets, character maps, the manifest copy, then previews)
    // and stops at the first failure, leaving files already written in place.
    bool run(const Manifest& manifest, const Options& options, std::string* error) {
        // Runs before any file is written, so a manifest with an unknown painter writes nothing.
        if (!checkPainters(manifest, error)) return false;
        for (const Drawing& image : manifest.images) {
            Canvas picture = paint(image);
            // Kept for the previews; a later drawing with the same name replaces the earlier one.
            _drawn[image.name] = picture;
            if (!writePng(options.out + "/" + image.name, picture, error)) return false;
        }
        for (const SheetEntry& sheet : manifest.sheets) {
            if (!writeSheet(sheet, options.out, error)) return false;
        }
        for (const CharMapEntry& map : manifest.charmaps) {
            // A copy, so the manifest stays unchanged while the strip's layout is added as text
            // parameters.
            Params params = map.params;
            params.set("first", std::string(1, map.first));
            params.set("count", std::to_string(map.count));
            params.set("cellWidth", std::to_string(map.cellWidth));
            // The strip holds count cells side by side: cellWidth 20 and count 10 give a picture
            // 200 wide and cellHeight high.
            Canvas strip =
                paintWith(map.painter, params, map.cellWidth * map.count, map.cellHeight);
            _drawn[map.file] = strip;
            if (!writePng(options.out + "/" + map.file, strip, error)) return false;
        }
        if (!copyManifest(options, error)) return false;
        if (!options.preview.empty())
            return writePreviews(_studio, manifest, _drawn, _frames, options.preview, error);
        return true;
    }

  private:
    // Gathers names in a set so each missing painter is reported once, in sorted order, all in one
    // message.
    bool checkPainters(const Manifest& manifest, std::string* error) const {
        std::set<std::string> unknown;
        auto check = [&](const std::string& painter) {
            if (_painters.count(painter) == 0) unknown.insert(painter);
        };
        for (const Drawing& d : manifest.images) check(d.painter);
        for (const SheetEntry& s : manifest.sheets)
            for (const Drawing& d : s.frames) check(d.painter);
        for (const CharMapEntry& m : manifest.charmaps) check(m.painter);
        if (unknown.empty()) return true;
        *error = "the manifest names painters that do not exist:";
        for (const std::string& name : unknown) *error += " " + name;
        return false;
    }

    Canvas paintWith(const std::string& painter, const Params& params, int w, int h) const {
        // at() throws for a name not in the table; checkPainters has already tested every name the
        // manifest gives.
        return _painters.at(painter)(_studio, params, w, h);
    }

    Canvas paint(const Drawing& d) const {
        return paintWith(d.painter, d.params, d.width, d.height);
    }

    static bool writePng(const std::string& path, const Canvas& c, std::string* error) {
        return writeFile(path, encodePng(c.toRGBA8(), c.width(), c.height()), error);
    }

    // Paints every frame, packs them into one texture, and writes the texture and then the
    // property list; if the texture write fails the property list is not attempted.
    bool writeSheet(const SheetEntry& sheet, const std::string& out, std::string* error) {
        std::vector<std::pair<std::string, Canvas>> pictures;
        for (const Drawing& frame : sheet.frames) {
            pictures.emplace_back(frame.name, paint(frame));
            // Frames are kept by frame name alone, so equal frame names in two sheets leave only
            // the later one for the previews.
            _frames[frame.name] = pictures.back().second;
        }
        const PackedSheet packed = packSheet(pictures);
        const std::vector<uint8_t> rgba = packed.texture.toRGBA8();
        const int w = packed.texture.width(), h = packed.texture.height();
        // The texture's path picks its encoding: a name ending in ".pvr.ecz" gets PVR3 data in an
        // ECZ wrapper, any other name a PNG.
        const std::vector<uint8_t> texture = endsWith(sheet.texture, ".pvr.ecz")
                                                 ? wrapEcz(encodePvr3(rgba, w, h))
                                                 : encodePng(rgba, w, h);
        _drawn[sheet.texture] = packed.texture;
        // The property list names its texture by base name, without its directory.
        const std::string plist = sheetPlist(packed, baseName(sheet.texture));
        return writeFile(out + "/" + sheet.texture, texture, error) &&
               writeFile(out + "/" + sheet.plist, std::vector<uint8_t>(plist.begin(), plist.end()),
                         error);
    }

    // Copies the manifest's bytes unchanged to manifest.json in the output directory, whatever the
    // source file is called.
    static bool copyManifest(const Options& options, std::string* error) {
        std::ifstream in(options.manifest, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string s = bytes.str();
        return writeFile(options.out + "/manifest.json", std::vector<uint8_t>(s.begin(), s.end()),
                         error);
    }

    // A reference: the table passed in must outlive the Generator.
    const PainterTable& _painters;
    Studio _studio;
    std::map<std::string, Canvas> _drawn;   // pictures, sheet textures and character maps
    std::map<std::string, Canvas> _frames;  // sheet frames by frame name
};

}  // namespace

// Exit status 2 means a bad command line, 1 a failure reading the manifest, opening the text
// renderer or generating, and 0 success.
int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: artgen --manifest FILE --out DIR [--preview DIR]\n");
        return 2;
    }
    std::string error;
    Manifest manifest;
    TextRenderer text;
    if (!readManifest(options.manifest, &manifest, &error) || !text.open(&error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    // All four groups of painters are registered before the Generator is built, since
    // checkPainters looks names up in this table.
    PainterTable painters;
    addCardPainters(painters);
    addWidgetPainters(painters);
    addFacePainters(painters);
    addScenePainters(painters);
    Generator generator(text, painters);
    if (!generator.run(manifest, options, &error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
