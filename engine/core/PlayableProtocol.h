#pragma once
// Something that can be started and stopped, such as a particle emitter.

namespace engine {

class PlayableProtocol {
  public:
    virtual ~PlayableProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

}  // namespace engine
