// Street descriptions from arbitrary bytes: the load fails with its report or the street
// is laid out and written; whatever is written reads back as a spline definition without
// a conversion error.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/foundation/numbers.h"
#include "engine/foundation/testing/recorded_reports.h"
#include "engine/splines/spline_object.h"
#include "engine/splines/street_compiler.h"

using namespace zarv::engine;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordedReports reports;
  reports.All.clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TStreet street;
  if (!LoadStreetFromText(street, "fuzz.txt", text)) {
    Require(reports.All.size() == 1);
    return 0;
  }
  CollectTextures(street);
  LayoutStreet(street);
  for (const TLane& lane : street.Lanes) {
    Require(lane.TextureIndex >= 0 && static_cast<size_t>(lane.TextureIndex) < street.TextureNames.size());
  }
  Require(street.MiddleIndex <= static_cast<int32_t>(street.Lanes.size()));
  const TResult<std::string> written = SplineText(street);
  if (!written) {
    Require(!written.Report().Reason.empty());
    return 0;
  }
  const std::string& sli = written.Value();
  try {
    TSplineObject spline(nullptr, "fuzz.sli", sli);  // no context: no texture is registered
    Require(spline.Textures.size() == street.TextureNames.size());
    Require(spline.HeightProfiles.size() == street.StreetHeights.size());
  } catch (const EConvertError&) {
    std::abort();
  }
  return 0;
}
