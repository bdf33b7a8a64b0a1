// The editor's document: the loaded scenery object with its one instance, what is selected,
// the armed "Complete to..." and what the view draws from it (path strips and markers, one
// spline segment per template). Every edit runs as a command through Execute, Undo and
// Redo; the document then brings what it draws up to date and tells its listeners (the
// windows) which parts changed. Save writes it for the window and for --resave alike.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/compl_map_obj_inst.h"
#include "engine/splines/spline_obj_man.h"
#include "engine/splines/spline_segment.h"
#include "tools/objedit/core/backup_save.h"
#include "tools/objedit/core/document_change.h"
#include "tools/objedit/core/path_displays.h"
#include "tools/objedit/core/signal_plan_view.h"
#include "tools/objedit/core/undo_stack.h"

namespace zarv::tools::objedit {

// The engine's view range while an object is open (models and segments beyond it are not
// drawn).
constexpr float EditorViewRange = 2000.0f;

// How a save went. Nothing is written when Refusal or Error is set.
struct TDocumentSave {
  // The object was read only in part (PartialObjectSaveRefusal).
  std::string Refusal;
  // A value cannot be written (found before the old file is touched).
  std::string Error;
  // Written all the same: a template outside the main folder, ...
  std::vector<std::string> Warnings;
  // How writing the file with its backup went, when it was tried.
  TSaveOutcome Outcome;
  bool Tried() const { return Refusal.empty() && Error.empty(); }
  bool Saved() const { return Tried() && Outcome.Saved(); }
};

// The spline template list the document resolves its templates against; none while the
// program has not made one (the templates then get no segments).
using TTemplateListSource = std::function<engine::TSplineObjMan*()>;

class TEditorDocument {
 public:
  // The document reads and writes its object in the main folder given, keeping an embedded
  // model's text so the object can be saved with it.
  explicit TEditorDocument(std::string mainFolder = {});
  TEditorDocument(const TEditorDocument&) = delete;
  TEditorDocument& operator=(const TEditorDocument&) = delete;
  ~TEditorDocument();

  bool HasObject() const { return Object != nullptr; }

  // Replaces the object by the one in fileName (a content path), its instance placed at the
  // origin; clears the history and the selection. The loader logs why a file failed; the
  // object is kept as far as it was read (result false). templateList resolves the
  // object's spline templates; the object loads and draws in the list's render context,
  // which it must have.
  bool Load(const std::string& fileName, engine::TSplineObjMan& templateList);
  // The same for an object whose .sco text is at hand (tests, previews).
  bool LoadFromText(const std::string& text, const std::string& fileName,
                    engine::TSplineObjMan& templateList);
  // Takes an object loaded elsewhere (the batch commands) in the render context given;
  // loaded: it was read completely. Its templates get no segments.
  void TakeObject(std::unique_ptr<engine::TComplMapObj> object, bool loaded, const std::string& fileName,
                  engine::TRenderContext& context);

  // Where Execute, Undo and Redo find the template list to build changed templates with.
  void UseTemplateList(TTemplateListSource source) { templateListSource_ = std::move(source); }

  // Runs an edit on the history; when it was done, what is drawn follows and the listeners
  // are told once of the parts it changed. Never throws for a failing command: its error
  // comes back in the outcome, and the document stays as it was.
  TCommandOutcome Execute(std::unique_ptr<TEditCommand> command);
  TCommandOutcome Undo();
  TCommandOutcome Redo();

  // Selections are no edits: they stay out of the history, and the listeners hear of them.
  void SelectPath(int path);
  void SelectTemplate(int index);
  // After the selection was set directly (a pick on the view): the path displays follow
  // and the listeners are told.
  void SelectionMoved();
  // The object was changed without a command (tests, previews): what is drawn follows and
  // the listeners hear of every part. Not a step of the history.
  void ObjectChangedDirectly();

  // Writes the object over its file as the editor's Save does: refused for an object read
  // only in part, checked in full before the old file becomes the backup, written from the
  // one text that was checked. On success the current position of the history is the
  // saved one. Nothing is shown or logged here; the caller reports. Without an object
  // nothing is tried.
  TDocumentSave Save(const TClock& clock = CurrentLocalTime);

  // The listener hears of every change until the subscription ends.
  [[nodiscard]] TDocumentSubscription Listen(TDocumentListener listener) {
    return listeners_.Add(std::move(listener));
  }

  // One segment per spline template, then the path displays (the templates' paths are part
  // of them). The selected template is brought into range.
  void RebuildTemplates(engine::TSplineObjMan& templateList);
  // The strips and markers of the crossing paths and of the templates' paths.
  void RebuildPathDisplays();
  // After an edit, undo or redo: keeps the selections in range and rebuilds what is drawn
  // (the template segments only when the templates changed).
  void Changed(engine::TSplineObjMan& templateList);

  bool Modified() const { return UndoStack.Modified(); }
  // Esc or a click on empty ground: no path and no template is selected (nothing blinks) and
  // "Complete to..." is off. Not an edit: the history stays as it is; the listeners hear of
  // the selection.
  void ClearSelection();

  // Moves on with every load and every Changed(): what is derived from the object is
  // computed again only when it moved.
  uint64_t Revision = 0;
  // The junction safety analysis of the object as of Revision (computed on first use).
  const engine::TSignalPlan& SignalPlan() { return signalPlan_.Get(Object.get(), Revision); }
  size_t SignalPlanComputations() const { return signalPlan_.Computations(); }

  // Before the object, which refers to it.
  engine::TContentContext Content;
  std::unique_ptr<engine::TComplMapObj> Object;
  std::unique_ptr<engine::TComplMapObjInst> Instance;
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
  std::vector<std::unique_ptr<engine::TSplineSegment>> TemplateSegments;
  TUndoStack UndoStack;

 private:
  // templateList: none leaves the templates without segments.
  bool TakeLoadedObject(std::unique_ptr<engine::TComplMapObj> object, bool loaded,
                        const std::string& fileName, engine::TRenderContext& context,
                        engine::TSplineObjMan* templateList);
  // After an edit, undo or redo, or a direct change: what is drawn follows the object.
  void FollowObject();
  void FollowHistoryStep(const TCommandOutcome& outcome);
  std::vector<TTemplatePaths> TemplatePathsForDisplay() const;
  bool TemplatesAsBuilt() const;

  // The templates the segments were last built from: an edit of the paths leaves them as
  // they are, and then nothing is generated again.
  std::vector<engine::TSplineHelper> builtTemplates_;
  TSignalPlanCache signalPlan_;
  TTemplateListSource templateListSource_;
  TDocumentListeners listeners_;
};

}  // namespace zarv::tools::objedit
