// Every lamp and picture of the live windows that shows a live frame's state,
// in one table: while no frame comes none shows a state as current; the
// first frame after the gap shows its state on each again. The diagnostics
// window shows no frame's state (its rows and pictures are read item by
// item), so it has no row here.
#include "config/live/LiveBar.h"
#include "config/window/FormConfig.h"
#include "live/autocal/FormCalibraTar.h"
#include "live/view/FormVisualizza.h"
#include "tests/support/rig/DataModuleRig.h"
#include "tests/support/rig/MapAxes.h"
#include "windowkit/StatusLamps.h"

#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class Window { LiveView, AutoCalibration, ConfigBar };

const char* nameOf(Window w)
{
    switch (w) {
    case Window::LiveView: return "live view";
    case Window::AutoCalibration: return "auto-calibration";
    case Window::ConfigBar: return "configuration window";
    }
    return "";
}

// What a lamp or picture shows: whether it is shown, its picture, greyed or
// not, its fill.
struct Look {
    bool shown = false;
    int picture = 0;
    bool greyed = false;
    QColor fill;
    bool operator==(const Look&) const = default;
};

Look lookOf(const QWidget* w)
{
    Look l;
    l.shown = !w->isHidden();
    if (const auto* p = qobject_cast<const plat::PictureButton*>(w)) {
        l.picture = p->currentId();
        l.greyed = p->isGreyed() || !p->isEnabled();
    }
    if (const auto* s = qobject_cast<const plat::Shape*>(w))
        l.fill = s->brush().color();
    return l;
}

using NotCurrent = std::function<bool(const Look&)>;
const NotCurrent kHidden = [](const Look& l) { return !l.shown; };
const NotCurrent kShown = [](const Look& l) { return l.shown; };   // a dark lamp's own picture
const NotCurrent kGreyed = [](const Look& l) { return l.greyed; }; // the picture faded to grey
NotCurrent picture(std::vector<int> ids)
{
    return [ids](const Look& l) { return std::find(ids.begin(), ids.end(), l.picture) != ids.end(); };
}

// Greyed as well: a picture that keeps a look of its own is still no state
// of now.
NotCurrent greyedAnd(NotCurrent look)
{
    return [look](const Look& l) { return l.greyed && look(l); };
}

struct Row {
    Window window;
    std::string name;
    NotCurrent notCurrent;
};

std::vector<Row> rows()
{
    using W = Window;
    std::vector<Row> t = {
        // The live view: its fuel and key lamps dark, the no-signal pictures
        // over the dials, the extra injection at most as seen earlier.
        {W::LiveView, "ImageGasOn", kHidden},
        {W::LiveView, "ImageGasOff", kShown},
        {W::LiveView, "ImageBenzinaOn", kHidden},
        {W::LiveView, "ImageBenzinaOff", kShown},
        {W::LiveView, "ImageKeyOn", kHidden},
        {W::LiveView, "ImageKeyOff", kShown},
        {W::LiveView, "ImageRidGray", kShown},
        {W::LiveView, "ImageMapGray", kShown},
        {W::LiveView, "ShapeCutoff", kHidden},
        {W::LiveView, "ShapeExtraInj", [](const Look& l) { return !l.shown || l.fill == QColor(255, 255, 0); }},
        {W::LiveView, "ShapeDiagnosi", kHidden},
        // The auto-calibration window's bar and the configuration window's.
        {W::AutoCalibration, "ImageCommutatore", kGreyed},
        {W::AutoCalibration, "LabelBenzina", kHidden},
        {W::AutoCalibration, "ImageCutoff", greyedAnd(picture({cfglive::PicCutoffOff}))},
        {W::AutoCalibration, "ImageExtraInj", greyedAnd(picture({cfglive::PicExtraInjOff, cfglive::PicExtraInjSeen}))},
        {W::AutoCalibration, "ImageDiagnosiOn", kHidden},
        {W::AutoCalibration, "ImageDiagnosiOff", kShown},
        {W::ConfigBar, "ImageCommutatore", kGreyed},
        {W::ConfigBar, "LabelBenzina", kHidden},
        {W::ConfigBar, "ImageCutoff", greyedAnd(picture({cfglive::PicCutoffOff}))},
        {W::ConfigBar, "ImageExtraInj", greyedAnd(picture({cfglive::PicExtraInjOff, cfglive::PicExtraInjSeen}))},
        {W::ConfigBar, "ImageDiagnosiOn", kHidden},
        {W::ConfigBar, "ImageDiagnosiOff", kShown},
        {W::ConfigBar, "ImageBar2", kGreyed}, // the Mappa page's enrichment bar: status bit 0
    };
    // The gas-level lamps of all three.
    for (Window w : {W::LiveView, W::AutoCalibration, W::ConfigBar})
        for (const char* lamp : wkit::StatusLamps::kLevelNames)
            t.push_back({w, lamp, kHidden});
    return t;
}

// One window open on the simulated ECU, its tick driven by hand.
struct Open {
    std::unique_ptr<QWidget> window;
    std::function<void()> tick;
};

Open open(Window which, rig::DataModuleRig& r, bool* extraSeen)
{
    Open o;
    switch (which) {
    case Window::LiveView: {
        auto* w = new TFormVisualizza(nullptr, extraSeen, QString());
        o.window.reset(w);
        o.tick = [w] { w->TimerTimer(); };
        break;
    }
    case Window::AutoCalibration: {
        auto* w = new TFormCalibraTar(nullptr, extraSeen, QString());
        o.window.reset(w);
        o.tick = [w] { w->TimerBlinkTimer(); };
        break;
    }
    case Window::ConfigBar: {
        rig::LoadMapAxes(r.dm());
        auto* w = new TFormConfig(nullptr);
        TConfigMainHooks hooks;
        hooks.extraInjectionSeen = extraSeen;
        w->SetMainHooks(hooks);
        w->LoadTexts();
        w->show();
        w->TimerDati->stop();
        o.window.reset(w);
        o.tick = [w] { w->TimerDatiTimer(); };
        break;
    }
    }
    return o;
}

QWidget* find(QWidget* window, const std::string& name)
{
    const auto all = window->findChildren<QWidget*>(QString::fromStdString(name));
    return all.size() == 1 ? all.front() : nullptr;
}

TEST(NotCurrentPictures, WhileNoFrameComesNoPictureShowsAStateAsCurrent)
{
    const std::vector<Row> table = rows();
    for (Window which : {Window::LiveView, Window::AutoCalibration, Window::ConfigBar}) {
        SCOPED_TRACE(nameOf(which));
        // A diagnostic error stands in the ECU.
        rig::DataModuleRig r({.profile = "type=56;warmup=1;errors=1"});
        r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(r.sim().CurrentProfile().type);
        r.connectEcu();
        bool extraSeen = false;
        Open o = open(which, r, &extraSeen);
        const auto tick = [&] {
            r.clock.advance(20);
            o.tick();
        };
        // A frame with every state lit, after one with none (an indicator
        // changes on a change of its bit): key on, on gas, cut-off, extra
        // injection, a full tank, status bit 0; long enough for the diagnosis
        // lamp's rhythm.
        std::array<std::uint8_t, 50> frame{};
        r.sim().SetLiveFrame(frame);
        tick();
        frame[10] = 0x01;
        frame[11] = dm::LIVE_KEY_ON | dm::LIVE_ON_GAS | dm::LIVE_CUTOFF | dm::LIVE_EXTRA_INJECTION;
        frame[12] = 100;  // a reducer temperature
        frame[13] = 255;  // the gas level
        frame[17] = 0xE8; // a MAP pressure
        frame[18] = 0x03;
        r.sim().SetLiveFrame(frame);
        for (int i = 0; i < 25; ++i)
            tick();

        std::vector<std::pair<const Row*, QWidget*>> pictures;
        std::vector<Look> lit;
        for (const Row& row : table) {
            if (row.window != which)
                continue;
            QWidget* w = find(o.window.get(), row.name);
            ASSERT_NE(w, nullptr) << row.name;
            pictures.emplace_back(&row, w);
            lit.push_back(lookOf(w));
        }

        // Every frame read fails while the reconnect works.
        r.sim().AddFault({.op = protovyx::Op::ReadBlock, .code = 1, .times = -1});
        for (int i = 0; i < 25; ++i)
            tick();
        for (const auto& [row, w] : pictures)
            EXPECT_TRUE(row->notCurrent(lookOf(w))) << row->name << " shows the last frame's state as current";

        // The same frame comes again: every picture shows it as before the gap.
        r.sim().ClearFaults();
        tick();
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(lookOf(pictures[i].second), lit[i]) << pictures[i].first->name << " after the gap";
        if (auto* d = qobject_cast<QDialog*>(o.window.get()))
            d->done(0);
    }
}

} // namespace
