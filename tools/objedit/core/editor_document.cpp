#include "tools/objedit/core/editor_document.h"

#include <algorithm>
#include <cstring>

#include "engine/objects/model/compl_obj.h"
#include "engine/render/camera.h"

namespace zarv::tools::objedit {

TEditorDocument::~TEditorDocument() {
  // The history refers to the object's lists, the instance to the object.
  UndoStack.Clear();
  ++Revision;
  TemplateSegments.clear();
  Instance.reset();
  Object.reset();
}

bool TEditorDocument::Load(const std::string& fileName, TSplineObjMan& templateList) {
  KeepModelText = true;
  auto object = std::make_unique<TComplMapObj>();
  const bool loaded = LoadObjectCatchingErrors(*object, *templateList.Context, fileName);
  return TakeLoadedObject(std::move(object), loaded, fileName, templateList);
}

bool TEditorDocument::LoadFromText(const std::string& text, const std::string& fileName,
                                   TSplineObjMan& templateList) {
  KeepModelText = true;
  auto object = std::make_unique<TComplMapObj>();
  const bool loaded = LoadObjectFromTextCatchingErrors(*object, *templateList.Context, text, fileName);
  return TakeLoadedObject(std::move(object), loaded, fileName, templateList);
}

bool TEditorDocument::TakeLoadedObject(std::unique_ptr<TComplMapObj> object, bool loaded,
                                       const std::string& fileName, TSplineObjMan& templateList) {
  auto instance = std::make_unique<TComplMapObjInst>(*templateList.Context, *object);
  instance->Position = Vector3f{0, 0, 0};
  instance->Rotation = Quaternion4f{};
  instance->ParentMatrix = &IdentityMatrix;

  UndoStack.Clear();
  ++Revision;
  TemplateSegments.clear();
  Instance.reset();
  Object = std::move(object);
  Instance = std::move(instance);
  FileName = fileName;
  LoadedCompletely = loaded;
  SelectedPath = Object->CrossingPaths.empty() ? -1 : 0;
  SelectedTemplate = Object->SplineHelpers.empty() ? -1 : 0;
  CompleteMode = false;
  RebuildTemplates(templateList);
  return loaded;
}

void TEditorDocument::RebuildTemplates(TSplineObjMan& templateList) {
  TemplateSegments.clear();
  if (!Object) {
    SelectedTemplate = -1;
    RebuildPathDisplays();
    return;
  }
  for (const TSplineHelper& helper : Object->SplineHelpers) {
    auto segment = std::make_unique<TSplineSegment>();
    segment->Length = TemplateStripLength;
    segment->TexOffset = 0;
    // Templates naming the same file share one definition; a file that cannot be loaded
    // leaves the template without one (kept and saved, drawn as nothing).
    const int32_t index = templateList.IndexOfSpline(helper.Path);
    segment->Spline = templateList.GetSpline(index);
    // The first three floats are x, height, y as they stand (this block is not swapped).
    segment->Placement =
        PlacementMatrix(Vector3f{helper.Values[0], helper.Values[1], helper.Values[2]}, helper.Values[3]);
    segment->SetWorld(segment->Placement);
    // A straight, flat piece: the default coordinate system.
    if (segment->Spline && templateList.Context)
      segment->Generate(*templateList.Context, std::make_unique<TCoordSystem>(), false, 0, 0, 1, 1, 1, 1);
    TemplateSegments.push_back(std::move(segment));
  }
  builtTemplates_ = Object->SplineHelpers;
  const int count = static_cast<int>(Object->SplineHelpers.size());
  SelectedTemplate = std::min(SelectedTemplate, count - 1);
  RebuildPathDisplays();
}

bool TEditorDocument::TemplatesAsBuilt() const {
  const std::vector<TSplineHelper>& now = Object->SplineHelpers;
  if (now.size() != builtTemplates_.size() || TemplateSegments.size() != now.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].Path != builtTemplates_[i].Path) return false;
    // Bitwise, so that a NaN typed into a field counts as a change like any other value.
    if (std::memcmp(now[i].Values.data(), builtTemplates_[i].Values.data(), sizeof(now[i].Values)) != 0) {
      return false;
    }
  }
  return true;
}

std::vector<TTemplatePaths> TEditorDocument::TemplatePathsForDisplay() const {
  std::vector<TTemplatePaths> templates;
  if (!Object) return templates;
  for (size_t i = 0; i < Object->SplineHelpers.size(); ++i) {
    const TSplineHelper& helper = Object->SplineHelpers[i];
    TTemplatePaths entry;
    entry.Position = Vector3f{helper.Values[0], helper.Values[1], helper.Values[2]};
    entry.Heading = helper.Values[3];
    const TSplineObject* spline = i < TemplateSegments.size() ? TemplateSegments[i]->Spline : nullptr;
    entry.HasSpline = spline != nullptr;
    if (spline) entry.Paths = spline->Paths;
    templates.push_back(std::move(entry));
  }
  return templates;
}

void TEditorDocument::RebuildPathDisplays() {
  if (!Object) {
    PathDisplays = {};
    return;
  }
  PathDisplays = BuildPathDisplays(Object->CrossingPaths, SelectedPath, TrueWidth, TemplatePathsForDisplay());
}

void TEditorDocument::ClearSelection() {
  SelectedPath = -1;
  SelectedTemplate = -1;
  CompleteMode = false;
  RebuildPathDisplays();
}

void TEditorDocument::Changed(TSplineObjMan& templateList) {
  ++Revision;
  if (!Object) return;
  const int pathCount = static_cast<int>(Object->CrossingPaths.size());
  if (SelectedPath >= pathCount) SelectedPath = pathCount - 1;
  if (TemplatesAsBuilt()) {
    SelectedTemplate = std::min(SelectedTemplate, static_cast<int>(TemplateSegments.size()) - 1);
    RebuildPathDisplays();
  } else {
    RebuildTemplates(templateList);
  }
}

}  // namespace zarv::tools::objedit
