/*
 * Holds spline definitions by file name and loads each one on first request. IndexOfSpline finds
 * or appends an entry. GetSpline constructs the TSplineObject once and marks the entry Loaded or
 * Failed, so neither outcome is retried.
 */
#include "engine/splines/spline_obj_man.h"

#include "engine/foundation/content_context.h"
#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

int32_t TSplineObjMan::FindSpline(std::string_view fileName) const {
  for (size_t i = 0; i < Items.size(); ++i) {
    // Exact comparison, so two spellings of one path give two entries.
    if (Items[i].FileName == fileName) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TSplineObjMan::AddSpline(std::string_view fileName) {
  TSplineObjItem item;
  item.FileName = std::string(fileName);
  Items.push_back(std::move(item));
  return static_cast<int32_t>(Items.size()) - 1;
}

int32_t TSplineObjMan::IndexOfSpline(std::string_view fileName) {
  const int32_t position = FindSpline(fileName);
  return position >= 0 ? position : AddSpline(fileName);
}

TSplineObject* TSplineObjMan::GetSpline(int32_t position) {
  if (position < 0 || position >= static_cast<int32_t>(Items.size())) return nullptr;
  TSplineObjItem& item = Items[static_cast<size_t>(position)];
  if (!item.Loaded && !item.Failed) {
    // Without a content context, relative names are looked up in the working folder.
    const TContentFolders& folders = Content ? Content->Folders : WorkingFolderLookup();
    if (folders.FileExists(item.FileName)) {
      // A definition with a broken number is as unusable as a missing one: the entry fails
      // with the same warning (after the number's own message) instead of ending the program.
      try {
        item.Spline = std::make_unique<TSplineObject>(Context, Content, item.FileName);
      } catch (const EConvertError& error) {
        WriteLog(error.what(), LogLevel::Error);
        item.Spline.reset();
      }
    }
    // An existing file counts as loaded even when it cannot be opened, since the constructor then
    // yields an empty definition rather than none.
    if (item.Spline) {
      item.Loaded = true;
    } else {
      item.Failed = true;
      // Any failed entry sets the list-wide flag as well as its own.
      AnyFailed = true;
      WriteLog("Spline type \"" + item.FileName + "\" could not be loaded!", LogLevel::Warning);
    }
  }
  return item.Spline.get();
}

}  // namespace zarv::engine
