/*
 * Reads the stored graphics level, maps it to renderer settings and hands them to
 * engine::Graphics, when the component is created and on each later Apply. StoredLevel stays
 * within Low..High, so other code can compare its result directly. Nothing is cached here, so a
 * newly stored level counts from the next read.
 */
#include "effects/GraphicsQuality.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

void GraphicsQuality::Describe(engine::TypeBuilder<GraphicsQuality>& type) {
  type.Method("Apply", &GraphicsQuality::Apply);
}

int GraphicsQuality::StoredLevel() {
  const engine::Prefs* prefs = engine::Prefs::Current();
  if (!prefs || !prefs->HasKey(kGraphicLevelKey)) return High;
  return std::clamp(prefs->GetInt(kGraphicLevelKey), static_cast<int>(Low), static_cast<int>(High));
}

engine::QualitySettings GraphicsQuality::SettingsFor(int level) {
  engine::QualitySettings q;
  switch (std::clamp(level, static_cast<int>(Low), static_cast<int>(High))) {
    case Low:
      q.shadows = false;
      q.sceneryDensity = 0.4f;
      break;
    case Medium:
      q.shadowMapSize = 1024;
      q.shadowDistance = 0.6f;
      q.softShadows = false;
      q.sceneryDensity = 0.7f;
      break;
    // High overrides nothing: the defaults of engine::QualitySettings are the full settings.
    default:
      break;
  }
  return q;
}

void GraphicsQuality::OnCreate() { Apply(); }

void GraphicsQuality::Apply() {
  const int level = StoredLevel();
  if (const engine::Prefs* prefs = engine::Prefs::Current(); prefs && prefs->HasKey(kGraphicLevelKey)) {
    // StoredLevel has already clamped, so the raw value is read again: a stored 5 differs from its
    // level 2 and is reported.
    if (const int stored = prefs->GetInt(kGraphicLevelKey); stored != level) {
      engine::Log::Warning("Stored GraphicLevel " + std::to_string(stored) + " is no graphics level; using " +
                           std::to_string(level));
    }
  }
  engine::Graphics::SetQuality(SettingsFor(level));
}
