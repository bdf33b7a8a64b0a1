// The spline template list: one spline definition per distinct file name, loaded the first
// time it is asked for and shared by every template that names the same file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/splines/spline_object.h"

namespace zarv::engine {

class TContentContext;

struct TSplineObjItem {
  std::unique_ptr<TSplineObject> Spline;
  std::string FileName;  // the full path as given
  bool Loaded = false;
  bool Failed = false;
};

class TSplineObjMan {
 public:
  // Set once any definition could not be loaded; never cleared.
  bool AnyFailed = false;
  std::vector<TSplineObjItem> Items;
  // Where the definitions register their textures (not owned); none: they register none.
  TRenderContext* Context = nullptr;
  // Where the definitions are read from (not owned): their folders and number separator;
  // none: the working folder and '.'.
  const TContentContext* Content = nullptr;

  // Position of the first entry of exactly that name (case-sensitive), or -1.
  int32_t FindSpline(std::string_view fileName) const;
  // Appends an entry and returns its position.
  int32_t AddSpline(std::string_view fileName);
  // FindSpline, else AddSpline.
  int32_t IndexOfSpline(std::string_view fileName);
  // The entry's definition, loaded on first use; none for a file that does not exist (or
  // a position that names no entry). A failed entry is never tried again, so its warning
  // is logged once.
  TSplineObject* GetSpline(int32_t position);
};

}  // namespace zarv::engine
