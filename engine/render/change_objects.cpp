/*
 * Keeps a texture change in step with its numeric variable, recomputing the chosen texture only
 * when the truncated value changes.
 */
#include "engine/render/change_objects.h"

#include <cmath>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"

namespace zarv::engine {

void TChangeTex::Update() {
  if (!Master) {
    ReportToUser({ReportTopic::Message, ReportSeverity::Error, "", 0, "Texture-Master ist defekt!"});
    return;
  }
  if (!Vars || Master->Var < 0 || Master->Var >= static_cast<int32_t>(Vars->size())) return;
  const float* slot = (*Vars)[static_cast<size_t>(Master->Var)];
  if (!slot) return;
  // Truncation goes toward zero, so 2.7 picks texture 2 and -0.5 gives 0, texture 0; with three
  // textures, 3.9 gives 3 and selects none.
  const float value = std::trunc(*slot);
  // Values no texture list can reach all select none.
  const int32_t v = std::isfinite(value) && std::fabs(value) < 2.0e9f ? static_cast<int32_t>(value) : -1;
  if (v == LastValue) return;
  const int32_t count = static_cast<int32_t>(Master->Textures.size());
  CurrentTexture = v >= 0 && v < count ? Master->Textures[static_cast<size_t>(v)] : -1;
  LastValue = v;
}

}  // namespace zarv::engine
