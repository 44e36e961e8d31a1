/*
 * Reads the view's default frame buffer into RGBA bytes and writes such a frame as an 8-bit RGBA
 * PNG with libpng. Rows are written in reverse, because GL stores the bottom row first.
 */
#include "tools/FrameReadback.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/EAGLView.h"

namespace tools {

Frame readFrame(engine::EAGLView& view) {
    Frame frame;
    frame.width = view.getWidth();
    frame.height = view.getHeight();
    // The size is computed in size_t so that width*height*4 cannot overflow int; for example,
    // 1920x1080 gives 8294400 bytes.
    frame.rgba.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4);
    // The view's context must be current before the bind and the read, or they act on whatever
    // context is current.
    view.makeCurrent();
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, view.renderer().defaultFrameBuffer());
    // A pack alignment of 1 leaves no padding at row ends, so each row is exactly width*4 bytes,
    // which is the layout Frame::at assumes.
    engine::gles::pixelStorei(GL_PACK_ALIGNMENT, 1);
    engine::gles::readPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE,
                             frame.rgba.data());
    return frame;
}

bool writePng(const Frame& frame, const std::string& path) {
    // The unique_ptr closes the file on every return path, including the one after libpng's
    // longjmp.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng jumps back here on any error during writing. The structs are freed and the file is
    // closed by its owner.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                 static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's row 0 is the bottom one.
    for (int row = frame.height - 1; row >= 0; --row) {
        png_write_row(png, const_cast<png_bytep>(frame.at(0, row)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace tools
