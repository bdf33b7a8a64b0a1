/*
 * Tests the prompts around saving and closing a document. SaveDocumentAndReport saves and shows
 * one message; MayReplaceDocument and MayCloseWindow ask before changes may be lost;
 * CheckSceneryObjectsFolder reports a missing folder. The fixture installs a ScriptedPrompter
 * through ScopedPrompter. Tests set its Answers beforehand and read its Messages afterwards, so no
 * dialog appears. Each test runs in its own temporary folder, and Open hands the document an empty
 * object as if read from a file.
 */
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/objedit/core/document_prompts.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

namespace stdfs = std::filesystem;

class DocumentPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs apart. Any folder left over from an
    // earlier run is removed first.
    root_ = stdfs::temp_directory_path() /
            ("zarv_objedit_prompts_" + std::to_string(::getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
  }
  void TearDown() override { stdfs::remove_all(root_); }

  // Gives the content path form of a file in the test's folder.
  std::string Path(const std::string& name) const { return ToContentPath((root_ / name).string()); }
  // A document of an empty object, as if read from file.
  void Open(TEditorDocument& document, const std::string& file, bool loadedCompletely = true) {
    auto object = std::make_unique<TComplMapObj>(document.Content);
    object->FileName = file;
    // The flag tells the document whether the object was read completely; a partial read changes
    // how saving behaves.
    document.TakeObject(std::move(object), loadedCompletely, file, render_);
  }

  stdfs::path root_;
  TRenderContext render_;  // no device: nothing is drawn
  ScriptedPrompter prompter_;
  // Declared after prompter_, so it is built after the prompter it refers to and destroyed before
  // it.
  ScopedPrompter scoped_{prompter_};
};

TEST_F(DocumentPrompts, ASuccessfulSaveIsReportedAndMarksTheDocumentClean) {
  std::ofstream(root_ / "a.sco") << "old";
  TEditorDocument document;
  Open(document, Path("a.sco"));
  document.UndoStack.MarkModified();
  // A fixed clock makes the backup's name predictable; the name is built from its fields without
  // zero padding, as the expected file below shows.
  const TClock clock = [] { return TLocalTime{2024, 3, 7, 9, 5, 12, 48}; };
  EXPECT_TRUE(SaveDocumentAndReport(document, clock));
  EXPECT_FALSE(document.Modified());
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Backup created and successfully saved!");
  EXPECT_EQ(prompter_.Messages[0].Caption, "Zarv Kreuvo");
  // a.sco already existed, so a backup of it was made before writing.
  EXPECT_TRUE(stdfs::exists(root_ / "a.sco_backup_2024-3-7_9-5-12-48.bu"));
}

TEST_F(DocumentPrompts, AFailedSaveKeepsTheDocumentModified) {
  // A folder that is not there: the file cannot be written.
  TEditorDocument document;
  Open(document, Path("missing/a.sco"));
  document.UndoStack.MarkModified();
  // No clock is given; the write fails before any backup is named.
  EXPECT_FALSE(SaveDocumentAndReport(document, nullptr));
  EXPECT_TRUE(document.Modified());
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text,
            "Object " + (root_ / "missing" / "a.sco").string() + " could not be saved!");
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Error);
  // A failed save does not create the missing folder.
  EXPECT_FALSE(stdfs::exists(root_ / "missing"));
}

TEST_F(DocumentPrompts, WhatCannotBeSavedIsToldAndNothingIsWritten) {
  struct Case {
    const char* Name;
    bool LoadedCompletely;
    float Length;
    PromptIcon Icon;
    const char* Text;
  };
  // A partial read is refused with a warning, while a NaN value is refused with an error.
  const Case cases[] = {
      {"read in part", false, 10, PromptIcon::Warning, "could not be loaded completely; it was not saved"},
      {"a value that is no number", true, std::numeric_limits<float>::quiet_NaN(), PromptIcon::Error,
       "is not a finite number"},
  };
  for (const Case& c : cases) {
    prompter_.Messages.clear();
    std::ofstream(root_ / "a.sco") << "old";
    TEditorDocument document;
    Open(document, Path("a.sco"), c.LoadedCompletely);
    // One path carries the value under test.
    document.Object->CrossingPaths.resize(1);
    document.Object->CrossingPaths[0].Length = c.Length;
    EXPECT_FALSE(SaveDocumentAndReport(document, nullptr)) << c.Name;
    ASSERT_EQ(prompter_.Messages.size(), 1u) << c.Name;
    EXPECT_NE(prompter_.Messages[0].Text.find(c.Text), std::string::npos) << prompter_.Messages[0].Text;
    EXPECT_EQ(prompter_.Messages[0].Icon, c.Icon) << c.Name;
    std::ifstream in(root_ / "a.sco");
    // The old file keeps its content, and the folder holds only that file, so no backup or partial
    // file is left behind.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << c.Name;
    EXPECT_EQ(std::distance(stdfs::directory_iterator(root_), {}), 1) << c.Name;
  }
}

TEST_F(DocumentPrompts, TheQuestionsBeforeReplacingOrClosing) {
  struct Case {
    const char* Name;
    bool Modified;
    bool Closing;
    PromptAnswer Answer;
    bool SaveSucceeds;
    bool MayGoOn;
    int Saves;
    const char* Question;
  };
  // When the document is unmodified, loading asks nothing while closing still asks
  // ReallyCloseText. When it is modified, both ask SaveBeforeClosingText. Yes saves once and goes
  // on only if the save succeeds; No goes on without saving; Cancel stops.
  const Case cases[] = {
      {"load, unmodified", false, false, PromptAnswer::Cancel, true, true, 0, nullptr},
      {"load, cancel", true, false, PromptAnswer::Cancel, true, false, 0, SaveBeforeClosingText},
      {"load, no", true, false, PromptAnswer::No, true, true, 0, SaveBeforeClosingText},
      {"load, yes", true, false, PromptAnswer::Yes, true, true, 1, SaveBeforeClosingText},
      {"load, yes but the save fails", true, false, PromptAnswer::Yes, false, false, 1,
       SaveBeforeClosingText},
      {"close, unmodified, yes", false, true, PromptAnswer::Yes, true, true, 0, ReallyCloseText},
      {"close, unmodified, cancel", false, true, PromptAnswer::Cancel, true, false, 0, ReallyCloseText},
      {"close, cancel", true, true, PromptAnswer::Cancel, true, false, 0, SaveBeforeClosingText},
      {"close, no", true, true, PromptAnswer::No, true, true, 0, SaveBeforeClosingText},
      {"close, yes", true, true, PromptAnswer::Yes, true, true, 1, SaveBeforeClosingText},
      {"close, yes but the save fails", true, true, PromptAnswer::Yes, false, false, 1,
       SaveBeforeClosingText},
  };
  for (const Case& c : cases) {
    prompter_.Messages.clear();
    // Each case scripts exactly one answer for the one question it may ask.
    prompter_.Answers = {c.Answer};
    int saves = 0;
    const TSaveDocument save = [&] {
      ++saves;
      return c.SaveSucceeds;
    };
    const bool mayGoOn = c.Closing ? MayCloseWindow(c.Modified, save) : MayReplaceDocument(c.Modified, save);
    EXPECT_EQ(mayGoOn, c.MayGoOn) << c.Name;
    EXPECT_EQ(saves, c.Saves) << c.Name;
    if (!c.Question) {
      EXPECT_TRUE(prompter_.Messages.empty()) << c.Name;
      continue;
    }
    ASSERT_EQ(prompter_.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(prompter_.Messages[0].Text, c.Question) << c.Name;
    // The question offers No only when there are changes that could be lost.
    EXPECT_EQ(prompter_.Messages[0].Buttons,
              c.Modified ? PromptButtons::YesNoCancel : PromptButtons::YesCancel)
        << c.Name;
  }
}

TEST_F(DocumentPrompts, AMainFolderWithoutSceneryObjectsIsReported) {
  // An empty name gives the test's root folder, which has no scenery folder yet.
  EXPECT_FALSE(CheckSceneryObjectsFolder(Path("")));
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  // The message gives the missing folder with the system's error text in front.
  EXPECT_EQ(prompter_.Messages[0].Text, "No such file or directory - " + (root_ / "Sceneryobjects").string());
  // The folder is created with a different letter case from the one the message names, and the
  // check then passes.
  stdfs::create_directories(root_ / "SceneryObjects");
  EXPECT_TRUE(CheckSceneryObjectsFolder(Path("")));
}

}  // namespace
}  // namespace zarv::tools::objedit
