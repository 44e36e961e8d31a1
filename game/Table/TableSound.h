#pragma once
// The one way the tables make sound: an effect played once through the sound facade
// (sound::SimpleAudioEngine::playEffect) at pitch 1.0, pan 0.0 and gain 1.0. Every table
// sound goes through playTableEffect, so a test can hear what the tables asked for.
//
// A sink installed with setTableEffectSink takes the requests instead of the facade (tests
// record them there); the default sink is the facade.
//
// Main thread only.

#include <functional>
#include <string>
#include <utility>

// One request to the sound facade, with the arguments it was given.
struct TableEffect {
    std::string file;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

// Plays `file` as a table effect; answers the facade's sound id (or the sink's answer).
unsigned int playTableEffect(const std::string& file);

// Where table effects go instead of the facade; empty means the facade. It lives in the
// header (one instance for every user) so that a test can install a sink without linking the
// tables.
using TableEffectSink = std::function<unsigned int(const TableEffect&)>;
inline TableEffectSink& tableEffectSink() {
    static TableEffectSink sink;
    return sink;
}
// Installs a sink; an empty one puts the facade back.
inline void setTableEffectSink(TableEffectSink sink) { tableEffectSink() = std::move(sink); }
