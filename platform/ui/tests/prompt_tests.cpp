/*
 * Checks the safe default answer for the button sets. It also checks that a ScriptedPrompter
 * installed by ScopedPrompter records prompts and answers from its queues in order. It must fall
 * back once a queue is empty, count quit requests, and be uninstalled when the scope ends.
 */
#include "platform/ui/testing/scripted_prompter.h"

#include <gtest/gtest.h>

namespace zarv::platform {

TEST(Prompt, SafeDefaultsChangeNothing) {
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::Ok), PromptAnswer::Ok);
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::YesNo), PromptAnswer::No);
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::YesNoCancel), PromptAnswer::Cancel);
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::OkCancel), PromptAnswer::Cancel);
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::YesCancel), PromptAnswer::Cancel);
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::Abort), PromptAnswer::Abort);
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::Cancel), PromptAnswer::Cancel);
  EXPECT_EQ(SafeDefaultAnswer(PromptButtons::OkIgnore), PromptAnswer::Ok);
}

TEST(Prompt, ScriptedPrompterRecordsAndAnswersInOrder) {
  ScriptedPrompter fake;
  fake.Answers = {PromptAnswer::Yes};
  fake.OpenAnswers = {std::string("a.x")};
  {
    ScopedPrompter scope(fake);
    // The first question takes the one queued Yes. The second finds the queue empty and gets the
    // YesNo safe default, No.
    EXPECT_EQ(ShowMessageBox(PromptIcon::Question, "Cap", "Sure?", PromptButtons::YesNo), PromptAnswer::Yes);
    EXPECT_EQ(ShowMessageBox(PromptIcon::Question, "Cap", "Again?", PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(CurrentPrompter().OpenFile({"Open", "X files|*.x", "x", "", ""}),
              std::optional<std::string>("a.x"));
    // SaveAnswers was never filled, so the save dialog comes back cancelled.
    EXPECT_EQ(CurrentPrompter().SaveFile({}), std::nullopt);
    // Clearing the flag first makes the later QuitRequested check depend only on this RequestQuit.
    ClearQuitRequest();
    CurrentPrompter().RequestQuit();
  }
  ASSERT_EQ(fake.Messages.size(), 2u);
  EXPECT_EQ(fake.Messages[1].Text, "Again?");
  EXPECT_EQ(fake.OpenRequests[0].Filter, "X files|*.x");
  EXPECT_EQ(fake.QuitRequests, 1);
  // The quit flag is global and outlives the scope, so it is cleared at the end to keep later
  // tests from seeing it.
  EXPECT_TRUE(QuitRequested());
  // Compared by address, since CurrentPrompter returns a reference.
  EXPECT_NE(&CurrentPrompter(), &fake);  // the scope restored the default
  ClearQuitRequest();
}

}  // namespace zarv::platform
