#pragma once
// The scroll bar's two built-in pictures as base64 PNG text (made by
// tools/make_scroll_bar_images.py): a 12 × 6 white dome whose transparency shapes the cap, and
// a 12 × 1 opaque white strip for the body; and the page indicator's 32 × 32 white disc.

namespace engine {
namespace ui {

extern const char* const kScrollBarCapImage;
extern const char* const kScrollBarBodyImage;
extern const char* const kPageIndicatorDotImage;

}  // namespace ui
}  // namespace engine
