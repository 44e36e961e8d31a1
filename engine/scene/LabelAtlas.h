#pragma once
// A light text node over a character map: one quad per byte of its text, each showing the
// cell (byte − first character, modulo 256) of the map, written straight into the atlas of
// its AtlasNode. The director's frame statistics are drawn with it.
//
// Main thread only.

#include <string>

#include "engine/renderer/text/LabelProtocol.h"
#include "engine/scene/AtlasNode.h"

namespace engine {

class Texture2D;

class LabelAtlas : public AtlasNode, public LabelProtocol {
  public:
    // An empty label, not yet initialised; autoreleased.
    static LabelAtlas* create();
    // Over the character-map image file; null when it does not load.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              int itemWidth, int itemHeight, int startCharMap);

    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startCharMap);

    // Grows the atlas when the text is longer than its quads, rewrites the quads and sets the
    // content size to one cell per byte.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;

    // "<LabelAtlas | Tag = %d, Label = '%s'>"
    std::string getDescription() const override;

  protected:
    LabelAtlas() = default;
    ~LabelAtlas() override = default;

  private:
    std::string _string;
    int _mapStartChar = 0;
};

}  // namespace engine
