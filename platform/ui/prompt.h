// The one way engine code and programs ask the user something: message boxes,
// file dialogs and the request to quit. Programs install a window implementation,
// batch runs the stderr one, tests the scripted one (platform/ui/testing); no engine call can block a test.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarv::platform {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons {
  Ok,
  Cancel,
  OkCancel,
  OkIgnore,
  YesNo,
  YesNoCancel,
  Abort,
  RetryCancel,
  YesCancel
};
enum class PromptAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// Texts are single-byte Windows-1252, as everywhere in the engine.
struct PromptMessage {
  PromptIcon Icon = PromptIcon::None;
  std::string Caption;
  std::string Text;
  PromptButtons Buttons = PromptButtons::Ok;
};

// Filter in the "Description|*.ext;*.ext2|Other|*.*" form of the designer dialogs.
struct FileDialogRequest {
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
  std::string InitialDir;
  std::string FileName;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual PromptAnswer ShowMessage(const PromptMessage& message) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
  // Asks the program to end once control returns to its event loop.
  virtual void RequestQuit() = 0;
};

// The answer a prompt gets when nobody can be asked: the one that changes nothing.
PromptAnswer SafeDefaultAnswer(PromptButtons buttons);

// The installed prompter; the stderr one until a program or test installs another.
Prompter& CurrentPrompter();
// Installs `prompter` (not owned; nullptr restores the stderr one).
void SetPrompter(Prompter* prompter);

// Set by every RequestQuit, whichever prompter is installed; batch programs check it.
bool QuitRequested();
void ClearQuitRequest();
void NoteQuitRequest();

// Convenience for the common case.
PromptAnswer ShowMessageBox(PromptIcon icon, const std::string& caption, const std::string& text,
                            PromptButtons buttons = PromptButtons::Ok);

// Prints every message to stderr (converted to UTF-8) and answers with the safe default;
// dialogs are cancelled.
class StderrPrompter : public Prompter {
 public:
  PromptAnswer ShowMessage(const PromptMessage& message) override;
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
  void RequestQuit() override;
};

// Installs a prompter for the lifetime of a scope (tests), restoring the previous one.
class ScopedPrompter {
 public:
  explicit ScopedPrompter(Prompter& prompter);
  ~ScopedPrompter();
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

 private:
  Prompter* previous_;
};

}  // namespace zarv::platform
