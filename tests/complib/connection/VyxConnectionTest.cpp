/*
 * Tests how the connection component loads the protocol library, in four ways. First through the
 * real loader over fixture folders, each holding a library that fails one check or passes them
 * all. Then by copying each refused library into a temporary program folder, checking that one log
 * line names it. Then against the built simulator library, driven through its _SimControl export.
 * Last, through a FakeLibraryLoader whose export table points at the extern "C" functions here,
 * which hand out an in-process Simulator through the globals g_sim, g_log, g_versionOk and
 * g_major; the InProcess fixture resets these before each test.
 */
#include "complib/connection/VyxConnection.h"
#include "complib/translator/Translator.h"

#include "plat/ProgramFolder.h"
#include "plat/Services.h"
#include "plat/testing/Fakes.h"
#include "protovyx/Simulator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using plat::testing::FakeLibraryLoader;
using plat::testing::FakeLibraryProbe;
using plat::testing::FakeLog;
using plat::testing::FakePrompts;

namespace {

// Whether the process still has the library file mapped.
bool libraryMapped(const QString& path)
{
    // RTLD_NOLOAD returns a handle only when the file is already mapped and never loads it; the
    // handle still counts as a reference, so the dlclose below gives it back and the check itself
    // keeps nothing mapped.
    void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    dlclose(h);
    return true;
}

// Every failed protocol load must show exactly this one box; an ASSERT here returns only from this
// helper, so the calling test goes on.
void expectLoadFailureBox(const FakePrompts& prompts)
{
    ASSERT_EQ(prompts.shown().size(), 1u);
    const auto& box = prompts.shown()[0];
    EXPECT_EQ(box.text, "ZID dll not found or out of date!");
    EXPECT_EQ(box.caption, "Connection");
    EXPECT_EQ(box.icon, plat::PromptIcon::Error);
    EXPECT_EQ(box.buttons, plat::PromptButtons::Ok);
}

// Points the platform's program folder at one folder for a scope; the destructor sets it to a
// default-constructed QString again, so later tests do not search this folder.
class ProgramFolderGuard {
public:
    explicit ProgramFolderGuard(const QString& folder) { plat::SetProgramFolder(folder); }
    ~ProgramFolderGuard() { plat::SetProgramFolder({}); }
};

// Sets an environment variable for a scope and removes it at the end rather than restoring an
// earlier value; name_ is kept as a pointer, so it must outlive the guard, as the string literals
// passed here do.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
    ~EnvGuard() { qunsetenv(name_); }

private:
    const char* name_;
};

} // namespace

// --- Through the real loader, over the fixture libraries -----------------------------

struct FixtureCase {
    const char* folder;
    const char* dllName;
    bool loads;
};

// gtest uses this to name each parameter in its output, for example "major0 as ProtoVyx.dll".
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.folder << " as " << c.dllName; }

class LoaderFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LoaderFixtures, LoadsExactlyTheLibrariesThatPassEveryCheck)
{
    const FixtureCase& c = GetParam();
    // Both variables change what the simulator library does, so neither may reach these loads from
    // the environment.
    qunsetenv("PROTOVYX_SIM");
    qunsetenv("PROTOVYX_SIM_DLLVERSION");
    const QString folder = QStringLiteral(VYX_FIXTURE_ROOT "/") + c.folder;
    ProgramFolderGuard where(folder);
    FakePrompts prompts;
    plat::ScopedServices guard({.prompts = &prompts});
    // The platform file name for the dll name, so the mapping checks look at the file the loader
    // opened.
    const QString file = QDir(folder).filePath(plat::LibraryFileName(c.dllName));

    {
        // The inner scope ends the connection before the last check, which then sees what its
        // destructor's unload left behind.
        TVyxConnection connection;
        connection.SetDllName(c.dllName);
        EXPECT_EQ(connection.LoadDll(), c.loads);
        EXPECT_EQ(connection.LibraryLoaded(), c.loads);
        ASSERT_NE(connection.Protocol(), nullptr);
        // Even after a failed load Protocol() is never null: it is the shared null protocol, whose
        // operations all fail.
        EXPECT_EQ(connection.Protocol() == TVyxConnection::NullProtocol(), !c.loads);
        if (c.loads) {
            EXPECT_TRUE(prompts.shown().empty());
            EXPECT_TRUE(libraryMapped(file));
            // The object answers.
            EXPECT_TRUE(connection.Protocol()->DetectEcu(nullptr));
            EXPECT_TRUE(connection.Protocol()->IsConnected());
        } else {
            expectLoadFailureBox(prompts);
            EXPECT_FALSE(libraryMapped(file)) << "a failed load frees the library";
        }
    }
    EXPECT_FALSE(libraryMapped(file)) << "the component frees the library when destroyed";
}

// Every failing folder breaks one check: a missing export, a version call returning false, a major
// too old for its name, or a create that yields no object. "major1" and "servyx5" hold the lowest
// majors accepted for their names, 1 for ProtoVyx.dll and 5 for SerVyxDL.dll.
INSTANTIATE_TEST_SUITE_P(Table, LoaderFixtures, ::testing::Values(
    FixtureCase{"good", "ProtoVyx.dll", true},
    FixtureCase{"no_create", "ProtoVyx.dll", false},
    FixtureCase{"no_destroy", "ProtoVyx.dll", false},
    FixtureCase{"no_version", "ProtoVyx.dll", false},
    FixtureCase{"version_false", "ProtoVyx.dll", false},
    FixtureCase{"major0", "ProtoVyx.dll", false},
    FixtureCase{"major1", "ProtoVyx.dll", true},
    FixtureCase{"create_null", "ProtoVyx.dll", false},
    FixtureCase{"servyx4", "SerVyxDL.dll", false},
    FixtureCase{"servyx5", "SerVyxDL.dll", true},
    // The newer major is required for exactly that name (case-sensitive).
    FixtureCase{"servyx4", "SerVyxDL.DLL", true},
    FixtureCase{"good", "NoSuchVyx.dll", false}));

// --- Every refusal, through the real loader ----------------------------------------

// Each way a protocol or language library is refused, once behind the probe
// (the test program probes, as the program does) and once without it (the
// component's own checks after the load): one log line that names the file
// by its whole path and says why; the boxes stay as they were.
TEST(LibraryRefusals, EachIsLoggedWithTheWholePathAndTheReason)
{
    qunsetenv("PROTOVYX_SIM");
    qunsetenv("PROTOVYX_SIM_DLLVERSION");
    // After this text the log lists the machine's own search path, so these cases compare only the
    // start of the line.
    const QString nowhere = QStringLiteral("not in the program folder or LD_LIBRARY_PATH; the system's search path: ");
    struct Case {
        const char* name;
        bool language;       // the language library, else the protocol library
        const char* fixture; // the fixture folder whose library is copied in; "": none; "text": a text file
        const char* dllName;
        QString reason; // ending in "...": the reason's start
    } cases[] = {
        {"no _CreateClassInstance", false, "no_create", "ProtoVyx.dll", "no export _CreateClassInstance"},
        {"no _DestroyClassInstance", false, "no_destroy", "ProtoVyx.dll", "no export _DestroyClassInstance"},
        {"no _GetDLLVersion", false, "no_version", "ProtoVyx.dll", "no export _GetDLLVersion"},
        {"_GetDLLVersion false", false, "version_false", "ProtoVyx.dll", "_GetDLLVersion failed"},
        {"major 0", false, "major0", "ProtoVyx.dll", "version 0.0.0.0, major 1 or newer needed"},
        {"major 4 as SerVyxDL.dll", false, "servyx4", "SerVyxDL.dll", "version 4.0.0.0, major 5 or newer needed"},
        {"no object created", false, "create_null", "ProtoVyx.dll", "_CreateClassInstance created no object"},
        {"missing", false, "", "ProtoVyx.dll", nowhere + "..."},
        {"not a library", false, "text", "ProtoVyx.dll", "not an ELF file"},
        {"language: a foreign library", true, "good", "Foreign.dll", "none of the language exports"},
        {"language: missing", true, "", "Foreign.dll", nowhere + "..."},
        {"language: not a library", true, "text", "Foreign.dll", "not an ELF file"},
    };
    // Each case runs twice, as the SCOPED_TRACE labels show, so that a refusal is checked both
    // with and without the probe in front of the load.
    for (const Case& c : cases) {
        for (const bool probed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (probed ? ", probed" : ", not probed"));
            // A fresh folder for each run, so no library copied for an earlier case is found; the
            // "missing" cases copy nothing at all.
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            ProgramFolderGuard where(dir.path());
            const QString file = QDir(dir.path()).filePath(plat::LibraryFileName(c.dllName));
            const QString fixture = QString::fromLatin1(c.fixture);
            if (fixture == QLatin1String("text")) {
                QFile text(file);
                ASSERT_TRUE(text.open(QIODevice::WriteOnly));
                text.write("not a library\n");
            } else if (!fixture.isEmpty()) {
                // A language case copies the protocol library from the fixture folder under the
                // foreign name: a real library that has none of the language exports.
                const QString built = QStringLiteral(VYX_FIXTURE_ROOT "/%1/%2")
                                          .arg(fixture, plat::LibraryFileName(c.language ? "ProtoVyx.dll" : c.dllName));
                ASSERT_TRUE(QFile::copy(built, file)) << built.toStdString();
            }
            FakePrompts prompts;
            FakeLog log;
            FakeLibraryProbe passesAll;
            plat::Services services{.prompts = &prompts, .log = &log};
            // Unprobed runs install a probe named as passing all, so the refusal must come from
            // the component's own checks after the library is opened.
            if (!probed)
                services.libraryProbe = &passesAll;
            plat::ScopedServices guard(services);

            // A translator that fails shows no box, unlike the connection, which shows its one box
            // whatever the reason.
            if (c.language) {
                TTranslator translator;
                translator.SetDllName(QString::fromLatin1(c.dllName));
                EXPECT_FALSE(translator.LoadDll());
                EXPECT_TRUE(prompts.shown().empty());
            } else {
                TVyxConnection connection;
                connection.SetDllName(QString::fromLatin1(c.dllName));
                EXPECT_FALSE(connection.LoadDll());
                expectLoadFailureBox(prompts);
            }
            // Whatever the reason, a refused library is no longer mapped.
            EXPECT_FALSE(libraryMapped(file));
            ASSERT_EQ(log.lines.size(), 1u) << log.lines.join(u'\n').toStdString();
            const QString expected = QStringLiteral("run-time library %1 refused: %2").arg(file, c.reason);
            // chopped(3) drops the three dots, so the log line only has to start with what
            // remains.
            if (c.reason.endsWith(QLatin1String("...")))
                EXPECT_TRUE(log.lines[0].startsWith(expected.chopped(3))) << log.lines[0].toStdString();
            else
                EXPECT_EQ(log.lines[0], expected);
        }
    }
}

// --- The built stand-in library ------------------------------------------------------

namespace {

// The component has already mapped the library, so NOLOAD gets a handle to that copy and
// _SimControl is looked up there. Closing the handle at once only returns the reference NOLOAD
// added; the function stays valid while the component holds the library. The result is null when
// the file is not mapped or has no such export.
protovyx::ISimControl* controlOf(const QString& file, TEcuProtocol* object)
{
    void* h = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return nullptr;
    using Fn = protovyx::ISimControl* (*)(TEcuProtocol*);
    auto fn = reinterpret_cast<Fn>(dlsym(h, "_SimControl"));
    dlclose(h); // still loaded by the component
    return fn ? fn(object) : nullptr;
}

// Keeps the second space-separated field of each non-empty trace line, the operation name the
// assertions compare; a file that cannot be opened gives an empty list.
QStringList traceOps(const QString& traceFile)
{
    QFile f(traceFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList ops;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty())
            ops << QString::fromLatin1(line.split(' ').value(1));
    return ops;
}

} // namespace

TEST(ProtoVyxLibrary, LoadsCreatesAnswersAndUnloadsThroughTheConnection)
{
    // Runs once with the link left open and once after Disconnect, to show which closing call the
    // unload makes in each state.
    for (bool connected : {true, false}) {
        QTemporaryDir tmp;
        const QString trace = tmp.filePath("trace.log");
        // Strict mode, no latency and a trace file; the strict flag read back through the control
        // interface shows the library took this profile.
        EnvGuard profile("PROTOVYX_SIM", "strict=1;latency=0;trace=" + QFile::encodeName(trace));
        ProgramFolderGuard where(QStringLiteral(PROTOVYX_LIBRARY_DIR));
        FakePrompts prompts;
        plat::ScopedServices guard({.prompts = &prompts});
        const QString file = QDir(QStringLiteral(PROTOVYX_LIBRARY_DIR)).filePath("libProtoVyx.so");
        {
            TVyxConnection connection;
            ASSERT_TRUE(connection.LoadDll());
            TEcuProtocol* ecu = connection.Protocol();
            protovyx::ISimControl* control = controlOf(file, ecu);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(control->CurrentProfile().strict);

            ecu->SetComPort(0);
            ecu->SetTimeout(1200);
            TBootInfo boot{};
            ASSERT_TRUE(ecu->DetectEcu(&boot));
            EXPECT_EQ(boot.BootId, 0x1E05u);
            std::int32_t customer = 0;
            ASSERT_TRUE(ecu->ReadItem(0x233, &customer));
            EXPECT_EQ(customer, 1);
            EXPECT_EQ(control->Calls().back().name, "ReadItem");
            EXPECT_EQ(control->TimeoutMs(), 1200);
            if (!connected)
                ecu->Disconnect();
        }
        // Checked outside the scope, after the connection's destructor has unloaded the library.
        EXPECT_FALSE(libraryMapped(file));
        const QStringList ops = traceOps(trace);
        // At least two operations, since the last two are both compared below.
        ASSERT_GE(ops.size(), 2);
        // The unload closes the link (or shuts the library down) before it
        // destroys the object: that call is the last one the object saw.
        EXPECT_EQ(ops.last(), connected ? "Disconnect" : "Shutdown") << ops.join(' ').toStdString();
        EXPECT_EQ(ops.at(ops.size() - 2), "IsConnected");
        EXPECT_TRUE(prompts.shown().empty());
    }
}

TEST(ProtoVyxLibrary, VersionOverrideDecidesTheLoad)
{
    ProgramFolderGuard where(QStringLiteral(PROTOVYX_LIBRARY_DIR));
    qunsetenv("PROTOVYX_SIM");
    for (auto [version, loads] : {std::pair{"0.9.0.0", false}, std::pair{"fail", false}, std::pair{"1.2.3.4", true}}) {
        EnvGuard env("PROTOVYX_SIM_DLLVERSION", version);
        FakePrompts prompts;
        plat::ScopedServices guard({.prompts = &prompts});
        TVyxConnection connection;
        EXPECT_EQ(connection.LoadDll(), loads) << version;
        EXPECT_EQ(prompts.shown().size(), loads ? 0u : 1u) << version;
    }
}

// --- The component's rules, on an in-process ECU -------------------------------------

namespace {

// Read by the extern "C" functions below, which the fake loader hands out as the library's
// exports; the InProcess constructor resets all four before each test.
std::vector<std::string> g_log;
protovyx::Simulator* g_sim = nullptr;
bool g_versionOk = true;
std::uint32_t g_major = 1;

// Returns g_sim unchanged, so a test that sets it to nullptr gets a create that yields no object.
extern "C" TEcuProtocol* fakeCreate()
{
    g_log.push_back("create");
    return g_sim;
}
// Logs the name of the last call the simulator recorded, so tests can see which call the unload
// made before destroying the object.
extern "C" void fakeDestroy(TEcuProtocol* p)
{
    // What the object saw last, at the moment it is destroyed.
    const auto calls = g_sim->Calls();
    g_log.push_back("destroy after " + (calls.empty() ? std::string("nothing") : calls.back().name));
    EXPECT_EQ(p, g_sim);
}
// Reports major g_major with every other part zero and returns g_versionOk, so tests can fail
// either the version call or the version check.
extern "C" bool fakeVersion(TDllVersion* v)
{
    *v = {g_major, 0, 0, 0};
    return g_versionOk;
}

struct InProcess : ::testing::Test {
    protovyx::Simulator sim;
    FakeLibraryLoader loader;
    FakePrompts prompts;
    plat::ScopedServices guard{{.prompts = &prompts, .libraries = &loader}};

    InProcess()
    {
        g_log.clear();
        g_sim = &sim;
        g_versionOk = true;
        g_major = 1;
        // Other.dll is registered with no exports, so a load under that name could not pass the
        // export checks.
        loader.add("ProtoVyx.dll", {{"_CreateClassInstance", reinterpret_cast<void*>(&fakeCreate)},
                                    {"_DestroyClassInstance", reinterpret_cast<void*>(&fakeDestroy)},
                                    {"_GetDLLVersion", reinterpret_cast<void*>(&fakeVersion)}});
        loader.add("Other.dll", {});
    }
    // g_sim points at this fixture's simulator and must not be left pointing at it afterwards.
    ~InProcess() override { g_sim = nullptr; }
};

} // namespace

// A second LoadDll on a loaded connection returns true without loading the file again or creating
// a second object.
TEST_F(InProcess, SecondLoadReturnsTrueAndLoadsNothing)
{
    TVyxConnection connection;
    ASSERT_TRUE(connection.LoadDll());
    ASSERT_TRUE(connection.LoadDll());
    EXPECT_EQ(loader.loaded, QStringList{"ProtoVyx.dll"});
    EXPECT_EQ(g_log, std::vector<std::string>{"create"});
    EXPECT_EQ(connection.Protocol(), static_cast<TEcuProtocol*>(&sim));
}

// SetDllName is ignored once a library is loaded; the "DllName" property reads the same value as
// DllName().
TEST_F(InProcess, DllNameChangesOnlyWhileUnloaded)
{
    TVyxConnection connection;
    EXPECT_EQ(connection.DllName(), "ProtoVyx.dll");
    connection.SetDllName("Other.dll");
    EXPECT_EQ(connection.DllName(), "Other.dll");
    connection.SetDllName("ProtoVyx.dll");
    ASSERT_TRUE(connection.LoadDll());
    connection.SetDllName("Other.dll");
    EXPECT_EQ(connection.DllName(), "ProtoVyx.dll");
    EXPECT_EQ(connection.property("DllName").toString(), "ProtoVyx.dll");
}

// The first connection detects the ECU, leaving its link open, so the unload calls Disconnect; the
// second never opens the link, so its unload calls Shutdown. The library is unloaded both times.
TEST_F(InProcess, UnloadClosesTheLinkBeforeTheObjectIsDestroyed)
{
    {
        TVyxConnection connection;
        ASSERT_TRUE(connection.LoadDll());
        ASSERT_TRUE(sim.DetectEcu(nullptr));
    }
    {
        TVyxConnection connection;
        ASSERT_TRUE(connection.LoadDll());
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"create", "destroy after Disconnect", "create",
                                               "destroy after Shutdown"}));
    EXPECT_EQ(loader.unloaded, (QStringList{"ProtoVyx.dll", "ProtoVyx.dll"}));
}

// Major 0 fails the version check before _CreateClassInstance is called, so nothing is created or
// destroyed, yet the file is released exactly once; UnloadDll after the failure adds no second
// release.
TEST_F(InProcess, FailedLoadCallsNothingInTheLibraryAndFreesIt)
{
    g_major = 0;
    {
        TVyxConnection connection;
        EXPECT_FALSE(connection.LoadDll());
        connection.UnloadDll(); // nothing loaded: nothing happens
    }
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_EQ(loader.unloaded, QStringList{"ProtoVyx.dll"});
    expectLoadFailureBox(prompts);
}

// A null object from create counts as a failed load: the library is released and the null protocol
// stays in place.
TEST_F(InProcess, CreateReturningNullIsAFailedLoad)
{
    g_sim = nullptr;
    TVyxConnection connection;
    EXPECT_FALSE(connection.LoadDll());
    EXPECT_FALSE(connection.LibraryLoaded());
    EXPECT_EQ(connection.Protocol(), TVyxConnection::NullProtocol());
    EXPECT_EQ(loader.unloaded, QStringList{"ProtoVyx.dll"});
    expectLoadFailureBox(prompts);
    g_sim = &sim;
}

TEST(NullProtocol, EveryOperationFailsAndLeavesBuffersAlone)
{
    TVyxConnection connection; // never loaded
    TEcuProtocol* p = connection.Protocol();
    ASSERT_EQ(p, TVyxConnection::NullProtocol());
    // Each output buffer starts with a sentinel (5, 4 or 77) that the checks at the end expect to
    // find unchanged.
    std::int32_t v[4] = {5, 5, 5, 5};
    std::uint8_t bytes[4] = {5, 5, 5, 5};
    std::int32_t len = 4;
    TEcuInfo info{};
    info.EcuType = 77;
    TBootInfo boot{};
    boot.BootId = 77;
    EXPECT_FALSE(p->IsConnected());
    EXPECT_FALSE(p->Connect());
    EXPECT_FALSE(p->DetectEcu(&boot));
    EXPECT_FALSE(p->GetEcuInfo(&info));
    EXPECT_FALSE(p->IsApplicationRunning());
    EXPECT_FALSE(p->ReadItem(0x233, v));
    EXPECT_FALSE(p->ReadRow(0xc154, v, 0));
    EXPECT_FALSE(p->ReadBlock(1, bytes, &len));
    EXPECT_FALSE(p->SendCommand(0x04, bytes, &len, 4));
    EXPECT_FALSE(p->WriteItem(0x2303, v));
    EXPECT_FALSE(p->WriteValue(0x24, 1));
    EXPECT_FALSE(p->WriteElement(0x1d, 0, 0));
    EXPECT_FALSE(p->WriteCell(0x54, 0, 0, 1));
    EXPECT_FALSE(p->WriteRow(0xc154, v, 0));
    EXPECT_FALSE(p->IsWirelessAdapterPresent());
    // These calls fail with a value rather than false: a format below 1 and a nonzero result from
    // programming.
    EXPECT_LT(p->GetItemFormat(0x7c, 1), 1);
    EXPECT_NE(p->ProgramFirmwareFile("x", 2, 0, 1), 0);
    EXPECT_NE(p->ProgramFirmwareImage(bytes, 2, 0, 1), 0);
    // A link failure, never "no such item" (which callers tolerate).
    EXPECT_NE(p->GetLastStatus(), 0);
    // Clearing the NO_ITEM bits leaves the status unchanged only when none of them is set.
    EXPECT_EQ(p->GetLastStatus() & ~ECU_STATUS_NO_ITEM, p->GetLastStatus());
    p->SetComPort(3);
    p->SetNotifyWindow(nullptr);
    p->Disconnect();
    p->Shutdown();
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(info.EcuType, 77);
    EXPECT_EQ(boot.BootId, 77u);
}

// The exports from InProcessExportsOf create and destroy nothing of their own here; the
// connection's Protocol() is this local simulator itself.
TEST(InProcessExports, PutAnInProcessEcuBehindTheConnection)
{
    protovyx::Simulator sim;
    const auto ex = protovyx::InProcessExportsOf(&sim);
    FakeLibraryLoader loader;
    loader.add("ProtoVyx.dll", {{"_CreateClassInstance", ex.createClassInstance},
                                {"_DestroyClassInstance", ex.destroyClassInstance},
                                {"_GetDLLVersion", ex.getDllVersion}});
    FakePrompts prompts;
    plat::ScopedServices guard({.prompts = &prompts, .libraries = &loader});
    {
        TVyxConnection connection;
        ASSERT_TRUE(connection.LoadDll());
        EXPECT_EQ(connection.Protocol(), static_cast<TEcuProtocol*>(&sim));
        EXPECT_TRUE(connection.Protocol()->DetectEcu(nullptr));
    }
    // The simulator outlives the connection; the unload closed its link.
    EXPECT_FALSE(sim.LinkOpen());
    EXPECT_EQ(sim.Calls().back().name, "Disconnect");
    protovyx::InProcessExportsOf(nullptr);
}
