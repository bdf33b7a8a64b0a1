// Every edit of the editor's document is one command on this stack, so that undo and redo
// cover every kind of edit and the "modified" state simply follows the stack: the document
// is modified whenever the current position differs from the position of the last save.
//
// No exception leaves the stack: a command that throws is reported as the error text the
// window shows, and the document stays as it was before the call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/objedit/core/document_change.h"

namespace zarv::tools::objedit {

// One edit. Do and Undo must each either complete or leave the document as they found it
// when they throw (TValueCommand below gives that for free by building the new state
// first and swapping it in).
class TEditCommand {
 public:
  virtual ~TEditCommand() = default;
  // For the menu entries: "Undo <Text>", "Redo <Text>".
  virtual std::string Text() const = 0;
  virtual void Do() = 0;
  virtual void Undo() = 0;

  // The parts of the document Do and Undo change, for the notice that follows them. The
  // makers of the editor's commands narrow it.
  TDocumentChange Changes = TDocumentChange::ObjectParts();
};

// What the window needs after a call: whether it happened, and if not, why.
struct TCommandOutcome {
  bool Done = false;
  std::string Error;        // empty when Done; otherwise the text for the message box
  TDocumentChange Changes;  // when Done: the parts the command changed
};

class TUndoStack {
 public:
  // Runs the command; on success it becomes the newest entry and every redo entry is
  // dropped. A command that throws is dropped and its error returned.
  TCommandOutcome Execute(std::unique_ptr<TEditCommand> command) noexcept;
  // Nothing happens (and Done is false with an empty error) when there is nothing to undo
  // or redo. A throwing Undo or Redo leaves the position where it was.
  TCommandOutcome Undo() noexcept;
  TCommandOutcome Redo() noexcept;

  bool CanUndo() const { return index_ > 0; }
  bool CanRedo() const { return index_ < commands_.size(); }
  // Empty when there is nothing to undo or redo.
  std::string UndoText() const;
  std::string RedoText() const;

  // True when the document differs from what was last saved (or loaded).
  bool Modified() const { return !cleanIndex_.has_value() || *cleanIndex_ != index_; }
  // After a successful save: the current position is what is on disk.
  void SetClean() { cleanIndex_ = index_; }
  // An edit made outside the stack: no position on the stack matches the file any more.
  void MarkModified() { cleanIndex_.reset(); }
  // After loading another document: no history, not modified.
  void Clear() noexcept;

  size_t Count() const { return commands_.size(); }
  size_t Index() const { return index_; }

 private:
  std::vector<std::unique_ptr<TEditCommand>> commands_;
  size_t index_ = 0;  // commands_[0 .. index_) are done
  std::optional<size_t> cleanIndex_ = 0;
};

// A command that replaces one value of the document by a new one built from it. `Build`
// may throw; the document is only touched by swapping, so a failed build changes nothing.
// Undo swaps the old value back. T must be swappable without throwing (vectors, strings,
// structs of them).
template <typename T, typename Build>
class TValueCommand : public TEditCommand {
 public:
  TValueCommand(std::string text, T& target, Build build)
      : text_(std::move(text)), target_(target), build_(std::move(build)) {}

  std::string Text() const override { return text_; }
  void Do() override {
    if (!built_) {
      other_ = build_(static_cast<const T&>(target_));
      built_ = true;
    }
    std::swap(target_, other_);
  }
  void Undo() override { std::swap(target_, other_); }

 private:
  std::string text_;
  T& target_;
  Build build_;
  T other_{};  // the value that is not in the document right now
  bool built_ = false;
};

template <typename T, typename Build>
std::unique_ptr<TEditCommand> MakeValueCommand(std::string text, T& target, Build build) {
  return std::make_unique<TValueCommand<T, Build>>(std::move(text), target, std::move(build));
}

// A command that swaps values built beforehand into several parts of the document at once
// (a list and its selection, ...); undo swaps the old ones back. Every T must be swappable
// without throwing.
template <typename... T>
class TSwapCommand : public TEditCommand {
 public:
  TSwapCommand(std::string text, std::tuple<T&...> targets, std::tuple<T...> values)
      : text_(std::move(text)), targets_(targets), others_(std::move(values)) {}

  std::string Text() const override { return text_; }
  void Do() override { Swap(std::index_sequence_for<T...>{}); }
  void Undo() override { Swap(std::index_sequence_for<T...>{}); }

 private:
  template <size_t... I>
  void Swap(std::index_sequence<I...>) {
    using std::swap;
    (swap(std::get<I>(targets_), std::get<I>(others_)), ...);
  }

  std::string text_;
  std::tuple<T&...> targets_;
  std::tuple<T...> others_;  // the values that are not in the document right now
};

// For example MakeSwapCommand("Delete", std::tie(paths, selection), std::tuple(newPaths, newSelection)).
template <typename... T>
std::unique_ptr<TEditCommand> MakeSwapCommand(std::string text, std::tuple<T&...> targets,
                                              std::tuple<T...> values) {
  return std::make_unique<TSwapCommand<T...>>(std::move(text), targets, std::move(values));
}

}  // namespace zarv::tools::objedit
