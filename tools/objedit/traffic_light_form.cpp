/*
 * Implements a modal Qt dialog that edits the traffic-light group of the document's current map
 * object: its lights, each light's phases, and stop/jump marks. Each user action builds a
 * TLightEdit from Target(). RunEdit hands the edit's command to execute_ and then refreshes every
 * control, and redraws the timeline diagram, from the document. The Positions member (current
 * light, phase and mark) and the Playback member are shared by all handlers. TConflictBand and
 * TLightPlayControls read the form's scroll position, slider and playback state. The constructor
 * must build the widgets before it connects them.
 */
#include "tools/objedit/traffic_light_form.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "tools/common/qt_prompter.h"
#include "tools/common/window_support.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Captions for the message boxes raised by RunEdit and AskBeforeDeleting.
constexpr const char* ErrorCaption = "Error";
constexpr const char* WarningCaption = "Warning";
// The phase radio buttons are laid out in this many columns; the row count is found by ceiling
// division in CreateControls.
constexpr int PhaseColumns = 3;
// A 40 ms timer interval gives 25 playback ticks per second.
constexpr int PlayIntervalMilliseconds = 40;
// Slider resolution: a slider value of 125 stands for 12.5 s of the programme.
constexpr int SliderStepsPerSecond = 10;
constexpr int TimelineFontPixels = 11;
// Room the designer left right of and below the diagram.
constexpr int ImageMarginRight = 30;
constexpr int ConflictBandHeight = 6;
constexpr int FindingsListHeight = 110;
// Extra height wanted below the diagram when FitToImage grows the window.
constexpr int ImageMarginBottom = 50;

QColor ToQColor(TTimelineColor color) {
  return QColor(color.R, color.G, color.B);
}

constexpr int NumberFieldWidth = 90;
constexpr int NameFieldWidth = 200;
constexpr int UpDownWidth = 70;

// Line edits get a fixed width so the rows line up, whatever the text.
QLineEdit* NamedEdit(const char* name, QWidget* parent, int width = NumberFieldWidth) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setFixedWidth(width);
  return edit;
}

// In a QDialog an auto-default button becomes the default when focused and would take Enter from
// the line edits; turning it off leaves Enter to their returnPressed handlers.
QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// An up-down with its edit: the spin box's own text field carries the edit's designer name.
QSpinBox* NamedUpDown(const char* name, const char* editName, QLineEdit*& edit, QWidget* parent) {
  auto* upDown = new QSpinBox(parent);
  upDown->setObjectName(name);
  // The range stays 0..0 until SetUpDown gives it the real maximum.
  upDown->setRange(0, 0);
  upDown->setFixedWidth(UpDownWidth);
  edit = upDown->findChild<QLineEdit*>();
  edit->setObjectName(editName);
  return upDown;
}

QLabel* Caption(const char* text, QWidget* parent) {
  return new QLabel(text, parent);
}

// Writes only when the shown text differs, so a refresh that changes nothing keeps the cursor and
// the selection in the field.
void SetText(QLineEdit* edit, const std::string& text) {
  const QString shown = FromWin1252(text);
  if (edit->text() != shown) edit->setText(shown);
}

// Signals are blocked so that a refresh never reaches UpDownClick. A negative maximum, such as -1
// with nothing to choose, becomes a range of 0..0, and QSpinBox clamps the position into the
// range.
void SetUpDown(QSpinBox* upDown, int maximum, int position) {
  const QSignalBlocker blocker(upDown);
  upDown->setRange(0, std::max(0, maximum));
  upDown->setValue(position);
}

// Normalises two corners into a rectangle that excludes the far edge, e.g. (10,5)-(4,9) gives
// top-left (4,5) and size 6x4.
QRect CanvasRect(int x1, int y1, int x2, int y2) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QSize(std::abs(x2 - x1), std::abs(y2 - y1)));
}

}  // namespace

// Replays the recorder's primitives in order, so later ones paint over earlier ones. Antialiasing
// is off so that 1-pixel lines stay crisp. The font's pixel size is set once, and its bold flag is
// reset for each text primitive.
void PaintTimeline(QPainter& painter, const TTimelineRecorder& recorder) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  QFont font = painter.font();
  font.setPixelSize(TimelineFontPixels);
  for (const TTimelinePrimitive& p : recorder.Primitives) {
    switch (p.Kind) {
      case TTimelinePrimitiveKind::Rectangle: {
        const QRect area = CanvasRect(p.X1, p.Y1, p.X2, p.Y2);
        // A zero width or height (e.g. X1 == X2) draws nothing, not even an outline.
        if (area.isEmpty()) break;
        painter.fillRect(area, ToQColor(p.Brush));
        // The outline lies on the area's border pixels.
        painter.setPen(QPen(ToQColor(p.Pen), 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-pixel drawRect covers one pixel more than its rectangle in each direction, so for a
        // 6x4 area at (4,5) the shrunk rectangle's outline spans pixels 4..9 by 5..8.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        break;
      }
      case TTimelinePrimitiveKind::Line: {
        QPen pen(ToQColor(p.Pen), p.PenWidth);
        // Flat caps end the line exactly at its endpoints instead of extending it by half the pen
        // width.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(p.X1, p.Y1, p.X2, p.Y2);
        break;
      }
      case TTimelinePrimitiveKind::Text: {
        font.setBold(p.Bold);
        painter.setFont(font);
        const QString text = FromWin1252(p.Text);
        const QFontMetrics metrics(font);
        // The text box is measured from the font, so the Brush colour fills exactly the text's
        // background.
        const QRect area(p.X1, p.Y1, metrics.horizontalAdvance(text), metrics.height());
        painter.fillRect(area, ToQColor(p.Brush));
        painter.setPen(ToQColor(p.Pen));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
        break;
      }
    }
  }
}

// Renders the diagram off-screen on white, at least 1x1 so the image is never null when the
// recorder is empty.
QImage TimelineImage(const TTimelineRecorder& recorder) {
  QImage image(std::max(1, recorder.Width), std::max(1, recorder.Height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintTimeline(painter, recorder);
  return image;
}

// Shifts a window so that it lies within the screen. QRect::right() is left + width - 1, hence the
// +1. For a screen spanning 0..1599, a 300-wide window at x 1500 moves to x 1300. A window wider
// than the screen is pinned to the screen's left edge.
QPoint PositionOnScreen(const QRect& window, const QRect& screen) {
  const int x = std::max(screen.left(), std::min(window.left(), screen.right() + 1 - window.width()));
  const int y = std::max(screen.top(), std::min(window.top(), screen.bottom() + 1 - window.height()));
  return QPoint(x, y);
}

// Holds a reference to the form's recorder and repaints from it. WA_OpaquePaintEvent applies
// because paintEvent fills every exposed pixel itself.
TTimelineImage::TTimelineImage(const TTimelineRecorder& timeline, QWidget* parent)
    : QWidget(parent), timeline_(timeline) {
  setObjectName("Image1");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Call after the recorder is redrawn. The fixed size is what makes the non-resizable scroll area
// show scrollbars over the diagram.
void TTimelineImage::TimelineChanged() {
  setFixedSize(std::max(1, timeline_.Width), std::max(1, timeline_.Height));
  update();
}

// Only the exposed region is cleared to white, but every primitive is replayed; the clip keeps the
// rest untouched.
void TTimelineImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.fillRect(event->rect(), Qt::white);
  PaintTimeline(painter, timeline_);
}

// CreateControls must run before ConnectControls, which connects to the widgets it creates.
TForm_ampeledit::TForm_ampeledit(TEditorDocument& document, TExecuteCommand execute, QWidget* parent)
    : QDialog(parent), document_(document), execute_(std::move(execute)) {
  setObjectName("Form_ampeledit");
  setWindowTitle(TrafficLightsCaption);
  setModal(true);
  CreateControls();
  ConnectControls();
  // Only changes that carry an Object are treated as a replaced object. For those, playback stops
  // and the positions are reset.
  documentSubscription_ = document_.Listen([this](const TDocumentChange& change) {
    if (change.Object) DocumentReplaced();
  });
}

TForm_ampeledit::~TForm_ampeledit() = default;

// Builds the dialog top to bottom: period row, light box, stop/jump box, play row, conflict band,
// scrolled diagram, findings list and status text.
void TForm_ampeledit::CreateControls() {
  auto* layout = new QVBoxLayout(this);

  auto* periodRow = new QHBoxLayout();
  Edit1 = NamedEdit("Edit1", this);
  periodRow->addWidget(Caption("Complete periode:", this));
  periodRow->addWidget(Edit1);
  periodRow->addWidget(Caption("sec.", this));
  periodRow->addStretch(1);
  layout->addLayout(periodRow);

  auto* lightBox = new QGroupBox("Traffic Light:", this);
  lightBox->setObjectName("LightBox");
  auto* lightGrid = new QGridLayout(lightBox);
  // The spin box's inner field serves as Edit2, so it is enabled and disabled together with
  // UpDown1.
  UpDown1 = NamedUpDown("UpDown1", "Edit2", Edit2, lightBox);
  Button2 = NamedButton("Button2", "New", lightBox);
  Button1 = NamedButton("Button1", "Del.", lightBox);
  Edit4 = NamedEdit("Edit4", lightBox, NameFieldWidth);
  lightGrid->addWidget(UpDown1, 0, 0);
  lightGrid->addWidget(Button2, 0, 1);
  lightGrid->addWidget(Button1, 0, 2);
  lightGrid->addWidget(Caption("Name:", lightBox), 0, 3);
  lightGrid->addWidget(Edit4, 0, 4, Qt::AlignLeft);

  UpDown2 = NamedUpDown("UpDown2", "Edit3", Edit3, lightBox);
  Button3 = NamedButton("Button3", "New", lightBox);
  Button4 = NamedButton("Button4", "Del.", lightBox);
  Edit5 = NamedEdit("Edit5", lightBox);
  lightGrid->addWidget(Caption("Phase of curr. TL.:", lightBox), 1, 0, 1, 3);
  lightGrid->addWidget(UpDown2, 2, 0);
  lightGrid->addWidget(Button3, 2, 1);
  lightGrid->addWidget(Button4, 2, 2);
  lightGrid->addWidget(Caption("Period:", lightBox), 2, 3);
  auto* durationRow = new QHBoxLayout();
  durationRow->addWidget(Edit5);
  durationRow->addWidget(Caption("sec.", lightBox));
  durationRow->addStretch(1);
  lightGrid->addLayout(durationRow, 2, 4);

  RadioGroup1 = new QGroupBox("Traffic Light Phase", lightBox);
  RadioGroup1->setObjectName("RadioGroup1");
  RadioGroup1Items = new QButtonGroup(RadioGroup1);
  RadioGroup1Items->setObjectName("RadioGroup1Items");
  auto* phaseGrid = new QGridLayout(RadioGroup1);
  // With seven states, for example, rows = 3, and state 4 lands in row 1, column 1.
  const int rows = (PhaseStateCount + PhaseColumns - 1) / PhaseColumns;
  for (int state = 0; state < PhaseStateCount; ++state) {
    auto* item = new QRadioButton(FromWin1252(PhaseStateItems[state]), RadioGroup1);
    item->setObjectName(QString("RadioGroup1Item%1").arg(state));
    // The button id equals the state index. idClicked passes that id to RadioGroup1Click, and
    // RefreshLights ticks the button whose id matches.
    RadioGroup1Items->addButton(item, state);
    // Items run down the columns, as the designer's radio group lays them out.
    phaseGrid->addWidget(item, state % rows, state / rows);
  }
  lightGrid->addWidget(RadioGroup1, 3, 0, 1, 5);
  // The stretch in the spare column keeps the grid's columns packed to the left.
  lightGrid->setColumnStretch(5, 1);
  layout->addWidget(lightBox);

  auto* markBox = new QGroupBox("Stop/Jump", this);
  markBox->setObjectName("MarkBox");
  auto* markGrid = new QGridLayout(markBox);
  UpDown3 = NamedUpDown("UpDown3", "Edit8", Edit8, markBox);
  Button5 = NamedButton("Button5", "New", markBox);
  Button6 = NamedButton("Button6", "Del.", markBox);
  markGrid->addWidget(UpDown3, 0, 0);
  markGrid->addWidget(Button5, 0, 1);
  markGrid->addWidget(Button6, 0, 2);
  Edit9 = NamedEdit("Edit9", markBox);
  markGrid->addWidget(Caption("Stop /Jump position on time:", markBox), 1, 0, 1, 2);
  markGrid->addWidget(Edit9, 1, 2);
  markGrid->addWidget(Caption("sec", markBox), 1, 3);
  Edit6 = NamedEdit("Edit6", markBox);
  markGrid->addWidget(Caption("Check Approach on TL. Nr.:", markBox), 2, 0, 1, 2);
  markGrid->addWidget(Edit6, 2, 2);
  CheckBox1 = new QCheckBox("Stop/Jump if NO Approach (else IF Approach)", markBox);
  CheckBox1->setObjectName("CheckBox1");
  markGrid->addWidget(CheckBox1, 3, 0, 1, 4);
  CheckBox2 = new QCheckBox("Jump to time:", markBox);
  CheckBox2->setObjectName("CheckBox2");
  Edit7 = NamedEdit("Edit7", markBox);
  markGrid->addWidget(CheckBox2, 4, 0, 1, 2);
  markGrid->addWidget(Edit7, 4, 2);
  markGrid->addWidget(Caption("sec (else: pause)", markBox), 4, 3);
  markGrid->setColumnStretch(4, 1);
  layout->addWidget(markBox);

  auto* playRow = new QHBoxLayout();
  PlayButton = NamedButton("PlayButton", "Play", this);
  PlayButton->setCheckable(true);
  TimeSlider = new QSlider(Qt::Horizontal, this);
  TimeSlider->setObjectName("TimeSlider");
  ApproachBox = new QCheckBox("Vehicles approach", this);
  ApproachBox->setObjectName("ApproachBox");
  PlayTimeLabel = new QLabel(this);
  PlayTimeLabel->setObjectName("PlayTimeLabel");
  // Sized for the longest expected text so that the play row does not shift while time runs.
  PlayTimeLabel->setMinimumWidth(QFontMetrics(PlayTimeLabel->font()).horizontalAdvance("00000.0 s (stop)"));
  playRow->addWidget(PlayButton);
  playRow->addWidget(TimeSlider, 1);
  playRow->addWidget(PlayTimeLabel);
  playRow->addWidget(ApproachBox);
  layout->addLayout(playRow);

  // Created without a parent; setWidget below hands it to the scroll area.
  Image1 = new TTimelineImage(Timeline);
  StatusLabel = new QLabel(TrafficLightsUndoText, this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setWordWrap(true);
  ImageScroll = new QScrollArea(this);
  ImageScroll->setObjectName("ImageScroll");
  ImageScroll->setWidget(Image1);
  // The image keeps the fixed size set by TimelineChanged instead of being stretched, so the
  // diagram scrolls.
  ImageScroll->setWidgetResizable(false);
  // The band is given the scroll area so that its red marks follow the diagram's horizontal
  // scrolling.
  ConflictBand = new TConflictBand(*ImageScroll, this);
  ConflictBand->setObjectName("ConflictBand");
  ConflictBand->setToolTip("Times at which streams that cross are green together");
  layout->addWidget(ConflictBand);
  layout->addWidget(ImageScroll, 1);
  auto* findingsLabel = new QLabel("Junction safety:", this);
  findingsLabel->setObjectName("FindingsLabel");
  FindingsList = new QListWidget(this);
  FindingsList->setObjectName("FindingsList");
  FindingsList->setWordWrap(true);
  FindingsList->setMaximumHeight(FindingsListHeight);
  FindingsList->setToolTip(
      "What the programme lets happen where paths meet. Choose one to make its light and phase current.");
  layout->addWidget(findingsLabel);
  layout->addWidget(FindingsList);
  layout->addWidget(StatusLabel);

  // Runs only between SetPlaying(true) and SetPlaying(false) or DocumentReplaced.
  PlayTimer = new QTimer(this);
  PlayTimer->setObjectName("PlayTimer");
  PlayTimer->setInterval(PlayIntervalMilliseconds);
}

void TForm_ampeledit::ConnectControls() {
  // Each connected handler runs through RunGuarded under its own name.
  const auto guarded = [this](const char* handler, std::function<void()> body) {
    return [handler, body = std::move(body)] { RunGuarded(handler, body); };
  };
  // Enter, or leaving a field the user changed: what code writes into a field never stores
  // anything.
  const auto isLightField = [this](const QLineEdit& field) {
    return &field == Edit1 || &field == Edit4 || &field == Edit5;
  };
  // The change marks compare a field with the text last stored in Controls. When a changed field
  // is applied, the light fields Edit1, Edit4 and Edit5 go to Edit1KeyPress and every other
  // watched field goes to Edit6KeyPress.
  changeMarks_ = new TFieldChangeMarks([this](const QLineEdit& field) { return StoredText(field); },
                                       [this, isLightField](QLineEdit& field) {
                                         if (isLightField(field)) {
                                           Edit1KeyPress();
                                         } else {
                                           Edit6KeyPress();
                                         }
                                       },
                                       this);
  // Enter in any light field applies all three light fields together.
  for (QLineEdit* edit : {Edit1, Edit4, Edit5}) {
    connect(edit, &QLineEdit::returnPressed, this, guarded("Edit1KeyPress", [this] { Edit1KeyPress(); }));
    changeMarks_->Watch(edit);
  }
  for (QLineEdit* edit : {Edit6, Edit7, Edit9}) {
    connect(edit, &QLineEdit::returnPressed, this, guarded("Edit6KeyPress", [this] { Edit6KeyPress(); }));
    changeMarks_->Watch(edit);
  }
  connect(RadioGroup1Items, &QButtonGroup::idClicked, this,
          [this](int id) { RunGuarded("RadioGroup1Click", [this, id] { RadioGroup1Click(id); }); });
  // clicked, unlike toggled, is not sent by the setChecked calls in RefreshLights.
  connect(CheckBox1, &QCheckBox::clicked, this, guarded("CheckBox1Click", [this] { CheckBox1Click(); }));
  connect(CheckBox2, &QCheckBox::clicked, this, guarded("CheckBox2Click", [this] { CheckBox2Click(); }));
  // The up-downs are refreshed with their signals blocked, so this is the user's change.
  for (QSpinBox* upDown : {UpDown1, UpDown2, UpDown3})
    connect(upDown, &QSpinBox::valueChanged, this, guarded("UpDownClick", [this] { UpDownClick(); }));
  connect(Button2, &QPushButton::clicked, this, guarded("Button2Click", [this] { Button2Click(); }));
  connect(Button1, &QPushButton::clicked, this, guarded("Button1Click", [this] { Button1Click(); }));
  connect(Button3, &QPushButton::clicked, this, guarded("Button3Click", [this] { Button3Click(); }));
  connect(Button4, &QPushButton::clicked, this, guarded("Button4Click", [this] { Button4Click(); }));
  connect(Button5, &QPushButton::clicked, this, guarded("Button5Click", [this] { Button5Click(); }));
  connect(Button6, &QPushButton::clicked, this, guarded("Button6Click", [this] { Button6Click(); }));
  connect(PlayButton, &QPushButton::clicked, this,
          [this](bool checked) { RunGuarded("PlayButtonClick", [this, checked] { SetPlaying(checked); }); });
  // Fires when the user drags the slider. RefreshPlayControls sets the slider with its signals
  // blocked, so timer ticks do not come back here as scrubs.
  connect(TimeSlider, &QSlider::valueChanged, this,
          guarded("TimeSliderChange", [this] { TimeSliderChange(); }));
  // The approach flag only changes playback; it is not sent through an edit command.
  connect(ApproachBox, &QCheckBox::clicked, this,
          [this](bool checked) { Playback.VehiclesApproach = checked; });
  connect(PlayTimer, &QTimer::timeout, this, guarded("PlayTimerTimer", [this] { PlayTimerTimer(); }));
  // A click or an activation (Enter or double-click) on a row both choose that finding.
  for (auto signal : {&QListWidget::itemClicked, &QListWidget::itemActivated}) {
    connect(FindingsList, signal, this, [this](QListWidgetItem* item) {
      RunGuarded("FindingsListClick", [this, item] { FindingChosen(FindingsList->row(item)); });
    });
  }
  // The band's drawing depends on the scroll value, so it must repaint whenever the diagram
  // scrolls.
  connect(ImageScroll->horizontalScrollBar(), &QScrollBar::valueChanged, ConflictBand,
          [this] { ConflictBand->update(); });
}

// Without an object, the empty members noGroup_ and noPaths_ stand in, so handlers always receive
// references; Positions goes along in both cases.
TLightTarget TForm_ampeledit::Target() {
  if (!HasObject()) return TLightTarget{noGroup_, noPaths_, Positions};
  return TLightTarget{document_.Object->TrafficLights, document_.Object->CrossingPaths, Positions};
}

// Each time the dialog is shown, its controls are refreshed from the document.
void TForm_ampeledit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded("FormShow", [this] {
    RefreshLights();
    DrawTimeline();
  });
}

// Computes the control values from the group and Positions, then pushes them into the widgets.
// Signals are blocked or unchanged text is skipped, so the refresh triggers no edits. Each section
// is enabled by its own flag. The change marks refresh only after every field has been set.
void TForm_ampeledit::RefreshLights() {
  const TLightTarget target = Target();
  Controls = objedit::RefreshLights(target.Group, Positions);
  SetText(Edit1, Controls.Edit1);

  SetUpDown(UpDown1, Controls.UpDown1Max, Controls.UpDown1);
  SetText(Edit4, Controls.Edit4);
  for (QWidget* control : std::initializer_list<QWidget*>{UpDown1, Edit2, Edit4, Button1})
    control->setEnabled(Controls.LightControlsEnabled);
  Button3->setEnabled(Controls.PhaseNewEnabled);

  SetUpDown(UpDown2, Controls.UpDown2Max, Controls.UpDown2);
  SetText(Edit5, Controls.Edit5);
  {
    const QSignalBlocker blocker(RadioGroup1Items);
    // An exclusive group cannot untick its last button; without a state none is ticked.
    RadioGroup1Items->setExclusive(false);
    for (QAbstractButton* item : RadioGroup1Items->buttons())
      item->setChecked(RadioGroup1Items->id(item) == Controls.RadioGroup1);
    RadioGroup1Items->setExclusive(true);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{UpDown2, Edit3, RadioGroup1, Button4, Edit5})
    control->setEnabled(Controls.PhaseControlsEnabled);

  SetUpDown(UpDown3, Controls.UpDown3Max, Controls.UpDown3);
  SetText(Edit9, Controls.Edit9);
  SetText(Edit6, Controls.Edit6);
  SetText(Edit7, Controls.Edit7);
  Edit7->setEnabled(Controls.Edit7Enabled);
  {
    const QSignalBlocker block1(CheckBox1);
    const QSignalBlocker block2(CheckBox2);
    CheckBox1->setChecked(Controls.CheckBox1);
    CheckBox2->setChecked(Controls.CheckBox2);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{UpDown3, Edit8, Edit6, Edit9, CheckBox1, CheckBox2})
    control->setEnabled(Controls.MarkControlsEnabled);
  changeMarks_->Refresh();
  RefreshPlayControls();
}

void TForm_ampeledit::DrawTimeline() {
  const TLightTarget target = Target();
  // The play position is drawn only while Playback.Shown() holds; otherwise the diagram has no
  // time marker.
  const std::optional<double> playTime =
      Playback.Shown() ? std::optional<double>(Playback.Time()) : std::nullopt;
  // The recorder is redrawn first, so that the image's size, the findings and FitToImage all see
  // the new timeline.
  objedit::DrawTimeline(target.Group, Controls.Current, Timeline, playTime);
  Image1->TimelineChanged();
  RefreshFindings();
  FitToImage();
}

// The results are cached by document revision and object pointer, so the 40 ms playback redraws do
// not recompute the findings and conflict times when nothing was edited.
void TForm_ampeledit::RefreshFindings() {
  const TComplMapObj* object = HasObject() ? document_.Object.get() : nullptr;
  if (findingsRevision_ == document_.Revision && findingsObject_ == object) return;
  findingsRevision_ = document_.Revision;
  findingsObject_ = object;
  findings_.clear();
  std::vector<TTimeWindow> times;
  if (object) {
    const TSignalPlan& plan = document_.SignalPlan();
    findings_ = SignalPlanFindings(plan, object->TrafficLights);
    times = ConflictTimes(plan);
  }
  const QSignalBlocker block(FindingsList);
  FindingsList->clear();
  for (const TSignalFinding& finding : findings_) {
    auto* item = new QListWidgetItem(FromWin1252(finding.Text), FindingsList);
    if (finding.Severity == TFindingSeverity::Error) item->setForeground(QColor(200, 0, 0));
    if (finding.Severity == TFindingSeverity::Warning) item->setForeground(QColor(160, 96, 0));
  }
  // The placeholder row lies past the end of findings_, so choosing it is ignored by
  // FindingChosen.
  if (findings_.empty()) FindingsList->addItem(object ? "No findings." : "");
  ConflictBand->SetTimes(std::move(times));
}

// List rows map one-to-one onto findings_ because they were added in order. ShowFinding may move
// Positions, and the form is refreshed only when it returns true.
void TForm_ampeledit::FindingChosen(int row) {
  if (row < 0 || static_cast<size_t>(row) >= findings_.size() || !HasObject()) return;
  if (!ShowFinding(findings_[static_cast<size_t>(row)], document_.Object->TrafficLights, Positions)) return;
  RefreshLights();
  DrawTimeline();
}

TConflictBand::TConflictBand(QScrollArea& diagram, QWidget* parent) : QWidget(parent), diagram_(diagram) {
  setFixedHeight(ConflictBandHeight);
}

// Skips the repaint when every window matches the current one in Start and End.
void TConflictBand::SetTimes(std::vector<TTimeWindow> times) {
  if (times.size() == times_.size() &&
      std::equal(times.begin(), times.end(), times_.begin(), [](const TTimeWindow& a, const TTimeWindow& b) {
        return a.Start == b.Start && a.End == b.End;
      }))
    return;
  times_ = std::move(times);
  update();
}

// Each conflict window is filled red from TimelineX(Start) to TimelineX(End), and is at least 1
// pixel wide so that a zero-length window still shows.
void TConflictBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The diagram's pixel columns, as far as it is scrolled, over the band's width.
  const int origin = diagram_.frameWidth() - diagram_.horizontalScrollBar()->value();
  for (const TTimeWindow& window : times_) {
    const int x1 = origin + TimelineX(window.Start);
    const int x2 = origin + TimelineX(window.End);
    painter.fillRect(QRect(x1, 0, std::max(1, x2 - x1), height()), QColor(220, 0, 0));
  }
}

// Does nothing while hidden. The width can grow or shrink, but the height only ever grows.
void TForm_ampeledit::FitToImage() {
  if (!isVisible()) return;
  // The window follows the diagram's width (plus the designer's margin), within the screen.
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1600, 1000);
  // For a 900-pixel-wide diagram and a 1-pixel frame, wanted = 900 + 30 + 2 = 932.
  const int wanted = Timeline.Width + ImageMarginRight + 2 * ImageScroll->frameWidth();
  const int width = std::max(minimumSizeHint().width(), std::min(wanted, screen.width()));
  const int imageHeight = Timeline.Height + ImageMarginBottom;
  // Everything in the window except the scroll area, which keeps its current height.
  const int controlsHeight = height() - ImageScroll->height();
  const int heightWanted = std::min(controlsHeight + imageHeight, screen.height());
  if (width == this->width() && heightWanted <= this->height()) return;
  resize(width, std::max(height(), heightWanted));
  // Grown to the right or down, the window would hide the end of the diagram past the edge.
  const QRect frame = frameGeometry();
  const QPoint onScreen = PositionOnScreen(frame, screen);
  if (onScreen != frame.topLeft()) move(pos() + (onScreen - frame.topLeft()));
}

// Maps each applied field to the Controls text it last showed. Any other field, such as the
// up-down fields Edit2, Edit3 and Edit8, gives nullopt.
std::optional<QString> TForm_ampeledit::StoredText(const QLineEdit& field) const {
  for (const auto& [edit, text] : {std::pair{Edit1, &Controls.Edit1}, std::pair{Edit4, &Controls.Edit4},
                                   std::pair{Edit5, &Controls.Edit5}, std::pair{Edit6, &Controls.Edit6},
                                   std::pair{Edit7, &Controls.Edit7}, std::pair{Edit9, &Controls.Edit9}}) {
    if (edit == &field) return FromWin1252(*text);
  }
  return std::nullopt;
}

void TForm_ampeledit::RunEdit(TLightEdit edit) {
  // The error box takes the focus from the field: that is no leaving to apply.
  const TFieldChangeMarks::TApplyScope applying(*changeMarks_);
  // The command runs only when there is both a command and an object. The error, if any, is shown
  // either way.
  if (edit.Command && HasObject()) execute_(std::move(edit.Command));
  if (!edit.Error.empty()) ShowMessageBox(PromptIcon::Error, ErrorCaption, edit.Error, PromptButtons::Cancel);
  // The refresh runs even after an error, so the fields go back to the values stored in the
  // document.
  RefreshLights();
  DrawTimeline();
}

// Only an explicit Yes lets the deletion go ahead.
bool TForm_ampeledit::AskBeforeDeleting(const char* question) {
  return ShowMessageBox(PromptIcon::Warning, WarningCaption, question, PromptButtons::YesNo) ==
         PromptAnswer::Yes;
}

// All three light fields are sent together, whichever field was entered.
void TForm_ampeledit::Edit1KeyPress() {
  RunEdit(MakeLightFieldsEdit(Target(), ToWin1252(Edit1->text()), ToWin1252(Edit4->text()),
                              ToWin1252(Edit5->text())));
}

// The mark fields are sent together with the jump box's current state.
void TForm_ampeledit::Edit6KeyPress() {
  RunEdit(MakeMarkFieldsEdit(Target(), ToWin1252(Edit6->text()), ToWin1252(Edit9->text()),
                             CheckBox2->isChecked(), ToWin1252(Edit7->text())));
}

void TForm_ampeledit::RadioGroup1Click(int state) {
  RunEdit(MakePhaseStateEdit(Target(), state));
}

void TForm_ampeledit::CheckBox1Click() {
  RunEdit(MakeOnlyIfNoApproachEdit(Target(), CheckBox1->isChecked()));
}

void TForm_ampeledit::CheckBox2Click() {
  RunEdit(MakeJumpMarkEdit(Target(), CheckBox2->isChecked()));
}

// Any of the three up-downs can land here, so all three positions are read. The refresh then
// rebuilds the ranges from the new positions.
void TForm_ampeledit::UpDownClick() {
  Positions.Light = UpDown1->value();
  Positions.Phase = UpDown2->value();
  Positions.Mark = UpDown3->value();
  RefreshLights();
  DrawTimeline();
}

void TForm_ampeledit::Button2Click() {
  RunEdit(MakeInsertLightEdit(Target()));
}

void TForm_ampeledit::Button1Click() {
  if (!AskBeforeDeleting(DeleteLightQuestion)) return;
  RunEdit(MakeDeleteLightEdit(Target()));
}

void TForm_ampeledit::Button3Click() {
  RunEdit(MakeInsertPhaseEdit(Target()));
}

void TForm_ampeledit::Button4Click() {
  if (!AskBeforeDeleting(DeletePhaseQuestion)) return;
  RunEdit(MakeDeletePhaseEdit(Target()));
}

void TForm_ampeledit::Button5Click() {
  RunEdit(MakeInsertMarkEdit(Target()));
}

void TForm_ampeledit::Button6Click() {
  if (!AskBeforeDeleting(DeleteMarkQuestion)) return;
  RunEdit(MakeDeleteMarkEdit(Target()));
}

// The timer follows the playing state. PlaybackChanged, when set, is told after the controls and
// the diagram are updated.
void TForm_ampeledit::SetPlaying(bool playing) {
  Playback.SetPlaying(playing);
  if (playing) {
    PlayTimer->start();
  } else {
    PlayTimer->stop();
  }
  RefreshPlayControls();
  DrawTimeline();
  if (PlaybackChanged) PlaybackChanged();
}

// Each tick advances playback for the current group. The diagram is drawn only while visible, but
// PlaybackChanged is still called.
void TForm_ampeledit::PlayTimerTimer() {
  Playback.Update(Target().Group);
  RefreshPlayControls();
  if (isVisible()) DrawTimeline();
  if (PlaybackChanged) PlaybackChanged();
}

void TForm_ampeledit::TimeSliderChange() {
  // The slider value is in tenths of a second: 37 scrubs to 3.7 s.
  Playback.Scrub(Target().Group, static_cast<double>(TimeSlider->value()) / SliderStepsPerSecond);
  RefreshPlayControls();
  DrawTimeline();
  if (PlaybackChanged) PlaybackChanged();
}

// Stops the timer and resets playback and all positions. The controls other than the play row are
// not refreshed here.
void TForm_ampeledit::DocumentReplaced() {
  PlayTimer->stop();
  Playback.Reset();
  Positions = TLightPositions{};
  RefreshPlayControls();
  if (PlaybackChanged) PlaybackChanged();
}

void TForm_ampeledit::RefreshPlayControls() {
  const TAmpelGroup& group = Target().Group;
  // A non-finite or negative complete period counts as 0.
  const double period = std::isfinite(group.CompletePeriod) ? std::max(0.0f, group.CompletePeriod) : 0.0;
  // The step count is capped at a million; a 90 s period gives 900 steps.
  const int steps = static_cast<int>(std::min(period * SliderStepsPerSecond, 1e6));
  // The blockers keep these updates from reaching TimeSliderChange and SetPlaying.
  const QSignalBlocker sliderBlocker(TimeSlider);
  TimeSlider->setRange(0, steps);
  TimeSlider->setValue(static_cast<int>(std::lround(Playback.Time() * SliderStepsPerSecond)));
  const QSignalBlocker buttonBlocker(PlayButton);
  PlayButton->setChecked(Playback.Playing());
  PlayButton->setText(PlayButtonCaption(Playback.Playing()));
  // A stop mark holding the programme is worth saying: otherwise the time just stands still.
  const bool waiting = Playback.State().PausedAtMark >= 0;
  PlayTimeLabel->setText(QString::number(Playback.Time(), 'f', 1) + (waiting ? " s (stop)" : " s"));
}

// The same caption is used by the form's play button and by the view's play button.
QString PlayButtonCaption(bool playing) {
  return playing ? QStringLiteral("Pause") : QStringLiteral("Play");
}

// Adds a second play button and slider that drive the form. The button calls SetPlaying directly.
// The slider sets the form's slider, whose unblocked valueChanged then reaches TimeSliderChange.
TLightPlayControls::TLightPlayControls(TForm_ampeledit& lights, QWidget* parent)
    : QWidget(parent), lights_(lights) {
  setObjectName("LightPlayControls");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PlayButton = new QPushButton("Play", this);
  PlayButton->setObjectName("ViewPlayButton");
  PlayButton->setCheckable(true);
  PlayButton->setToolTip("Runs the traffic-light programme in the view");
  TimeSlider = new QSlider(Qt::Horizontal, this);
  TimeSlider->setObjectName("ViewTimeSlider");
  layout->addWidget(PlayButton);
  layout->addWidget(TimeSlider, 1);
  connect(PlayButton, &QPushButton::clicked, this, [this](bool checked) {
    RunGuarded("ViewPlayButtonClick", [this, checked] { lights_.SetPlaying(checked); });
  });
  connect(TimeSlider, &QSlider::valueChanged, this, [this](int value) {
    RunGuarded("ViewTimeSliderChange", [this, value] { lights_.TimeSlider->setValue(value); });
  });
}

// Copies the form's playing state, slider range and slider value with signals blocked, so that
// mirroring never feeds back into the form.
void TLightPlayControls::Refresh() {
  const QSignalBlocker buttonBlocker(PlayButton);
  PlayButton->setChecked(lights_.Playback.Playing());
  PlayButton->setText(PlayButtonCaption(lights_.Playback.Playing()));
  const QSignalBlocker sliderBlocker(TimeSlider);
  TimeSlider->setRange(lights_.TimeSlider->minimum(), lights_.TimeSlider->maximum());
  TimeSlider->setValue(lights_.TimeSlider->value());
}

}  // namespace zarv::tools::objedit
