// Drawing one 40-character line of mixed Chinese and Latin text with the system font, as a
// label's texture would be made: time per call, and per glyph ("per_glyph", inverted rate).
// With and without the stroke, which rasterises every glyph a second time.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/StringUtf8.h"
#include "engine/platform/linux/SystemFontRenderer.h"

namespace {

// 19 Chinese characters and punctuation marks, 21 Latin letters, digits and spaces.
constexpr const char* kLine = "欢迎来到斗地主游戏大厅，祝您好运连连！Welcome Landlord 2024";
constexpr int kFontSize = 24;

int characterCount(const char* text) {
    std::u16string units;
    engine::StringUtils::UTF8ToUTF16(text, units);
    return static_cast<int>(units.size());
}

void drawLine(benchmark::State& state, bool stroke) {
    engine::SystemFontRenderer renderer;
    engine::FontDefinition definition;
    definition._fontName = "Helvetica";
    definition._fontSize = kFontSize;
    definition._stroke._strokeEnabled = stroke;
    definition._stroke._strokeSize = 2.0f;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    // Opening the faces is a one-time cost of the first label, not of every call.
    renderer.drawText(kLine, definition, engine::Device::TextAlign::CENTER, width, height,
                      premultiplied);
    for (auto _ : state) {
        engine::Data pixels = renderer.drawText(
            kLine, definition, engine::Device::TextAlign::CENTER, width, height, premultiplied);
        benchmark::DoNotOptimize(pixels.getBytes());
    }
    state.counters["glyphs"] = characterCount(kLine);
    state.counters["per_glyph"] =
        benchmark::Counter(characterCount(kLine), benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

void BM_SystemFontLine(benchmark::State& state) { drawLine(state, false); }
void BM_SystemFontLineStroked(benchmark::State& state) { drawLine(state, true); }

}  // namespace

BENCHMARK(BM_SystemFontLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SystemFontLineStroked)->Unit(benchmark::kMicrosecond);
