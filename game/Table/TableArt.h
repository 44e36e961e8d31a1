#pragma once
// Sprites, buttons and labels of the tables' art, made so that missing art never stops a table
// from building: a sheet frame or character map that is not loaded gives one log line naming
// it and an empty node in its place, which draws nothing and takes every setter.
//
// Main thread only.

#include <string>

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine

// A sprite of the sprite-frame cache's frame `frameName`, or an empty sprite (logged).
engine::Sprite* createFrameSprite(const std::string& frameName);

// A button of the sprite-frame cache's frames for its normal, pressed and disabled states (an
// empty name leaves that state without a picture). A named frame that is not loaded is logged
// (one line each); a missing normal frame gives an empty button, a missing other one leaves
// its state without a picture. Never null.
engine::ui::Button* createFrameButton(const std::string& normal, const std::string& pressed,
                                      const std::string& disabled);

// A character-map label over `file` (cells of width × height points, the first cell showing
// `firstCharacter`), or an empty system-font label (logged).
engine::Label* createCharMapLabel(const std::string& file, int width, int height,
                                  char firstCharacter);

// printf-style formatting of one number into a frame or file name ("r%d.png", 7 -> "r7.png").
std::string formatName(const char* pattern, int number);
