// Every numeric editor of every page against a simulated ECU whose item
// holds a value below, and one above, the editor's limits: the editor shows
// the nearest limit marked, its tool tip naming the value held with its unit;
// Enter writes what it shows and the mark goes; a value inside the limits
// shows unmarked and an untouched Enter writes nothing; a read-only editor
// shows the value as it is, whatever its limits. Every numeric row of every
// page is tried on some simulated ECU, and every ECU type on which some page
// with an editor shows is tried.
#include "config/window/FormConfig.h"
#include "config/window/FormConfigParts.h"
#include "tests/config/window/PageTypes.h"
#include "tests/support/rig/DataModuleRig.h"

#include "complib/editors/EditorLimits.h"
#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "complib/numbers/NumberText.h"
#include "config/rules/EngineSensorRules.h"
#include "config/rules/SensorRules.h"
#include "config/rules/SwitchRules.h"
#include "config/window/pages/PageCommutazione.h"
#include "datamodule/core/ItemCatalogue.h"
#include "datamodule/core/ItemCodes.h"
#include "datamodule/core/ParameterTable.h"
#include "datamodule/core/Scaling.h"
#include "datamodule/core/SensorTables.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

using protovyx::CallRecord;

// One raw value of an element of an item.
struct Cell {
    int item;
    int element;
    std::int32_t raw;
};

// What a page shows a raw value through: the time base and the sensor
// tables of the data module behind it.
struct Units {
    std::int32_t timeBase = 0;
    dm::SensorTables tables;
};

// Where an editor's value lives in the ECU: the numbers r of its domain,
// the cells that hold r, the value in the editor's units a page shows for r,
// and r as the ECU holds it.
struct Source {
    dm::RawLimits domain;
    std::function<std::vector<Cell>(std::int32_t)> cells;
    std::function<double(std::int32_t r, const Units& units)> value;
    std::function<std::int32_t(const protovyx::Simulator&)> held;
};

std::int32_t peek(const protovyx::Simulator& sim, int item, int element)
{
    std::vector<std::int32_t> v;
    return sim.PeekItem(item, v) && element < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(element)] : 0;
}

using ValueOf = std::function<double(std::int32_t, const Units&)>;

Source element(int item, int element, dm::RawLimits domain, ValueOf value)
{
    return {domain,
            [=](std::int32_t r) {
                return std::vector<Cell>{{item, element, r}};
            },
            std::move(value), [=](const protovyx::Simulator& sim) { return peek(sim, item, element); }};
}

const ValueOf kRaw = [](std::int32_t r, const Units&) { return static_cast<double>(r); };
const ValueOf kMs = [](std::int32_t r, const Units& u) { return static_cast<double>(dm::MsFromRaw(r, u.timeBase)); };
constexpr dm::RawLimits kByte{0, 255};
constexpr dm::RawLimits kWord{0, 65535};
constexpr dm::RawLimits kSignedByte{-128, 127};
constexpr dm::RawLimits kSignedWord{-32768, 32767};

// An element of a by-code item, through the code's scale.
Source byCode(std::int32_t code, int index)
{
    const dm::CodeDef* def = index < 0 ? dm::FindValueCode(code) : dm::FindElementCode(code);
    const dm::Scale scale = index < 0 ? def->scale : dm::ElementScale(*def, index);
    const dm::Parameter* p = dm::FindParameter(code, index);
    return element(dm::ItemNumber(code), std::max(index, 0), p ? p->raw : dm::RawLimitsOfCode(code),
                   [scale](std::int32_t r, const Units& u) {
                       return static_cast<double>(dm::ValueFromRaw(scale, r, u.timeBase, u.tables));
                   });
}

// One value of two one-byte items, its low and its high byte.
Source split(std::int32_t lowCode, std::int32_t highCode)
{
    const int low = dm::ItemNumber(lowCode), high = dm::ItemNumber(highCode);
    return {kWord,
            [=](std::int32_t r) {
                return std::vector<Cell>{{low, 0, r % 256}, {high, 0, r / 256}};
            },
            kRaw, [=](const protovyx::Simulator& sim) { return peek(sim, low, 0) + 256 * peek(sim, high, 0); }};
}

// The editors that a page loads through an accessor of its own; the others
// load by their code (kLoadByCode). sim holds the ECU as the page shows it
// (for a value shown from several items).
std::optional<Source> sourceOf(const TFormConfig::Binding& row, const protovyx::Simulator& sim)
{
    using namespace cfgrules;
    // The engine sensor's pull-up, high byte in element 0, low in 1.
    if (std::string_view(row.name) == "EditRPullUp")
        return Source{
            kWord,
            [](std::int32_t r) {
                return std::vector<Cell>{{0x8a, 0, r / 256}, {0x8a, 1, r % 256}};
            },
            kRaw,
            [](const protovyx::Simulator& s) { return dm::VehiclePullUpOhm(peek(s, 0x8a, 0), peek(s, 0x8a, 1)); }};
    // The engine sensor's highest temperature, through its lowest one.
    if (std::string_view(row.name) == "EditTMax") {
        const int points = peek(sim, 0x8a, 4), step = peek(sim, 0x8a, 2);
        return element(0x8a, 3, kSignedByte, [=](std::int32_t r, const Units&) {
            return static_cast<double>(HighestTemperature(points, step, r));
        });
    }
    static const std::map<std::string, std::function<Source()>> own = {
        {"EditTempGasBassa",
         [] {
             return element(0x51, kLowGasTemperature, kByte, [](std::int32_t r, const Units& u) {
                 return static_cast<double>(dm::TruncToInt(u.tables.Gas.ToCelsius(r)));
             });
         }},
        {"EditRitMin", [] { return split(dm::kWarmEngineDelayLowCode, dm::kWarmEngineDelayHighCode); }},
        {"EditRitardoGiriEmulazione", [] { return split(dm::kEmulationDelayLowCode, dm::kEmulationDelayHighCode); }},
        {"EditGiriMinimoPerBenzina", [] { return byCode(kPetrolRpmCode, 0); }},
        {"EditGiriPerBenzina", [] { return byCode(kPetrolRpmCode, 1); }},
        {"EditIniettate", [] { return byCode(kStabilisationCode, 0); }},
        {"EditUscita", [] { return byCode(kStabilisationCode, 1); }},
        {"EditTempoBenzina0", [] { return byCode(kPetrolTimeCode, 0); }},
        {"EditTempoBenzina1", [] { return byCode(kPetrolTimeCode, 1); }},
        {"EditTempoBenzina2", [] { return byCode(kPetrolTimeCode, 2); }},
        {"EditTempoBenzina3", [] { return byCode(kPetrolTimeCode, 3); }},
        {"EditCorrBancata2", [] { return byCode(dm::kSecondBankCode, 0); }},
        {"EditRitornoBenzina", [] { return byCode(dm::kPetrolReturnTimeCode, -1); }},
        {"EditKMappaNeutro", [] { return byCode(dm::kNeutralKCode, -1); }},
        // The level thresholds (the sender's bit 7 clear).
        {"EditLivello1", [] { return element(0x25, 0, kByte, kRaw); }},
        {"EditLivello2", [] { return element(0x25, 1, kByte, kRaw); }},
        {"EditLivello3", [] { return element(0x25, 2, kByte, kRaw); }},
        {"EditLivello4", [] { return element(0x25, 3, kByte, kRaw); }},
        // The auto-calibration limit, element 0 of the open-loop times.
        {"EditAutotaratura", [] { return element(0x7f, 0, kWord, kMs); }},
        // The engine sensor's step and lowest temperature.
        {"EditDeltaT", [] { return element(0x8a, 2, kSignedByte, kRaw); }},
        {"EditTMin", [] { return element(0x8a, 3, kSignedByte, kRaw); }},
        // The gas injections in cut-off: rpm and time.
        {"EditGiriCutoff", [] { return element(0x32, 0, kWord, kRaw); }},
        {"EditTempoCutoff", [] { return element(0x32, 1, kWord, kMs); }},
        // The pressure sensors' offsets and slopes (elements by Tag).
        {"EditOffset", [] { return element(0x78, 2, kSignedWord, kRaw); }},
        {"EditPendenza", [] { return element(0x78, 3, kSignedWord, kRaw); }},
        {"EditOffsetDiff", [] { return element(0x78, 4, kSignedWord, kRaw); }},
        {"EditPendenzaDiff", [] { return element(0x78, 5, kSignedWord, kRaw); }},
        // The injector times.
        {"EditAperturaInj", [] { return element(0x53, 0, kWord, kMs); }},
        {"EditChiusuraInj", [] { return element(0x52, 0, kWord, kMs); }},
        {"EditTempoMortoBenz", [] { return element(0x7d, 0, kWord, kMs); }},
        {"EditTempoMortoGas", [] { return element(0x7e, 0, kWord, kMs); }},
        // The longest injection time, element 6 of the filter times.
        {"EditTInjSup22", [] { return element(0x98, 6, kWord, kMs); }},
        // The default gas time, row 0 of the LPG column.
        {"EditTInjDefault", [] { return element(0x8f, 0, kWord, kMs); }},
    };
    if (const auto it = own.find(row.name); it != own.end())
        return it->second();
    if ((row.flags & cfgwin::kLoadByCode) && row.code >= 0)
        return byCode(row.code, row.index);
    return std::nullopt;
}

bool isWrite(const CallRecord& c)
{
    using protovyx::Op;
    return c.op == Op::WriteValue || c.op == Op::WriteElement || c.op == Op::WriteItem || c.op == Op::WriteCell ||
           c.op == Op::WriteRow;
}

// The ECU as it starts, and set up so that the pages show the editors they
// show only for some settings: a view's settings are made through the data
// module's own setters on an ECU of the profile, and the items they changed
// start the ECU of every case of that view. A view may also act on a page
// once shown, as the user would, or make current the pages that have a tab
// on no ECU (their editors keep their bindings).
struct View {
    const char* name;
    const char* profile = ""; // keys added to the profile
    std::function<void(TStreamDati&)> prepare = {};
    int page = -1;
    std::function<void(TFormConfig&)> onPage = {};
    bool untabbedPages = false;
};

bool untabbed(int page) { return page == cfgwin::PageSequenza || page == cfgwin::PageTest; }

// A configuration window over a simulated ECU, its image read as a connect
// leaves it, shown with the live tick stopped.
struct Window {
    explicit Window(const std::string& profile) : r({.profile = profile})
    {
        r.connectEcu();
        r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(r.sim().CurrentProfile().type);
        ok = r.dm().TransferData(TStreamDati::TRANSFER_READ_ECU, {}, 0, TStreamDati::TRANSFER_ALL_GROUPS, 0, 0);
        w = std::make_unique<TFormConfig>(nullptr);
        w->SetMainHooks({.connect = [] {}, .disconnect = [] {}, .extraInjectionSeen = &extraSeen});
        w->LoadTexts();
        w->resize(1280, 1024);
        w->show();
        w->activateWindow();
        ok = ok && QTest::qWaitForWindowActive(w.get());
        w->TimerDati->stop();
    }
    ~Window()
    {
        if (w && w->isVisible()) {
            r.prompts.script(plat::IDYES);
            w->done(0);
        }
        w.reset();
    }
    // The editor of a row on its page, shown as the view shows it (null
    // when the page does not show it).
    TNumericEdit* show(int page, const char* name, const View& view)
    {
        if (!w->PageTabVisible(page) && !(view.untabbedPages && untabbed(page)))
            return nullptr;
        w->SetActivePage(page, true);
        if (view.onPage && view.page == page)
            view.onPage(*w);
        auto* e = qobject_cast<TNumericEdit*>(w->Control(QString::fromLatin1(name)));
        return e && e->isVisibleTo(w->Page(page)) && e->isEnabled() ? e : nullptr;
    }
    std::vector<CallRecord> writes() const
    {
        std::vector<CallRecord> out;
        for (const auto& c : r.sim().Calls())
            if (isWrite(c))
                out.push_back(c);
        return out;
    }

    mutable rig::DataModuleRig r;
    std::unique_ptr<TFormConfig> w;
    bool extraSeen = false;
    bool ok = false;
};

// A row as the default ECU of the profile shows it: its limits and the
// elements of the items it lives in.
struct Shown {
    int page;
    const TFormConfig::Binding* row;
    complib::TEditorLimits limits;
    Source source;
    std::map<int, std::vector<std::int32_t>> items;
};

enum class Side { Below, Above, Inside };
const char* nameOf(Side s) { return s == Side::Below ? "below" : s == Side::Above ? "above" : "inside"; }

// The number r of the source's domain whose value lies on that side of the
// limits, further than half the editor's step (nearer, it shows as the
// limit, as any value shows as its nearest step); inside, the one nearest the
// middle.
std::optional<std::int32_t> rawOn(Side side, const Shown& s, const Units& units)
{
    std::optional<std::int32_t> found;
    double best = 0;
    const double middle = (s.limits.min + s.limits.max) / 2;
    for (std::int64_t r = s.source.domain.lo; r <= s.source.domain.hi; ++r) {
        const double v = s.source.value(static_cast<std::int32_t>(r), units);
        if (!std::isfinite(v))
            continue;
        const double slack = s.limits.precision / 2 + 1e-6;
        const bool below = v<s.limits.min - slack, above = v> s.limits.max + slack;
        double score = 0;
        if (side == Side::Below && below)
            score = s.limits.min - v; // nearest the limit first
        else if (side == Side::Above && above)
            score = v - s.limits.max;
        else if (side == Side::Inside && !below && !above)
            score = std::fabs(v - middle);
        else
            continue;
        if (!found || score < best) {
            found = static_cast<std::int32_t>(r);
            best = score;
        }
    }
    return found;
}

// One case: the ECU holds r; e shows it on its page.
void checkCase(Window& ecu, TNumericEdit* e, const Shown& s, Side side, std::int32_t r, const Units& units)
{
    const double held = s.source.value(r, units);
    const complib::TEditorLimits limits = e->Limits();
    ecu.r.sim().ClearCalls();
    if (limits.readOnly) {
        // Shown as it is, to the editor's step, whatever its limits.
        EXPECT_EQ(e->text(), complib::FormatGeneral(complib::RoundToPrecision(held, limits.precision)));
        EXPECT_FALSE(e->Differing());
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_TRUE(ecu.writes().empty());
        return;
    }
    if (side == Side::Inside) {
        EXPECT_FALSE(e->Differing());
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_TRUE(ecu.writes().empty()) << ecu.writes().front().name;
        EXPECT_FALSE(e->Differing());
        return;
    }
    const double limit = side == Side::Below ? limits.min : limits.max;
    EXPECT_EQ(e->text(), complib::FormatGeneral(limit));
    EXPECT_TRUE(e->Differing());
    // The tool tip names the value held, to the editor's step, with the unit
    // shown beside the editor.
    const QString value = complib::FormatGeneral(complib::RoundToPrecision(held, limits.precision));
    QString unit = s.row->UnitText() ? QLatin1Char(' ') + rig::text(s.row->UnitText()) : QString();
    if (const auto* label = s.row->unitName ? qobject_cast<QLabel*>(ecu.w->Control(s.row->unitName)) : nullptr;
        label && !label->text().isEmpty())
        unit = QLatin1Char(' ') + label->text();
    EXPECT_TRUE(e->toolTip().contains(value + unit)) << e->toolTip().toStdString() << " / " << value.toStdString();

    // Enter writes what the editor shows; the ECU holds it, and the mark goes.
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
    const auto written = ecu.writes();
    bool toItsItem = false;
    for (const CallRecord& c : written)
        for (const Cell& cell : s.source.cells(r))
            toItsItem = toItsItem || (c.code & 0xff) == cell.item;
    EXPECT_TRUE(toItsItem) << written.size() << " writes";
    const double now = s.source.value(s.source.held(ecu.r.sim()), units);
    EXPECT_NEAR(now, limit, std::max(limits.precision / 2, 1e-6) + 1e-9);
    EXPECT_FALSE(e->Differing());
    EXPECT_EQ(e->toolTip(), "");
    EXPECT_EQ(e->text(), complib::FormatGeneral(limit));
}

const View kViews[] = {
    {.name = "as it starts"},
    {.name = "petrol at idle, a petrol contribution at high rpm",
     .prepare =
         [](TStreamDati& d) {
             cfgrules::ApplyIdleChoice(d, cfgrules::IdleReturn);
             cfgrules::ApplyHighRpmChoice(d, cfgrules::HighRpmContribution, true);
         }},
    {.name = "two banks", .profile = ";banks=2"},
    {.name = "a level sender of its own thresholds",
     .prepare = [](TStreamDati& d) { cfgrules::CommitLevelSensor(d, d.GetFlag(cfgrules::kFuelOption) != 0, 3); }},
    {.name = "auto-calibration on", .prepare = [](TStreamDati& d) { d.SetTOpenLoop(0, 15); }},
    {.name = "an external MAP sensor read differentially",
     .prepare =
         [](TStreamDati& d) {
             d.SetFlag(cfgrules::kInternalMapOption, false);
             d.SetFlag(cfgrules::kDifferentialOption, true);
         }},
    {.name = "the vehicle's engine sensor", .prepare = [](TStreamDati& d) { d.SetFlag(10, true); }},
    {.name = "gas only", .prepare = [](TStreamDati& d) { d.SetFlag(0, true); }},
    // The gas temperature of the switch-over shows once a mode is committed.
    {.name = "a switch-over mode committed",
     .page = cfgwin::PageCommutazione,
     .onPage =
         [](TFormConfig& w) {
             auto& page = w.Page<TPageCommutazione>();
             page.ComboCambio->setCurrentIndex(page.ComboCambio->currentIndex() == 0 ? 1 : 0);
             page.ComboCambioKeyPress(QChar(13));
         }},
    {.name = "the pages without a tab made current", .untabbedPages = true},
};

// The rows no simulated ECU can show, with the reason.
const std::map<std::string, const char*> kNeverShown = {
    {"EditTipoIniettore", "a hidden holder of the connected injector type's name, placed on no page"},
    {"EditCodeIniettore", "a hidden holder of the connected injector type's code, placed on no page"},
};

// The ECU's memory, item by item.
std::map<int, std::vector<std::int32_t>> memory(const protovyx::Simulator& sim)
{
    std::map<int, std::vector<std::int32_t>> m;
    for (const auto& item : protovyx::Catalogue(sim.CurrentProfile())) {
        std::vector<std::int32_t> v;
        if (item.present && sim.PeekItem(item.number, v))
            m[item.number] = v;
    }
    return m;
}

std::string setKeys(const std::map<int, std::vector<std::int32_t>>& items)
{
    std::ostringstream out;
    for (const auto& [item, values] : items) {
        out << ";set=0x" << std::hex << item << std::dec << ':';
        for (std::size_t i = 0; i < values.size(); ++i)
            out << (i ? "," : "") << values[i];
    }
    return out.str();
}

// The profile of a view: its keys and the items its settings changed.
std::string viewProfile(const std::string& profile, const View& view)
{
    const std::string keyed = profile + view.profile;
    if (!view.prepare)
        return keyed;
    Window ecu(keyed);
    const auto before = memory(ecu.r.sim());
    view.prepare(ecu.r.dm());
    std::map<int, std::vector<std::int32_t>> changed;
    for (const auto& [item, values] : memory(ecu.r.sim()))
        if (before.at(item) != values)
            changed[item] = values;
    return keyed + setKeys(changed);
}

// The rows an ECU's views tried, and what they found.
struct Tried {
    std::set<std::string> rows;
    std::vector<std::string> withCase, readOnlyRows, withoutSource, hiddenByValue;
    int outside = 0, readOnly = 0;
};

// Tries every numeric row the views of an ECU show, each once.
void tryRows(const std::string& ecu, Tried& t)
{
    std::set<std::string> seen;
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        const std::string profile = viewProfile(ecu, view);
        std::vector<Shown> shown;
        Units units;
        {
            Window survey(profile);
            ASSERT_TRUE(survey.ok) << profile;
            units = {survey.r.dm().GetTimeBase(), survey.r.dm().SensorTables};
            for (int p = 0; p < cfgwin::kPageCount; ++p) {
                for (const TFormConfig::Binding& row : TFormConfig::StandardPages().Bindings(p)) {
                    if (!std::holds_alternative<TFormConfig::Binding::EditMember>(row.member) || seen.count(row.name))
                        continue;
                    TNumericEdit* e = survey.show(p, row.name, view);
                    if (!e)
                        continue;
                    seen.insert(row.name);
                    const std::optional<Source> source = sourceOf(row, survey.r.sim());
                    if (!source) {
                        t.withoutSource.push_back(row.name);
                        continue;
                    }
                    Shown s{p, &row, e->Limits(), *source, {}};
                    for (const Cell& c : source->cells(0)) {
                        std::vector<std::int32_t> v;
                        ASSERT_TRUE(survey.r.sim().PeekItem(c.item, v)) << row.name << " item " << c.item;
                        ASSERT_LT(c.element, static_cast<int>(v.size())) << row.name;
                        s.items[c.item] = v;
                    }
                    shown.push_back(std::move(s));
                }
            }
        }

        for (const Shown& s : shown) {
            t.rows.insert(s.row->name);
            bool anyOutside = false;
            std::string sides;
            for (Side side : {Side::Below, Side::Above, Side::Inside}) {
                const std::optional<std::int32_t> r = rawOn(side, s, units);
                if (!r || (side == Side::Inside && !anyOutside && !s.limits.readOnly))
                    continue; // inside only beside a case outside (the pages' tests try the others)
                SCOPED_TRACE(std::string(s.row->name) + " " + nameOf(side) + " raw " + std::to_string(*r));
                std::map<int, std::vector<std::int32_t>> items = s.items;
                for (const Cell& c : s.source.cells(*r))
                    items[c.item][static_cast<std::size_t>(c.element)] = c.raw;
                Window ecu(profile + setKeys(items));
                ASSERT_TRUE(ecu.ok);
                TNumericEdit* e = ecu.show(s.page, s.row->name, view);
                if (!e) {
                    // The value itself hides it (the auto-calibration limit
                    // below its range: the calibration off; the return time
                    // 255: off).
                    t.hiddenByValue.push_back(std::string(s.row->name) + " " + nameOf(side));
                    continue;
                }
                checkCase(ecu, e, s, side, *r, units);
                if (::testing::Test::HasFatalFailure())
                    return;
                if (e->Limits().readOnly) {
                    ++t.readOnly;
                } else if (side != Side::Inside) {
                    anyOutside = true;
                    ++t.outside;
                    sides += sides.empty() ? nameOf(side) : std::string(",") + nameOf(side);
                }
            }
            if (anyOutside)
                t.withCase.push_back(std::string(s.row->name) + "(" + sides + ")");
            if (s.limits.readOnly)
                t.readOnlyRows.push_back(s.row->name);
        }
    }
}

std::vector<std::string> editorRows()
{
    std::vector<std::string> rows;
    for (int p = 0; p < cfgwin::kPageCount; ++p)
        for (const TFormConfig::Binding& row : TFormConfig::StandardPages().Bindings(p))
            if (std::holds_alternative<TFormConfig::Binding::EditMember>(row.member))
                rows.push_back(row.name);
    return rows;
}

// The profiles of the ECU types on which some page with a numeric editor
// shows.
std::vector<std::string> surveyedEcus()
{
    std::vector<std::string> ecus;
    for (int type : pagetest::TypesShowingPages([](int page) {
             const TFormConfig::BindingTable& rows = TFormConfig::StandardPages().Bindings(page);
             return std::any_of(rows.begin(), rows.end(), [](const TFormConfig::Binding& row) {
                 return std::holds_alternative<TFormConfig::Binding::EditMember>(row.member);
             });
         }))
        ecus.push_back("type=" + std::to_string(type));
    return ecus;
}

TEST(EditorLimits, AValueOutsideAnEditorsLimitsIsMarkedNamedAndWrittenOnEnter)
{
    const std::vector<std::string> rows = editorRows();
    std::set<std::string> triedOnAny;
    const std::vector<std::string> ecus = surveyedEcus();
    ASSERT_FALSE(ecus.empty());
    for (const std::string& ecu : ecus) {
        SCOPED_TRACE(ecu);
        Tried t;
        tryRows(ecu, t);
        if (HasFatalFailure())
            return;
        triedOnAny.insert(t.rows.begin(), t.rows.end());

        std::ostringstream summary;
        summary << ecu << ": " << rows.size() << " editor rows, " << t.rows.size() << " tried; " << t.withCase.size()
                << " with a value outside their limits (" << t.outside << " cases):";
        for (const auto& n : t.withCase)
            summary << ' ' << n;
        summary << "; read-only (" << t.readOnly << " cases):";
        for (const auto& n : t.readOnlyRows)
            summary << ' ' << n;
        summary << "; hidden by their own value:";
        for (const auto& n : t.hiddenByValue)
            summary << ' ' << n;
        summary << "; shown without a source:";
        for (const auto& n : t.withoutSource)
            summary << ' ' << n;
        summary << "; not tried:";
        for (const auto& n : rows)
            if (!t.rows.count(n))
                summary << ' ' << n;
        std::printf("%s\n", summary.str().c_str());
        RecordProperty(std::string("summary ") + ecu, summary.str());
        // The views reach the editors the pages show only for some settings:
        // every ECU tried has at least twenty that can hold a value outside
        // their limits; an ECU whose pages show fewer than sixty editors (the
        // VANT ECU: no emissions page, fewer switch-over and cut-off rows) at
        // least ten.
        EXPECT_GE(t.withCase.size(), t.rows.size() >= 60 ? 20u : 10u) << t.rows.size() << " editors tried";
        // Every editor a page shows has a place its value comes from.
        EXPECT_TRUE(t.withoutSource.empty()) << t.withoutSource.front();
    }

    // Every numeric row is tried on some ECU, but those none can show.
    for (const std::string& row : rows) {
        if (const auto never = kNeverShown.find(row); never != kNeverShown.end())
            EXPECT_FALSE(triedOnAny.count(row))
                << row << " is shown now, not " << never->second << ": take it off the list of rows never shown";
        else
            EXPECT_TRUE(triedOnAny.count(row)) << row << " is tried on no ECU";
    }
}

} // namespace
