/*
 * Wraps saving, replacing and closing in the prompts the user answers. SaveDocumentAndReport turns
 * a TDocumentSave into message boxes and log lines in a fixed order (refusal, then write error,
 * then outcome, then warnings) and stops after a refusal or an error. MayReplaceDocument and
 * MayCloseWindow share AskToSave, which lets the command go on only on "No", or on "Yes" followed
 * by a save that returns true.
 */
#include "tools/objedit/core/document_prompts.h"

#include <cerrno>

#include "engine/foundation/log.h"
#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

PromptIcon IconFor(const TSaveOutcome& outcome) {
  return outcome.Saved() ? PromptIcon::Information : PromptIcon::Error;
}

// True when the user may go on: "No", or "Yes" with a successful save.
bool AskToSave(const TSaveDocument& save) {
  const PromptAnswer answer =
      ShowMessageBox(PromptIcon::Question, EditorCaption, SaveBeforeClosingText, PromptButtons::YesNoCancel);
  if (answer == PromptAnswer::No) return true;
  // An empty save function counts as a failed save, so the edits stay in the window.
  if (answer == PromptAnswer::Yes) return save && save();
  // Cancel, or any other answer, stops the command.
  return false;
}

}  // namespace

std::string ObjectLoadedInPartText(const std::string& fileName) {
  return "The object \"" + SystemSpelling(fileName) +
         "\" could not be loaded completely; it is shown as far as it was read, and Save will not write it "
         "over its file. Start the editor with --log FILE to see why.";
}

std::string PartialObjectSaveRefusal(bool loadedCompletely, const std::string& fileName) {
  if (loadedCompletely) return {};
  return "\"" + SystemSpelling(fileName) +
         "\" could not be loaded completely; it was not saved, so that what was not read stays in the file.";
}

std::string SaveWarningsText(const std::vector<std::string>& warnings) {
  std::string text = "Saved with warnings:";
  for (const std::string& warning : warnings) text += "\n" + warning;
  return text;
}

bool SaveDocumentAndReport(TEditorDocument& document, const TClock& clock) {
  // Without an object nothing is tried and the result is "not written".
  if (!document.HasObject()) return false;
  const TDocumentSave save = document.Save(clock);
  if (!save.Refusal.empty()) {
    // The object stays open to be looked at; only writing it is refused.
    ShowMessageBox(PromptIcon::Warning, EditorCaption, save.Refusal);
    return false;
  }
  if (!save.Error.empty()) {
    WriteLog(save.Error, LogLevel::Error);
    ShowMessageBox(PromptIcon::Error, EditorCaption, save.Error);
    return false;
  }
  for (const std::string& warning : save.Warnings) WriteLog(warning, LogLevel::Warning);
  std::string message = SaveOutcomeMessage(save.Outcome);
  // When the outcome has no text of its own but the file was not written, a not-saved message is
  // shown and logged instead of the user hearing nothing.
  if (message.empty() && !save.Saved()) {
    // The write failed without a reason of its own to tell.
    message = ObjectNotSavedText(SystemSpelling(document.Object->FileName));
    WriteLog(message, LogLevel::Error);
  }
  if (!message.empty()) ShowMessageBox(IconFor(save.Outcome), EditorCaption, message);
  // Warnings get a box of their own only after a successful write; for a failed write they are
  // only logged above.
  if (save.Saved() && !save.Warnings.empty()) {
    ShowMessageBox(PromptIcon::Warning, EditorCaption, SaveWarningsText(save.Warnings));
  }
  return save.Saved();
}

bool MayReplaceDocument(bool modified, const TSaveDocument& save) {
  return !modified || AskToSave(save);
}

bool MayCloseWindow(bool modified, const TSaveDocument& save) {
  if (modified) return AskToSave(save);
  // Without unsaved edits the user still confirms; only "Yes" closes, Cancel keeps the window.
  return ShowMessageBox(PromptIcon::Question, EditorCaption, ReallyCloseText, PromptButtons::YesCancel) ==
         PromptAnswer::Yes;
}

bool CheckSceneryObjectsFolder(const std::string& mainFolder) {
  const std::string folder = IncludeTrailingBackslash(mainFolder) + SceneryObjectsFolder;
  if (DirectoryExists(folder)) return true;
  // The text is the system's message for a missing file or folder, followed by the folder that was
  // looked for.
  ShowMessageBox(PromptIcon::Error, EditorCaption, ErrorNumberText(ENOENT) + " - " + SystemSpelling(folder));
  return false;
}

}  // namespace zarv::tools::objedit
