#pragma once
// The description of a system-font text that Texture2D::initWithString hands to the
// platform's text drawing (Device::getTextureDataForText), and the text alignments.

#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace engine {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0;
    float _shadowOpacity = 0;  // 0 to 1
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B::BLACK;
    uint8_t _strokeAlpha = 255;
    float _strokeSize = 0;
};

struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0;  // points
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    Size _dimensions;  // 0 means unconstrained
    Color3B _fontFillColor = Color3B::WHITE;
    uint8_t _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
};

}  // namespace engine
