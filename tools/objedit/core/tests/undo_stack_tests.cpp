/*
 * Checks TUndoStack against a document holding a vector of integers. Each command comes from
 * MakeValueCommand, given a function that maps the old vector to the new one. Execute runs a
 * command and records it, Undo and Redo move an index through the history, and a new command drops
 * whatever could still be redone. Modified depends on where the index stands relative to the last
 * SetClean. When a command or an undo throws, the stack reports the message in the outcome instead
 * of letting it escape.
 */
#include "tools/objedit/core/undo_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zarv::tools::objedit {
namespace {

// A document of a few numbers; each command appends one.
struct TestDocument {
  std::vector<int> Values;
};

// The function gets the current values and returns the next ones; the command's text names the
// appended number, which UndoText and RedoText report.
std::unique_ptr<TEditCommand> Append(TestDocument& document, int value) {
  return MakeValueCommand("Append " + std::to_string(value), document.Values,
                          [value](const std::vector<int>& old) {
                            std::vector<int> next = old;
                            next.push_back(value);
                            return next;
                          });
}

// The function throws before returning anything, so the document must stay as it was. The message
// reaches the outcome unchanged, non-ASCII characters included.
std::unique_ptr<TEditCommand> FailingAppend(TestDocument& document) {
  return MakeValueCommand("Append", document.Values, [](const std::vector<int>&) -> std::vector<int> {
    throw std::runtime_error("'x' ist kein gültiger Gleitkommawert");
  });
}

// Changes the document and then throws halfway through its undo, as a buggy command might.
class ThrowingUndo : public TEditCommand {
 public:
  explicit ThrowingUndo(TestDocument& document) : document_(document) {}
  std::string Text() const override { return "Odd"; }
  void Do() override { document_.Values.push_back(99); }
  // Throws a value that is not a std::exception; the stack reports such a throw as "Unknown
  // error".
  void Undo() override { throw 42; }

 private:
  TestDocument& document_;
};

TEST(UndoStack, UndoAndRedoWalkTheHistory) {
  TestDocument document;
  TUndoStack stack;
  EXPECT_FALSE(stack.Modified());
  EXPECT_TRUE(stack.Execute(Append(document, 1)).Done);
  EXPECT_TRUE(stack.Execute(Append(document, 2)).Done);
  EXPECT_EQ(document.Values, (std::vector<int>{1, 2}));
  EXPECT_EQ(stack.UndoText(), "Append 2");
  EXPECT_EQ(stack.RedoText(), "");

  EXPECT_TRUE(stack.Undo().Done);
  EXPECT_EQ(document.Values, (std::vector<int>{1}));
  EXPECT_EQ(stack.RedoText(), "Append 2");
  EXPECT_TRUE(stack.Undo().Done);
  EXPECT_TRUE(document.Values.empty());
  EXPECT_FALSE(stack.CanUndo());
  // Undo with nothing to undo is neither done nor an error: Done is false and Error is empty.
  const TCommandOutcome nothing = stack.Undo();
  EXPECT_FALSE(nothing.Done);
  EXPECT_TRUE(nothing.Error.empty());

  EXPECT_TRUE(stack.Redo().Done);
  EXPECT_TRUE(stack.Redo().Done);
  EXPECT_EQ(document.Values, (std::vector<int>{1, 2}));
  EXPECT_FALSE(stack.Redo().Done);
}

// Undoing 2 and then executing 3 discards the redo entry, leaving {1, 3} and two entries.
TEST(UndoStack, ANewCommandDropsTheRedoEntries) {
  TestDocument document;
  TUndoStack stack;
  stack.Execute(Append(document, 1));
  stack.Execute(Append(document, 2));
  stack.Undo();
  stack.Execute(Append(document, 3));
  EXPECT_EQ(document.Values, (std::vector<int>{1, 3}));
  EXPECT_FALSE(stack.CanRedo());
  EXPECT_EQ(stack.Count(), 2u);
  stack.Undo();
  stack.Undo();
  EXPECT_TRUE(document.Values.empty());
}

// Modified is false at the index recorded by the last SetClean (initially 0) and true after moving
// off it.
TEST(UndoStack, ModifiedFollowsThePositionOfTheLastSave) {
  TestDocument document;
  TUndoStack stack;
  stack.Execute(Append(document, 1));
  EXPECT_TRUE(stack.Modified());
  stack.Undo();
  EXPECT_FALSE(stack.Modified());  // back where it was loaded
  stack.Redo();
  stack.Execute(Append(document, 2));
  stack.SetClean();  // saved with {1, 2}
  EXPECT_FALSE(stack.Modified());
  stack.Undo();  // undo past the save
  EXPECT_TRUE(stack.Modified());
  stack.Redo();
  EXPECT_FALSE(stack.Modified());
  stack.Execute(Append(document, 3));
  EXPECT_TRUE(stack.Modified());
  stack.Undo();
  EXPECT_FALSE(stack.Modified());
}

// The save was at index 2. Executing 3 from index 0 drops that entry, so no index reaches the
// saved state and Modified stays true at both 0 and 1.
TEST(UndoStack, ASavedStateDroppedWithTheRedoEntriesStaysModified) {
  TestDocument document;
  TUndoStack stack;
  stack.Execute(Append(document, 1));
  stack.Execute(Append(document, 2));
  stack.SetClean();
  stack.Undo();
  stack.Undo();
  stack.Execute(Append(document, 3));
  stack.Undo();
  // Index 0 again, but the file holds {1, 2}: no position matches it any more.
  EXPECT_TRUE(stack.Modified());
  stack.Redo();
  EXPECT_TRUE(stack.Modified());
}

// Clear empties the history and counts the result as clean. MarkModified sets Modified without
// adding an entry, and SetClean clears it again.
TEST(UndoStack, ClearAndMarkModified) {
  TestDocument document;
  TUndoStack stack;
  stack.Execute(Append(document, 1));
  stack.Clear();
  EXPECT_FALSE(stack.Modified());
  EXPECT_FALSE(stack.CanUndo());
  stack.MarkModified();
  EXPECT_TRUE(stack.Modified());
  stack.SetClean();
  EXPECT_FALSE(stack.Modified());
}

TEST(UndoStack, AThrowingCommandLeavesTheDocumentAndTheHistory) {
  TestDocument document;
  TUndoStack stack;
  stack.Execute(Append(document, 1));
  stack.SetClean();
  const TCommandOutcome outcome = stack.Execute(FailingAppend(document));
  EXPECT_FALSE(outcome.Done);
  EXPECT_EQ(outcome.Error, "'x' ist kein gültiger Gleitkommawert");
  EXPECT_EQ(document.Values, (std::vector<int>{1}));
  EXPECT_EQ(stack.Count(), 1u);
  EXPECT_FALSE(stack.Modified());
  EXPECT_EQ(stack.UndoText(), "Append 1");
}

// The undo throws with the document still at {99}. The index stays at 1, so the history keeps
// treating the command as done.
TEST(UndoStack, AThrowingUndoKeepsThePosition) {
  TestDocument document;
  TUndoStack stack;
  stack.Execute(std::make_unique<ThrowingUndo>(document));
  const TCommandOutcome outcome = stack.Undo();
  EXPECT_FALSE(outcome.Done);
  EXPECT_EQ(outcome.Error, "Unknown error");
  EXPECT_EQ(stack.Index(), 1u);
  EXPECT_TRUE(stack.Modified());
}

TEST(UndoStack, NoCommandIsNoChange) {
  TUndoStack stack;
  // A null command is rejected without adding an entry.
  EXPECT_FALSE(stack.Execute(nullptr).Done);
  EXPECT_EQ(stack.Count(), 0u);
}

}  // namespace
}  // namespace zarv::tools::objedit
