// Filling a TrueType font atlas with 3,500 common Chinese characters at 24 pixels, in
// WenQuanYi Micro Hei, through the headless GL context: time per fill and per glyph
// (items/s). The characters are the first 3,500 of the 3,755 GB2312 level-1 hanzi (rows
// 0xB0 to 0xD7, the commonly used set), decoded from GB2312 with iconv.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Configuration.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/renderer/text/FontFreeType.h"

namespace {

constexpr int kCharacters = 3500;
constexpr float kFontSize = 24;
const char* const kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::u16string commonHanzi() {
    std::string gb;
    for (int row = 0xB0; row <= 0xD7 && gb.size() < 2 * kCharacters; ++row) {
        for (int cell = 0xA1; cell <= 0xFE && gb.size() < 2 * kCharacters; ++cell) {
            if (row == 0xD7 && cell > 0xF9) break;  // the level ends at D7F9
            gb += static_cast<char>(row);
            gb += static_cast<char>(cell);
        }
    }
    std::u16string text(gb.size(), u'\0');
    iconv_t cd = iconv_open("UTF-16LE", "GB2312");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char* in = &gb[0];
    size_t inLeft = gb.size();
    char* out = reinterpret_cast<char*>(&text[0]);
    size_t outLeft = text.size() * 2;
    iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    text.resize(text.size() - outLeft / 2);
    return text;
}

struct Context {
    std::unique_ptr<engine::ES2Renderer> surface;
    bool init() {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        surface = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                              engine::ES2Renderer::kColorRGBA8);
        if (!surface || !surface->resizeTo(16, 16)) return false;
        engine::Configuration::getInstance()->gatherGPUInfo();
        return true;
    }
};

void BM_FillAtlasWithCommonHanzi(benchmark::State& state) {
    static Context context;
    static const bool ready = context.init();
    static const std::u16string text = commonHanzi();
    if (!ready || text.size() != kCharacters) {
        state.SkipWithError("no GL context or no iconv GB2312");
        return;
    }
    // Keeps the 5 MB font file in the font-data cache between fills, as a running game would.
    engine::FontFreeType* keeper = engine::FontFreeType::create(
        kFontPath, kFontSize, engine::GlyphCollection::DYNAMIC, nullptr);
    if (keeper == nullptr) {
        state.SkipWithError("WenQuanYi Micro Hei is not installed");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        engine::FontFreeType* font = engine::FontFreeType::create(
            kFontPath, kFontSize, engine::GlyphCollection::DYNAMIC, nullptr);
        engine::FontAtlas* atlas = font->createFontAtlas();
        benchmark::DoNotOptimize(atlas->prepareLetterDefinitions(text));
        pages = atlas->getCurrentPage() + 1;
        atlas->release();
    }
    keeper->release();
    state.SetItemsProcessed(state.iterations() * kCharacters);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_FillAtlasWithCommonHanzi)->Unit(benchmark::kMillisecond);

}  // namespace
