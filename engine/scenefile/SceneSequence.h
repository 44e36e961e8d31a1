#pragma once
// One timeline of a scene document: its length, name, id, the timeline chained after it and
// its callback and sound channels (null when the document gives it none). Main thread only.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/scenefile/SceneSequenceProperty.h"

namespace scenefile {

class SceneSequence : public engine::Ref {
  public:
    SceneSequence() = default;

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    const char* getName() const { return _name.c_str(); }
    void setName(const char* name) { _name = name ? name : ""; }

    int getSequenceId() const { return _sequenceId; }
    void setSequenceId(int sequenceId) { _sequenceId = sequenceId; }

    // 0 until a document sets it; -1 means no chained timeline.
    int getChainedSequenceId() const { return _chainedSequenceId; }
    void setChainedSequenceId(int chainedSequenceId) { _chainedSequenceId = chainedSequenceId; }

    SceneSequenceProperty* getCallbackChannel() const { return _callbackChannel.get(); }
    void setCallbackChannel(SceneSequenceProperty* channel) { _callbackChannel = channel; }

    SceneSequenceProperty* getSoundChannel() const { return _soundChannel.get(); }
    void setSoundChannel(SceneSequenceProperty* channel) { _soundChannel = channel; }

  private:
    float _duration = 0.0f;
    std::string _name;
    int _sequenceId = 0;
    int _chainedSequenceId = 0;
    engine::RefPtr<SceneSequenceProperty> _callbackChannel;  // retained, may be null
    engine::RefPtr<SceneSequenceProperty> _soundChannel;     // retained, may be null
};

}  // namespace scenefile
