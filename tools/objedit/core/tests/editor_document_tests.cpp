/*
 * Tests TEditorDocument's notices, history and saving. Listen registers a listener that receives a
 * TDocumentChange naming the parts that changed. The returned TDocumentSubscription stops the
 * calls once it is reset, even during a notice or after the document is gone. Edits run through
 * Execute, Undo and Redo: each success sends one notice, raises Revision and moves the modified
 * state, while a failure sends nothing. Selections send notices but stay out of the history. Save
 * writes the same bytes as the object's own save, and refuses partial objects and values that
 * cannot be written.
 */
#include "tools/objedit/core/editor_document.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "engine/foundation/content_context.h"
#include "platform/fs/content_path.h"
#include "tools/objedit/core/document_prompts.h"
#include "tools/objedit/core/path_edits.h"
#include "tools/objedit/core/template_edits.h"
#include "tools/objedit/core/traffic_light_edits.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

namespace stdfs = std::filesystem;

// Every notice a document gave, in order.
struct TNoticeLog {
  std::vector<TDocumentChange> Notices;
  // The lambda keeps a pointer to the log. Each test declares the log before the subscriptions
  // that use it, so they end before it does.
  TDocumentListener Listener() {
    return [this](const TDocumentChange& change) { Notices.push_back(change); };
  }
};

std::string ReadAll(const stdfs::path& path) {
  // Binary mode, so that the bytes compare exactly with the object's own text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditorDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name holds a '/', which would otherwise make a subfolder in the path.
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    root_ =
        stdfs::temp_directory_path() / ("zarv_editor_document_" + std::to_string(::getpid()) + "_" + name);
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
  }
  void TearDown() override { stdfs::remove_all(root_); }

  // An object with two paths, a template and a traffic light, as if read from `name`.
  void Open(TEditorDocument& document, const std::string& name = "object.sco") {
    auto object = std::make_unique<TComplMapObj>(document.Content);
    // The file lies in the test's folder, in content path form.
    object->FileName = ToContentPath((root_ / name).string());
    object->CrossingPaths.resize(2);
    for (TObjectPathInfo& path : object->CrossingPaths) {
      path.Length = 10;
      path.PathWidth = 3;
      path.TrafficLight = -1;
    }
    // The second path starts 5 along x, so the two paths differ.
    object->CrossingPaths[1].StartPos = Vector3f{5, 0, 0};
    TSplineHelper helper;
    helper.Path = IncludeTrailingBackslash(document.Content.MainFolder) + "Splines\\a.sli";
    helper.Values = {1, 0, 2, 90, 0, 0};
    object->SplineHelpers = {helper};
    object->TrafficLights.CompletePeriod = 60;
    object->TrafficLights.Lights.resize(1);
    object->TrafficLights.Lights[0].Name = "North";
    const std::string fileName = object->FileName;
    // true marks the object as read completely, so it can be saved.
    document.TakeObject(std::move(object), true, fileName, render_);
  }

  stdfs::path root_;
  TRenderContext render_;  // no device: nothing is drawn
};

TEST_F(EditorDocumentTest, LoadingTellsEveryListenerOnceOfEverything) {
  TEditorDocument document;
  TNoticeLog first;
  TNoticeLog second;
  // The subscriptions are kept, since the listeners are called only while they live.
  const TDocumentSubscription a = document.Listen(first.Listener());
  const TDocumentSubscription b = document.Listen(second.Listener());
  Open(document);
  // Taking an object sends exactly one Everything notice to each listener, and both listeners see
  // the same sequence.
  ASSERT_EQ(first.Notices.size(), 1u);
  EXPECT_EQ(first.Notices[0], TDocumentChange::Everything());
  EXPECT_EQ(second.Notices, first.Notices);
}

// What each kind of edit names, for its execute, its undo and its redo alike.
struct TEditCase {
  const char* Name;
  // Builds the command against the opened document. The light edit also needs positions, which
  // live in the test.
  std::function<std::unique_ptr<TEditCommand>(TEditorDocument&, TLightPositions&)> Make;
  TDocumentChange Expected;
};

class EachEdit : public EditorDocumentTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(EachEdit, TellsOnceOfThePartsItChangedOnExecuteUndoAndRedo) {
  TEditorDocument document;
  Open(document);
  TNoticeLog log;
  const TDocumentSubscription subscription = document.Listen(log.Listener());
  TLightPositions positions;
  std::unique_ptr<TEditCommand> command = GetParam().Make(document, positions);
  ASSERT_TRUE(command);
  // Revision is read before Execute, so the test can show that it grows.
  const uint64_t revision = document.Revision;

  ASSERT_TRUE(document.Execute(std::move(command)).Done);
  ASSERT_EQ(log.Notices.size(), 1u);
  EXPECT_EQ(log.Notices[0], GetParam().Expected);
  EXPECT_TRUE(document.Modified());
  EXPECT_GT(document.Revision, revision);

  ASSERT_TRUE(document.Undo().Done);
  ASSERT_EQ(log.Notices.size(), 2u);
  EXPECT_EQ(log.Notices[1], GetParam().Expected);
  // Undoing the only edit returns to the state the object was taken in, which counts as
  // unmodified.
  EXPECT_FALSE(document.Modified());

  ASSERT_TRUE(document.Redo().Done);
  ASSERT_EQ(log.Notices.size(), 3u);
  EXPECT_EQ(log.Notices[2], GetParam().Expected);
}

// Each edit names History and the parts it touches. A new path or template also changes the
// selection, while a new light touches the paths and lights but not the selection. The last lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EachEdit,
    ::testing::Values(
        TEditCase{"NewPath",
                  [](TEditorDocument& document, TLightPositions&) {
                    return MakeCreatePathEdit(document.Object->CrossingPaths, document.SelectedPath).Command;
                  },
                  TDocumentChange{.Paths = true, .Selection = true, .History = true}},
        TEditCase{"NewTemplate",
                  [](TEditorDocument& document, TLightPositions&) {
                    return MakeCreateTemplateEdit(document.Object->SplineHelpers, document.SelectedTemplate,
                                                  document.Object->SplineHelpers[0].Path)
                        .Command;
                  },
                  TDocumentChange{.Templates = true, .Selection = true, .History = true}},
        TEditCase{"NewTrafficLight",
                  [](TEditorDocument& document, TLightPositions& positions) {
                    const TLightTarget target{document.Object->TrafficLights, document.Object->CrossingPaths,
                                              positions};
                    return MakeInsertLightEdit(target).Command;
                  },
                  TDocumentChange{.Paths = true, .Lights = true, .History = true}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A command whose Do fails: nothing of the document changes.
class TFailingCommand : public TEditCommand {
 public:
  std::string Text() const override { return "Fail"; }
  void Do() override { throw std::runtime_error("cannot"); }
  void Undo() override {}
};

TEST_F(EditorDocumentTest, AFailedEditAndAnEmptyHistoryTellNothing) {
  TEditorDocument document;
  Open(document);
  TNoticeLog log;
  const TDocumentSubscription subscription = document.Listen(log.Listener());
  const uint64_t revision = document.Revision;
  const TCommandOutcome failed = document.Execute(std::make_unique<TFailingCommand>());
  EXPECT_FALSE(failed.Done);
  EXPECT_EQ(failed.Error, "cannot");
  // With nothing recorded, Undo and Redo do nothing and send no notice.
  EXPECT_FALSE(document.Undo().Done);
  EXPECT_FALSE(document.Redo().Done);
  EXPECT_TRUE(log.Notices.empty());
  EXPECT_EQ(document.Revision, revision);
  EXPECT_FALSE(document.Modified());
}

TEST_F(EditorDocumentTest, SelectionsAreToldButStayOutOfTheHistory) {
  TEditorDocument document;
  Open(document);
  TNoticeLog log;
  const TDocumentSubscription subscription = document.Listen(log.Listener());
  // Each select call sends exactly a Selection notice: SelectPath, SelectTemplate, ClearSelection
  // and SelectionMoved make four.
  const TDocumentChange selection{.Selection = true};

  document.SelectPath(1);
  EXPECT_EQ(document.SelectedPath, 1);
  document.SelectTemplate(0);
  document.ClearSelection();
  EXPECT_EQ(document.SelectedPath, -1);
  EXPECT_EQ(document.SelectedTemplate, -1);
  // Assigning the field sends nothing; the notice comes from SelectionMoved.
  document.SelectedPath = 0;  // as a pick on the view sets it
  document.SelectionMoved();

  EXPECT_EQ(log.Notices, std::vector<TDocumentChange>(4, selection));
  EXPECT_FALSE(document.UndoStack.CanUndo());
  EXPECT_FALSE(document.Modified());
}

TEST_F(EditorDocumentTest, TwoDocumentsTellOnlyTheirOwnListeners) {
  TEditorDocument first;
  TEditorDocument second;
  Open(first, "first.sco");
  Open(second, "second.sco");
  TNoticeLog firstLog;
  TNoticeLog secondLog;
  const TDocumentSubscription a = first.Listen(firstLog.Listener());
  const TDocumentSubscription b = second.Listen(secondLog.Listener());
  // The edit and the selection in the second document give two notices to its listener only.
  ASSERT_TRUE(
      second.Execute(MakeCreatePathEdit(second.Object->CrossingPaths, second.SelectedPath).Command).Done);
  second.SelectPath(0);
  EXPECT_TRUE(firstLog.Notices.empty());
  EXPECT_EQ(secondLog.Notices.size(), 2u);
  EXPECT_FALSE(first.Modified());
  EXPECT_EQ(first.Object->CrossingPaths.size(), 2u);
}

TEST_F(EditorDocumentTest, AnEndedSubscriptionHearsNothingEvenWhenItEndsDuringANotice) {
  TEditorDocument document;
  Open(document);
  TNoticeLog log;
  // Starts empty; it is assigned once the first listener is registered, so the first listener is
  // called first.
  TDocumentSubscription second;
  int firstCalls = 0;
  // The first listener ends the second one's subscription while the notice is under way.
  const TDocumentSubscription first = document.Listen([&](const TDocumentChange&) {
    ++firstCalls;
    // Resetting here stops the second listener from being called even for the notice already under
    // way.
    second.Reset();
  });
  second = document.Listen(log.Listener());
  document.SelectPath(0);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_TRUE(log.Notices.empty());
  document.SelectPath(1);
  EXPECT_EQ(firstCalls, 2);
  EXPECT_TRUE(log.Notices.empty());

  // A subscription may outlive its document.
  TDocumentSubscription outliving;
  {
    // Resetting after the document is destroyed must not touch the destroyed document.
    TEditorDocument gone;
    outliving = gone.Listen(log.Listener());
  }
  outliving.Reset();
}

TEST_F(EditorDocumentTest, SaveWritesTheTextItCheckedAndTellsTheSavedState) {
  TEditorDocument document;
  Open(document);
  ASSERT_TRUE(
      document.Execute(MakeCreatePathEdit(document.Object->CrossingPaths, document.SelectedPath).Command)
          .Done);
  TNoticeLog log;
  const TDocumentSubscription subscription = document.Listen(log.Listener());
  // Saved after an edit, so the document is modified when Save starts.
  const TDocumentSave save = document.Save();
  ASSERT_TRUE(save.Saved()) << save.Error << save.Refusal;
  // No file existed before, so there was nothing to back up.
  EXPECT_EQ(save.Outcome.Result, TSaveResult::SavedWithoutBackup);
  EXPECT_FALSE(document.Modified());
  // Saving changes only the modified state, so it notifies History alone.
  EXPECT_EQ(log.Notices, std::vector<TDocumentChange>{TDocumentChange{.History = true}});
  // The same bytes the object's own save writes.
  const std::string written = ReadAll(root_ / "object.sco");
  // The object is saved once more under another name by its own SaveObject, to compare the bytes.
  document.Object->FileName = ToContentPath((root_ / "own.sco").string());
  ASSERT_TRUE(document.Object->SaveObject());
  EXPECT_EQ(written, ReadAll(root_ / "own.sco"));
  EXPECT_EQ(written, document.Object->BuildObjectText().Bytes);
}

TEST_F(EditorDocumentTest, SaveRefusesAnObjectReadInPartAndAValueThatCannotBeWritten) {
  // The old file lets the test show that neither refusal writes over it.
  std::ofstream(root_ / "object.sco") << "old";
  {
    TEditorDocument document;
    Open(document);
    document.LoadedCompletely = false;
    document.UndoStack.MarkModified();
    const TDocumentSave save = document.Save();
    EXPECT_FALSE(save.Saved());
    // Tried is false: the refusal comes before any write.
    EXPECT_FALSE(save.Tried());
    EXPECT_EQ(save.Refusal, PartialObjectSaveRefusal(false, document.FileName));
    EXPECT_TRUE(document.Modified());
  }
  {
    TEditorDocument document;
    Open(document);
    // An infinite length cannot be written, so the text check fails before writing.
    document.Object->CrossingPaths[0].Length = std::numeric_limits<float>::infinity();
    const TDocumentSave save = document.Save();
    EXPECT_FALSE(save.Tried());
    EXPECT_NE(save.Error.find("is not a finite number"), std::string::npos) << save.Error;
  }
  EXPECT_EQ(ReadAll(root_ / "object.sco"), "old");
  // Only the old file remains; no backup or new file was made.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(root_), stdfs::directory_iterator()), 1);
  // Without an object nothing is tried.
  TEditorDocument empty;
  // A document that holds no object does not save.
  EXPECT_FALSE(empty.Save().Saved());
}

}  // namespace
}  // namespace zarv::tools::objedit
