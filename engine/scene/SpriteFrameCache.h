#pragma once
// The process-wide registry of sprite frames by name. Sprite sheets (property lists listing
// the frames of one texture, in the layouts 0 to 3) are loaded into it once each; screens then
// make their sprites by frame name. Frame names are global: a name loaded from one sheet hides
// the same name in every sheet loaded later.
//
// Sheets are outside input: an entry of the wrong type is skipped with one log line, and a
// format-3 polygon that does not hold together is dropped (the frame keeps its quad). Nothing
// here fails loudly: a missing sheet or texture simply adds nothing.
//
// Main thread only.

#include <memory>
#include <set>
#include <string>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Texture2D;

class SpriteFrameCache : public Ref {
  public:
    // The shared cache, made (empty) on the first call.
    static SpriteFrameCache* getInstance();
    // Releases the shared cache; the next getInstance makes a new one. The director's reset
    // calls it.
    static void destroyInstance();

    bool init();

    // Loads the sheet once (by the name as given); its texture is the metadata's
    // "textureFileName" beside the sheet, or the sheet name with ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    // Loads the texture at texturePath (in the sheet's pixel format) and adds the frames.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, const std::string& texturePath);
    // Adds the frames of a sheet dictionary over a loaded texture.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    // Adds one frame under a name (replacing the one stored under it).
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);

    // Drop the frames a sheet names (aliases stay); the file form lets the sheet be loaded
    // again.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);
    void removeSpriteFrameByName(const std::string& name);

    // The frame of that name or alias, or null (no log line: callers ask to find out).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  protected:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() override;

  private:
    // The frame of one entry in the given layout, or null (logged) when the entry is unusable.
    SpriteFrame* makeFrame(const std::string& name, const ValueMap& frameDict, int format,
                           Texture2D* texture, const Size& textureSize);
    // The polygon of a format-3 entry; false (logged) when its lists do not hold together.
    bool readPolygon(const std::string& name, const ValueMap& frameDict, const Size& textureSize,
                     PolygonInfo* polygon) const;

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> _loadedFileNames;
};

}  // namespace engine
