// The editor's document: the loaded scenery object with its one instance, what is selected,
// the armed "Complete to..." and what the view draws from it (path strips and markers, one
// spline segment per template). Every edit runs as a command on UndoStack; after any
// Execute, Undo or Redo the window calls Changed() so the drawn state follows the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/compl_map_obj_inst.h"
#include "engine/splines/spline_obj_man.h"
#include "engine/splines/spline_segment.h"
#include "tools/objedit/core/path_displays.h"
#include "tools/objedit/core/signal_plan_view.h"
#include "tools/objedit/core/undo_stack.h"

namespace zarv::tools::objedit {

// The engine's view range while an object is open (models and segments beyond it are not
// drawn).
constexpr float EditorViewRange = 2000.0f;

class TEditorDocument {
 public:
  TEditorDocument() = default;
  TEditorDocument(const TEditorDocument&) = delete;
  TEditorDocument& operator=(const TEditorDocument&) = delete;
  ~TEditorDocument();

  bool HasObject() const { return Object != nullptr; }

  // Replaces the object by the one in fileName (a content path), its instance placed at the
  // origin; clears the history and the selection. The loader logs why a file failed; the
  // object is kept as far as it was read (result false). templateList resolves the
  // object's spline templates; the object loads and draws in the list's render context,
  // which it must have.
  bool Load(const std::string& fileName, TSplineObjMan& templateList);
  // The same for an object whose .sco text is at hand (tests, previews).
  bool LoadFromText(const std::string& text, const std::string& fileName, TSplineObjMan& templateList);

  // One segment per spline template, then the path displays (the templates' paths are part
  // of them). The selected template is brought into range.
  void RebuildTemplates(TSplineObjMan& templateList);
  // The strips and markers of the crossing paths and of the templates' paths.
  void RebuildPathDisplays();
  // After an edit, undo or redo: keeps the selections in range and rebuilds what is drawn
  // (the template segments only when the templates changed).
  void Changed(TSplineObjMan& templateList);

  bool Modified() const { return UndoStack.Modified(); }
  // Esc or a click on empty ground: no path and no template is selected (nothing blinks) and
  // "Complete to..." is off. Not an edit: the history stays as it is.
  void ClearSelection();

  // Moves on with every load and every Changed(): what is derived from the object is
  // computed again only when it moved.
  uint64_t Revision = 0;
  // The junction safety analysis of the object as of Revision (computed on first use).
  const TSignalPlan& SignalPlan() { return signalPlan_.Get(Object.get(), Revision); }
  size_t SignalPlanComputations() const { return signalPlan_.Computations(); }

  std::unique_ptr<TComplMapObj> Object;
  std::unique_ptr<TComplMapObjInst> Instance;
  std::string FileName;
  // The loader read the whole file; an object shown only as far as it was read is never
  // saved over its file (PartialObjectSaveRefusal).
  bool LoadedCompletely = false;
  int SelectedPath = -1;      // -1: none
  int SelectedTemplate = -1;  // -1: none
  bool CompleteMode = false;
  bool TrueWidth = false;  // "True width of paths"
  TPathDisplays PathDisplays;
  // In template order; a template whose definition could not be loaded has a segment
  // without spline (not drawn).
  std::vector<std::unique_ptr<TSplineSegment>> TemplateSegments;
  TUndoStack UndoStack;

 private:
  bool TakeLoadedObject(std::unique_ptr<TComplMapObj> object, bool loaded, const std::string& fileName,
                        TSplineObjMan& templateList);
  std::vector<TTemplatePaths> TemplatePathsForDisplay() const;
  bool TemplatesAsBuilt() const;

  // The templates the segments were last built from: an edit of the paths leaves them as
  // they are, and then nothing is generated again.
  std::vector<TSplineHelper> builtTemplates_;
  TSignalPlanCache signalPlan_;
};

}  // namespace zarv::tools::objedit
