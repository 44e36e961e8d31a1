/*
 * Reads back the view's presented frame and writes it to path as PNG.
 */
#include "app/FrameCapture.h"

#include "engine/platform/linux/FrameReadback.h"

bool captureFrame(engine::EAGLView& view, const std::string& path, std::string& why) {
    return engine::writeFramePng(engine::readFrame(view), path, why);
}
