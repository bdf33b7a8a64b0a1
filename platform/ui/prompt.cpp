/*
 * Routes every question to the user through one process-wide prompter: the pointer installed by
 * SetPrompter or ScopedPrompter, or else a function-local StderrPrompter. The quit flag is a
 * separate global, set by NoteQuitRequest, which the stderr prompter calls from RequestQuit. The
 * stderr prompter prints one line per message and answers with SafeDefaultAnswer.
 */
#include "platform/ui/prompt.h"

#include <cstdio>

#include "platform/fs/content_path.h"

namespace zarv::platform {

namespace {

// The function-local static is built on first use, so it exists however early CurrentPrompter
// falls back to it.
StderrPrompter& DefaultPrompter() {
  static StderrPrompter prompter;
  return prompter;
}

// Null means nothing is installed. The pointer is not owned, so the installed prompter must stay
// alive while it is set.
Prompter* installedPrompter = nullptr;
bool quitRequested = false;

// PromptIcon::None and values outside the enum both fall through to "Message".
const char* IconWord(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information:
      return "Information";
    case PromptIcon::Warning:
      return "Warning";
    case PromptIcon::Error:
      return "Error";
    case PromptIcon::Question:
      return "Question";
    case PromptIcon::None:
      break;
  }
  return "Message";
}

}  // namespace

// Cancel wherever the buttons include Cancel, No for YesNo, Ok for Ok and OkIgnore, Abort for
// Abort. The final return covers values outside the enum.
PromptAnswer SafeDefaultAnswer(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::Ok:
    case PromptButtons::OkIgnore:
      return PromptAnswer::Ok;
    case PromptButtons::Cancel:
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::YesCancel:
    case PromptButtons::RetryCancel:
      return PromptAnswer::Cancel;
    case PromptButtons::YesNo:
      return PromptAnswer::No;
    case PromptButtons::Abort:
      return PromptAnswer::Abort;
  }
  return PromptAnswer::Cancel;
}

Prompter& CurrentPrompter() {
  if (installedPrompter) return *installedPrompter;
  return DefaultPrompter();
}

void SetPrompter(Prompter* prompter) {
  installedPrompter = prompter;
}

bool QuitRequested() {
  return quitRequested;
}
void ClearQuitRequest() {
  quitRequested = false;
}
void NoteQuitRequest() {
  quitRequested = true;
}

PromptAnswer ShowMessageBox(PromptIcon icon, const std::string& caption, const std::string& text,
                            PromptButtons buttons) {
  // The prompter is looked up at call time, so a ScopedPrompter installed later takes effect for
  // the very next message.
  return CurrentPrompter().ShowMessage(PromptMessage{icon, caption, text, buttons});
}

PromptAnswer StderrPrompter::ShowMessage(const PromptMessage& message) {
  // For example, Warning with caption "Cap" and text "Disk full" prints "Warning (Cap): Disk
  // full". An empty caption drops the parenthesis, and both texts are converted from Windows-1252
  // to UTF-8.
  std::string line = std::string(IconWord(message.Icon));
  if (!message.Caption.empty()) line += " (" + Win1252ToUtf8(message.Caption) + ")";
  line += ": " + Win1252ToUtf8(message.Text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return SafeDefaultAnswer(message.Buttons);
}

std::optional<std::string> StderrPrompter::OpenFile(const FileDialogRequest&) {
  return std::nullopt;
}
std::optional<std::string> StderrPrompter::SaveFile(const FileDialogRequest&) {
  return std::nullopt;
}
void StderrPrompter::RequestQuit() {
  NoteQuitRequest();
}

// Keeps the previous pointer, possibly null, so the destructor restores exactly it. Nested scopes
// therefore have to end in reverse order.
ScopedPrompter::ScopedPrompter(Prompter& prompter) : previous_(installedPrompter) {
  SetPrompter(&prompter);
}
ScopedPrompter::~ScopedPrompter() {
  SetPrompter(previous_);
}

}  // namespace zarv::platform
