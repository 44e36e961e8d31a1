// The work of SDL2's testsprite2 done by the engine, to set the engine's sprite throughput
// beside the renderer a developer would otherwise pick (scripts/bench-sprites.sh runs both).
//
// Each frame: clear to testsprite2's grey, move N sprites of its 32 × 32 icon one pixel per
// axis (velocities of -1, 0 or 1, never both 0, reversed at the edges of the 960 × 640
// surface), draw each through one quad command with straight-alpha blending, render, and
// glFinish so that the frame has really been drawn. The icon is SDL's own test image
// (icon.bmp beside testsprite2), made transparent where it has the colour of its top-left
// pixel, as SDL's test programs key it. The texture uses the engine's alias (nearest)
// parameters: SDL samples with nearest filtering by default, and at whole-pixel positions
// without scaling both filters give the same pixels. testsprite2's four test points, lines
// and corner rectangles are left out; they are a dozen primitives beside thousands of sprites.
//
// "raw" mode is the driver's limit for the same pixels: the sprites' quads written straight
// into one vertex buffer and drawn with a single glDrawElements, same texture and blending.
// "raw-coloured" adds what SDL's program, and the engine's for tinted sprites, does besides: a
// colour per vertex multiplied into the texture. The engine draws batches of opaque white
// sprites (these) without that multiply, so "raw" is its limit here.
//
// Run alone, the program measures like testsprite2:
//   bench_sprites_testsprite --sprites N [--seconds S] [--mode engine|raw|raw-coloured]
//                            [--icon FILE]
//                            [--frames F] [--snapshot FILE]
// printing "<fps> frames per second" every five seconds of frames and for the whole run, then
// the memory statistics and the processor time of a frame. --frames ends the run after F frames
// even within S seconds; --snapshot writes the last frame as a binary PPM, to hold beside the other
// mode's (both modes move the sprites alike, so equal frame counts give equal pictures). Without
// --sprites it is an ordinary Google Benchmark (a fixed number of frames per run, fps counted over
// them).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLStateCache.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace {

namespace gles = engine::gles;

constexpr int kSurfaceWidth = 960;
constexpr int kSurfaceHeight = 640;
constexpr const char* kDefaultIcon = "/usr/libexec/installed-tests/SDL2/icon.bmp";
// testsprite2 reports its rate every five seconds.
constexpr int kReportMilliseconds = 5000;

// ---- The icon -------------------------------------------------------------------------------

// A decoded picture: RGBA rows from the top.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

uint32_t readLittle(const std::vector<uint8_t>& data, size_t offset, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
        value |= static_cast<uint32_t>(data[offset + i]) << (8 * i);
    }
    return value;
}

// Uncompressed Windows bitmaps of 1, 4, 8 (palette), 24 or 32 bits per pixel. Every pixel of
// the top-left pixel's value (palette index, or colour) becomes fully transparent, the rest
// opaque. False, with a line on stderr, for anything else or a file shorter than it claims.
bool decodeKeyedBmp(const std::vector<uint8_t>& file, Bitmap* out) {
    auto reject = [](const char* why) {
        std::fprintf(stderr, "icon: not a bitmap this reader takes (%s)\n", why);
        return false;
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return reject("no BM header");
    const uint32_t pixelOffset = readLittle(file, 10, 4);
    const uint32_t headerSize = readLittle(file, 14, 4);
    if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > file.size()) {
        return reject("short info header");
    }
    const auto width = static_cast<int32_t>(readLittle(file, 18, 4));
    const auto signedHeight = static_cast<int32_t>(readLittle(file, 22, 4));
    const uint32_t bitsPerPixel = readLittle(file, 28, 2);
    const uint32_t compression = readLittle(file, 30, 4);
    uint32_t paletteSize = readLittle(file, 46, 4);
    if (width <= 0 || width > 4096 || signedHeight == 0 || signedHeight < -4096 ||
        signedHeight > 4096) {
        return reject("size");
    }
    if (compression != 0 && !(compression == 3 && bitsPerPixel == 32)) {
        return reject("compressed");
    }
    const bool paletted = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
    if (!paletted && bitsPerPixel != 24 && bitsPerPixel != 32) return reject("bit depth");
    if (paletted && paletteSize == 0) paletteSize = 1u << bitsPerPixel;
    if (paletted && paletteSize > (1u << bitsPerPixel)) return reject("palette size");
    const size_t paletteOffset = 14 + static_cast<size_t>(headerSize);
    if (paletted && paletteOffset + 4 * static_cast<size_t>(paletteSize) > file.size()) {
        return reject("short palette");
    }

    const int height = signedHeight < 0 ? -signedHeight : signedHeight;
    const bool bottomUp = signedHeight > 0;
    const size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    if (static_cast<size_t>(pixelOffset) + rowBytes * static_cast<size_t>(height) > file.size()) {
        return reject("short pixel data");
    }

    // The raw value of pixel (x, row in file order): a palette index or 0x00RRGGBB.
    auto rawValue = [&](int x, int fileRow) -> uint32_t {
        const size_t row = pixelOffset + rowBytes * static_cast<size_t>(fileRow);
        if (paletted) {
            const size_t bit = static_cast<size_t>(x) * bitsPerPixel;
            const uint32_t byte = file[row + bit / 8];
            const uint32_t shift = 8 - bitsPerPixel - static_cast<uint32_t>(bit % 8);
            return (byte >> shift) & ((1u << bitsPerPixel) - 1);
        }
        const size_t at = row + static_cast<size_t>(x) * (bitsPerPixel / 8);
        return readLittle(file, at, 3);  // blue, green, red
    };
    auto fileRowOf = [&](int y) { return bottomUp ? height - 1 - y : y; };

    const uint32_t key = rawValue(0, fileRowOf(0));
    out->width = width;
    out->height = height;
    out->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t value = rawValue(x, fileRowOf(y));
            uint32_t bgr = value;
            if (paletted) {
                if (value >= paletteSize) return reject("palette index");
                bgr = readLittle(file, paletteOffset + 4 * static_cast<size_t>(value), 3);
            }
            uint8_t* pixel = &out->rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                         static_cast<size_t>(x)) *
                                        4];
            pixel[0] = static_cast<uint8_t>(bgr >> 16);
            pixel[1] = static_cast<uint8_t>(bgr >> 8);
            pixel[2] = static_cast<uint8_t>(bgr);
            pixel[3] = value == key ? 0 : 255;
        }
    }
    return true;
}

bool loadIcon(const std::string& path, Bitmap* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "icon: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    return decodeKeyedBmp(file, out);
}

// ---- The sprites' motion, as testsprite2 moves them -----------------------------------------

struct SpriteField {
    int spriteWidth = 0;
    int spriteHeight = 0;
    std::vector<int> x, y, vx, vy;

    SpriteField(size_t count, int w, int h) : spriteWidth(w), spriteHeight(h) {
        std::minstd_rand random(16);  // fixed, so that every run draws the same frames
        x.resize(count);
        y.resize(count);
        vx.resize(count);
        vy.resize(count);
        for (size_t i = 0; i < count; ++i) {
            x[i] = static_cast<int>(random() % static_cast<unsigned>(kSurfaceWidth - w));
            y[i] = static_cast<int>(random() % static_cast<unsigned>(kSurfaceHeight - h));
            while (vx[i] == 0 && vy[i] == 0) {
                vx[i] = static_cast<int>(random() % 3) - 1;
                vy[i] = static_cast<int>(random() % 3) - 1;
            }
        }
    }

    // One step; a sprite that leaves the surface turns back and takes the step back.
    void move() {
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] += vx[i];
            if (x[i] < 0 || x[i] >= kSurfaceWidth - spriteWidth) {
                vx[i] = -vx[i];
                x[i] += vx[i];
            }
            y[i] += vy[i];
            if (y[i] < 0 || y[i] >= kSurfaceHeight - spriteHeight) {
                vy[i] = -vy[i];
                y[i] += vy[i];
            }
        }
    }
};

// ---- The surface and the icon texture, shared by every run ----------------------------------

struct Stage {
    std::unique_ptr<engine::ES2Renderer> surface;
    std::unique_ptr<engine::Renderer> renderer;
    engine::GLProgramState* programState = nullptr;
    engine::Texture2D* icon = nullptr;
    // Pixels to clip space, y downwards as in SDL.
    engine::Mat4 projection;

    bool init(const std::string& iconPath) {
        Bitmap bitmap;
        if (!loadIcon(iconPath, &bitmap)) return false;
        setenv("EGL_PLATFORM", "surfaceless", 0);
        surface = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                              engine::ES2Renderer::kColorRGBA8);
        if (!surface || !surface->resizeTo(kSurfaceWidth, kSurfaceHeight)) {
            std::fprintf(stderr, "no headless OpenGL ES context\n");
            return false;
        }
        gles::bindFramebuffer(GL_FRAMEBUFFER, surface->defaultFrameBuffer());
        gles::viewport(0, 0, kSurfaceWidth, kSurfaceHeight);
        engine::Configuration::getInstance()->gatherGPUInfo();
        engine::RenderState::initialize();
        engine::GLProgramCache::getInstance();
        programState = engine::GLProgramState::getOrCreateWithGLProgramName(
            engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        renderer = std::make_unique<engine::Renderer>();
        renderer->initGLView();
        renderer->setClearColor(engine::Color4F(0xA0 / 255.0f, 0xA0 / 255.0f, 0xA0 / 255.0f, 1));

        icon = new engine::Texture2D();
        if (!icon->initWithData(bitmap.rgba.data(), static_cast<ssize_t>(bitmap.rgba.size()),
                                engine::Texture2D::PixelFormat::RGBA8888, bitmap.width,
                                bitmap.height,
                                engine::Size(static_cast<float>(bitmap.width),
                                             static_cast<float>(bitmap.height)))) {
            std::fprintf(stderr, "icon: texture upload failed\n");
            return false;
        }
        icon->setAliasTexParameters();
        engine::Mat4::createOrthographicOffCenter(0, kSurfaceWidth, kSurfaceHeight, 0, -1, 1,
                                                  &projection);
        return programState != nullptr;
    }

    static Stage* get(const std::string& iconPath = kDefaultIcon) {
        static Stage* stage = [&iconPath] {
            auto* s = new Stage();
            return s->init(iconPath) ? s : nullptr;
        }();
        return stage;
    }
};

// A way of drawing the frames: set up for N sprites, then one frame at a time.
class FrameDrawer {
  public:
    virtual ~FrameDrawer() = default;
    virtual void drawFrame() = 0;
};

// The engine: one quad command per sprite, each with the sprite's own model-view.
class EngineDrawer : public FrameDrawer {
  public:
    EngineDrawer(Stage& stage, size_t count)
        : _stage(stage),
          _field(count, stage.icon->getPixelsWide(), stage.icon->getPixelsHigh()),
          _commands(count),
          _modelViews(count) {
        const auto w = static_cast<float>(_field.spriteWidth);
        const auto h = static_cast<float>(_field.spriteHeight);
        const engine::Color4B white(255, 255, 255, 255);
        _quad.tl = {engine::Vec3(0, 0, 0), white, {0, 0}};
        _quad.bl = {engine::Vec3(0, h, 0), white, {0, 1}};
        _quad.tr = {engine::Vec3(w, 0, 0), white, {1, 0}};
        _quad.br = {engine::Vec3(w, h, 0), white, {1, 1}};
    }

    void drawFrame() override {
        engine::Renderer& renderer = *_stage.renderer;
        renderer.clear();
        _field.move();
        const GLuint texture = _stage.icon->getName();
        engine::Mat4 translation;
        for (size_t i = 0; i < _commands.size(); ++i) {
            engine::Mat4::createTranslation(static_cast<float>(_field.x[i]),
                                            static_cast<float>(_field.y[i]), 0, &translation);
            engine::Mat4::multiply(_stage.projection, translation, &_modelViews[i]);
            _commands[i].init(0, texture, _stage.programState,
                              engine::BlendFunc::ALPHA_NON_PREMULTIPLIED, &_quad, 1, _modelViews[i],
                              0);
            renderer.addCommand(&_commands[i]);
        }
        renderer.render();
        gles::finish();
    }

  private:
    Stage& _stage;
    SpriteField _field;
    engine::V3F_C4B_T2F_Quad _quad;
    std::vector<engine::QuadCommand> _commands;
    std::vector<engine::Mat4> _modelViews;
};

// The driver's limit: the quads written in clip space into one buffer of fixed size, updated
// in place, drawn with one call over a prebuilt index buffer.
class RawDrawer : public FrameDrawer {
  public:
    RawDrawer(Stage& stage, size_t count, bool coloured)
        : _stage(stage),
          _coloured(coloured),
          _field(count, stage.icon->getPixelsWide(), stage.icon->getPixelsHigh()),
          _vertices(count * 4) {
        const char* vertexSource =
            "attribute vec2 a_position; attribute vec2 a_uv; varying vec2 v_uv;\n"
            "void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
        const char* fragmentSource =
            "precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv;\n"
            "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";
        if (coloured) {
            vertexSource =
                "attribute vec2 a_position; attribute vec2 a_uv; attribute vec4 a_colour;\n"
                "varying vec2 v_uv; varying vec4 v_colour;\n"
                "void main() { v_uv = a_uv; v_colour = a_colour;\n"
                "  gl_Position = vec4(a_position, 0.0, 1.0); }\n";
            fragmentSource =
                "precision mediump float; uniform sampler2D u_texture;\n"
                "varying vec2 v_uv; varying vec4 v_colour;\n"
                "void main() { gl_FragColor = v_colour * texture2D(u_texture, v_uv); }\n";
        }
        _program = gles::createProgram();
        const GLuint shaders[2] = {compile(GL_VERTEX_SHADER, vertexSource),
                                   compile(GL_FRAGMENT_SHADER, fragmentSource)};
        for (GLuint shader : shaders) gles::attachShader(_program, shader);
        gles::bindAttribLocation(_program, 0, "a_position");
        gles::bindAttribLocation(_program, 1, "a_uv");
        gles::bindAttribLocation(_program, 2, "a_colour");
        gles::linkProgram(_program);
        for (GLuint shader : shaders) gles::deleteShader(shader);

        // 32-bit indices keep it to one draw call past 16384 sprites.
        std::vector<uint32_t> indices(count * 6);
        for (uint32_t q = 0; q < count; ++q) {
            const uint32_t v = q * 4;
            const uint32_t pattern[6] = {v, v + 1, v + 2, v + 3, v + 2, v + 1};
            std::memcpy(&indices[q * 6], pattern, sizeof(pattern));
        }
        gles::genBuffers(2, _buffers);
        gles::bindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        gles::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_vertices)), nullptr,
                         GL_STREAM_DRAW);
        gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        gles::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(indices)),
                         indices.data(), GL_STATIC_DRAW);
        _indexCount = static_cast<GLsizei>(indices.size());
    }

    ~RawDrawer() override {
        gles::deleteBuffers(2, _buffers);
        gles::deleteProgram(_program);
        gles::bindBuffer(GL_ARRAY_BUFFER, 0);
        gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // The engine's state cache no longer knows what is bound.
        engine::GL::invalidateStateCache();
    }

    void drawFrame() override {
        gles::clearColor(0xA0 / 255.0f, 0xA0 / 255.0f, 0xA0 / 255.0f, 1);
        gles::clear(GL_COLOR_BUFFER_BIT);
        _field.move();
        const float sx = 2.0f / kSurfaceWidth;
        const float sy = -2.0f / kSurfaceHeight;
        const auto w = static_cast<float>(_field.spriteWidth);
        const auto h = static_cast<float>(_field.spriteHeight);
        for (size_t i = 0; i < _field.x.size(); ++i) {
            const float left = static_cast<float>(_field.x[i]) * sx - 1;
            const float right = (static_cast<float>(_field.x[i]) + w) * sx - 1;
            const float top = static_cast<float>(_field.y[i]) * sy + 1;
            const float bottom = (static_cast<float>(_field.y[i]) + h) * sy + 1;
            Vertex* v = &_vertices[i * 4];
            v[0] = {left, top, 0, 0, kWhite};
            v[1] = {left, bottom, 0, 1, kWhite};
            v[2] = {right, top, 1, 0, kWhite};
            v[3] = {right, bottom, 1, 1, kWhite};
        }
        gles::useProgram(_program);
        gles::activeTexture(GL_TEXTURE0);
        gles::bindTexture(GL_TEXTURE_2D, _stage.icon->getName());
        gles::enable(GL_BLEND);
        gles::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gles::bindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        gles::bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes(_vertices)),
                            _vertices.data());
        gles::enableVertexAttribArray(0);
        gles::enableVertexAttribArray(1);
        gles::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        gles::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(2 * sizeof(float)));
        if (_coloured) {
            gles::enableVertexAttribArray(2);
            gles::vertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                      reinterpret_cast<const void*>(4 * sizeof(float)));
        } else {
            gles::disableVertexAttribArray(2);
        }
        gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        gles::drawElements(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr);
        gles::finish();
    }

  private:
    // The colour is only read in coloured mode; both modes upload the same bytes.
    struct Vertex {
        float x, y, u, v;
        uint32_t colour;
    };
    static constexpr uint32_t kWhite = 0xffffffffu;

    template <typename T>
    static size_t bytes(const std::vector<T>& v) {
        return v.size() * sizeof(T);
    }

    static GLuint compile(GLenum kind, const char* source) {
        const GLuint shader = gles::createShader(kind);
        gles::shaderSource(shader, 1, &source, nullptr);
        gles::compileShader(shader);
        return shader;
    }

    Stage& _stage;
    bool _coloured;
    SpriteField _field;
    std::vector<Vertex> _vertices;
    GLuint _program = 0;
    GLuint _buffers[2] = {0, 0};
    GLsizei _indexCount = 0;
};

std::unique_ptr<FrameDrawer> makeDrawer(const std::string& mode, Stage& stage, size_t count) {
    if (mode == "raw") return std::make_unique<RawDrawer>(stage, count, false);
    if (mode == "raw-coloured") return std::make_unique<RawDrawer>(stage, count, true);
    if (mode == "engine") return std::make_unique<EngineDrawer>(stage, count);
    return nullptr;
}

// Minor page faults so far: memory the process had handed back and touched again.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Processor time of every thread so far (the driver's rasteriser threads included), in
// milliseconds. On a busy machine the wall-clock rate swings with the other load; the
// processor time a frame takes swings much less, so modes compared by it stay comparable.
double processorMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The surface's pixels as a binary PPM, top row first.
bool writeSnapshot(const std::string& path) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSurfaceWidth) * kSurfaceHeight * 4);
    gles::readPixels(0, 0, kSurfaceWidth, kSurfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kSurfaceWidth << ' ' << kSurfaceHeight << "\n255\n";
    for (int y = kSurfaceHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kSurfaceWidth; ++x) {
            const size_t at = (static_cast<size_t>(y) * kSurfaceWidth + static_cast<size_t>(x)) * 4;
            out.write(reinterpret_cast<const char*>(&pixels[at]), 3);
        }
    }
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// ---- Alone: testsprite2's way of counting ---------------------------------------------------

int runAlone(size_t count, double seconds, long frameLimit, const std::string& mode,
             const std::string& icon, const std::string& snapshot) {
    Stage* stage = Stage::get(icon);
    if (stage == nullptr) return 1;
    std::unique_ptr<FrameDrawer> drawer = makeDrawer(mode, *stage, count);
    if (!drawer) {
        std::fprintf(stderr, "unknown mode %s (engine, raw or raw-coloured)\n", mode.c_str());
        return 2;
    }
    drawer->drawFrame();  // first use of the texture and program, outside the count

    using Clock = std::chrono::steady_clock;
    auto milliseconds = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point intervalStart = start;
    long intervalFrames = 0;
    long frames = 0;
    const long faultsBefore = minorFaults();
    const double processorBefore = processorMilliseconds();
    Clock::time_point now = start;
    while (now < end && (frameLimit <= 0 || frames < frameLimit)) {
        drawer->drawFrame();
        ++frames;
        ++intervalFrames;
        now = Clock::now();
        if (milliseconds(now - intervalStart) >= kReportMilliseconds) {
            std::printf("%2.2f frames per second\n", static_cast<double>(intervalFrames) * 1000 /
                                                         milliseconds(now - intervalStart));
            std::fflush(stdout);
            intervalStart = now;
            intervalFrames = 0;
        }
    }
    const long faults = minorFaults() - faultsBefore;
    const double processor = processorMilliseconds() - processorBefore;
    const struct mallinfo2 heap = mallinfo2();
    std::printf("total %2.2f frames per second (%ld frames)\n",
                static_cast<double>(frames) * 1000 / milliseconds(now - start), frames);
    std::printf(
        "per frame: %.1f minor page faults; heap %zu KiB in use, %zu KiB free, %zu KiB "
        "mapped\n",
        static_cast<double>(faults) / static_cast<double>(frames), heap.uordblks / 1024,
        heap.fordblks / 1024, heap.hblkhd / 1024);
    std::printf("per frame: %.2f ms of processor time (all threads)\n",
                processor / static_cast<double>(frames));
    if (!snapshot.empty() && !writeSnapshot(snapshot)) return 1;
    return 0;
}

// ---- As a Google Benchmark ------------------------------------------------------------------

void runFrames(benchmark::State& state, const char* mode) {
    Stage* stage = Stage::get();
    if (stage == nullptr) {
        state.SkipWithError("no icon or no headless OpenGL ES context");
        return;
    }
    std::unique_ptr<FrameDrawer> drawer =
        makeDrawer(mode, *stage, static_cast<size_t>(state.range(0)));
    drawer->drawFrame();
    const long faultsBefore = minorFaults();
    for (auto _ : state) drawer->drawFrame();
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["faults_per_frame"] = static_cast<double>(minorFaults() - faultsBefore) / frames;
}
void SpritesEngine(benchmark::State& state) { runFrames(state, "engine"); }
void SpritesRawGL(benchmark::State& state) { runFrames(state, "raw"); }
void SpritesRawGLColoured(benchmark::State& state) { runFrames(state, "raw-coloured"); }

// The three sprite counts testsprite2 is compared at, each timed in wall time.
void spriteCounts(benchmark::internal::Benchmark* bench) {
    bench->ArgName("sprites")->Arg(1000)->Arg(10000)->Arg(50000);
    bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(SpritesEngine)->Apply(spriteCounts);
BENCHMARK(SpritesRawGL)->Apply(spriteCounts);
BENCHMARK(SpritesRawGLColoured)->Apply(spriteCounts);

}  // namespace

int main(int argc, char** argv) {
    size_t sprites = 0;
    double seconds = 20;
    std::string mode = "engine";
    std::string icon = kDefaultIcon;
    std::string snapshot;
    long frameLimit = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--sprites") {
            sprites = std::strtoul(argv[i + 1], nullptr, 10);
        } else if (flag == "--seconds") {
            seconds = std::strtod(argv[i + 1], nullptr);
        } else if (flag == "--mode") {
            mode = argv[i + 1];
        } else if (flag == "--icon") {
            icon = argv[i + 1];
        } else if (flag == "--frames") {
            frameLimit = std::strtol(argv[i + 1], nullptr, 10);
        } else if (flag == "--snapshot") {
            snapshot = argv[i + 1];
        }
    }
    if (sprites > 0) return runAlone(sprites, seconds, frameLimit, mode, icon, snapshot);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
