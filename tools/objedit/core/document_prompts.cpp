#include "tools/objedit/core/document_prompts.h"

#include <cerrno>

#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"

namespace zarv::tools::objedit {

namespace {

PromptIcon IconFor(const TSaveOutcome& outcome) {
  return outcome.Saved() ? PromptIcon::Information : PromptIcon::Error;
}

// True when the user may go on: "No", or "Yes" with a successful save.
bool AskToSave(const TSaveDocument& save) {
  const PromptAnswer answer =
      ShowMessageBox(PromptIcon::Question, EditorCaption, SaveBeforeClosingText, PromptButtons::YesNoCancel);
  if (answer == PromptAnswer::No) return true;
  if (answer == PromptAnswer::Yes) return save && save();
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

bool SaveDocumentAndReport(const std::string& fileName, const TFileWriter& writer, const TClock& clock,
                           TUndoStack& undoStack) {
  const TSaveOutcome outcome = SaveWithBackup(fileName, writer, clock);
  if (outcome.Saved()) undoStack.SetClean();
  const std::string message = SaveOutcomeMessage(outcome);
  if (!message.empty()) ShowMessageBox(IconFor(outcome), EditorCaption, message);
  return outcome.Saved();
}

bool MayReplaceDocument(bool modified, const TSaveDocument& save) {
  return !modified || AskToSave(save);
}

bool MayCloseWindow(bool modified, const TSaveDocument& save) {
  if (modified) return AskToSave(save);
  return ShowMessageBox(PromptIcon::Question, EditorCaption, ReallyCloseText, PromptButtons::YesCancel) ==
         PromptAnswer::Yes;
}

bool CheckSceneryObjectsFolder(const std::string& mainFolder) {
  const std::string folder = IncludeTrailingBackslash(mainFolder) + SceneryObjectsFolder;
  if (DirectoryExists(folder)) return true;
  ShowMessageBox(PromptIcon::Error, EditorCaption, ErrorNumberText(ENOENT) + " - " + SystemSpelling(folder));
  return false;
}

}  // namespace zarv::tools::objedit
