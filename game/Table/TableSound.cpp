/*
 * Fills a TableEffect with the file and the struct's defaults, then hands it to the installed sink
 * if any, else to the audio engine.
 */
#include "game/Table/TableSound.h"

#include "engine/audio/SimpleAudioEngine.h"

unsigned int playTableEffect(const std::string& file) {
    TableEffect effect;
    effect.file = file;
    if (const TableEffectSink& sink = tableEffectSink()) return sink(effect);
    return sound::SimpleAudioEngine::getInstance()->playEffect(
        effect.file.c_str(), effect.loop, effect.pitch, effect.pan, effect.gain);
}
