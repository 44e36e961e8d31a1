#pragma once
// What the layers below the scene need from the frame driver (the director): the matrices at
// the top of its stacks, its frame time, its content scale factor, its frame statistics, its
// view-to-GL conversion, its scheduler and its event dispatcher.
//
// Programs read the matrices and time for their built-in uniforms, textures read the content
// scale, the stencil manager reports the batch it draws, the GL state cache resets the matrix
// stacks when it is invalidated, touches convert their points to GL coordinates, the texture
// cache collects its asynchronous loads on the scheduler and the program cache listens for the
// configuration being loaded. The director installs itself with `install` when it starts and
// removes itself (install(nullptr)) when it goes; until then the stand-in answers: identity
// matrices, frame 0, an interval of 1/60 s, scale 1, points unconverted, no scheduler and no
// dispatcher, and nothing is counted.
//
// Main thread only.

#include "engine/core/Mat4.h"
#include "engine/core/Vec2.h"

namespace engine {

class EventListenerRegistry;
class Scheduler;

class DirectorServices {
  public:
    virtual ~DirectorServices() = default;

    // Top of the projection stack.
    virtual Mat4 getProjectionMatrix() const = 0;
    // Top of the model-view stack.
    virtual Mat4 getModelViewMatrix() const = 0;
    // Frames drawn since the director started.
    virtual unsigned int getTotalFrames() const = 0;
    // Seconds per frame.
    virtual float getAnimationInterval() const = 0;
    // Pixels per point.
    virtual float getContentScaleFactor() const = 0;
    // Empties every matrix stack down to one identity matrix.
    virtual void resetMatrixStack() = 0;
    // Adds to the renderer's per-frame counters of draw calls and vertices.
    virtual void addDrawnBatches(int batches, int vertices) = 0;

    // View coordinates (origin top left, y down) to GL coordinates; unconverted by default.
    virtual Vec2 convertToGL(const Vec2& point) const { return point; }
    // The scheduler of the frame loop; none by default.
    virtual Scheduler* getScheduler() const { return nullptr; }
    // The event dispatcher; none by default.
    virtual EventListenerRegistry* getEventListenerRegistry() const { return nullptr; }

    // The installed services, or the stand-in when none is installed. Never null.
    static DirectorServices& get();
    // Installs `services` (not owned); nullptr brings the stand-in back.
    static void install(DirectorServices* services);
};

}  // namespace engine
