#include "tools/objedit/core/undo_stack.h"

#include <exception>

namespace zarv::tools::objedit {

namespace {

constexpr const char* UnknownErrorText = "Unknown error";

// Runs one step of a command and turns whatever it throws into the outcome's text.
template <typename Step>
TCommandOutcome RunStep(Step step) noexcept {
  TCommandOutcome outcome;
  try {
    step();
    outcome.Done = true;
  } catch (const std::exception& e) {
    outcome.Error = e.what();
    if (outcome.Error.empty()) outcome.Error = UnknownErrorText;
  } catch (...) {
    outcome.Error = UnknownErrorText;
  }
  return outcome;
}

}  // namespace

TCommandOutcome TUndoStack::Execute(std::unique_ptr<TEditCommand> command) noexcept {
  if (!command) return {};
  // Room for the new entry first, so that nothing can fail once the document changed.
  TCommandOutcome outcome = RunStep([&] { commands_.reserve(index_ + 1); });
  if (!outcome.Done) return outcome;
  outcome = RunStep([&] { command->Do(); });
  if (!outcome.Done) return outcome;
  outcome.Changes = command->Changes;
  commands_.resize(index_);
  commands_.push_back(std::move(command));
  // A saved state among the dropped redo entries can never be reached again.
  if (cleanIndex_ && *cleanIndex_ > index_) cleanIndex_.reset();
  ++index_;
  return outcome;
}

TCommandOutcome TUndoStack::Undo() noexcept {
  if (!CanUndo()) return {};
  TCommandOutcome outcome = RunStep([&] { commands_[index_ - 1]->Undo(); });
  if (outcome.Done) outcome.Changes = commands_[--index_]->Changes;
  return outcome;
}

TCommandOutcome TUndoStack::Redo() noexcept {
  if (!CanRedo()) return {};
  TCommandOutcome outcome = RunStep([&] { commands_[index_]->Do(); });
  if (outcome.Done) outcome.Changes = commands_[index_++]->Changes;
  return outcome;
}

std::string TUndoStack::UndoText() const {
  return CanUndo() ? commands_[index_ - 1]->Text() : std::string();
}

std::string TUndoStack::RedoText() const {
  return CanRedo() ? commands_[index_]->Text() : std::string();
}

void TUndoStack::Clear() noexcept {
  commands_.clear();
  index_ = 0;
  cleanIndex_ = 0;
}

}  // namespace zarv::tools::objedit
