/*
 * Keeps a text label floating over a racer, decides each frame whether it shows, and keeps it
 * legible against the race HUD. Initialize places the label and attaches it to its target; until
 * both target and player are set, the per-frame update does nothing. Each update tests visibility,
 * refreshes the texts, switches the label's children on or off, then caps the size and steps the
 * fade. Sizing and fading start from values captured on their first run, so repeated frames do not
 * compound.
 */
#include "hud/RacerName.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "hud/RaceUI.h"
#include "race/RaceManager.h"

using engine::Vec3;

// Needs `target` set beforehand and leaves the label untouched without it. Position and heading
// are worked out in world terms, so both come before the parenting.
void RacerName::Initialize() {
  if (!target) return;
  engine::Transform& label = transform();
  const engine::Transform& racer = target->transform();
  // The offset is in world axes here; once parented the label turns with the racer.
  label.SetPosition(racer.position() + positionOffset);
  Vec3 angles = engine::math::ToEuler(label.rotation());
  // Only the heading is taken from the racer; the label keeps its own pitch and roll, so a racer
  // standing on a slope does not tilt it at this point.
  angles.y = engine::math::ToEuler(racer.rotation()).y;
  label.SetEulerAngles(angles);
  object().SetParent(target.get(), true);
  target_stats = target->GetComponent<Statistics>();
  player = scene().FindWithTag("Player");
}

// Measured from the label, not from the racer's origin, so positionOffset is part of the result.
// Without a player it is 0, which passes any non-negative distance limit.
float RacerName::GetDistanceFromPlayer() const {
  if (!player) return 0;
  return glm::distance(transform().position(), player->transform().position());
}

bool RacerName::IsPlayerAhead() const {
  if (!player || !target) return false;
  // In the player's own frame negative z is behind, whichever way the player faces in the world.
  return player->transform().InverseTransformPoint(target->transform().position()).z < 0;
}

// Reads `player` without a check in the rank test, so callers make sure it is set first, as
// OnUpdate does. The distance and behind-the-player tests apply to AlwaysDisplay too.
bool RacerName::IsVisible(float distance) const {
  if (distance > visibleDistance || IsPlayerAhead()) return false;
  if (displayMode == DisplayMode::AlwaysDisplay) return true;
  // Only the racer exactly one place ahead of the player.
  const Statistics* own = player->GetComponent<Statistics>();
  // With the player third, only the racer in second passes: 3 == 2 + 1.
  return own && target_stats && own->rank == target_stats->rank + 1;
}

void RacerName::OnUpdate() {
  if (!player || !target) return;
  const bool visible = IsVisible(GetDistanceFromPlayer());
  if (visible) Display();
  const RaceManager* manager = RaceManager::instance.get();
  const bool shown = manager && manager->_raceState == RaceManager::RaceState::Racing && visible;
  // Runs before the early return so that a label which stops qualifying is hidden in that same
  // frame.
  ShowParts(shown);
  if (!shown || engine::Graphics::drawsNothing()) return;
  // Comes before UnderHud, which builds its boxes from the line heights and positions set here.
  CapSize();
  // Under the clocks, the standings or a button the label would muddle what the player reads
  // there: it fades out of the way, and back once clear.
  const float wanted = UnderHud() ? kUnderHudAlpha : 1.0f;
  const float step = 4 * engine::Time::deltaTime();
  // The min and max stop the step from overshooting. At 4 per second, going from 1 to 0.15 takes
  // about 0.21 s.
  fade_ = wanted > fade_ ? std::min(wanted, fade_ + step) : std::max(wanted, fade_ - step);
  ApplyFade();
}

namespace {

// The camera the labels are seen through: the last one drawn to the screen.
const engine::Camera* ScreenCamera() {
  const engine::Camera* found = nullptr;
  for (const engine::Camera* camera : engine::Camera::allCameras()) {
    // Cameras that render into a texture are passed over; the result is null when no other camera
    // exists.
    if (!camera->targetTexture) found = camera;
  }
  return found;
}

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool Overlaps(const engine::ui::Rect& a, const engine::ui::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

void RacerName::CapSize() {
  const engine::Ref<engine::ui::TextMesh> parts[] = {racerPosition, racerName, racerDistance};
  // Captured once, before the first scaling. The order of `parts` fixes the indices, so entry 1 is
  // the name; a missing text gets a zero entry to keep them aligned.
  if (sizes_.empty()) {
    for (const auto& part : parts) {
      sizes_.push_back(part ? Size{part->lineHeight, part->transform().localPosition} : Size{});
    }
  }
  float tallest = 0;
  for (const Size& size : sizes_) tallest = std::max(tallest, size.lineHeight);
  // The name's line stays where it is, over its racer; the others close in on it.
  const engine::Transform* pivot = racerName ? &racerName->transform() : nullptr;
  float scale = 1;
  const engine::Camera* camera = ScreenCamera();
  if (camera && pivot && tallest > 0) {
    const Vec3 at = camera->WorldToScreenPoint(pivot->position());
    const float view = camera->pixelRect().w;
    // At or behind the near plane the projection has no usable size, so the scale stays 1.
    if (at.z > camera->nearClipPlane) {
      const float pixelsPerMetre = camera->orthographic
                                       ? view / (2 * camera->orthographicSize)
                                       : view / (2 * at.z * std::tan(glm::radians(camera->fieldOfView) / 2));
      const float most = kTallestLine * view;
      if (tallest * pixelsPerMetre > most) scale = most / (tallest * pixelsPerMetre);
    }
  }
  if (scale == scale_) return;
  scale_ = scale;
  const Vec3 middle = racerName ? sizes_[1].localPosition : Vec3(0);
  for (size_t k = 0; k < std::size(parts); ++k) {
    if (!parts[k]) continue;
    parts[k]->lineHeight = sizes_[k].lineHeight * scale;
    // Offsets from the name shrink by the same factor as the lines, so spacing stays in
    // proportion: 0.3 above the name becomes about 0.14 at a scale of 0.46. The name itself does
    // not move, so the point measured above is unaffected by the scale.
    parts[k]->transform().localPosition = middle + (sizes_[k].localPosition - middle) * scale;
  }
}

bool RacerName::UnderHud() const {
  RaceUI* hud = RaceUI::instance.get();
  const engine::Camera* camera = ScreenCamera();
  if (!hud || !camera) return false;
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  const std::vector<engine::ui::Rect>& zones = hud->HudZones(width, height);
  if (zones.empty()) return false;
  const engine::Vec4 view = camera->pixelRect();
  const float margin = kHudMargin * view.w;
  for (const engine::Ref<engine::ui::TextMesh>& part : {racerPosition, racerName, racerDistance}) {
    // An empty text draws nothing, so it cannot cover the HUD.
    if (!part || part->text.empty()) continue;
    const Vec3 at = camera->WorldToScreenPoint(part->transform().position());
    if (at.z <= camera->nearClipPlane) continue;
    // The text's box as the HUD draws it: a line as tall as the line height seen at that
    // distance, and about six tenths of that per character wide.
    const float pixelsPerMetre = camera->orthographic
                                     ? view.w / (2 * camera->orthographicSize)
                                     : view.w / (2 * at.z * std::tan(glm::radians(camera->fieldOfView) / 2));
    const float lineHeight = part->lineHeight * pixelsPerMetre;
    const float lineWidth = 0.6f * lineHeight * static_cast<float>(part->text.size());
    // The anchor names the point of the text on the label: rows upper, middle, lower; columns
    // left, centre, right.
    const int anchor = static_cast<int>(part->anchor);
    // Anchor 4 is row 1, column 1: the box extends half its height below the point and half its
    // width to the left.
    const float bottom = at.y - lineHeight * (anchor / 3 == 0 ? 1.0f : anchor / 3 == 1 ? 0.5f : 0.0f);
    const float left = at.x - lineWidth * (anchor % 3 == 0 ? 0.0f : anchor % 3 == 1 ? 0.5f : 1.0f);
    // Grown by the margin on every side, hence twice the margin in width and height.
    const engine::ui::Rect box{left - margin, bottom - margin, lineWidth + 2 * margin, lineHeight + 2 * margin};
    for (const engine::ui::Rect& zone : zones) {
      if (Overlaps(box, zone)) return true;
    }
  }
  return false;
}

void RacerName::ApplyFade() {
  const engine::Ref<engine::ui::TextMesh> parts[] = {racerPosition, racerName, racerDistance};
  // The alphas must be read before the first write below; read later, they would already be faded
  // and the label could never return to full strength.
  if (looks_.empty()) {
    for (const auto& part : parts) looks_.push_back(part ? Look{part->color.a, part->effectColor.a} : Look{});
  }
  for (size_t k = 0; k < std::size(parts); ++k) {
    if (!parts[k]) continue;
    parts[k]->color.a = looks_[k].text * fade_;
    // The outline fades in proportion to its own alpha: 0.5 at a fade of 0.15 becomes 0.075.
    parts[k]->effectColor.a = looks_[k].outline * fade_;
  }
}

void RacerName::Display() {
  if (target_stats) {
    if (racerPosition) racerPosition->text = std::to_string(target_stats->rank);
    if (racerName) racerName->text = target_stats->racerDetails.racerName;
  }
  // Whole metres, cut toward zero: 29.9 m reads 29M.
  const long long metres = static_cast<long long>(std::trunc(GetDistanceFromPlayer()));
  if (racerDistance) racerDistance->text = std::to_string(metres) + "M";
}

// Switches the children and not the label's own object, which carries this component and its
// update.
void RacerName::ShowParts(bool shown) {
  for (engine::SceneObject* part : object().children()) {
    if (part->activeSelf() != shown) part->SetActive(shown);
  }
}

// The captured sizes and alphas, the scale and the fade are not registered; they are working state
// built up while running.
void RacerName::Describe(engine::TypeBuilder<RacerName>& type) {
  type.Field("displayMode", &RacerName::displayMode);
  type.Field("target", &RacerName::target);
  type.Field("target_stats", &RacerName::target_stats);
  type.Field("racerPosition", &RacerName::racerPosition);
  type.Field("racerName", &RacerName::racerName);
  type.Field("racerDistance", &RacerName::racerDistance);
  type.Field("positionOffset", &RacerName::positionOffset);
  type.Field("visibleDistance", &RacerName::visibleDistance);
  type.Field("player", &RacerName::player);
  type.Method("Initialize", &RacerName::Initialize);
  type.Method("Display", &RacerName::Display);
}
