// The questions and messages around saving, loading and closing, through the prompt seam:
// what the window asks before it drops unsaved edits, and how a save is reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/objedit/core/backup_save.h"
#include "tools/objedit/core/editor_document.h"

namespace zarv::tools::objedit {

constexpr const char* EditorCaption = "Zarv Kreuvo";
constexpr const char* SaveBeforeClosingText = "Would you like to save before closing?";
constexpr const char* ReallyCloseText = "Do you really want to close?";
constexpr const char* SceneryObjectsFolder = "Sceneryobjects";
// Where the spline file dialog starts before any spline file was picked.
constexpr const char* SplinesFolder = "Splines";
// The settings of the editor's dialogs: the folders of the last object and the last spline
// file picked.
constexpr const char* ObjEditSettingsName = "ZarvObjEdit";
constexpr const char* LastObjectFolderKey = "LastObjectFolder";
constexpr const char* LastSplineFolderKey = "LastSplineFolder";

// An object that could be read only in part is shown as far as it was read.
std::string ObjectLoadedInPartText(const std::string& fileName);
// An object that was read only in part is never written over its file: what was not read
// (paths after a bad number, everything after a model that failed) would be lost. The reason
// it is not saved, or empty when it may be. The window's Save and --resave both ask here.
std::string PartialObjectSaveRefusal(bool loadedCompletely, const std::string& fileName);
// The warnings of a save that succeeded (a template outside the main folder, ...).
std::string SaveWarningsText(const std::vector<std::string>& warnings);

// Saves the document as "Save" does (TEditorDocument::Save) and tells the user how it went:
// a refusal, a value that cannot be written (also logged), the outcome, and the warnings of
// a save that succeeded. True when the file was written.
bool SaveDocumentAndReport(TEditorDocument& document, const TClock& clock);

// Saving the document as "Save" does; true when it was saved.
using TSaveDocument = std::function<bool()>;

// Before another object replaces the document: with unsaved edits, asks whether to save
// them. True when the command may go on: "No", or "Yes" and the save succeeded (a failed
// save keeps the edits in the window).
bool MayReplaceDocument(bool modified, const TSaveDocument& save);
// Before the window closes: with unsaved edits the same question, otherwise whether the
// user really wants to close. True when the window may close.
bool MayCloseWindow(bool modified, const TSaveDocument& save);

// The folder the open dialog starts in must hold the scenery objects; false (after telling
// the user) when the main folder has no such sub-folder.
bool CheckSceneryObjectsFolder(const std::string& mainFolder);

}  // namespace zarv::tools::objedit
