/*
 * Marks the command as custom when built and runs its owner's callback when executed.
 */
#include "engine/renderer/CustomCommand.h"

namespace engine {

CustomCommand::CustomCommand() { _type = Type::CUSTOM_COMMAND; }

void CustomCommand::init(float globalZOrder) { _globalOrder = globalZOrder; }

void CustomCommand::execute() {
    if (func) {
        func();
    }
}

}  // namespace engine
