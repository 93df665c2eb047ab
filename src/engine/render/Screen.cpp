/*
 * Holds one output size for the whole program, headless until SetSize replaces it and at least 1
 * each way.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {
namespace {
int screenWidth = Screen::kHeadlessWidth;
int screenHeight = Screen::kHeadlessHeight;
}  // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }

void Screen::SetSize(int width, int height) {
  screenWidth = std::max(width, 1);
  screenHeight = std::max(height, 1);
}

}  // namespace engine
