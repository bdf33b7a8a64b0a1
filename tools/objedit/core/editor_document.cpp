/*
 * Holds the one open object with its instance and drives every change through one route: a load
 * goes through TakeLoadedObject, an edit, undo or redo through the undo stack and
 * FollowHistoryStep, and both end by bringing what is drawn up to date and notifying the
 * listeners. Revision moves whenever the object may have changed, so results cached against it are
 * computed again. Template segments are generated again only when TemplatesAsBuilt finds the
 * helpers differ from builtTemplates_; otherwise only the path displays are rebuilt. Save marks
 * the history clean only after the file was written.
 */
#include "tools/objedit/core/editor_document.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/objects/model/compl_obj.h"
#include "engine/render/camera.h"
#include "tools/objedit/core/document_prompts.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

TEditorDocument::TEditorDocument(std::string mainFolder) : Content(std::move(mainFolder)) {
  Content.KeepModelText = true;
}

TEditorDocument::~TEditorDocument() {
  // The history refers to the object's lists, the instance to the object.
  UndoStack.Clear();
  // Bumped so that nothing cached against the old object counts as current.
  ++Revision;
  TemplateSegments.clear();
  Instance.reset();
  Object.reset();
}

bool TEditorDocument::Load(const std::string& fileName, TSplineObjMan& templateList) {
  auto object = std::make_unique<TComplMapObj>(Content);
  const bool loaded = object->LoadObject(*templateList.Context, fileName).Ok();
  return TakeLoadedObject(std::move(object), loaded, fileName, *templateList.Context, &templateList);
}

bool TEditorDocument::LoadFromText(const std::string& text, const std::string& fileName,
                                   TSplineObjMan& templateList) {
  auto object = std::make_unique<TComplMapObj>(Content);
  const bool loaded = object->LoadObjectFromText(*templateList.Context, text, fileName).Ok();
  return TakeLoadedObject(std::move(object), loaded, fileName, *templateList.Context, &templateList);
}

void TEditorDocument::TakeObject(std::unique_ptr<TComplMapObj> object, bool loaded,
                                 const std::string& fileName, TRenderContext& context) {
  if (!object) return;
  TakeLoadedObject(std::move(object), loaded, fileName, context, nullptr);
}

bool TEditorDocument::TakeLoadedObject(std::unique_ptr<TComplMapObj> object, bool loaded,
                                       const std::string& fileName, TRenderContext& context,
                                       TSplineObjMan* templateList) {
  // The instance is built from the new object before anything of the document is touched, so a
  // throw here leaves the old object in place.
  auto instance = std::make_unique<TComplMapObjInst>(context, *object);
  instance->Position = Vector3f{0, 0, 0};
  instance->Rotation = Quaternion4f{};
  instance->ParentMatrix = &IdentityMatrix;

  // The history and the segments go before the object they refer to, and the instance is reset
  // before Object is replaced because it refers to the object.
  UndoStack.Clear();
  ++Revision;
  TemplateSegments.clear();
  Instance.reset();
  Object = std::move(object);
  Instance = std::move(instance);
  FileName = fileName;
  LoadedCompletely = loaded;
  // The first path and the first template are selected when there are any, -1 when the list is
  // empty.
  SelectedPath = Object->CrossingPaths.empty() ? -1 : 0;
  SelectedTemplate = Object->SplineHelpers.empty() ? -1 : 0;
  CompleteMode = false;
  if (templateList) {
    RebuildTemplates(*templateList);
  } else {
    // With no list, builtTemplates_ is emptied to match the emptied segments, so for an object
    // with templates TemplatesAsBuilt reports a change until a list builds them.
    builtTemplates_.clear();
    RebuildPathDisplays();
  }
  // Everything includes History, since the history was cleared.
  listeners_.Notify(TDocumentChange::Everything());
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
    // A helper whose file gives no spline still gets a segment, with a null Spline that skips
    // Generate below.
    segment->Spline = templateList.GetSpline(index);
    // The first three floats are x, height, y as they stand (this block is not swapped).
    segment->Placement =
        PlacementMatrix(Vector3f{helper.Values[0], helper.Values[1], helper.Values[2]}, helper.Values[3]);
    segment->SetWorld(segment->Placement);
    // A straight, flat piece: the default coordinate system.
    if (segment->Spline && templateList.Context)
      segment->Generate(*templateList.Context, std::make_unique<TCoordSystem>(), false, 0, 0, 1, 1, 1, 1);
    // One segment is pushed for every helper, which keeps TemplateSegments index-aligned with
    // SplineHelpers.
    TemplateSegments.push_back(std::move(segment));
  }
  builtTemplates_ = Object->SplineHelpers;
  const int count = static_cast<int>(Object->SplineHelpers.size());
  // Keeps the selection in range after a removal: with 2 templates left and SelectedTemplate 3 it
  // becomes 1; with none left it becomes -1, and -1 stays -1.
  SelectedTemplate = std::min(SelectedTemplate, count - 1);
  RebuildPathDisplays();
}

bool TEditorDocument::TemplatesAsBuilt() const {
  const std::vector<TSplineHelper>& now = Object->SplineHelpers;
  // The segment count is compared too, so templates that were never built (no list) count as
  // changed.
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
    // Guarded because the segments may lag behind the helpers before a rebuild; a helper without a
    // segment shows no spline paths.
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
  SelectionMoved();
}

void TEditorDocument::SelectPath(int path) {
  SelectedPath = path;
  SelectionMoved();
}

void TEditorDocument::SelectTemplate(int index) {
  SelectedTemplate = index;
  // BuildPathDisplays depends on SelectedPath, not on the template, so nothing is rebuilt here.
  listeners_.Notify(TDocumentChange{.Selection = true});
}

void TEditorDocument::SelectionMoved() {
  RebuildPathDisplays();
  listeners_.Notify(TDocumentChange{.Selection = true});
}

void TEditorDocument::ObjectChangedDirectly() {
  FollowObject();
  listeners_.Notify(TDocumentChange::ObjectParts());
}

TCommandOutcome TEditorDocument::Execute(std::unique_ptr<TEditCommand> command) {
  const TCommandOutcome outcome = UndoStack.Execute(std::move(command));
  FollowHistoryStep(outcome);
  return outcome;
}

TCommandOutcome TEditorDocument::Undo() {
  const TCommandOutcome outcome = UndoStack.Undo();
  FollowHistoryStep(outcome);
  return outcome;
}

TCommandOutcome TEditorDocument::Redo() {
  const TCommandOutcome outcome = UndoStack.Redo();
  FollowHistoryStep(outcome);
  return outcome;
}

void TEditorDocument::FollowHistoryStep(const TCommandOutcome& outcome) {
  // A command that failed, or nothing to undo: the document is as it was.
  if (!outcome.Done) return;
  FollowObject();
  TDocumentChange change = outcome.Changes;
  // History is always added, since every step that was done moves the position in the undo stack.
  change.History = true;
  listeners_.Notify(change);
}

void TEditorDocument::FollowObject() {
  // The source is asked on each step, so a list made after the document was created is picked up.
  TSplineObjMan* templateList = templateListSource_ ? templateListSource_() : nullptr;
  if (templateList) {
    Changed(*templateList);
  } else {
    // Without a template list the templates keep the segments they have.
    RebuildPathDisplays();
    // Bumped here because Changed, which would bump it, is not called.
    ++Revision;
  }
}

TDocumentSave TEditorDocument::Save(const TClock& clock) {
  TDocumentSave save;
  if (!Object) return save;
  // Checked before any text is built, so a partly read object writes nothing.
  save.Refusal = PartialObjectSaveRefusal(LoadedCompletely, FileName);
  if (!save.Refusal.empty()) return save;
  // One text: what is checked is what is written.
  TObjectText text = Object->BuildObjectText();
  save.Warnings = std::move(text.Warnings);
  save.Error = std::move(text.Error);
  if (!save.Error.empty()) return save;
  // Written to the object's own FileName with a backup of the old file.
  save.Outcome = SaveBytesWithBackup(Object->FileName, text.Bytes, clock);
  if (save.Outcome.Saved()) {
    // Only a written file marks the history clean and sends a History notice, so a failed save
    // leaves Modified as it was.
    UndoStack.SetClean();
    listeners_.Notify(TDocumentChange{.History = true});
  }
  return save;
}

void TEditorDocument::Changed(TSplineObjMan& templateList) {
  // Revision moves even without an object.
  ++Revision;
  if (!Object) return;
  const int pathCount = static_cast<int>(Object->CrossingPaths.size());
  // Keeps SelectedPath in range after paths were removed: with 5 paths left and SelectedPath 7 it
  // becomes 4; with no paths it becomes -1.
  if (SelectedPath >= pathCount) SelectedPath = pathCount - 1;
  // An edit of the paths leaves the templates as built, so only the displays are rebuilt and no
  // segment is generated again.
  if (TemplatesAsBuilt()) {
    SelectedTemplate = std::min(SelectedTemplate, static_cast<int>(TemplateSegments.size()) - 1);
    RebuildPathDisplays();
  } else {
    RebuildTemplates(templateList);
  }
}

}  // namespace zarv::tools::objedit
