#include "app/FrameCapture.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/EAGLView.h"

namespace {

struct PngFailure {
    std::string message;
    int error = 0;
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->error = errno;
    failure->message = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Rows bottom first, as GL reads them.
bool writeRows(const std::vector<unsigned char>& rgba, int width, int height, FILE* file,
               PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, &onPngError, &onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        failure.message = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int row = height - 1; row >= 0; --row) {
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(row) * stride]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool captureFrame(engine::EAGLView& view, const std::string& path, std::string& why) {
    const int width = view.getWidth();
    const int height = view.getHeight();
    if (width <= 0 || height <= 0) {
        why = "the frame is empty";
        return false;
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    view.makeCurrent();
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, view.renderer().defaultFrameBuffer());
    engine::gles::pixelStorei(GL_PACK_ALIGNMENT, 1);
    engine::gles::readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    PngFailure failure;
    const bool written = writeRows(rgba, width, height, file, failure);
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        why = failure.error != 0 ? std::strerror(failure.error) : failure.message;
        return false;
    }
    if (!closed) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}
