/*
 * Builds and runs the temperature page. Three check boxes and a combo write flags and the gas
 * sensor's type straight to the data module. Four numeric editors hold the engine sensor's
 * parameters, and a grid shows its characteristic point by point. The editors stay read-only until
 * ButtonNuoviParametriClick turns on SensorEditing. While it is on, LearningRow steers the grid:
 * Space stores the live count, and Enter or a double click opens a dialog to type a value.
 * LoadingControls guards the check-box handlers, so showing stored values never writes them back.
 */
#include "PageTemp.h"

#include "config/window/FormConfigParts.h"
#include "config/window/PanelBarra.h"
#include "windowkit/WindowText.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/numbers/NumberText.h"
#include "complib/editors/NumericEdit.h"
#include "config/mapk/DrawGridK.h"
#include "config/mapk/FormModificaMappa.h"
#include "config/rules/EngineSensorRules.h"
#include "config/tables/CorrectionGrid.h"
#include "datamodule/core/Scaling.h"
#include "datamodule/core/SensorTables.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"

#include "plat/Colors.h"
#include "plat/KeyChar.h"
#include "plat/Prompts.h"
#include "plat/ScreenCursor.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

using namespace cfgwin;
using namespace cfgrules;

namespace {

// Asked by AskLeaveTemperatura as the question of its yes/no prompt while the parameters are being
// edited.
constexpr int kTextEndPcSwitch = 193; // "Procedendo si terminerà la commutazione da PC. Continuare?"

using plat::kEnter;
using plat::kSpace;
// Data-module flag indices; each check box's handler writes only its own index.
constexpr int kFlagTempRiduttore = 8;
constexpr int kFlagTempGas = 9;
constexpr int kFlagTempMotore = 10;
// Navy: the live reading in the learning row.
constexpr std::uint32_t kLiveFill = plat::kNavy;
// Caption text indices for ButtonNuoviParametri: kButtonEnd while editing is on, kButtonStart once
// it ends.
constexpr int kButtonStart = 238;
constexpr int kButtonEnd = 239;

// The stored pull-up resistance of the vehicle's sensor (parameters 0, 1).
int storedPullUp(const TStreamDati& d)
{
    // The grid's ohm column and typed ohm values both use this stored value, not the editor's
    // text, so a pull-up being typed changes nothing until it is written.
    return dm::VehiclePullUpOhm(d.GetParametriTempMotore(0), d.GetParametriTempMotore(1));
}

// The editors hold floats while the parameters are integers, so the value is truncated here before
// it is written or used for row temperatures.
int editorValue(const TNumericEdit* e) { return dm::TruncToInt(e->GetAsFloat()); }

// Only these two columns hold a sensor reading; the index and temperature columns are derived from
// the row and can be neither learnt nor typed.
bool valueColumn(int col) { return col == kSensorColumnVolts || col == kSensorColumnOhm; }

} // namespace

// Built once and shared by every page instance; the builder finds each control through its member
// pointer. The four parameter editors start read-only and are unlocked only by
// ButtonNuoviParametriClick.
const TFormConfig::BindingTable& TPageTemp::Rows()
{
    using F = TFormConfig;
    using Owner = TPageTemp;
    static const F::BindingTable rows = {
        // "Tipo di sensore temperatura gas"
        {QZ_BOUND(ComboTempRiduttore), .caption = 227, .captionName = "LabelTempGas"},
        {QZ_BOUND(CheckTempRiduttore), .caption = 228, .flags = kEnterClicks}, // "Abilita cambio con temp. acqua"
        {QZ_BOUND(CheckTempGas), .caption = 229, .flags = kEnterClicks},       // "Abilita cambio con temp. gas"
        // "Utilizza sensore di temperatura motore della vettura"
        {QZ_BOUND(CheckTempMotore), .caption = 230, .flags = kEnterClicks},
        // The sensor's parameters, typed in only while they are being
        // modified; their captions are the layout's own.
        {QZ_BOUND(EditRPullUp), .limits = {1, 5000, 1}, .flags = kReadOnly},
        {QZ_BOUND(EditDeltaT), .unit = 86, .unitName = "LabDeltaT", .limits = {1, 100, 1}, .flags = kReadOnly}, // "°C"
        {QZ_BOUND(EditTMin), .unit = 86, .unitName = "LabTMin", .limits = {-40, 120, 1}, .flags = kReadOnly},   // "°C"
        {QZ_BOUND(EditTMax), .unit = 86, .unitName = "LabTMax", .limits = {0, 180, 1}, .flags = kReadOnly},     // "°C"
    };
    return rows;
}

void TPageTemp::Build()
{
    using Builder = TFormConfig::Builder;
    // The builder creates each bound control from Rows() and stores it in this page's member, so
    // those members are set once their Row or Bound call returns.
    Builder b(&Form(), Sheet(), &Rows(), this);
    {
        auto f = b.FrameAt(0, 0);
        f.Row(&TPageTemp::ComboTempRiduttore);
        f.Row(&TPageTemp::CheckTempRiduttore);
        f.Row(&TPageTemp::CheckTempGas);
        f.Row(&TPageTemp::CheckTempMotore);
    }
    {
        // Each editor gets a row with a caption and a unit label; EditRPullUp has no unit in
        // Rows(), so an "ohm" label is made for it here.
        auto f = b.FrameAt(1, 0, "ShapeParametriTemp");
        LabelParametriTemp = f.Title("LabelParametriTemp");
        const std::pair<TNumericEdit * TPageTemp::*, const char*> editors[] = {{&TPageTemp::EditRPullUp, "R pull-up"},
                                                                               {&TPageTemp::EditDeltaT, "Delta T"},
                                                                               {&TPageTemp::EditTMin, "T min"},
                                                                               {&TPageTemp::EditTMax, "T max"}};
        const char* captions[] = {"LabelRPullUp", "LabelDeltaT", "LabelTMin", "LabelTMax"};
        // tag numbers the editors 0 to 3 in array order; it picks the matching caption name and,
        // stored as the "Tag" property, tells EditRPullUpExit which parameter was left.
        int tag = 0;
        for (auto [member, text] : editors) {
            const Builder::Made m = b.Bound(member, f.Widget());
            QLabel* caption = b.Label(captions[tag], f.Widget());
            caption->setText(QString::fromLatin1(text));
            QLabel* unit = m.unit;
            if (!unit) {
                unit = b.Label("LabRPullUp", f.Widget());
                unit->setText(QStringLiteral("ohm"));
            }
            f.Row(caption, m.control, unit);
            auto* e = this->*member;
            e->setProperty("Tag", tag++);
            // All four editors share one enter and one exit handler; the lambda passes the editor
            // so the handler knows which one fired.
            connect(e, &TNumericEdit::entered, this, [this, e] { EditRPullUpEnter(e); });
            connect(e, &TNumericEdit::exited, this, [this, e] { EditRPullUpExit(e); });
        }
        ButtonNuoviParametri = new QPushButton(f.Widget());
        ButtonNuoviParametri->setObjectName(QStringLiteral("ButtonNuoviParametri"));
        f.Line(ButtonNuoviParametri);
        LabelInstr = b.Note("LabelInstr", f.Widget());
        f.Line(LabelInstr);
        // DrawGridTempEnter shows this note again, and only while editing.
        LabelInstr->hide();
    }
    {
        auto f = b.FrameAt(0, 1, "ShapeCaratteristicaTemp", 4);
        LabelCaratteristicaTemp = f.Title("LabelCaratteristicaTemp");
        DrawGridTemp = new TCorrectionGrid(f.Widget());
        DrawGridTemp->setObjectName(QStringLiteral("DrawGridTemp"));
        // Laid out for zero points at first; showSensorParameters lays the grid out again once the
        // stored point count is known.
        DrawGridTemp->SetLayout(SensorRows(0), kSensorColumns, 1, 0);
        DrawGridTemp->SetCurrent(kSensorColumnVolts, 1);
        DrawGridTemp->OnDrawCell = [this](int c, int r, const QRect& rect, int state) {
            DrawGridTempDrawCell(c, r, rect, state);
        };
        DrawGridTemp->OnKeyPress = [this](int& key) { DrawGridTempKeyPress(key); };
        DrawGridTemp->OnDblClick = [this] { DrawGridTempDblClick(); };
        DrawGridTemp->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) {
            return GridKeyDownLeaves(DrawGridTemp, key, m, DrawGridTemp->Row(), DrawGridTemp->FixedRows(),
                                     DrawGridTemp->RowCount());
        };
        f.Line(DrawGridTemp, Qt::AlignLeft | Qt::AlignTop);
    }
    b.RemainingRows();
    b.Finish(3, 2);

    connect(CheckTempRiduttore, &QCheckBox::clicked, this, [this] { CheckTempRiduttoreClick(); });
    connect(CheckTempGas, &QCheckBox::clicked, this, [this] { CheckTempGasClick(); });
    connect(CheckTempMotore, &QCheckBox::clicked, this, [this] { CheckTempMotoreClick(); });
    connect(ComboTempRiduttore, &TKeyComboBox::keyPressed, this, [this](QChar c) { ComboTempRiduttoreKeyPress(c); });
    connect(ButtonNuoviParametri, &QPushButton::clicked, this, [this] { ButtonNuoviParametriClick(); });
    // Application-wide focus changes stand in for the grid's enter and exit: only a move into or
    // out of DrawGridTemp calls a handler.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == DrawGridTemp && now != DrawGridTemp)
            DrawGridTempExit();
        if (now == DrawGridTemp && old != DrawGridTemp)
            DrawGridTempEnter();
    });
    // The sensor block hidden with its box.
    LoadingControls = 1;
    CheckTempMotoreClick();
    LoadingControls = 0;
}

void TPageTemp::TabTempShow()
{
    // Choices first, so the parameter block's visibility is settled before the editors and grid
    // are filled.
    ShowSensorChoices();
    showSensorParameters();
}

// "Sensore 4k7", "Sensore Bosch"
void TPageTemp::LoadListTexts() { cfgwin::SetList(ComboTempRiduttore, cfgwin::TextList({528, 529})); }

void TPageTemp::ShowSensorChoices()
{
    // The previous value is restored rather than cleared, so a caller that is already loading
    // stays in loading mode afterwards.
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    CheckTempRiduttore->setChecked(dm().GetFlag(kFlagTempRiduttore) != 0);
    CheckTempGas->setChecked(dm().GetFlag(kFlagTempGas) != 0);
    CheckTempMotore->setChecked(dm().GetFlag(kFlagTempMotore) != 0);
    // The sensor block follows the box (its click writes nothing now).
    CheckTempMotoreClick();
    LoadingControls = wasLoading;
    ComboTempRiduttore->setCurrentIndex(GasSensorComboItem(dm().GetTipoSensoreTemperaturaGas()));
}

void TPageTemp::showSensorParameters()
{
    // Parameter 4 is the point count, 2 and 3 the step and the lowest temperature; T max is not
    // stored but derived from these three.
    const int points = dm().GetParametriTempMotore(4);
    Form().ShowLoadedInteger(EditRPullUp, storedPullUp(dm()));
    Form().ShowLoadedInteger(EditDeltaT, dm().GetParametriTempMotore(2));
    Form().ShowLoadedInteger(EditTMin, dm().GetParametriTempMotore(3));
    // From the values held, not from what the editors can show of them.
    Form().ShowLoadedInteger(
        EditTMax, HighestTemperature(points, dm().GetParametriTempMotore(2), dm().GetParametriTempMotore(3)));
    const int rows = SensorRows(points);
    // Laid out again only when the row count changes; the current cell is kept, and the grid is
    // refitted because row heights depend on the count.
    if (DrawGridTemp->RowCount() != rows) {
        const int col = DrawGridTemp->Col(), row = DrawGridTemp->Row();
        DrawGridTemp->SetLayout(rows, kSensorColumns, 1, 0);
        DrawGridTemp->SetCurrent(col, row);
        FitTempGrid();
    }
    DrawGridTemp->update();
}

std::optional<int> TPageTemp::liveSensorCount() const
{
    // The last frame's count, none while no frame comes.
    const TPanelBarra& bar = *Form().PanelBarra;
    // Callers treat nullopt as no reading: the grid shows the not-available text and Space learns
    // nothing.
    if (!bar.ReadingsCurrent())
        return std::nullopt;
    return bar.LastFrameValues().ReducerTempRaw;
}

// ---------------------------------------------------------------------------
// Check boxes and the gas sensor

void TPageTemp::CheckTempRiduttoreClick()
{
    // Writes only when not loading, so a box set from stored data is not written back.
    if (!LoadingControls)
        dm().SetFlag(kFlagTempRiduttore, CheckTempRiduttore->isChecked());
}

void TPageTemp::CheckTempGasClick()
{
    if (!LoadingControls)
        dm().SetFlag(kFlagTempGas, CheckTempGas->isChecked());
}

void TPageTemp::CheckTempMotoreClick()
{
    const bool on = CheckTempMotore->isChecked();
    if (!LoadingControls)
        dm().SetFlag(kFlagTempMotore, on);
    // Applied even while loading, so the parameter block follows the box both when the page is
    // shown and when the box is clicked.
    Form().ApplyControlRules(cfgrules::EngineSensorParameterVisibility(on));
}

void TPageTemp::ComboTempRiduttoreKeyPress(QChar key)
{
    // Enter while the list is dropped down is left to the combo to pick an item; only Enter with
    // the list closed commits.
    if (key.unicode() != kEnter || ComboTempRiduttore->IsDroppedDown())
        return;
    // No selection, no write; the type already stored is not written again
    // (the write rebuilds the gas sensor's table and writes the gas
    // temperature thresholds back through it).
    const int item = ComboTempRiduttore->currentIndex();
    if (item < 0)
        return;
    const int type = GasSensorTypeOfItem(item);
    if (type != dm().GetTipoSensoreTemperaturaGas())
        dm().SetTipoSensoreTemperaturaGas(type);
    // Selected again from the stored type, so the combo shows what the data module holds after the
    // write.
    ComboTempRiduttore->setCurrentIndex(GasSensorComboItem(dm().GetTipoSensoreTemperaturaGas()));
}

// ---------------------------------------------------------------------------
// The sensor parameters

void TPageTemp::ButtonNuoviParametriClick()
{
    TNumericEdit* const editors[] = {EditRPullUp, EditDeltaT, EditTMin, EditTMax};
    // First press: unlock the editors and enter editing mode.
    if (!SensorEditing) {
        ButtonNuoviParametri->setText(wkit::Text(kButtonEnd));
        for (TNumericEdit* e : editors)
            e->setReadOnly(false);
        // Typed in, they hold their limits: a value held outside them shows
        // as the nearest limit, marked.
        showSensorParameters();
        SensorEditing = true;
        // Learning restarts at the first point, with the volts column current.
        DrawGridTemp->SetCurrent(kSensorColumnVolts, 1);
        LearningRow = 1;
        DrawGridTemp->update();
        EditRPullUp->setFocus();
        return;
    }
    // The parameter being typed counts before the editing ends.
    for (TNumericEdit* e : editors)
        if (e->hasFocus())
            EditRPullUpExit(e);
    ButtonNuoviParametri->setText(wkit::Text(kButtonStart));
    for (TNumericEdit* e : editors)
        e->setReadOnly(true);
    showSensorParameters();
    // The vehicle's sensor in use: the data module rebuilds its table.
    dm().SetFlag(kFlagTempMotore, true);
    SensorEditing = false;
    // Brings the box in line with the flag; the guard makes CheckTempMotoreClick only show the
    // sensor block, without writing the flag again.
    if (dm().GetFlag(kFlagTempMotore) && !CheckTempMotore->isChecked()) {
        const std::uint8_t wasLoading = LoadingControls;
        LoadingControls = 1;
        CheckTempMotore->setChecked(true);
        CheckTempMotoreClick();
        LoadingControls = wasLoading;
    }
    DrawGridTemp->update();
}

void TPageTemp::EditRPullUpEnter(TNumericEdit* edit)
{
    if (!SensorEditing)
        return;
    // The hint is the editor's range; for EditRPullUp, with limits 1 to 5000 in Rows(), it reads
    // "(1;5000)", shown just below the editor's lower left corner.
    const QString hint = QLatin1Char('(') + complib::FormatGeneral(edit->MinValue()) + QLatin1Char(';') +
                         complib::FormatGeneral(edit->MaxValue()) + QLatin1Char(')');
    edit->setToolTip(hint);
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), hint, edit);
}

void TPageTemp::EditRPullUpExit(TNumericEdit* edit)
{
    if (!SensorEditing)
        return;
    // Only a touched editor writes. SensorParameterWrites gets the tag of the editor left plus all
    // four values and returns the index/value pairs to store.
    if (Form().Touched(edit)) {
        SensorEditors e{editorValue(EditRPullUp), editorValue(EditDeltaT), editorValue(EditTMin),
                        editorValue(EditTMax)};
        for (auto [index, value] : SensorParameterWrites(edit->property("Tag").toInt(), e))
            dm().SetParametriTempMotore(index, value);
    }
    // The editors are reloaded from the stored values, so they show what was actually kept.
    showSensorParameters();
    // Leaving any parameter editor sends learning back to the first point.
    DrawGridTemp->SetCurrent(kSensorColumnVolts, 1);
    LearningRow = 1;
    DrawGridTemp->update();
}

// ---------------------------------------------------------------------------
// The table

void TPageTemp::DrawGridTempDrawCell(int col, int row, const QRect& rect, int)
{
    QPainter* p = DrawGridTemp->Canvas();
    if (!p)
        return;
    // Row 0 is the header; the column indexes the header text table.
    if (row == 0) {
        p->setPen(plat::FromTColor(plat::kBlack));
        p->drawText(rect, Qt::AlignCenter, wkit::Text(kSensorHeaderTexts[static_cast<std::size_t>(col)]));
        return;
    }
    QColor fill = DrawGridTemp->Color;
    QColor ink = DrawGridTemp->palette().color(QPalette::WindowText);
    QString s;
    const int pullUp = storedPullUp(dm());
    // The live count appears only on the learning row, while editing, with the grid focused. Any
    // other row shows its stored point: row 3 shows GetEcuTempMotore(2).
    const bool live = row == LearningRow && SensorEditing && DrawGridTemp->hasFocus();
    const std::optional<int> count = live ? liveSensorCount() : dm().GetEcuTempMotore(row - 1);
    const QString missing = count ? QString() : Form().Message(cfglive::kTextNotAvailable);
    switch (col) {
    case kSensorColumnIndex: s = QString::number(row); break;
    case kSensorColumnTemperature:
        // Uses the editors' current values, not the stored parameters.
        s = QString::number(RowTemperature(row, editorValue(EditDeltaT), editorValue(EditTMin)));
        break;
    case kSensorColumnVolts:
        // A count converts to volts, or to ohm through the stored pull-up; without a count, both
        // value columns show the not-available message.
        s = count ? complib::FormatFixed(CountVolts(*count), 5, 3, complib::DecimalSeparator()) : missing;
        break;
    default: s = count ? QString::number(CountOhm(*count, pullUp)) : missing; break;
    }
    // Only the live row's two value cells are highlighted, white on navy.
    if (live && valueColumn(col)) {
        fill = plat::FromTColor(kLiveFill);
        ink = plat::FromTColor(plat::kWhite);
    }
    p->fillRect(rect, fill);
    p->setPen(ink);
    p->drawText(rect, Qt::AlignCenter, s);
}

namespace {

// The next point to learn: its row becomes the table's current row, or,
// past the last point, the parameters' button takes the focus.
void advanceLearning(TCorrectionGrid* grid, int& learningRow, QWidget* button)
{
    // Once learningRow reaches RowCount(), the grid's current row stays on the last point and the
    // focus moves to the button.
    ++learningRow;
    if (learningRow < grid->RowCount())
        grid->SetCurrent(grid->Col(), learningRow);
    else
        button->setFocus();
    grid->update();
}

} // namespace

void TPageTemp::DrawGridTempKeyPress(int& key)
{
    // Only Space and Enter act, and only while editing.
    if (!SensorEditing || (key != kSpace && key != kEnter))
        return;
    const int rows = DrawGridTemp->RowCount();
    // Past the last point: the parameters' button is next.
    if (LearningRow >= rows) {
        ButtonNuoviParametri->setFocus();
        return;
    }
    if (key == kSpace) {
        // Only a count that came with this tick's frame is learnt.
        const std::optional<int> count = liveSensorCount();
        if (!count)
            return;
        // Point index is row minus one, since row 0 is the header.
        dm().SetEcuTempMotore(LearningRow - 1, *count);
    } else {
        // Enter types a value only on a value cell of the learning row; elsewhere nothing happens
        // and learning does not advance.
        if (!valueColumn(DrawGridTemp->Col()) || DrawGridTemp->Row() != LearningRow)
            return;
        EditGridTempCells();
    }
    advanceLearning(DrawGridTemp, LearningRow, ButtonNuoviParametri);
}

void TPageTemp::DrawGridTempDblClick()
{
    if (!SensorEditing)
        return;
    int col = -1, row = -1;
    // A click outside the cells leaves col or row at -1, so the check below rejects it.
    DrawGridTemp->MouseToCell(DrawGridTemp->LastMouse(), col, row);
    // The header row and the space outside the cells hold no point.
    if (row < 1 || col < 0)
        return;
    // A double click on any point row moves learning there. On a value cell it also opens the
    // dialog and advances; elsewhere it only repaints, so the highlight moves.
    LearningRow = row;
    if (valueColumn(col)) {
        EditGridTempCells();
        advanceLearning(DrawGridTemp, LearningRow, ButtonNuoviParametri);
        return;
    }
    DrawGridTemp->update();
}

void TPageTemp::DrawGridTempEnter()
{
    if (SensorEditing)
        LabelInstr->show();
}

void TPageTemp::DrawGridTempExit()
{
    DrawGridTemp->update();
    LabelInstr->hide();
}

void TPageTemp::EditGridTempCells()
{
    // Any column other than ohm is typed in volts.
    const int column = DrawGridTemp->Col() == kSensorColumnOhm ? kSensorColumnOhm : kSensorColumnVolts;
    const int pullUp = storedPullUp(dm());
    // The live reading.
    // The live reading, or the stored point while no frame comes.
    double value = CountValue(column, liveSensorCount().value_or(dm().GetEcuTempMotore(LearningRow - 1)), pullUp);
    // The dialog fills mode; EnteredCount combines it with the value, the old count and the
    // pull-up into the count to store.
    int mode = 0;
    TFormModificaMappa* dialog = Form().FormModificaMappa;
    dialog->EditReal(&value, &mode);
    // Any result but 1 discards the typed value.
    if (dialog->ModalResult() != 1)
        return;
    plat::ScopedScreenCursor busy;
    // The data timer is stopped during the write and restarted only if it was running, so no live
    // tick lands between the dialog and the store.
    QTimer* timer = Form().TimerDati;
    const bool ticking = timer->isActive();
    timer->stop();
    Form().repaint();
    const int point = LearningRow - 1;
    dm().SetEcuTempMotore(point, EnteredCount(column, mode, value, dm().GetEcuTempMotore(point), pullUp));
    DrawGridTemp->update();
    if (ticking)
        timer->start();
}

void TPageTemp::FitTempGrid()
{
    QWidget* sheet = Sheet();
    if (!DrawGridTemp || !sheet->layout())
        return;
    // Beside the groups of the left column, at most 0.6 of the page; the rows
    // share the page's height below the table's title.
    const QMargins page = sheet->layout()->contentsMargins();
    const int room = Form().PageRoomWidth(sheet);
    // The width is 0.6 of the room beside the left column, but never more than the framed grid
    // width.
    const int width = std::min(ScaleWidth(room, 0.6), TFormConfig::FramedGridWidth(sheet, true, room));
    // The page's height, never more than the screen leaves it below the tabs
    // (the page may not have its final size yet).
    const int screenHeight = Form().WindowScreenHeight();
    // Example: if TabHeight gives 30 on a 1080-pixel screen, the page counts as at most 1080 - 30
    // - 8 = 1042 pixels high.
    const int pageHeight = std::min(sheet->height(), screenHeight - TabHeight(screenHeight) - 8);
    // Below the table: the live bar (the page's margin once the bar is on it).
    const int bottom = std::max(page.bottom(), Form().PanelBarra->sizeHint().height() + 8);
    // Above it: the frame's margins and outline, the title and its spacing.
    const int above = 2 * 8 + 2 + LabelCaratteristicaTemp->sizeHint().height() + 6 + 4;
    const int height = pageHeight - page.top() - bottom - above;
    const int rows = DrawGridTemp->RowCount();
    const int comfortable = DrawGridTemp->fontMetrics().height() + 8;
    // One pixel per row is left for the grid line. Example: height 300, 11 rows, font 16 gives
    // 300/11 - 1 = 26, clamped to [16, 24] as 24, and a grid height of (24+1)*11 = 275.
    const int rowHeight = std::clamp(height / rows - 1, DrawGridTemp->fontMetrics().height(), comfortable);
    FitGridWidget(DrawGridTemp,
                  FitColumns(std::max(width, kSensorColumns * 40), (rowHeight + 1) * rows, kSensorColumns, rowHeight));
}

// ---------------------------------------------------------------------------
// Leaving the page; the live tick

void TPageTemp::EndSensorEditing()
{
    // Goes through the button's own path, so leaving the page stores the same values and flag as
    // pressing it.
    if (SensorEditing)
        ButtonNuoviParametriClick();
}

bool TPageTemp::AskLeaveTemperatura()
{
    // On any other page, or when not editing, leaving needs no prompt.
    if (!(Form().ActivePage() == cfgwin::PageTemp && SensorEditing))
        return true;
    const int answer =
        plat::CurrentPrompts().ask({QString::fromUtf8(qz::ProductTitle()), Form().Message(kTextEndPcSwitch),
                                    plat::PromptIcon::Question, plat::PromptButtons::YesNo, 0});
    // Any answer but yes keeps the window on the page, still editing.
    if (answer != plat::IDYES)
        return false;
    ButtonNuoviParametriClick();
    return true;
}

void TPageTemp::ShowLiveReading()
{
    // Repaints only when the live row could show, matching the live condition in
    // DrawGridTempDrawCell.
    if (SensorEditing && DrawGridTemp && QApplication::focusWidget() == DrawGridTemp)
        DrawGridTemp->update();
}
