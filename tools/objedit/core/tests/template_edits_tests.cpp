/*
 * Tests the template tab of the object editor. Each spline template is shown as five text fields
 * and written back from them. Creating, applying and deleting templates are commands run through
 * an undo stack, whose undo and redo must restore both the list and the selected index. The tests
 * also check which template paths lie inside the main folder and the warning for those outside.
 * Last, they check how the editor document's Changed builds one segment per template, building
 * them again only when the templates themselves changed.
 */
#include "tools/objedit/core/template_edits.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/content_context.h"
#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/path_displays.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// Values is ordered x, height, y, heading, then two zeros, while the fields show x, y, height.
TSplineHelper Template(const std::string& path, float x, float height, float y, float heading) {
  TSplineHelper helper;
  helper.Path = path;
  helper.Values = {x, height, y, heading, 0, 0};
  return helper;
}

// Two templates with the first selected. The commands act on templates_ and selection_ themselves,
// as the checks after Execute show.
class TemplateEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    templates_ = {Template("C:\\Omsi\\Splines\\a.sli", 1, 2, 3, 90),
                  Template("C:\\Omsi\\Splines\\b.sli", -4, 0, 5.5f, 0)};
  }

  // Executes the command, then undoes it and compares with the state before, then redoes it and
  // compares with the state after. Only paths and the selected index are compared, not the
  // numbers.
  void RunAndCheckUndo(TTemplateEdit edit) {
    ASSERT_TRUE(edit.Command);
    const TTemplateList before = templates_;
    const int selectionBefore = selection_;
    ASSERT_TRUE(stack_.Execute(std::move(edit.Command)).Done);
    const TTemplateList after = templates_;
    const int selectionAfter = selection_;
    ASSERT_TRUE(stack_.Undo().Done);
    EXPECT_EQ(Paths(templates_), Paths(before));
    EXPECT_EQ(selection_, selectionBefore);
    ASSERT_TRUE(stack_.Redo().Done);
    EXPECT_EQ(Paths(templates_), Paths(after));
    EXPECT_EQ(selection_, selectionAfter);
  }

  static std::vector<std::string> Paths(const TTemplateList& templates) {
    std::vector<std::string> paths;
    for (const TSplineHelper& helper : templates) paths.push_back(helper.Path);
    return paths;
  }

  const std::string mainFolder_ = "C:\\Omsi";
  TTemplateList templates_;
  int selection_ = 0;
  TUndoStack stack_;
};

// Positions are shown with three decimals. The rotation is shown as 360 minus the heading with two
// decimals: heading 90 shows 270.00.
TEST_F(TemplateEdits, FieldsShowPositionAndRotation) {
  const TTemplateFields fields = TemplateToFields(templates_[0]);
  EXPECT_EQ(fields.Edit9, "C:\\Omsi\\Splines\\a.sli");
  EXPECT_EQ(fields.Edit10, "1.000");
  EXPECT_EQ(fields.Edit11, "3.000");
  EXPECT_EQ(fields.Edit12, "2.000");
  EXPECT_EQ(fields.Edit13, "270.00");
}

// Fields are path, x, y, height, rotation. Rotation 90 is stored as heading 360 - 90 = 270, and
// rotation 0 as 360 rather than 0.
TEST_F(TemplateEdits, ApplyStoresPathPositionAndHeading) {
  TTemplateFields fields{"C:\\Omsi\\Splines\\c.sli", "10", "20", "0.5", "90"};
  RunAndCheckUndo(MakeApplyTemplateEdit(templates_, selection_, fields));
  const TSplineHelper& helper = templates_[0];
  EXPECT_EQ(helper.Path, "C:\\Omsi\\Splines\\c.sli");
  EXPECT_EQ(helper.Values[0], 10);
  EXPECT_EQ(helper.Values[2], 20);
  EXPECT_EQ(helper.Values[1], 0.5f);
  EXPECT_EQ(helper.Values[3], 270);  // rotation 90 is heading 270

  fields.Edit13 = "0";
  RunAndCheckUndo(MakeApplyTemplateEdit(templates_, selection_, fields));
  EXPECT_EQ(templates_[0].Values[3], 360);
}

// Fields are read in order, and the first bad number (the y field) stops the reading. The path and
// x = 7 are applied, while y, height and heading keep 3, 2 and 90. A command is still made,
// alongside the error text.
TEST_F(TemplateEdits, ABadNumberKeepsThePathAndTheNumbersBeforeIt) {
  TTemplateEdit edit = MakeApplyTemplateEdit(templates_, selection_, {"new.sli", "7", "x", "9", "10"});
  EXPECT_EQ(edit.Error, ConvertErrorFloatText("x"));
  ASSERT_TRUE(edit.Command);
  ASSERT_TRUE(stack_.Execute(std::move(edit.Command)).Done);
  EXPECT_EQ(templates_[0].Path, "new.sli");
  EXPECT_EQ(templates_[0].Values[0], 7);
  EXPECT_EQ(templates_[0].Values[2], 3);
  EXPECT_EQ(templates_[0].Values[1], 2);
  EXPECT_EQ(templates_[0].Values[3], 90);
}

// The shown fields round 1.00004 to "1.000", yet they count as unchanged, so no command is made
// and the exact value is not rounded. With no selection (-1) there is also no command.
TEST_F(TemplateEdits, UnchangedFieldsKeepTheExactValuesAndMakeNoCommand) {
  templates_[0].Values[0] = 1.00004f;
  const TTemplateFields shown = TemplateToFields(templates_[0]);
  EXPECT_FALSE(MakeApplyTemplateEdit(templates_, selection_, shown).Command);
  selection_ = -1;
  EXPECT_FALSE(MakeApplyTemplateEdit(templates_, selection_, shown).Command);
}

// A new template goes to the end with all values zero and becomes the selection (index 2 of 3).
TEST_F(TemplateEdits, CreateAppendsAndSelects) {
  RunAndCheckUndo(MakeCreateTemplateEdit(templates_, selection_, "C:\\Omsi\\Splines\\n.sli"));
  ASSERT_EQ(templates_.size(), 3u);
  EXPECT_EQ(selection_, 2);
  EXPECT_EQ(templates_[2].Path, "C:\\Omsi\\Splines\\n.sli");
  for (float value : templates_[2].Values) EXPECT_EQ(value, 0);
}

// Deleting index 1 of two selects the new last, index 0. Deleting the only template leaves -1, and
// with nothing left there is no delete command.
TEST_F(TemplateEdits, DeleteKeepsTheNumberOrTakesTheNewLastOrNone) {
  selection_ = 1;
  RunAndCheckUndo(MakeDeleteTemplateEdit(templates_, selection_));
  EXPECT_EQ(Paths(templates_), (std::vector<std::string>{"C:\\Omsi\\Splines\\a.sli"}));
  EXPECT_EQ(selection_, 0);
  RunAndCheckUndo(MakeDeleteTemplateEdit(templates_, selection_));
  EXPECT_TRUE(templates_.empty());
  EXPECT_EQ(selection_, -1);
  EXPECT_FALSE(MakeDeleteTemplateEdit(templates_, selection_).Command);
}

// The folder prefix is compared ignoring case and must end at a separator, so "C:\Omsi2" is
// outside. A relative path also counts as outside.
TEST_F(TemplateEdits, TemplatesOutsideTheMainFolderAreNamed) {
  EXPECT_TRUE(TemplateInsideMainFolder("c:\\OMSI\\Splines\\a.sli", mainFolder_));
  EXPECT_FALSE(TemplateInsideMainFolder("C:\\Omsi2\\a.sli", mainFolder_));
  EXPECT_FALSE(TemplateInsideMainFolder("Splines\\a.sli", mainFolder_));
  EXPECT_TRUE(TemplatesOutsideMainFolder(templates_, mainFolder_).empty());
  templates_.push_back(Template("D:\\elsewhere\\c.sli", 0, 0, 0, 0));
  const std::vector<std::string> warnings = TemplatesOutsideMainFolder(templates_, mainFolder_);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(
      warnings[0],
      "The spline template \"D:\\elsewhere\\c.sli\" lies outside the main folder \"C:\\Omsi\": it is drawn, "
      "but saving the object writes it with an empty path.");
  EXPECT_EQ(WarnAboutTemplatesOutsideMainFolder(templates_, mainFolder_), warnings[0]);
}

// The document's segments follow the templates: one per template, placed by the heading.
TEST_F(TemplateEdits, RebuildPlacesOneSegmentPerTemplate) {
  TEditorDocument document(mainFolder_);
  document.Object = std::make_unique<TComplMapObj>(document.Content);
  document.Object->SplineHelpers = templates_;
  document.SelectedTemplate = 0;
  // The template list is empty, so a template's file is never found and its segment has no spline.
  TSplineObjMan templateList;
  // Rotation 90 in the tab.
  TTemplateEdit edit = MakeApplyTemplateEdit(document.Object->SplineHelpers, document.SelectedTemplate,
                                             {"C:\\Omsi\\Splines\\missing.sli", "4", "6", "1", "90"});
  ASSERT_TRUE(document.UndoStack.Execute(std::move(edit.Command)).Done);
  // Changed builds the document's segments from the object's templates after the edit.
  document.Changed(templateList);
  ASSERT_EQ(document.TemplateSegments.size(), 2u);
  const TSplineSegment& segment = *document.TemplateSegments[0];
  EXPECT_EQ(segment.Length, 20);
  EXPECT_EQ(segment.TexOffset, 0);
  EXPECT_EQ(segment.Spline, nullptr);  // no such file: kept, drawn as nothing
  // Placed at x 4, height 1, y 6 with heading 270, which comes from rotation 90 in the tab.
  const Matrix4f expected = PlacementMatrix(Vector3f{4, 1, 6}, 270);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(segment.Placement.At(r, c), expected.At(r, c), 1e-5f) << r << c;
  // Heading 270 turns the template's forward (+z) to -x.
  EXPECT_NEAR(segment.Placement.At(2, 0), -1, 1e-5f);

  // Deleting the last template leaves no selection.
  document.SelectedTemplate = 1;
  // Deleting the last of two templates moves the selection to index 0.
  ASSERT_TRUE(
      document.UndoStack
          .Execute(MakeDeleteTemplateEdit(document.Object->SplineHelpers, document.SelectedTemplate).Command)
          .Done);
  document.SelectedTemplate = 0;
  ASSERT_TRUE(
      document.UndoStack
          .Execute(MakeDeleteTemplateEdit(document.Object->SplineHelpers, document.SelectedTemplate).Command)
          .Done);
  document.Changed(templateList);
  EXPECT_TRUE(document.TemplateSegments.empty());
  EXPECT_EQ(document.SelectedTemplate, -1);
  // Undo brings back the deleted template and its selection. Changed then builds its segment
  // again.
  ASSERT_TRUE(document.UndoStack.Undo().Done);
  document.Changed(templateList);
  EXPECT_EQ(document.TemplateSegments.size(), 1u);
  EXPECT_EQ(document.SelectedTemplate, 0);
}

// A change of the paths alone keeps the segments; any change of the templates builds them anew.
// A mark left on the first segment tells the two apart (a new segment starts unmarked).
TEST_F(TemplateEdits, SegmentsAreBuiltAgainOnlyWhenTheTemplatesChanged) {
  TEditorDocument document(mainFolder_);
  document.Object = std::make_unique<TComplMapObj>(document.Content);
  document.Object->SplineHelpers = templates_;
  TSplineObjMan templateList;
  document.Changed(templateList);
  ASSERT_EQ(document.TemplateSegments.size(), 2u);
  constexpr float Mark = 123;
  document.TemplateSegments[0]->TexOffset = Mark;

  // Adding a path builds the path strips again but leaves the segments alone, so the mark
  // survives.
  document.Object->CrossingPaths.push_back(TObjectPathInfo{});
  document.Changed(templateList);
  EXPECT_EQ(document.TemplateSegments[0]->TexOffset, Mark);
  EXPECT_EQ(document.PathDisplays.Strips.size(), 1u);

  // Setting a heading to NaN still counts as a change of the templates, and all segments are built
  // anew, unmarked.
  document.Object->SplineHelpers[1].Values[3] = std::nanf("");
  document.Changed(templateList);
  EXPECT_EQ(document.TemplateSegments[0]->TexOffset, 0);

  document.TemplateSegments[0]->TexOffset = Mark;
  // Changing only a path string is also a change of the templates.
  document.Object->SplineHelpers[0].Path = "C:\\Omsi\\Splines\\c.sli";
  document.Changed(templateList);
  EXPECT_EQ(document.TemplateSegments[0]->TexOffset, 0);
}

}  // namespace
}  // namespace zarv::tools::objedit
