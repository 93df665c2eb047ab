/*
 * Draws a scene's interface and its 3D labels into an ImGui draw list. DrawScene works from back
 * to front: 3D texts, then the laid-out elements with their images, texts and caret, then the open
 * dropdown lists. Positions are screen pixels with y up until Frame flips them for the list.
 * Control tints are gathered before any image is drawn, because DrawPicture looks them up by
 * image. The list stores bare texture pointers, so the caller's texture vector has to live until
 * the list has been rendered. CaretIndexAt shares its field layout with the caret drawing, which
 * keeps a click and the caret in agreement.
 */
#include "engine/ui/CanvasDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UILayout.h"

namespace engine::ui {
namespace {

constexpr float kPi = 3.14159265358979f;

// Clamping comes first because a channel outside 0..255 would spill into its neighbours once
// packed; 0.5 becomes 127.5 and rounds to 128.
ImU32 Packed(const Color& c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// One frame's drawing: screen pixels with y up, turned into the draw list's y down.
struct Frame {
  ImDrawList& list;
  float height;
  std::vector<std::shared_ptr<const Texture>>& textures;
  // Filled from the controls before drawing starts; an image with no entry keeps its own colour.
  std::unordered_map<const Image*, Color> tints;
  // The image being drawn turns about this point (a gauge's needle), counter-clockwise.
  Vec2 turnAbout{0, 0};
  float turnCos = 1;
  float turnSin = 0;

  ImVec2 At(float x, float y) const { return ImVec2(x, height - y); }
  ImVec2 Turned(Vec2 p) const {
    // The exact comparison is enough, since the unturned state is set from the literals 1 and 0
    // and not computed.
    if (turnSin == 0 && turnCos == 1) return At(p.x, p.y);
    const Vec2 d = p - turnAbout;
    return At(turnAbout.x + turnCos * d.x - turnSin * d.y, turnAbout.y + turnSin * d.x + turnCos * d.y);
  }
};

// ---- texts ---------------------------------------------------------------------------

struct Line {
  // Both ends point into the string that was broken up, so that string must outlive any drawing of
  // the line.
  const char* begin;
  const char* end;
  float width;
};

// Steps over one UTF-8 character: the lead byte, then the continuation bytes of the form 10xxxxxx.
// The bytes C3 A9 are passed in one step, so a forced break doesn't split a character.
const char* NextCharacter(const char* at, const char* end) {
  ++at;
  while (at < end && (static_cast<unsigned char>(*at) & 0xC0) == 0x80) ++at;
  return at;
}

// Splits at newlines first and then, if wrapWidth is above 0, wraps each paragraph by words. The
// inner loop runs at least once per paragraph, so a blank line takes up its height: "a", an empty
// line and "b" give three lines.
std::vector<Line> BreakLines(ImFont* font, float size, const std::string& text, float wrapWidth) {
  std::vector<Line> lines;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  const float scale = size / font->FontSize;
  while (true) {
    const char* paragraphEnd = std::find(at, end, '\n');
    do {
      const char* cut = paragraphEnd;
      if (wrapWidth > 0) {
        cut = font->CalcWordWrapPositionA(scale, at, paragraphEnd, wrapWidth);
        if (cut <= at) cut = NextCharacter(at, paragraphEnd);  // a word wider than the box still shows
      }
      // Spaces at a break are left out of the measured width, otherwise centred and right-aligned
      // lines would sit too far left. Those that follow the break are skipped too, so the next
      // line starts with a visible character.
      const char* shownEnd = cut;
      while (shownEnd > at && shownEnd[-1] == ' ') --shownEnd;
      lines.push_back({at, shownEnd, font->CalcTextSizeA(size, FLT_MAX, 0, at, shownEnd).x});
      at = cut;
      while (at < paragraphEnd && *at == ' ') ++at;
    } while (at < paragraphEnd);
    if (paragraphEnd == end) break;
    at = paragraphEnd + 1;
  }
  return lines;
}

struct TextLook {
  float size = 14;  // pixels
  bool bold = false;
  Color color = Color::White();
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool outline = false;
  bool shadow = false;
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectPixels{1, -1};
  bool wrap = true;
};

// Both helpers rely on the anchors being numbered row by row, three to a row: value 5 is column 2,
// row 1.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

// Where a text's first line starts, and each line's x, inside `rect` (screen, y up).
struct PlacedText {
  ImFont* font = nullptr;
  std::vector<Line> lines;
  std::vector<float> x;
  float top = 0;  // screen y of the first line's top
};

// Lines are stacked one text size apart and the block is set against the rectangle by row. With y
// 100, height 50 and two lines of size 10 the block is 20 high, so its top is at 150 for upper,
// 135 for middle and 120 for lower.
PlacedText Place(const std::string& text, const TextLook& look, const Rect& rect) {
  PlacedText placed;
  placed.font = UIFonts::Pick(look.size, look.bold, text);
  placed.lines = BreakLines(placed.font, look.size, text, look.wrap ? rect.width : 0);
  const float block = look.size * static_cast<float>(placed.lines.size());
  const int row = Row(look.alignment);
  const float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + (rect.height + block) / 2 : rect.y + block;
  // Whole pixels keep the glyphs from being blurred by sampling between texels.
  placed.top = std::round(top);
  for (const Line& line : placed.lines) {
    const int column = Column(look.alignment);
    // A line wider than the rectangle isn't cut: centred, it hangs over equally on both sides. The
    // zero-sized box used for 3D texts depends on this.
    const float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - line.width) / 2 : rect.x + rect.width - line.width;
    placed.x.push_back(std::round(x));
  }
  return placed;
}

// The offset, with y up, shifts the whole text, so outline and shadow copies reuse one placement
// without breaking the lines again.
void DrawLines(Frame& frame, const PlacedText& placed, float size, Vec2 offset, const Color& color) {
  const ImU32 packed = Packed(color);
  for (size_t k = 0; k < placed.lines.size(); ++k) {
    const float y = placed.top - size * static_cast<float>(k);
    frame.list.AddText(placed.font, size, frame.At(placed.x[k] + offset.x, y + offset.y), packed, placed.lines[k].begin,
                       placed.lines[k].end);
  }
}

void DrawText(Frame& frame, const std::string& text, const TextLook& look, const Rect& rect) {
  if (text.empty() || look.size <= 0) return;
  const PlacedText placed = Place(text, look, rect);
  Color effect = look.effectColor;
  // The effect fades along with the text: an effect alpha of 0.5 under a text alpha of 0.4 is
  // drawn at 0.2.
  effect.a *= look.color.a;
  // Outline wins when both effects are set. It is eight copies around the text at one distance,
  // the larger effect component but at least a pixel. Copies go down first so that the text itself
  // covers them.
  if (look.outline) {
    const float d = std::max(1.0f, std::max(std::fabs(look.effectPixels.x), std::fabs(look.effectPixels.y)));
    const Vec2 around[] = {{-d, -d}, {0, -d}, {d, -d}, {-d, 0}, {d, 0}, {-d, d}, {0, d}, {d, d}};
    for (const Vec2& o : around) DrawLines(frame, placed, look.size, o, effect);
  } else if (look.shadow) {
    DrawLines(frame, placed, look.size, look.effectPixels, effect);
  }
  DrawLines(frame, placed, look.size, {0, 0}, look.color);
}

TextLook LookOf(const Text& text, float scale) {
  TextLook look;
  look.size = static_cast<float>(text.fontSize) * scale;
  look.bold = text.bold;
  look.color = text.color;
  look.alignment = text.alignment;
  look.outline = text.outline;
  look.shadow = text.shadow;
  look.effectColor = text.effectColor;
  look.effectPixels = text.effectDistance * scale;
  look.wrap = text.wrap;
  return look;
}

// The size a text with a smallest size of its own is drawn at in `width` pixels: its own,
// or smaller (not below the smallest) so that its longest line fits.
float FittedSize(const Text& text, float size, float scale, float width) {
  const float smallest = static_cast<float>(text.minFontSize) * scale;
  // Fitting is off without a positive minimum, and there is nothing to gain when the minimum
  // already reaches the wanted size.
  if (text.minFontSize <= 0 || smallest >= size || width <= 0 || text.text.empty()) return size;
  ImFont* font = UIFonts::Pick(size, text.bold, text.text);
  float longest = 0;
  // Wrap width 0 breaks at newlines only, so the longest line is measured unwrapped.
  for (const Line& line : BreakLines(font, size, text.text, 0)) longest = std::max(longest, line.width);
  // Past this point the size shrinks in proportion: size 40 with a longest line of 400 in a width
  // of 300 gives 40 * 300 / 400 * 0.98 = 29.4, floored to 29. If the minimum is larger it wins,
  // and the text may still be too wide.
  if (longest <= width) return size;
  // Glyph widths scale with the size, up to the rounding of the baked size drawn from.
  return std::max(smallest, std::floor(size * width / longest * 0.98f));
}

// ---- images --------------------------------------------------------------------------

struct Vertex {
  Vec2 position;  // screen, y up
  Vec2 uv;
};

// A polygon fanned from its first point, textured (uv from 0..1 of the image rect) or not.
void DrawPolygon(Frame& frame, const std::vector<Vertex>& points, ImTextureID texture, ImU32 color) {
  if (points.size() < 3) return;
  const bool textured = texture != nullptr;
  // Untextured shapes sample the font atlas's white pixel, so they need no texture change of their
  // own and the vertex colour comes out unaltered.
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  if (textured) frame.list.PushTextureID(texture);
  const int count = static_cast<int>(points.size());
  // The reserved counts must match exactly what is written below. A fan of n points has n - 2
  // triangles, so a quad takes 6 indices and 4 vertices.
  frame.list.PrimReserve((count - 2) * 3, count);
  // Read after PrimReserve, which may restart the vertex numbering, and before PrimWriteVtx, which
  // advances it.
  const ImDrawIdx base = static_cast<ImDrawIdx>(frame.list._VtxCurrentIdx);
  for (const Vertex& p : points) {
    // Textures keep their first row at v = 0, the bottom of the picture.
    const ImVec2 uv = textured ? ImVec2(p.uv.x, p.uv.y) : white;
    frame.list.PrimWriteVtx(frame.Turned(p.position), uv, color);
  }
  for (int k = 1; k + 1 < count; ++k) {
    frame.list.PrimWriteIdx(base);
    frame.list.PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
    frame.list.PrimWriteIdx(static_cast<ImDrawIdx>(base + k + 1));
  }
  if (textured) frame.list.PopTextureID();
}

// The same fractions give the position and the texture coordinate, so a partial quad crops the
// picture instead of squeezing it: a horizontal fill of 0.25 shows the left quarter at its normal
// proportions.
Vertex Corner(const Rect& r, float u, float v) { return {{r.x + r.width * u, r.y + r.height * v}, {u, v}}; }

std::vector<Vertex> Quad(const Rect& r, float u0, float v0, float u1, float v1) {
  return {Corner(r, u0, v0), Corner(r, u1, v0), Corner(r, u1, v1), Corner(r, u0, v1)};
}

// The part of the rectangle a radial fill shows: a fan from the centre that starts at the
// origin's side and sweeps `amount` of a turn.
std::vector<Vertex> RadialFill(const Rect& r, float amount, int origin, bool clockwise) {
  const float startAngles[] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
  const float start = startAngles[std::clamp(origin, 0, 3)];
  // With y up a positive angle runs counter-clockwise, hence the minus for clockwise.
  const float sweep = amount * 2 * kPi * (clockwise ? -1.0f : 1.0f);
  auto along = [&](float angle) {
    // Where the ray from the centre at this angle leaves the rectangle, in 0..1 of it.
    const float c = std::cos(angle), s = std::sin(angle);
    // The ray stops at whichever side it meets first. An axis-parallel ray never meets the other
    // pair, so that distance becomes FLT_MAX instead of a division by zero. At 45 degrees both are
    // about 0.707 and the point is the corner (1, 1). Since this is done in fractions, the corners
    // sit at odd multiples of 45 degrees for any aspect ratio.
    const float tx = std::fabs(c) > 1e-6f ? 0.5f / std::fabs(c) : FLT_MAX;
    const float ty = std::fabs(s) > 1e-6f ? 0.5f / std::fabs(s) : FLT_MAX;
    const float t = std::min(tx, ty);
    return Corner(r, 0.5f + c * t, 0.5f + s * t);
  };
  std::vector<float> angles{start};
  // The corners inside the sweep, in sweep order, keep the edges straight.
  const float cornerAngles[] = {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4};
  std::vector<float> inside;
  for (float corner : cornerAngles) {
    float d = clockwise ? start - corner : corner - start;  // how far along the sweep
    while (d <= 0) d += 2 * kPi;
    while (d > 2 * kPi) d -= 2 * kPi;
    // A corner lying exactly at the end of the sweep is left out, because the end point added
    // below already covers it.
    if (d < std::fabs(sweep)) inside.push_back(d);
  }
  std::sort(inside.begin(), inside.end());
  for (float d : inside) angles.push_back(clockwise ? start - d : start + d);
  // A clockwise quarter from the top runs from 90 to 0 degrees and passes the corner at 45, so the
  // fan is the centre, the top middle, the top right corner and the right middle.
  angles.push_back(start + sweep);
  // A fan from the centre covers the shape even when it is more than half a turn.
  std::vector<Vertex> fan{Corner(r, 0.5f, 0.5f)};
  for (float angle : angles) fan.push_back(along(angle));
  return fan;
}

// Nine pieces: corners at their size, edges stretched along, the middle both ways. Borders
// wider than the rectangle shrink together so the corners meet.
void DrawSliced(Frame& frame, const Image& image, const Texture& sprite, const Rect& r, float scale, ImTextureID texture,
                ImU32 color) {
  const float w = static_cast<float>(sprite.width()), h = static_cast<float>(sprite.height());
  // Borders are in sprite pixels, ordered left, bottom, right, top. On screen they grow with the
  // canvas scale, while the texture coordinates below use them unscaled against the sprite's size.
  float left = image.border.x * scale, bottom = image.border.y * scale, right = image.border.z * scale, top = image.border.w * scale;
  // Two borders of 30 in a width of 40 are both multiplied by 2/3 and become 20. The texture
  // coordinates don't shrink with them, so the corner art is squeezed, not cropped.
  const float fitX = left + right > r.width && left + right > 0 ? r.width / (left + right) : 1;
  const float fitY = bottom + top > r.height && bottom + top > 0 ? r.height / (bottom + top) : 1;
  left *= fitX, right *= fitX, bottom *= fitY, top *= fitY;
  const float xs[] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
  const float ys[] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
  const float us[] = {0, image.border.x / w, 1 - image.border.z / w, 1};
  const float vs[] = {0, image.border.y / h, 1 - image.border.w / h, 1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Pieces without extent are dropped, such as the middle column when the borders meet or an
      // edge whose border is 0.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      DrawPolygon(frame, {{{xs[i], ys[j]}, {us[i], vs[j]}}, {{xs[i + 1], ys[j]}, {us[i + 1], vs[j]}},
                          {{xs[i + 1], ys[j + 1]}, {us[i + 1], vs[j + 1]}}, {{xs[i], ys[j + 1]}, {us[i], vs[j + 1]}}},
                  texture, color);
    }
  }
}

void DrawPicture(Frame& frame, const Image& image, const Rect& r, float scale, ImTextureID& texture);

void DrawShine(Frame& frame, const Image& image, const Rect& r, ImTextureID texture);

void DrawImage(Frame& frame, const Image& image, const Rect& r, float scale) {
  // DrawPicture fills this in when a sprite loads. It stays null otherwise, and the shine is then
  // a plain band with no sprite shape to follow.
  ImTextureID texture = nullptr;
  DrawPicture(frame, image, r, scale, texture);
  DrawShine(frame, image, r, texture);
}

void DrawPicture(Frame& frame, const Image& image, const Rect& r, float scale, ImTextureID& texture) {
  Color color = image.color;
  if (auto tint = frame.tints.find(&image); tint != frame.tints.end()) color = Times(color, tint->second);
  if (color.a <= 0) return;
  const Texture* sprite = nullptr;
  if (!image.sprite.empty()) {
    // A sprite that fails to load leaves the pointer null, and the image is drawn as a plain
    // coloured shape.
    if (auto loaded = Texture::Load(image.sprite)) {
      sprite = loaded.get();
      // The texture id handed to ImGui is the address of the Texture object, so whatever renders
      // the list has to read it that way.
      texture = const_cast<Texture*>(sprite);
      // Moving the shared pointer doesn't move the texture, so `sprite` stays valid and the vector
      // now keeps it alive.
      frame.textures.push_back(std::move(loaded));
    }
  }
  const ImU32 packed = Packed(color);
  // A sliced image without a sprite has no border art to keep and falls through to the plain quad.
  if (image.imageType == ImageType::Sliced && sprite) {
    DrawSliced(frame, image, *sprite, r, scale, texture, packed);
    return;
  }
  if (image.imageType != ImageType::Filled) {
    DrawPolygon(frame, Quad(r, 0, 0, 1, 1), texture, packed);
    return;
  }
  const float amount = image.fillAmount();
  if (amount <= 0) return;
  switch (image.fillMethod) {
    case FillMethod::Horizontal:
      // Origin 1 fills from the right, any other value from the left; the vertical case treats top
      // and bottom the same way.
      if (image.fillOrigin == 1) DrawPolygon(frame, Quad(r, 1 - amount, 0, 1, 1), texture, packed);
      else DrawPolygon(frame, Quad(r, 0, 0, amount, 1), texture, packed);
      break;
    case FillMethod::Vertical:
      if (image.fillOrigin == 1) DrawPolygon(frame, Quad(r, 0, 1 - amount, 1, 1), texture, packed);
      else DrawPolygon(frame, Quad(r, 0, 0, 1, amount), texture, packed);
      break;
    case FillMethod::Radial360:
      // A full turn would have its first and last ray coincide, so the plain quad stands in for
      // the fan.
      if (amount >= 1) DrawPolygon(frame, Quad(r, 0, 0, 1, 1), texture, packed);
      else DrawPolygon(frame, RadialFill(r, amount, image.fillOrigin, image.fillClockwise), texture, packed);
      break;
  }
}

// A "UI/Shine" material's band: a slanted strip of light, brightest along its middle and fading
// to nothing at its sides, kept inside the picture (and its sprite's shape).
void DrawShine(Frame& frame, const Image& image, const Rect& r, ImTextureID texture) {
  const Material* material = image.material.get();
  if (!material || material->shader->name() != "UI/Shine") return;
  const float width = material->GetFloat("_Width");
  if (width <= 0 || r.width <= 0 || r.height <= 0) return;
  const Color light = material->GetColor("_Color");
  // The controller value places the band's middle across the picture, 0 at the left edge and 1 at
  // the right. For a picture 200 wide starting at x 0, a width of 0.2 and a controller of 0.5 give
  // a band from 80 to 120.
  const float centre = r.x + r.width * material->GetFloat("_TimeController");
  const float half = r.width * width / 2;
  // Half of the slant goes to each end: at height 100 the top edge is shifted 17.5 to the right
  // and the bottom edge 17.5 to the left.
  const float slant = r.height * 0.35f;
  const float xs[] = {centre - half, centre, centre + half};
  // The sides keep the light's own red, green and blue with alpha 0, so only the opacity fades and
  // the edges don't darken.
  const ImU32 colours[] = {Packed({light.r, light.g, light.b, 0}), Packed(light), Packed({light.r, light.g, light.b, 0})};
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  auto uv = [&](float x, float y) {
    // Mapping the band onto the picture's own coordinates lets the sprite's transparency cut the
    // light. Points beyond the picture get coordinates outside 0..1, but the clip rectangle hides
    // them.
    return texture ? ImVec2((x - r.x) / r.width, (y - r.y) / r.height) : white;
  };
  const ImVec2 clipMin = frame.At(r.x, r.y + r.height), clipMax = frame.At(r.x + r.width, r.y);
  frame.list.PushClipRect(clipMin, clipMax, true);
  if (texture) frame.list.PushTextureID(texture);
  // Three columns of two vertices make two strips, each of two triangles: 6 vertices and 12
  // indices.
  frame.list.PrimReserve(12, 6);
  const ImDrawIdx base = static_cast<ImDrawIdx>(frame.list._VtxCurrentIdx);
  for (int k = 0; k < 3; ++k) {
    const float bottom = xs[k] - slant / 2, top = xs[k] + slant / 2;
    frame.list.PrimWriteVtx(frame.At(bottom, r.y), uv(bottom, r.y), colours[k]);
    frame.list.PrimWriteVtx(frame.At(top, r.y + r.height), uv(top, r.y + r.height), colours[k]);
  }
  for (int k = 0; k < 2; ++k) {
    // Vertices were written bottom then top for each column, so a and b are this column and c and
    // d the next.
    const ImDrawIdx a = static_cast<ImDrawIdx>(base + 2 * k), b = static_cast<ImDrawIdx>(a + 1);
    const ImDrawIdx c = static_cast<ImDrawIdx>(a + 2), d = static_cast<ImDrawIdx>(a + 3);
    for (ImDrawIdx index : {a, c, d, a, d, b}) frame.list.PrimWriteIdx(index);
  }
  if (texture) frame.list.PopTextureID();
  frame.list.PopClipRect();
}

// ---- controls drawn by the toolkit itself ---------------------------------------------

// A field's one line of text as its text component lays it out.
struct FieldLine {
  TextLook look;
  PlacedText placed;
  const std::string* text = nullptr;
  // The offset counts bytes from the start of the text and should fall between characters; the x
  // is the line's start plus the width of everything before it.
  float XAt(int offset) const {
    return placed.x[0] + placed.font->CalcTextSizeA(look.size, FLT_MAX, 0, text->data(), text->data() + offset).x;
  }
};

bool LayOutField(const InputField& field, float width, float height, FieldLine& out) {
  const Text* shown = field.textComponent.get();
  // Without an active text component there is no place to put a caret, and callers must not use
  // `out` after a false.
  if (!shown || !shown->object().activeInHierarchy()) return false;
  const Canvas* canvas = UILayout::CanvasOf(shown->object());
  const float scale = canvas ? canvas->ScaleFactor(width, height) : 1;
  out.look = LookOf(*shown, scale);
  out.look.wrap = false;  // a field is one line
  out.text = &field.text();
  // An empty text still has a line for the caret to stand on.
  out.placed = Place(out.text->empty() ? std::string(" ") : *out.text, out.look, UILayout::ScreenRect(shown->object(), width, height));
  if (out.text->empty()) {
    const float column = static_cast<float>(Column(out.look.alignment));
    out.placed.x[0] = std::round(out.placed.x[0] + out.placed.lines[0].width * column / 2);
  }
  return !out.placed.lines.empty();
}

void DrawCaret(Frame& frame, const InputField& field, float width, float height) {
  FieldLine line;
  if (!LayOutField(field, width, height, line)) return;
  // Recovers the canvas scale from the pixel size already computed; the lower bound of 1 avoids
  // dividing by a zero font size.
  const float scale = line.look.size / static_cast<float>(std::max(1, field.textComponent->fontSize));
  auto xAt = [&](int offset) { return line.XAt(offset); };
  const float top = line.placed.top, bottom = line.placed.top - line.look.size;
  if (field.selectionStart() != field.selectionEnd()) {
    frame.list.AddRectFilled(frame.At(xAt(field.selectionStart()), top), frame.At(xAt(field.selectionEnd()), bottom),
                             Packed(field.selectionColor));
  }
  // The caret blinks twice a second of real time, so it shows while the game is paused.
  if (std::fmod(Time::unscaledTime(), 1.0f) < 0.5f) {
    // Rounded to a whole pixel and at least one pixel wide, so a small canvas scale can't make the
    // caret vanish.
    const float x = std::round(xAt(field.caretPosition()));
    frame.list.AddRectFilled(frame.At(x, top), frame.At(x + std::max(1.0f, scale * 1.5f), bottom),
                             Packed(field.textComponent->color));
  }
}

void DrawOpenList(Frame& frame, const Dropdown& dropdown, float width, float height) {
  const Rect own = UILayout::ScreenRect(dropdown.object(), width, height);
  const Canvas* canvas = UILayout::CanvasOf(dropdown.object());
  const float scale = canvas ? canvas->ScaleFactor(width, height) : 1;
  const Text* caption = dropdown.captionText.get();
  TextLook look;
  // The list follows the caption's font size, or 14 units when the dropdown has no caption.
  look.size = static_cast<float>(caption ? caption->fontSize : 14) * scale;
  look.color = dropdown.itemTextColor;
  look.alignment = TextAnchor::MiddleLeft;
  look.wrap = false;
  const int count = static_cast<int>(dropdown.options.size());
  for (int k = 0; k < count; ++k) {
    const Rect item = Dropdown::ItemRect(own, k, count);
    const Color back = k == dropdown.value() ? dropdown.selectedItemColor : dropdown.listColor;
    frame.list.AddRectFilled(frame.At(item.x, item.y + item.height), frame.At(item.x + item.width, item.y), Packed(back));
    const float pad = 10 * scale;
    // The padding is taken from both sides: an item 200 pixels wide at scale 2 leaves 160 for its
    // text.
    DrawText(frame, dropdown.options[k], look, {item.x + pad, item.y, item.width - 2 * pad, item.height});
  }
}

// ---- 3D texts -------------------------------------------------------------------------

void DrawTextMeshes(Frame& frame, const Scene& scene, float width, float height) {
  std::vector<Camera*> cameras;
  for (Camera* camera : scene.FindComponents<Camera>()) {
    // Cameras that draw into a texture are left out, since these labels go straight to the screen.
    if (camera->enabled() && !camera->targetTexture) cameras.push_back(camera);
  }
  // Labels of a higher-depth camera are added later and so land on top; the stable sort keeps the
  // scene's order between equal depths.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  const auto meshes = scene.FindComponents<TextMesh>();
  for (Camera* camera : cameras) {
    const Vec4 view = camera->pixelRect();
    struct Placed {
      const TextMesh* mesh;
      Vec3 screen;
      float pixelsPerMetre;
    };
    std::vector<Placed> placed;
    for (const TextMesh* mesh : meshes) {
      if (!mesh->enabled() || mesh->text.empty()) continue;
      // Each layer is one bit of the mask: layer 3 is tested against the value 8.
      if ((camera->cullingMask & (1 << mesh->object().layer)) == 0) continue;
      const Vec3 screen = camera->WorldToScreenPoint(mesh->transform().position());
      if (screen.z <= camera->nearClipPlane || screen.z >= camera->farClipPlane) continue;
      // Dividing by 360 instead of 180 also halves the angle. For a 60 degree view 720 pixels
      // high, a label at depth 10 gets 720 / (2 * 10 * 0.577), about 62 pixels per metre. An
      // orthographic size of 5 gives 72 at any depth.
      const float tanHalf = std::tan(camera->fieldOfView * kPi / 360);
      const float pixelsPerMetre = camera->orthographic ? view.w / (2 * camera->orthographicSize) : view.w / (2 * screen.z * tanHalf);
      placed.push_back({mesh, screen, pixelsPerMetre});
    }
    // Far ones first, so near labels cover them.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.screen.z > b.screen.z; });
    // The view rectangle is measured from the bottom, so its upper edge becomes the clip minimum
    // after the flip. The clip keeps a label from running into another camera's part of the
    // screen.
    frame.list.PushClipRect(ImVec2(view.x, height - view.y - view.w), ImVec2(view.x + view.z, height - view.y), true);
    for (const Placed& p : placed) {
      TextLook look;
      look.size = p.mesh->lineHeight * p.pixelsPerMetre;
      // Text under 2 pixels high would be an unreadable smudge, so it is dropped.
      if (look.size < 2) continue;
      look.bold = p.mesh->bold;
      look.color = p.mesh->color;
      look.alignment = p.mesh->anchor;
      look.outline = p.mesh->outline;
      look.effectColor = p.mesh->effectColor;
      // The outline is a sixteenth of the text size, 2 pixels at size 32. DrawText takes the
      // larger component, so the zero in y doesn't matter.
      look.effectPixels = {std::max(1.0f, look.size / 16), 0};
      look.wrap = false;
      // A zero-sized box at the point: the anchor says which part of the text sits on it.
      DrawText(frame, p.mesh->text, look, {p.screen.x, p.screen.y, 0, 0});
    }
    frame.list.PopClipRect();
  }
  (void)width;
}

}  // namespace

// Returns a byte offset into the text, judged by x alone; a point above or below the line still
// finds its nearest column. An empty field or one that can't be laid out gives 0.
int CanvasDrawer::CaretIndexAt(const InputField& field, Vec2 screenPoint, float width, float height) {
  FieldLine line;
  if (field.text().empty() || !LayOutField(field, width, height, line)) return 0;
  // The boundary between characters nearest to the point.
  const std::string& text = field.text();
  int best = 0;
  float bestDistance = FLT_MAX;
  // The end of the text is a candidate too, so a click past the last character puts the caret
  // after it.
  for (int k = 0; k <= static_cast<int>(text.size()); ++k) {
    // Continuation bytes are passed over, so the result doesn't land inside a multi-byte
    // character.
    if (k < static_cast<int>(text.size()) && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
    const float distance = std::fabs(line.XAt(k) - screenPoint.x);
    // On an exact tie the earlier boundary is kept.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
    }
  }
  return best;
}

void CanvasDrawer::DrawScene(const Scene& scene, float width, float height, ImDrawList& list,
                             std::vector<std::shared_ptr<const Texture>>& textures) {
  // Comes before the first text is placed, as placing one picks its font from UIFonts.
  UIFonts::Ensure();
  Frame frame{list, height, textures, {}};
  DrawTextMeshes(frame, scene, width, height);
  for (const Selectable* control : scene.FindComponents<Selectable>()) {
    // If two controls share a graphic, the later one's tint replaces the earlier one's.
    if (const Image* graphic = control->Graphic()) frame.tints[graphic] = control->CurrentTint();
  }
  const InputField* editing = EventSystem::instance ? EventSystem::instance->focusedField() : nullptr;
  for (const LaidOutElement& element : UILayout::DrawOrder(scene, width, height)) {
    const SceneObject& object = *element.object;
    if (const auto* image = object.GetComponent<Image>(); image && image->enabled()) {
      // Images turn with their object's angle about the screen axis, about their pivot.
      const float turn = object.transform().localEulerAngles().z * kPi / 180;
      // Below this angle the frame keeps its identity turn, and Turned takes the short way.
      if (std::fabs(turn) > 1e-5f) {
        const auto* rect = object.GetComponent<RectTransform>();
        const Vec2 pivot = rect ? rect->pivot : Vec2{0.5f, 0.5f};
        // The pivot is a fraction of the rectangle: (0.5, 0) on one 100 wide at x 40 turns about x
        // 90 on its bottom edge.
        frame.turnAbout = {element.screen.x + element.screen.width * pivot.x, element.screen.y + element.screen.height * pivot.y};
        frame.turnCos = std::cos(turn);
        frame.turnSin = std::sin(turn);
      }
      DrawImage(frame, *image, element.screen, element.scale);
      // Reset here, or the next image without an angle of its own would inherit this turn.
      frame.turnCos = 1;
      frame.turnSin = 0;
    }
    // Drawn after the image, so an object that has both shows its text on top.
    if (const auto* text = object.GetComponent<Text>(); text && text->enabled()) {
      TextLook look = LookOf(*text, element.scale);
      look.size = FittedSize(*text, look.size, element.scale, element.screen.width);
      DrawText(frame, text->text, look, element.screen);
    }
    // Requires both the event system's choice and the field's own focus, so at most one field
    // shows a caret.
    if (const auto* field = object.GetComponent<InputField>(); field && field == editing && field->focused()) {
      DrawCaret(frame, *field, width, height);
    }
  }
  // A separate pass after all elements, so an open list covers even those drawn later than its
  // dropdown.
  for (const Dropdown* dropdown : scene.FindComponents<Dropdown>()) {
    if (dropdown->expanded()) DrawOpenList(frame, *dropdown, width, height);
  }
}

}  // namespace engine::ui
