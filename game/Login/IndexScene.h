#pragma once
// The hall's scene: the first scene after launch and the one both tables return to. A thin
// shell: it reads "login.scnb" into a new LoginLayer and tells the layer how the hall was
// entered (first start: the launch; delayed login: back from a table, sign in again after
// 2.0 s). Nothing of an earlier hall is reused. The file's pictures of panels that are off the
// screen at start are PanelPictures, loaded when their panel is first shown.
//
// Main thread only.

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class IndexScene : public engine::Layer {
  public:
    // The scene file of the hall, found through the search paths ("ui").
    static constexpr const char* kSceneFile = "login.scnb";

    // A new autoreleased scene holding a new hall, with the activity indicator up while the
    // scene file is read. A scene file that cannot be read leaves an empty layer.
    static engine::Scene* scene(bool firstStart, bool delayedLogin);
    // A new autoreleased layer, or null.
    static IndexScene* create();

    // Reads the scene file and sets the hall up; false only when the layer's own init fails.
    bool init(bool firstStart, bool delayedLogin);
    using engine::Layer::init;

  protected:
    IndexScene() = default;
    ~IndexScene() override = default;
};
