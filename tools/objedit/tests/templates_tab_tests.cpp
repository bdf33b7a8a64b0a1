/*
 * Tests the spline template tab as it sits inside the editor's main window, on an object that
 * holds two templates from the demo folder. Each test drives the tab's line edits, spin box and
 * buttons as a user would. It then checks the document's template list, its selection, its
 * template segments and its undo stack. Typed text tints a field and is stored only when Enter or
 * leaving the field applies it as one command, while Esc puts the stored value back. Prompts go to
 * a scripted prompter that records each message and returns queued answers, so no dialog blocks. A
 * parameterised suite reaches an object without templates in three ways and checks that no field
 * keeps stale values.
 */
#include "tools/objedit/templates_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QTest>
#include <cstdlib>

#include "engine/foundation/content_context.h"
#include "engine/foundation/numbers.h"
#include "platform/fs/content_path.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/objedit/core/path_displays.h"
#include "tools/objedit/main_form.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Every template path in these tests is this folder with backslash-separated parts appended, so
// path comparisons share this prefix.
const std::string DemoFolder = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo");

// Values hold x, height, y and heading, then two zeros. The tab shows them in a different order:
// Edit10 is x, Edit11 is y (Values[2]), Edit12 is height (Values[1]) and Edit13 is heading. The
// heading is shown as 360 minus the stored value, so 90 shows as 270.00 and 0 as 360.00, and
// typing 90 stores 270.
TSplineHelper Template(const std::string& path, float x, float height, float y, float heading) {
  TSplineHelper helper;
  helper.Path = path;
  helper.Values = {x, height, y, heading, 0, 0};
  return helper;
}

// The tab inside the editor, on an object with two templates in the demo folder.
class SplineTemplatesTabTest : public ::testing::Test {
 protected:
  // The window is built without being activated. Its assets are replaced with an empty set whose
  // template list draws on the window's device context.
  void SetUp() override {
    TestApplication("zarv_objedit_tests");
    form_ = std::make_unique<Tform_objedit>(DemoFolder);
    // The helper files of a first activation are not needed here, only its template list.
    form_->Assets = std::make_unique<TEditorAssets>();
    form_->Assets->TemplateList.Context = &form_->Device.Context;
    form_->Document.Object = std::make_unique<TComplMapObj>(form_->Document.Content);
    form_->Document.Object->SplineHelpers = {Template(DemoFolder + "\\Splines\\none_a.sli", 1, 2, 3, 90),
                                             Template(DemoFolder + "\\Splines\\none_b.sli", -4, 0, 5.5f, 0)};
    form_->Document.SelectedTemplate = 0;
    // Setting the helpers directly bypasses the undo stack. This call tells the document, so the
    // tab's fields show template 0 before any test runs.
    form_->Document.ObjectChangedDirectly();
    // Non-owning pointer; form_ owns the tab and outlives every use of it in a test.
    tab_ = form_->SplineTemplatesTab;
  }
  void TearDown() override { form_.reset(); }

  std::vector<TSplineHelper>& Templates() { return form_->Document.Object->SplineHelpers; }

  // Selecting all and then typing replaces the whole text through key events, which is what tints
  // a field in these tests.
  void Type(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // A synthetic focus-out sent straight to the field runs its commit-on-leave without any window
  // being shown or any other widget taking focus.
  void Leave(QLineEdit* edit) {
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &leave);
  }
  // A field counts as tinted only when both the "changed" property and the changed base colour are
  // set.
  static bool Tinted(const QLineEdit* edit) {
    return edit->property("changed").toBool() && edit->palette().color(QPalette::Base) == ChangedFieldColor;
  }
  // Each applied edit is exactly one command on the undo stack, so this count measures how many
  // edits were stored.
  size_t Commands() const { return form_->Document.UndoStack.Count(); }

  // setText does not tint the field; Return then applies every field of the tab at once.
  void PressEnter(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
  std::unique_ptr<Tform_objedit> form_;
  TTemplatesTab* tab_ = nullptr;
};

// Tests look controls up by their designer object names, so renaming one breaks these lookups.
TEST_F(SplineTemplatesTabTest, ControlsUnderTheirDesignerNamesInTheThirdTab) {
  EXPECT_EQ(tab_->parentWidget(), form_->TabSheet3);
  for (const char* name : {"Edit8", "Edit9", "Edit10", "Edit11", "Edit12", "Edit13"})
    EXPECT_NE(tab_->findChild<QLineEdit*>(name), nullptr) << name;
  EXPECT_NE(tab_->findChild<QSpinBox*>("UpDown2"), nullptr);
  EXPECT_EQ(tab_->Button3->text(), "Load...");
  EXPECT_EQ(tab_->Button4->text(), "Create");
  EXPECT_EQ(tab_->Button5->text(), "Delete");
}

// The spin box's maximum is the template count minus one, and moving it changes the document's
// selection and starts the blink. Only the selection changes, so the object is not marked
// modified.
TEST_F(SplineTemplatesTabTest, RefreshShowsTheSelectedTemplate) {
  EXPECT_EQ(tab_->Edit9->text().toStdString(), DemoFolder + "\\Splines\\none_a.sli");
  EXPECT_EQ(tab_->Edit10->text(), "1.000");
  EXPECT_EQ(tab_->Edit11->text(), "3.000");
  EXPECT_EQ(tab_->Edit12->text(), "2.000");
  EXPECT_EQ(tab_->Edit13->text(), "270.00");
  EXPECT_EQ(tab_->UpDown2->maximum(), 1);
  tab_->UpDown2->setValue(1);
  EXPECT_EQ(form_->Document.SelectedTemplate, 1);
  EXPECT_TRUE(form_->Blink.BlinkOn);
  EXPECT_EQ(tab_->Edit10->text(), "-4.000");
  EXPECT_EQ(tab_->Edit13->text(), "360.00");
  EXPECT_FALSE(form_->Modified());
}

// Edit10=4, Edit11=6 and Edit12=1 give the placement position {4, 1, 6} (x, height, y); the
// heading typed as 90 is stored as 270. Undo must return both the values and the shown text.
TEST_F(SplineTemplatesTabTest, ApplyPlacesTheTemplateAndUndoBringsItBack) {
  tab_->Edit10->setText("4");
  tab_->Edit11->setText("6");
  tab_->Edit12->setText("1");
  PressEnter(tab_->Edit13, "90");
  EXPECT_EQ(Templates()[0].Values[3], 270);
  ASSERT_EQ(form_->Document.TemplateSegments.size(), 2u);
  const Matrix4f expected = PlacementMatrix(Vector3f{4, 1, 6}, 270);
  const Matrix4f& placement = form_->Document.TemplateSegments[0]->Placement;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(placement.At(r, c), expected.At(r, c), 1e-5f);
  EXPECT_TRUE(form_->Modified());
  EXPECT_TRUE(prompter_.Messages.empty());

  form_->Undo1->trigger();
  EXPECT_EQ(Templates()[0].Values[0], 1);
  EXPECT_EQ(tab_->Edit10->text(), "1.000");
  EXPECT_EQ(tab_->Edit13->text(), "270.00");
  form_->Redo1->trigger();
  EXPECT_EQ(tab_->Edit10->text(), "4.000");
}

// 2.00004 shows as "2.000". Writing the shown text back would store 2, so only the field the user
// changed may be written.
TEST_F(SplineTemplatesTabTest, AChangedFieldIsTintedUntilLeavingItAppliesItAsOneStep) {
  // A value with more decimals than shown: fields the user does not touch keep it.
  Templates()[0].Values[1] = 2.00004f;
  form_->Document.ObjectChangedDirectly();
  Type(tab_->Edit10, "7");
  EXPECT_TRUE(Tinted(tab_->Edit10));
  EXPECT_FALSE(Tinted(tab_->Edit11));
  EXPECT_FALSE(tab_->Edit10->toolTip().isEmpty());
  // Saving a screenshot is optional and only happens when the variable is set.
  if (const char* shot = std::getenv("ZARV_TEMPLATES_CHANGED_SCREENSHOT")) tab_->grab().save(shot);
  EXPECT_EQ(Templates()[0].Values[0], 1);
  Leave(tab_->Edit10);
  EXPECT_EQ(Templates()[0].Values[0], 7);
  EXPECT_EQ(Templates()[0].Values[1], 2.00004f);
  EXPECT_EQ(tab_->Edit10->text(), "7.000");
  EXPECT_FALSE(Tinted(tab_->Edit10));
  EXPECT_EQ(Commands(), 1u);
  // Leaving a field the user did not change writes nothing.
  for (QLineEdit* edit : {tab_->Edit9, tab_->Edit10, tab_->Edit11, tab_->Edit12, tab_->Edit13}) Leave(edit);
  EXPECT_EQ(Commands(), 1u);
  // Undo and redo show the stored values, untinted.
  Type(tab_->Edit11, "9");
  form_->Undo1->trigger();
  EXPECT_EQ(tab_->Edit10->text(), "1.000");
  EXPECT_EQ(tab_->Edit11->text(), "3.000");
  EXPECT_FALSE(Tinted(tab_->Edit11));
  form_->Redo1->trigger();
  EXPECT_EQ(tab_->Edit10->text(), "7.000");
  EXPECT_TRUE(prompter_.Messages.empty());
}

// While the field differs from the stored value, it accepts the Esc shortcut override, so the key
// reaches the field and not a window shortcut.
TEST_F(SplineTemplatesTabTest, EscPutsTheStoredValueBackAndAnotherTemplateShowsItsOwn) {
  Type(tab_->Edit13, "45");
  QKeyEvent escapeOverride(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
  escapeOverride.ignore();
  QApplication::sendEvent(tab_->Edit13, &escapeOverride);
  EXPECT_TRUE(escapeOverride.isAccepted());
  QTest::keyClick(tab_->Edit13, Qt::Key_Escape);
  EXPECT_EQ(tab_->Edit13->text(), "270.00");
  EXPECT_FALSE(Tinted(tab_->Edit13));
  Leave(tab_->Edit13);
  // Leaving after Esc finds nothing changed, so the stored heading stays 90 and no command is
  // added.
  EXPECT_EQ(Templates()[0].Values[3], 90);
  EXPECT_EQ(Commands(), 0u);
  // Unchanged, the field leaves Esc to the window.
  QKeyEvent again(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
  again.ignore();
  QApplication::sendEvent(tab_->Edit13, &again);
  EXPECT_FALSE(again.isAccepted());
  // Text typed for one template is not left standing for the next.
  Type(tab_->Edit10, "12");
  tab_->UpDown2->setValue(1);
  EXPECT_EQ(tab_->Edit10->text(), "-4.000");
  EXPECT_FALSE(Tinted(tab_->Edit10));
}

// Fields are applied in order: path, then x, then y. The bad y stops the apply, so the path and x
// = 8 are stored while y keeps 3. The conversion error comes first, followed by the warning about
// a path outside the main folder.
TEST_F(SplineTemplatesTabTest, ABadNumberShowsTheConversionErrorAndKeepsThePathAndTheFieldsBeforeIt) {
  tab_->Edit9->setText("C:\\other.sli");
  tab_->Edit10->setText("8");
  PressEnter(tab_->Edit11, "y?");
  ASSERT_GE(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, ConvertErrorFloatText("y?"));
  EXPECT_EQ(Templates()[0].Path, "C:\\other.sli");
  EXPECT_EQ(Templates()[0].Values[0], 8);
  EXPECT_EQ(Templates()[0].Values[2], 3);
  // The file lies outside the main folder: the user is told what a save does with it.
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_NE(prompter_.Messages[1].Text.find("saving the object writes it with an empty path"),
            std::string::npos);
  EXPECT_FALSE(tab_->TemplateWarning->text().isEmpty());
}

// The first queued answer is a cancelled dialog, which leaves the path as it was; the second
// supplies the file to use.
TEST_F(SplineTemplatesTabTest, LoadTakesTheChosenFileThroughTheDialog) {
  prompter_.OpenAnswers = {std::nullopt, DemoFolder + "\\Splines\\Zarv_Demo\\two_lane_road.sli"};
  tab_->Button3->click();
  EXPECT_EQ(Templates()[0].Path, DemoFolder + "\\Splines\\none_a.sli");
  tab_->Button3->click();
  ASSERT_EQ(prompter_.OpenRequests.size(), 2u);
  EXPECT_EQ(prompter_.OpenRequests[0].Filter, "Splines (*.sli)|*.sli");
  EXPECT_EQ(prompter_.OpenRequests[0].DefaultExt, "*.sli");
  EXPECT_EQ(Templates()[0].Path, DemoFolder + "\\Splines\\Zarv_Demo\\two_lane_road.sli");
  EXPECT_EQ(tab_->Edit9->text().toStdString(), Templates()[0].Path);
  EXPECT_TRUE(prompter_.Messages.empty());
}

// Create makes the new template from the path in Edit9, at the origin with heading 0 (shown
// 360.00), and selects it as index 2. Undo removes it and restores selection 0.
TEST_F(SplineTemplatesTabTest, CreateAppendsATemplateAtTheOriginAndSelectsIt) {
  tab_->Edit9->setText(QString::fromStdString(DemoFolder + "\\Splines\\new.sli"));
  tab_->Button4->click();
  ASSERT_EQ(Templates().size(), 3u);
  EXPECT_EQ(form_->Document.SelectedTemplate, 2);
  EXPECT_EQ(tab_->UpDown2->value(), 2);
  EXPECT_EQ(tab_->Edit10->text(), "0.000");
  EXPECT_EQ(tab_->Edit13->text(), "360.00");
  EXPECT_EQ(form_->Document.TemplateSegments.size(), 3u);
  form_->Undo1->trigger();
  EXPECT_EQ(Templates().size(), 2u);
  EXPECT_EQ(form_->Document.SelectedTemplate, 0);
}

// The queued answers are No, Yes, Yes. The first click is declined and changes nothing, and the
// next two delete both templates. Undo brings back one template and selects it.
TEST_F(SplineTemplatesTabTest, DeleteAsksAndTheLastDeletionLeavesNoSelection) {
  prompter_.Answers = {PromptAnswer::No, PromptAnswer::Yes, PromptAnswer::Yes};
  tab_->Button5->click();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Do you really want to delete this spline template?");
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::YesNo);
  EXPECT_EQ(Templates().size(), 2u);
  tab_->Button5->click();
  tab_->Button5->click();
  EXPECT_TRUE(Templates().empty());
  EXPECT_EQ(form_->Document.SelectedTemplate, -1);
  EXPECT_TRUE(form_->Document.TemplateSegments.empty());
  EXPECT_FALSE(tab_->Button5->isEnabled());
  form_->Undo1->trigger();
  EXPECT_EQ(Templates().size(), 1u);
  EXPECT_EQ(form_->Document.SelectedTemplate, 0);
}

// DocumentLoaded warns once, with a Warning icon naming the outside path; when none is outside, it
// shows no message and clears the warning label.
TEST_F(SplineTemplatesTabTest, LoadingAnObjectWarnsAboutTemplatesOutsideTheMainFolder) {
  Templates().push_back(Template("D:\\elsewhere\\street.sli", 0, 0, 0, 0));
  tab_->DocumentLoaded();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Warning);
  EXPECT_NE(prompter_.Messages[0].Text.find("D:\\elsewhere\\street.sli"), std::string::npos);
  prompter_.Messages.clear();
  Templates().pop_back();
  tab_->DocumentLoaded();
  EXPECT_TRUE(prompter_.Messages.empty());
  EXPECT_TRUE(tab_->TemplateWarning->text().isEmpty());
}

// The warning label follows undo and redo, but only the user's own command raised a message.
TEST_F(SplineTemplatesTabTest, TheWarningAboutATemplateOutsideTheMainFolderGoesWithIt) {
  PressEnter(tab_->Edit9, "D:\\elsewhere\\street.sli");
  ASSERT_EQ(Templates()[0].Path, "D:\\elsewhere\\street.sli");
  EXPECT_FALSE(tab_->TemplateWarning->text().isEmpty());
  form_->Undo1->trigger();
  EXPECT_EQ(Templates()[0].Path, DemoFolder + "\\Splines\\none_a.sli");
  EXPECT_EQ(tab_->TemplateWarning->text().toStdString(), "");
  form_->Redo1->trigger();
  EXPECT_FALSE(tab_->TemplateWarning->text().isEmpty());
  // Only the user's own commands ask; undo and redo only show it.
  EXPECT_EQ(prompter_.Messages.size(), 1u);
}

// Ways of coming to an object without templates after fields showed one.
struct NoTemplateCase {
  // The name the case is printed and named by.
  const char* Name;
  // Drives the window from the fixture's two-template state to an object with no templates.
  void (*Reach)(Tform_objedit& form);
};

// gtest calls this to print the parameter in failure output.
void PrintTo(const NoTemplateCase& c, std::ostream* os) {
  *os << c.Name;
}

class SplineTemplatesTabWithoutTemplates : public SplineTemplatesTabTest,
                                           public ::testing::WithParamInterface<NoTemplateCase> {};

// With no template, Edit8 shows "-", the value fields are empty, Delete is disabled, and Edit9
// keeps the path a new template would use.
TEST_P(SplineTemplatesTabWithoutTemplates, NoFieldKeepsTheValuesOfATemplateThatIsGone) {
  GetParam().Reach(*form_);
  ASSERT_TRUE(form_->Document.Object->SplineHelpers.empty());
  EXPECT_EQ(form_->Document.SelectedTemplate, -1);
  EXPECT_EQ(tab_->Edit8->text().toStdString(), "-");
  for (QLineEdit* field : {tab_->Edit10, tab_->Edit11, tab_->Edit12, tab_->Edit13})
    EXPECT_TRUE(field->text().isEmpty())
        << field->objectName().toStdString() << ": " << field->text().toStdString();
  // The file a new template is made of stays.
  EXPECT_FALSE(tab_->Edit9->text().isEmpty());
  EXPECT_FALSE(tab_->Button5->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplineTemplatesTabWithoutTemplates,
    ::testing::Values(NoTemplateCase{"DeletingTheLastTemplate",
                                     [](Tform_objedit& form) {
                                       // A prompter of the lambda's own answers Yes to both delete
                                       // questions while the two clicks run.
                                       ScriptedPrompter yes;
                                       yes.Answers = {PromptAnswer::Yes, PromptAnswer::Yes};
                                       const ScopedPrompter scoped(yes);
                                       form.SplineTemplatesTab->Button5->click();
                                       form.SplineTemplatesTab->Button5->click();
                                     }},
                      NoTemplateCase{"LoadingAnObjectWithoutTemplates",
                                     [](Tform_objedit& form) {
                                       // Loading empty text yields an object without templates.
                                       // The two calls that follow repeat what a load does for the
                                       // document and the tab.
                                       form.Document.LoadFromText("", "other.sco", form.Assets->TemplateList);
                                       form.Document.ObjectChangedDirectly();
                                       form.SplineTemplatesTab->DocumentLoaded();
                                     }},
                      NoTemplateCase{"UndoingTheFirstCreate",
                                     [](Tform_objedit& form) {
                                       form.Document.LoadFromText("", "other.sco", form.Assets->TemplateList);
                                       form.Document.ObjectChangedDirectly();
                                       // Create and then undo it, so the only template is gone
                                       // again.
                                       form.SplineTemplatesTab->Button4->click();
                                       form.Undo1->trigger();
                                     }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zarv::tools::objedit
