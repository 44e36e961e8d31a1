/*
 * Shared restore helpers: logRestoreCut logs a body that ends inside a part, and partRead turns a
 * Step into success, logging only a cut and not a refusal.
 */
#include "game/Table/Records/RestoreParts.h"

#include "engine/log/Log.h"

namespace records {

void logRestoreCut(std::size_t size, const std::string& where) {
    engine::log("SUB_GF_SCENE: the body of %d bytes ends inside %s, record dropped",
                static_cast<int>(size), where.c_str());
}

bool partRead(Step step, const RecordReader& reader, const std::string& where) {
    if (step == Step::cut) logRestoreCut(reader.size(), where);
    return step == Step::read;
}

}  // namespace records
