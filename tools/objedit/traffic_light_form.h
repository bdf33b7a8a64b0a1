// The traffic-light window: edits the programme of the loaded object's traffic lights and
// draws it as a diagram. Every change is one command on the document's history, run
// through the main window, which shows its error; the view and the "modified" state follow
// the document's notice. Refreshing the controls never edits anything. "Play" runs the
// programme in real time, the slider scrubs it, and the main view colours the paths by
// their lights meanwhile.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/light_playback.h"
#include "tools/objedit/core/timeline.h"
#include "tools/objedit/core/traffic_light_edits.h"
#include "tools/objedit/field_change_marks.h"

class QPainter;

namespace zarv::tools::objedit {

// Runs an edit on the document's history (and everything that follows an edit); true when
// it was done.
using TExecuteCommand = std::function<bool(std::unique_ptr<TEditCommand>)>;

// Paints recorded diagram primitives with the designer canvas's pixel rules.
void PaintTimeline(QPainter& painter, const TTimelineRecorder& recorder);
QImage TimelineImage(const TTimelineRecorder& recorder);
// Where a window with the frame `window` goes so that it lies on `screen`: moved no further
// than needed, its top left corner on the screen when it is larger than the screen.
QPoint PositionOnScreen(const QRect& window, const QRect& screen);

// Image1: paints the recorded diagram, only the part that is exposed, so a diagram of the
// largest size costs no picture of that size.
class TTimelineImage : public QWidget {
 public:
  TTimelineImage(const TTimelineRecorder& timeline, QWidget* parent = nullptr);
  // After the recorder changed: takes its size and repaints.
  void TimelineChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TTimelineRecorder& timeline_;
};

// The red band above the diagram over the programme times at which streams conflict,
// scrolled along with the diagram.
class TConflictBand : public QWidget {
 public:
  explicit TConflictBand(QScrollArea& diagram, QWidget* parent = nullptr);
  void SetTimes(std::vector<engine::TTimeWindow> times);
  const std::vector<engine::TTimeWindow>& Times() const { return times_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QScrollArea& diagram_;
  std::vector<engine::TTimeWindow> times_;
};

class TForm_ampeledit : public QDialog {
 public:
  TForm_ampeledit(TEditorDocument& document, TExecuteCommand execute, QWidget* parent = nullptr);
  ~TForm_ampeledit() override;

  QLineEdit* Edit1;  // complete period
  QSpinBox* UpDown1;
  QLineEdit* Edit2;  // UpDown1's text
  QPushButton* Button2;
  QPushButton* Button1;
  QLineEdit* Edit4;
  QSpinBox* UpDown2;
  QLineEdit* Edit3;  // UpDown2's text
  QPushButton* Button3;
  QPushButton* Button4;
  QLineEdit* Edit5;
  QGroupBox* RadioGroup1;
  QButtonGroup* RadioGroup1Items;  // id = phase state
  QSpinBox* UpDown3;
  QLineEdit* Edit8;  // UpDown3's text
  QPushButton* Button5;
  QPushButton* Button6;
  QLineEdit* Edit9;
  QLineEdit* Edit6;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QLineEdit* Edit7;
  TTimelineImage* Image1;
  QScrollArea* ImageScroll;
  TConflictBand* ConflictBand;
  QListWidget* FindingsList;  // the junction safety findings of the programme
  QPushButton* PlayButton;
  QSlider* TimeSlider;  // tenths of a second
  QCheckBox* ApproachBox;
  QLabel* PlayTimeLabel;
  QTimer* PlayTimer;
  // The status line: the warning before this window speaks of no "cancel" button, but every
  // change here is a step of the main window's undo.
  QLabel* StatusLabel;

  TLightPositions Positions;
  TLightControls Controls;  // as last shown
  TTimelineRecorder Timeline;
  TLightPlayback Playback;
  // Called whenever the played programme moved or stopped (the main view recolours).
  std::function<void()> PlaybackChanged;

  void RefreshLights();
  void DrawTimeline();

  void Edit1KeyPress();  // Enter in Edit1, Edit4 or Edit5, or leaving one of them changed
  void Edit6KeyPress();  // Enter in Edit6, Edit7 or Edit9, or leaving one of them changed
  void RadioGroup1Click(int state);
  void CheckBox1Click();
  void CheckBox2Click();
  void UpDownClick();
  void Button2Click();  // new light
  void Button1Click();  // delete light
  void Button3Click();  // new phase
  void Button4Click();  // delete phase
  void Button5Click();  // new mark
  void Button6Click();  // delete mark

  void SetPlaying(bool playing);
  void PlayTimerTimer();
  void TimeSliderChange();
  // After another object was loaded: the programme starts again, not playing.
  void DocumentReplaced();
  // Choosing a finding makes its light and phase current.
  void FindingChosen(int row);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void ConnectControls();
  bool HasObject() const { return document_.HasObject(); }
  TLightTarget Target();
  // Runs an edit; shows "Format error!" when it stopped at a bad number; then refreshes.
  void RunEdit(TLightEdit edit);
  bool AskBeforeDeleting(const char* question);
  // What the field shows for the stored system (as last refreshed).
  std::optional<QString> StoredText(const QLineEdit& field) const;
  void RefreshPlayControls();
  void FitToImage();
  // The findings list and the band, from the analysis cached for the document's revision;
  // nothing is redrawn while the revision stays.
  void RefreshFindings();

  TEditorDocument& document_;
  TExecuteCommand execute_;
  // Stand-ins edited while no object is loaded: the window then shows an empty system.
  engine::TAmpelGroup noGroup_;
  std::vector<engine::TObjectPathInfo> noPaths_;
  std::vector<engine::TSignalFinding> findings_;
  std::optional<uint64_t> findingsRevision_;
  const engine::TComplMapObj* findingsObject_ = nullptr;
  // Tints the changed fields, applies them on leaving and restores them on Esc.
  TFieldChangeMarks* changeMarks_ = nullptr;
  // Another object: the programme starts again (DocumentReplaced).
  TDocumentSubscription documentSubscription_;
};

// The main view's "Play" toggle and time slider, on the "View" tab: they drive the
// traffic-light window's playback.
// "Play" while the programme stands, "Pause" while it runs: the caption says what a click does.
QString PlayButtonCaption(bool playing);
constexpr const char* TrafficLightsUndoText =
    "Every change here can be undone: Edit > Undo (Ctrl+Z) in the main window, one step per change.";

class TLightPlayControls : public QWidget {
 public:
  TLightPlayControls(TForm_ampeledit& lights, QWidget* parent = nullptr);
  QPushButton* PlayButton;
  QSlider* TimeSlider;
  // Follows the traffic-light window's playback (without editing anything).
  void Refresh();

 private:
  TForm_ampeledit& lights_;
};

}  // namespace zarv::tools::objedit
