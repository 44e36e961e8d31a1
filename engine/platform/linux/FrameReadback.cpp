/*
 * Reads a view's frame buffer back as RGBA bytes and saves it as a PNG through libpng.
 * `writeFramePng` opens the file and hands it to `writeRows`. libpng reports a failure by calling
 * `onPngError`, which records the message and errno in a `PngFailure` and jumps back to the
 * `setjmp` in `writeRows`. The file is closed afterwards, and the close result counts too, because
 * a full disk may show up only then.
 */
#include "engine/platform/linux/FrameReadback.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/EAGLView.h"

namespace engine {

FrameImage readFrame(EAGLView& view) {
    FrameImage frame;
    frame.width = view.getWidth();
    frame.height = view.getHeight();
    // Four bytes a pixel, multiplied as `size_t`; for example, 640 × 480 gives 1,228,800 bytes.
    frame.rgba.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4);
    view.makeCurrent();
    gles::bindFramebuffer(GL_FRAMEBUFFER, view.renderer().defaultFrameBuffer());
    // An alignment of 1 keeps the rows back to back, which matches the buffer size computed above.
    gles::pixelStorei(GL_PACK_ALIGNMENT, 1);
    gles::readPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    return frame;
}

namespace {

// What went wrong inside libpng: its message, and errno as it stood then (a failed write).
struct PngFailure {
    std::string message;
    int error = 0;
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // errno is copied first, before any later call can change it.
    failure->error = errno;
    failure->message = message;
    // Control goes back to the `setjmp` in `writeRows`, which then returns false.
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Writes the rows; false with `failure` filled when libpng gives up.
bool writeRows(const FrameImage& frame, FILE* file, PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, &onPngError, &onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        failure.message = "out of memory";
        return false;
    }
    // `setjmp` returns nonzero when `onPngError` jumps here. The file is still open at that point
    // and the caller closes it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                 static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's row 0 is the bottom one.
    for (int row = frame.height - 1; row >= 0; --row) {
        // The loop writes from the top row down, so for a height of 480 row 479 goes first. The
        // `const_cast` is there because `png_write_row` takes a non-const pointer.
        png_write_row(png, const_cast<png_bytep>(frame.at(0, row)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeFramePng(const FrameImage& frame, const std::string& path, std::string& why) {
    if (frame.width <= 0 || frame.height <= 0) {
        why = "the frame is empty";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    PngFailure failure;
    const bool written = writeRows(frame, file, failure);
    // Buffered bytes reach the disk only now: a full disk shows here.
    const bool closed = std::fclose(file) == 0;
    // errno is read straight after `fclose`, before anything else can overwrite it.
    const int closeError = errno;
    if (written && closed) return true;
    if (!written) {
        // A zero errno means libpng failed without a system error, so its own message is used
        // instead.
        why = failure.error != 0 ? std::strerror(failure.error) : failure.message;
    } else {
        why = std::strerror(closeError);
    }
    return false;
}

}  // namespace engine
