/*
 * Builds the shared body of the cell-centre dialogs: twelve rpm editors and a group of second-axis
 * editors, laid out in columns of six and loaded from their Axis accessors when the dialog is
 * built. The editors are chained for focus and tab order ahead of OK and Annulla, and a derived
 * dialog can add focus steering from its buttons through steerFocus, which the event filter
 * serves. On OK each series is read, truncated when whole, clamped to its limits and checked for a
 * strict rise, and only a series that passes is written back. The rpm series is written before the
 * second is checked; OK ends with result 1, Annulla with 2.
 */
#include "CellCentresDialog.h"
#include "windowkit/WindowText.h"

#include "FormModificaMappa.h"
#include "complib/editors/NumericEdit.h"
#include "config/mapk_rules/MapKRules.h"
#include "product/constants/BuildConstants.h"

#include "plat/Prompts.h"
#include "plat/Services.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextWrongRpm = 62;   // "Attenzione: i riferimenti GIRI non sono corretti!"
constexpr int kTextRpmColumns = 63; // "Colonne dei GIRI (rpm)"
constexpr int kTextOk = 64;         // "OK"
constexpr int kTextCancel = 65;     // "Annulla"
constexpr int kTextRpm = 89;        // "rpm"
// Rows per column in both groups: point i goes to row i % 6 of the label/editor column pair i / 6.
constexpr int kPerColumn = 6;

// Creates one bound editor with its range, precision and length, validation off; its width is the
// advance of chars + 1 zeros in its font plus 16 pixels, so four characters take five zeros' width
// + 16.
TNumericEdit* makeEditor(QWidget* parent, const QString& name, double lo, double hi, double precision, int chars)
{
    auto* e = new TNumericEdit(parent);
    e->setObjectName(name);
    // The maximum first: the editor takes no minimum above its maximum.
    e->SetMaxValue(hi);
    e->SetMinValue(lo);
    e->SetPrecision(precision);
    e->setMaxLength(chars);
    e->SetValidation(false);
    const QFontMetrics fm(e->font());
    e->setFixedWidth(fm.horizontalAdvance(QString(chars + 1, QLatin1Char('0'))) + 16);
    return e;
}

// Two columns of six: a number, then its editor.
void place(QGridLayout* g, int i, QLabel* label, TNumericEdit* edit)
{
    // For example point 7 (i = 6) lands at row 0 in columns 2 and 3, and point 12 (i = 11) at row
    // 5 in the same pair.
    const int row = i % kPerColumn;
    const int col = (i / kPerColumn) * 2;
    g->addWidget(label, row, col, Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(edit, row, col + 1);
}

} // namespace

TCellCentresDialog::Axis TCellCentresDialog::RpmAxis(int used, std::function<double(int)> read,
                                                     std::function<void(int, double)> write)
{
    Axis a;
    a.used = used;
    a.min = 200;
    a.max = 8000;
    a.precision = 1;
    a.characters = 4;
    // Because whole is set, readSeries truncates each rpm value toward zero before clamping it to
    // 200..8000.
    a.whole = true;
    a.unit = wkit::Text(kTextRpm);
    a.message = wkit::Text(kTextWrongRpm);
    a.read = std::move(read);
    a.write = std::move(write);
    return a;
}

TCellCentresDialog::TCellCentresDialog(QWidget* owner, const Names& names, Axis rpm, Axis second, int secondPoints)
    : QDialog(owner), rpm_(std::move(rpm)), second_(std::move(second))
{
    setObjectName(QString::fromLatin1(names.object));
    setWindowTitle(QString::fromUtf8(names.caption));
    auto* layout = new QGridLayout(this);

    GroupRifGiri = new QGroupBox(this);
    GroupRifGiri->setObjectName(QStringLiteral("GroupRifGiri"));
    auto* rpmGrid = new QGridLayout(GroupRifGiri);
    // All twelve rpm editors are built whatever rpm_.used is; only the first used ones are loaded
    // below, and only those are read and written on OK.
    for (int i = 0; i < kMaxPoints; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Labels and their object names count from 1, the editors' object names from 0.
        LabelGiri[at] = new QLabel(mapk::FormatInt(i + 1), GroupRifGiri);
        LabelGiri[at]->setObjectName(QStringLiteral("LabelGiri%1").arg(i + 1));
        EditRifGiri[at] = makeEditor(GroupRifGiri, QStringLiteral("EditRifGiri%1").arg(i), rpm_.min, rpm_.max,
                                     rpm_.precision, rpm_.characters);
        place(rpmGrid, i, LabelGiri[at], EditRifGiri[at]);
    }

    secondGroup_ = new QGroupBox(this);
    secondGroup_->setObjectName(QString::fromLatin1(names.secondGroup));
    auto* secondGrid = new QGridLayout(secondGroup_);
    for (int i = 0; i < secondPoints; ++i) {
        auto* label = new QLabel(mapk::FormatInt(i + 1), secondGroup_);
        NumEditRifMap.push_back(makeEditor(secondGroup_, QStringLiteral("NumEditRifMap%1").arg(i), second_.min,
                                           second_.max, second_.precision, second_.characters));
        place(secondGrid, i, label, NumEditRifMap.back());
    }
    // The stretch in the row after the sixth keeps the editors packed at the top of the box when
    // the other group is taller.
    secondGrid->setRowStretch(kPerColumn, 1);

    ButtonOk = new QPushButton(this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &TCellCentresDialog::ButtonOkClick);
    ButtonAnnulla = new QPushButton(this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    // Annulla closes at once with result 2; nothing is read or written.
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonAnnulla);

    layout->addWidget(GroupRifGiri, 0, 0, Qt::AlignTop);
    layout->addWidget(secondGroup_, 0, 1, Qt::AlignTop);
    layout->addLayout(buttons, 1, 0, 1, 2);

    // The chain and the tab order: rpm 1..12, the second axis, OK, Annulla.
    std::vector<QWidget*> order(EditRifGiri.begin(), EditRifGiri.end());
    order.insert(order.end(), NumEditRifMap.begin(), NumEditRifMap.end());
    order.push_back(ButtonOk);
    order.push_back(ButtonAnnulla);
    // The tab order runs through every entry, buttons included; each step links one widget to the
    // next.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Only the editors get next and previous controls, hence i + 2: the last two entries are the
    // buttons. The first editor's previous control wraps round to Annulla.
    for (std::size_t i = 0; i + 2 < order.size(); ++i) {
        auto* e = static_cast<TNumericEdit*>(order[i]);
        e->SetNextControl(order[i + 1]);
        e->SetPrevControl(i > 0 ? order[i - 1] : ButtonAnnulla);
    }

    const QString outside = wkit::Text(complib::kTextHeldOutsideLimitsOk);
    for (int i = 0; i < rpm_.used; ++i)
        EditRifGiri[static_cast<std::size_t>(i)]->ShowHeld(rpm_.read(i), true, outside, rpm_.unit);
    // This loop also stops at secondPoints, so an axis that uses more points than the dialog has
    // editors loads only the editors that exist.
    for (int i = 0; i < second_.used && i < secondPoints; ++i)
        NumEditRifMap[static_cast<std::size_t>(i)]->ShowHeld(second_.read(i), false, outside, second_.unit);

    setWindowTitle(wkit::Text(names.title));
    GroupRifGiri->setTitle(wkit::Text(kTextRpmColumns));
    secondGroup_->setTitle(wkit::Text(names.secondTitle));
    ButtonOk->setText(wkit::Text(kTextOk));
    ButtonAnnulla->setText(wkit::Text(kTextCancel));
}

void TCellCentresDialog::steerFocus(QPushButton* button, std::optional<Qt::FocusReason> reason, QWidget* into,
                                    QWidget* target)
{
    // Each call adds its own entry; several entries for one button are all tried on each focus
    // loss.
    steers_.push_back({button, reason, into, target});
    button->installEventFilter(this);
}

bool TCellCentresDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto why = static_cast<QFocusEvent*>(event)->reason();
        // Every entry for the watched button whose reason matches, or that has no reason,
        // schedules its own check.
        for (const Steer& s : steers_) {
            if (watched != s.button || (s.reason && why != *s.reason))
                continue;
            // The focus goes on once the change that left the button is over.
            QTimer::singleShot(0, this, [this, s] {
                QWidget* now = QApplication::focusWidget();
                if (!now || now->window() != this || now == s.target)
                    return;
                if (s.into && now != s.into && !s.into->isAncestorOf(now))
                    return;
                s.target->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    // The base filter still decides, so the focus event reaches the button as usual.
    return QDialog::eventFilter(watched, event);
}

std::vector<double> TCellCentresDialog::readSeries(const std::vector<TNumericEdit*>& edits, const Axis& axis) const
{
    std::vector<double> v;
    // At most `used` values, and never past the editors given; with used 0 the series is empty and
    // checkAndWrite writes nothing and passes.
    for (int i = 0; i < axis.used && i < static_cast<int>(edits.size()); ++i) {
        double x = edits[static_cast<std::size_t>(i)]->GetAsFloat();
        if (axis.whole)
            x = std::trunc(x);
        // Examples for the rpm axis: 1234.9 becomes 1234, 9000 becomes 8000, 150 becomes 200.
        v.push_back(std::clamp(x, axis.min, axis.max));
    }
    return v;
}

bool TCellCentresDialog::checkAndWrite(const std::vector<TNumericEdit*>& edits, const Axis& axis)
{
    const std::vector<double> points = readSeries(edits, axis);
    // The points map one for one onto the first editors, so the index of the first point that does
    // not rise also picks the editor that takes the focus.
    if (const int bad = mapk::FirstNotIncreasing(points); bad >= 0) {
        plat::CurrentPrompts().ask(
            {QString::fromUtf8(qz::ProductTitle()), axis.message, plat::PromptIcon::Error, plat::PromptButtons::Ok});
        edits[static_cast<std::size_t>(bad)]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Reached only when the whole series passed, so a bad series leaves the data module untouched.
    for (std::size_t i = 0; i < points.size(); ++i)
        axis.write(static_cast<int>(i), points[i]);
    return true;
}

void TCellCentresDialog::ButtonOkClick()
{
    // The rpm series is already written when the second one fails its check; the dialog then stays
    // open.
    if (!checkAndWrite({EditRifGiri.begin(), EditRifGiri.end()}, rpm_))
        return;
    if (!checkAndWrite(NumEditRifMap, second_))
        return;
    done(1);
}
