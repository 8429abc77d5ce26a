// The live bar and the OBD blocks without a window: texts, colours, the
// status pictures, the blinking fuel label, and the OBD reads.
#include "config/live/LiveBar.h"

#include "protovyx/Simulator.h"

#include <gtest/gtest.h>

using namespace cfglive;

namespace {

// This is the base input that every test starts from. It uses a 0.45 V lambda reference, "n.d." as
// the text for a missing reading, and a connected ECU. Each test changes only the fields it
// checks.
BarInput input()
{
    BarInput in;
    in.reference = 0.45;
    in.notAvailable = QStringLiteral("n.d.");
    in.connected = true;
    return in;
}

constexpr std::int32_t kKeyOn = dm::LIVE_KEY_ON;

} // namespace

TEST(LiveBar, LambdaColours)
{
    struct Case {
        const char* what;
        bool typesPresent;
        Probe probe;
        bool inverted;
        double volts;
        std::int32_t flags;
        ProbeLabel expected;
    } cases[] = {
        {"normal probe below the reference", false, {}, false, 0.30, dm::LIVE_PROBE1_ACTIVE, {"0.3", kGreen, true}},
        {"inverted probe below the reference", false, {}, true, 0.30, dm::LIVE_PROBE1_ACTIVE, {"0.3", kRed, true}},
        {"no signal: disabled", false, {}, false, 0.30, 0, {"0.3", kGreen, false}},
        {"without types the rear rule does not apply", false, {true, 2}, false, 0.50, 0, {"0.5", kRed, false}},
        {"rear probe at 0.50 V", true, {true, 2}, false, 0.50, dm::LIVE_PROBE1_ACTIVE, {"0.5", kGreen, true}},
        {"rear probe at 0.60 V", true, {true, 2}, true, 0.60, dm::LIVE_PROBE1_ACTIVE, {"0.6", kRed, true}},
        {"front probe with types", true, {true, 1}, false, 0.60, 0, {"0.6", kRed, false}},
        {"probe not connected", true, {false, 0}, false, 0.30, 0, {"n.d.", kGrey, true}},
    };
    // Each case starts from a fresh input and sets only probe 1's fields.
    for (const auto& c : cases) {
        // Without types, 0.50 V is above the 0.45 V reference and shows red. With types and probe
        // 1 as a rear probe, the same 0.50 V shows green. Without its active bit a probe's label
        // is disabled but keeps its text. A probe that is not connected shows "n.d." in grey,
        // still enabled.
        BarInput in = input();
        in.probeTypesPresent = c.typesPresent;
        in.probes[0] = c.probe;
        in.inverted = c.inverted;
        in.live.Lambda1 = c.volts;
        in.live.StatusFlags = c.flags;
        EXPECT_EQ(PresentBar(in).lambda[0], c.expected) << c.what;
    }
    // Probe 2 reads its own status bit.
    BarInput in = input();
    in.live.Lambda2 = 0.2;
    in.live.StatusFlags = dm::LIVE_PROBE2_ACTIVE;
    // LIVE_PROBE2_ACTIVE enables only the second label, and probe 1's label stays disabled.
    EXPECT_TRUE(PresentBar(in).lambda[1].enabled);
    EXPECT_FALSE(PresentBar(in).lambda[0].enabled);
}

TEST(LiveBar, ReadingsAndWhatIsNotThere)
{
    BarInput in = input();
    in.live.Rpm = 2480;
    // Injection times show two decimals, rounded: 7.8249 gives "7.82" and 12.346 gives "12.35".
    in.live.GasTime1 = 7.8249;
    in.live.PetrolTime1 = 12.346;
    // The gas pressure count 179 shows as "1.79". A zero MAP pressure or a zero raw gas
    // temperature shows as "n.d.".
    in.live.GasPressure = 179;
    in.live.MapPressure = 0;
    in.live.GasTempRaw = 0;
    // With a non-zero raw value the reducer temperature shows as "72" from 72.9, cut rather than
    // rounded.
    in.live.ReducerTempRaw = 80;
    in.live.ReducerTemp = 72.9;
    in.live.Adaptation = -3;
    in.live.Level = 150;
    BarTexts t = PresentBar(in);
    EXPECT_EQ(t.giri, "2480");
    EXPECT_EQ(t.apMot, "7.82");
    EXPECT_EQ(t.apMotBenz, "12.35");
    EXPECT_EQ(t.pressione, "1.79");
    EXPECT_EQ(t.pressioneColl, "n.d.");
    EXPECT_TRUE(t.pressioneCollGrey); // connected, and no MAP reading
    EXPECT_EQ(t.temp, "n.d.");
    EXPECT_EQ(t.tempMot, "72");
    EXPECT_FALSE(t.tempMotGrey);
    EXPECT_EQ(t.adattaGas, "-3%");
    EXPECT_EQ(t.livello, "150");
    EXPECT_FALSE(t.apMot2); // one bank: the second bank's labels keep what they show

    in.connected = false;
    in.twoBanks = true;
    // With two banks, the second bank's petrol time becomes a value, so 3 shows as "3.00".
    in.live.PetrolTime2 = 3;
    t = PresentBar(in);
    EXPECT_FALSE(t.pressioneCollGrey); // a disconnected ECU keeps the plain look
    ASSERT_TRUE(t.apMot2Benz);
    EXPECT_EQ(*t.apMot2Benz, "3.00");
}

TEST(LiveBar, WithoutACurrentFrameEveryReadingIsMissing)
{
    // The values the last frame left, a frame that is not current.
    BarInput in = input();
    in.live = {.Rpm = 2480, .StatusFlags = dm::LIVE_PROBE1_ACTIVE, .ReducerTempRaw = 80, .GasPressure = 179};
    in.twoBanks = true;
    // A frame that is not current hides every stored value, whether the ECU is connected or not.
    in.current = false;
    for (bool connected : {true, false}) {
        in.connected = connected;
        const BarTexts t = PresentBar(in);
        for (const QString* text : {&t.giri, &t.apMot, &t.apMotBenz, &t.livello, &t.pressione, &t.pressioneColl,
                                    &t.temp, &t.tempMot, &t.adattaGas})
            EXPECT_EQ(*text, "n.d.") << "connected " << connected;
        ASSERT_TRUE(t.apMot2 && t.apMot2Benz);
        EXPECT_EQ(*t.apMot2Benz, "n.d.");
        for (const ProbeLabel& l : t.lambda)
            EXPECT_EQ(l, (ProbeLabel{"n.d.", kGrey, true})) << "as a probe that is not there";
        EXPECT_TRUE(t.allGrey && t.pressioneCollGrey && t.tempMotGrey) << "connected " << connected;
    }
    in.current = true;
    // A current frame clears the all-grey look again.
    EXPECT_FALSE(PresentBar(in).allGrey);
}

TEST(LiveBar, TicksWithoutAFrameLightNothingAndTheNextFrameSetsEveryPicture)
{
    BarState s;
    bool seen = false;
    // A level of 120 against the thresholds 100, 130, 160 and 190 lights lamp 1 only.
    const LevelInput level{120, {100, 130, 160, 190}, false};
    const std::int32_t running = kKeyOn | dm::LIVE_ON_GAS | dm::LIVE_CUTOFF | dm::LIVE_EXTRA_INJECTION;
    StepBar(s, 0, 0, level, seen); // past the first tick's rule
    // The low byte 0x01 together with the extra-injection bit sets seen. Later ticks show the
    // "seen" picture from it.
    StepBar(s, running, 0x01, level, seen);
    ASSERT_TRUE(seen);

    // A tick without a frame changes no fuel picture, hides the petrol label, darkens the lamps
    // and shows cutoff off. Extra injection follows seen.
    BarChanges c = StepBarWithoutFrame(s, seen);
    EXPECT_FALSE(c.fuel);
    EXPECT_FALSE(c.benzinaVisible);
    EXPECT_EQ(c.cutoff, PicCutoffOff);
    EXPECT_EQ(c.extraInjection, PicExtraInjSeen);
    EXPECT_EQ(c.levelLamps, (std::array<bool, 5>{}));
    EXPECT_EQ(StepBarWithoutFrame(s, false).extraInjection, PicExtraInjOff) << "none seen since the connect";

    // The first frame after the gap, with the same bits as before it: every
    // picture is set again.
    c = StepBar(s, running, 0x01, level, seen, true);
    ASSERT_TRUE(c.fuel);
    EXPECT_EQ(c.fuel->text, kTextGas);
    EXPECT_EQ(c.cutoff, PicCutoffOn);
    EXPECT_EQ(c.extraInjection, PicExtraInjOn);
    EXPECT_EQ(c.bar2, PicEmissionsDot);
    EXPECT_TRUE(c.benzinaVisible);
    EXPECT_EQ(c.levelLamps, (std::array<bool, 5>{false, true, false, false, false}));
    // And from then on only what changes.
    c = StepBar(s, running, 0x01, level, seen);
    EXPECT_FALSE(c.fuel || c.cutoff || c.extraInjection || c.bar2);

    // The diagnosis lamp keeps its rhythm through ticks with and without frames.
    BarState lamp;
    int due = 0;
    // Every third tick has no frame. Ticks with and without frames share one count, so lampDue
    // still falls only on multiples of kLampEveryTicks, twice in 40 ticks.
    for (int tick = 1; tick <= 40; ++tick) {
        const BarChanges t = tick % 3 ? StepBar(lamp, 0, 0, {}, seen) : StepBarWithoutFrame(lamp, seen);
        if (t.lampDue) {
            ++due;
            EXPECT_EQ(tick % kLampEveryTicks, 0) << tick;
        }
    }
    EXPECT_EQ(due, 2);
}

TEST(LiveBar, FuelStates)
{
    struct Case {
        const char* what;
        std::int32_t flags, low;
        FuelPictures expected;
    } cases[] = {
        {"petrol", kKeyOn, 0, {PicPetrol, PicDotPetrol, PicEmissionsDot, kTextPetrol, kRed}},
        {"change-over pending",
         kKeyOn | dm::LIVE_CHANGEOVER_PENDING,
         0,
         {PicGas, PicDotPetrol, PicEmissionsDot, kTextGas, kGreen}},
        {"on gas", kKeyOn | dm::LIVE_ON_GAS, 0, {PicGas, PicDotGas, PicEmissionsDotGas, kTextGas, kGreen}},
        {"on gas, low bit 4",
         kKeyOn | dm::LIVE_ON_GAS,
         0x10,
         {PicGas, PicDotStatusLow, PicEmissionsDotGas, kTextGas, kGreen}},
        {"low bits 3 and 4: bit 3 wins",
         kKeyOn | dm::LIVE_ON_GAS,
         0x18,
         {PicGas, PicDotPetrol, PicEmissionsDotGas, kTextGas, kGreen}},
    };
    // Each case starts from a fresh state, so its first tick always reports the fuel pictures.
    for (const auto& c : cases) {
        BarState s;
        bool seen = false;
        const BarChanges ch = StepBar(s, c.flags, c.low, {}, seen);
        ASSERT_TRUE(ch.fuel) << c.what;
        EXPECT_EQ(*ch.fuel, c.expected) << c.what;
    }
    // Only a change of the fuel bits changes the pictures.
    BarState s;
    bool seen = false;
    StepBar(s, dm::LIVE_ON_GAS, 0, {}, seen);
    // Adding the cutoff bit leaves the fuel pictures unreported. A new low byte of 0x10 reports
    // them again.
    EXPECT_FALSE(StepBar(s, dm::LIVE_ON_GAS | dm::LIVE_CUTOFF, 0, {}, seen).fuel);
    EXPECT_TRUE(StepBar(s, dm::LIVE_ON_GAS | dm::LIVE_CUTOFF, 0x10, {}, seen).fuel);
}

TEST(LiveBar, BenzinaBlinksWhileTheChangeOverIsPending)
{
    BarState s;
    bool seen = false;
    std::vector<bool> shown;
    // While the change-over is pending, the petrol label alternates, starting hidden. Once on gas
    // it stays shown.
    for (int tick = 0; tick < 4; ++tick)
        shown.push_back(StepBar(s, dm::LIVE_CHANGEOVER_PENDING, 0, {}, seen).benzinaVisible);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    shown.clear();
    for (int tick = 0; tick < 3; ++tick)
        shown.push_back(StepBar(s, dm::LIVE_ON_GAS, 0, {}, seen).benzinaVisible);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true}));
}

TEST(LiveBar, CutoffExtraInjectionAndTheFirstTick)
{
    BarState s;
    bool seen = false;
    // First tick: every clear bit counts as changed.
    BarChanges c = StepBar(s, 0, 0, {}, seen);
    EXPECT_EQ(c.cutoff, PicCutoffOff);
    EXPECT_EQ(c.extraInjection, PicExtraInjOff);
    EXPECT_FALSE(c.bar2); // the low byte starts at 0
    c = StepBar(s, dm::LIVE_EXTRA_INJECTION | dm::LIVE_CUTOFF, 0x01, {}, seen);
    EXPECT_EQ(c.cutoff, PicCutoffOn);
    EXPECT_EQ(c.extraInjection, PicExtraInjOn);
    EXPECT_TRUE(seen);
    EXPECT_EQ(c.bar2, PicEmissionsDot);
    c = StepBar(s, dm::LIVE_EXTRA_INJECTION | dm::LIVE_CUTOFF, 0x01, {}, seen);
    EXPECT_FALSE(c.cutoff);
    EXPECT_FALSE(c.extraInjection);
    // With the bits cleared after an extra injection, the extra-injection picture shows "seen",
    // and the low byte's change to 0 reports the second picture.
    c = StepBar(s, 0, 0, {}, seen);
    EXPECT_EQ(c.extraInjection, PicExtraInjSeen); // an extra injection was seen since the connect
    EXPECT_EQ(c.bar2, PicEmissionsDotGas);
}

TEST(LiveBar, LevelLampsAndTheDiagnosisLampsRhythm)
{
    BarState s;
    bool seen = false;
    const LevelInput level{120, {100, 130, 160, 190}, false};
    BarChanges c = StepBar(s, kKeyOn | dm::LIVE_ON_GAS, 0, level, seen);
    EXPECT_EQ(c.levelLamps, (std::array<bool, 5>{false, true, false, false, false}));
    c = StepBar(s, dm::LIVE_ON_GAS, 0, level, seen); // key off: all dark
    EXPECT_EQ(c.levelLamps, (std::array<bool, 5>{}));
    // With the thresholds in falling order and the last flag set, the same level 120 lights lamps
    // 1 to 3.
    c = StepBar(s, kKeyOn | dm::LIVE_ON_GAS, 0, {120, {190, 160, 130, 100}, true}, seen);
    EXPECT_EQ(c.levelLamps, (std::array<bool, 5>{false, true, true, true, false}));

    BarState lamp;
    int due = 0;
    for (int tick = 1; tick <= 60; ++tick)
        if (StepBar(lamp, 0, 0, {}, seen).lampDue) {
            ++due;
            EXPECT_EQ(tick % kLampEveryTicks, 0) << tick;
        }
    EXPECT_EQ(due, 3);
}

TEST(LiveBar, AbsolutePressureCorrection)
{
    // The first argument off gives "0%" without computing.
    EXPECT_EQ(AbsolutePressureCorrection(false, 1.2, 150, '.', "n.d."), "0%");
    EXPECT_EQ(AbsolutePressureCorrection(true, 1.2, 0, '.', "n.d."), "n.d."); // no gas pressure: no division
    // (1.2 x 100 + 50) x 100 / 150 - 100 = 13.33
    EXPECT_EQ(AbsolutePressureCorrection(true, 1.2, 150, ',', "n.d."), "13,30%");
}

TEST(ObdBlocks, DecodeBlock8)
{
    std::array<std::uint8_t, kObdBlockSize> b{};
    // Byte 4 is 10 above 128 and shows as "7.8%". Byte 5 is 4 below 128 and shows as "-3.1%".
    b[0] = 0x06; // bank 1: fast and slow, no oxygen
    b[1] = 0x08; // bank 2: oxygen only
    b[2] = 0x04; // bank 1 fault: red, still enabled
    b[3] = 0x01; // bank 2: disabled
    b[4] = 128 + 10;
    b[5] = 128 - 4;
    // Byte 9, 150, shows as "0.75V" on bank 2.
    b[9] = 150;
    b[10] = 0x03;
    const ObdView v = DecodeObdBlock(b, '.');
    EXPECT_TRUE(v.ok);
    EXPECT_FALSE(v.info);
    EXPECT_FALSE(v.ko);
    EXPECT_EQ(v.banks[0].fast, "7.8%");
    EXPECT_EQ(v.banks[0].slow, "-3.1%");
    EXPECT_TRUE(v.banks[0].CorrectorsVisible());
    EXPECT_FALSE(v.banks[0].oxygenVisible);
    EXPECT_EQ(v.banks[0].labelColour, kRed);
    EXPECT_TRUE(v.banks[0].labelEnabled);
    EXPECT_EQ(v.banks[1].oxygen, "0.75V");
    EXPECT_TRUE(v.banks[1].oxygenVisible);
    EXPECT_FALSE(v.banks[1].CorrectorsVisible());
    EXPECT_FALSE(v.banks[1].labelEnabled);
    EXPECT_EQ(v.banks[1].labelColour, kLightGrey);

    // State byte 10 maps as follows: 0 lights nothing, 1 is info, 2 is ko and 3 is ok.
    const std::pair<std::uint8_t, std::array<bool, 3>> states[] = {{0x00, {false, false, false}},
                                                                   {0x01, {true, false, false}},
                                                                   {0x02, {false, false, true}},
                                                                   {0x03, {false, true, false}}};
    for (const auto& [state, expected] : states) {
        b[10] = state;
        const ObdView s = DecodeObdBlock(b, '.');
        EXPECT_EQ((std::array<bool, 3>{s.info, s.ok, s.ko}), expected) << int(state);
    }
    std::array<std::uint8_t, kObdIdleBlockSize> idle{};
    // 0xFD read as a signed byte is -3, giving "-3%".
    idle[0] = 0xFD;
    idle[1] = 5;
    EXPECT_EQ(DecodeObdIdleBlock(idle).idle, "-3%");
    EXPECT_EQ(DecodeObdIdleBlock(idle).offIdle, "5%");
}

TEST(ObdBlocks, EveryReadOffersTheWholeBlock)
{
    protovyx::Simulator sim("type=55");
    sim.SetComPort(sim.CurrentProfile().port);
    ASSERT_TRUE(sim.Connect());
    // A reply length of 0 makes the simulator answer with no bytes. The read reports 0 received
    // and leaves the buffer zeroed.
    sim.SetBlockReplyLength(kObdBlock, 0); // an empty reply
    const auto empty = ReadWholeBlock<kObdBlockSize>(sim, kObdBlock);
    EXPECT_EQ(empty.received, 0);
    EXPECT_EQ(empty.bytes, (std::array<std::uint8_t, kObdBlockSize>{}));
    // A length of -1 returns to full replies, as the size check after it shows.
    sim.SetBlockReplyLength(kObdBlock, -1);
    const auto full = ReadWholeBlock<kObdBlockSize>(sim, kObdBlock);
    EXPECT_EQ(full.received, kObdBlockSize);
    EXPECT_EQ(full.bytes[10], 0x01); // warming up: the state only
    const auto idle = ReadWholeBlock<kObdIdleBlockSize>(sim, kObdIdleBlock);
    EXPECT_EQ(idle.received, kObdIdleBlockSize);
    // What each read offered: the whole buffer, whatever came before.
    std::vector<int> offered;
    // The row field of each recorded ReadBlock call holds the length that call offered. Every
    // read, even after the empty reply, offers the whole block size.
    for (const auto& c : sim.Calls())
        if (c.name == "ReadBlock")
            offered.push_back(c.row);
    EXPECT_EQ(offered, (std::vector<int>{kObdBlockSize, kObdBlockSize, kObdIdleBlockSize}));
    // Any protocol rule the simulator saw broken fails the test.
    for (const auto& v : sim.Violations())
        ADD_FAILURE() << v;

    // Not connected: nothing is read and the block stays zeros.
    sim.Disconnect();
    sim.ClearCalls();
    EXPECT_EQ(ReadWholeBlock<kObdBlockSize>(sim, kObdBlock).received, 0);
    // After disconnecting, the read makes no ReadBlock call and reports nothing received.
    EXPECT_TRUE(sim.Calls().empty() || sim.Calls().back().name != "ReadBlock");
}
