/*
 * Loads the protocol library through the platform's loader, checks that it has three exports and a
 * recent enough version, and creates the one protocol object the program uses, keeping the
 * library, its three function pointers and that object as shared state until UnloadDll undoes them
 * in reverse order. LoadDll must succeed before Protocol returns a real object; until then, and
 * after any failure, the shared NullEcuProtocol answers instead. At start-up a probe is also
 * registered that makes the same start-up calls on a library and then destroys the object it
 * created.
 */
#include "VyxConnection.h"

#include "plat/Services.h"

namespace {

// Stands for the protocol object while no library is loaded: every operation
// fails and leaves the caller's buffers as they were.
class NullEcuProtocol final : public TEcuProtocol {
public:
    std::int32_t GetComPort() override { return 0; }
    void SetComPort(std::int32_t) override {}
    void SetLinkOptionA(std::int32_t) override {}
    void SetLinkOptionB(std::int32_t) override {}
    void SetLinkOptionC(std::int32_t) override {}
    void Shutdown() override {}
    void SetMessageCaption(const char*) override {}
    void SetMessageText(const char*, std::int32_t) override {}
    void SetNotifyWindow(plat::NotifyTarget*) override {}
    void BeginReconnect() override {}
    void EndReconnect() override {}
    void Prepare() override {}
    void SetTimeout(std::int32_t) override {}
    // Every query returns false and never writes through the pointer it is given, so callers keep
    // whatever their buffers held before.
    bool GetEcuInfo(TEcuInfo*) override { return false; }
    bool Connect() override { return false; }
    void Disconnect() override {}
    bool SendCommand(std::int32_t, std::uint8_t*, std::int32_t*, std::int32_t) override { return false; }
    bool ReadItem(std::int32_t, std::int32_t*) override { return false; }
    bool ReadRow(std::int32_t, std::int32_t*, std::int32_t) override { return false; }
    bool ReadBlock(std::int32_t, std::uint8_t*, std::int32_t*) override { return false; }
    bool WriteItem(std::int32_t, const std::int32_t*) override { return false; }
    bool WriteValue(std::int32_t, std::int32_t) override { return false; }
    bool WriteElement(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    bool WriteCell(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return false; }
    bool WriteRow(std::int32_t, const std::int32_t*, std::int32_t) override { return false; }
    std::int8_t GetItemFormat(std::int32_t, std::int32_t) override { return 0; }
    bool DetectEcu(TBootInfo*) override { return false; }
    bool IsApplicationRunning() override { return false; }
    bool IsConnected() override { return false; }
    // A link failure, so code that reports the last status shows a connection fault rather than
    // success.
    std::int32_t GetLastStatus() override { return ECU_STATUS_LINK; }
    bool IsWirelessAdapterPresent() override { return false; }
    void ShowWirelessAdapterDialog() override {}
    std::int32_t ProgramFirmwareFile(const char*, std::int32_t, std::int32_t, std::int32_t) override { return -1; }
    std::int32_t ProgramFirmwareImage(const void*, std::int32_t, std::int32_t, std::int32_t) override { return -1; }
};

// The first of the three exports LoadDll needs that the library lacks, as a
// refusal's reason; empty when it has them all.
QString missingExport(plat::DynamicLibrary& library)
{
    // Checked in this order and stopping at the first gap: a library lacking both the create and
    // destroy exports is reported as missing the create export.
    for (const char* name : {kExportGetDLLVersion, kExportCreateClassInstance, kExportDestroyClassInstance})
        if (!library.resolve(name))
            return QStringLiteral("no export %1").arg(QLatin1String(name));
    return {};
}

QString versionCallFailed() { return QStringLiteral("%1 failed").arg(QLatin1String(kExportGetDLLVersion)); }

QString noObjectCreated()
{
    return QStringLiteral("%1 created no object").arg(QLatin1String(kExportCreateClassInstance));
}

// The probe's calls: the exports LoadDll and UnloadDll call, in their order;
// the object is destroyed at once, so no port is ever opened.
QString probeProtocolLibrary(plat::DynamicLibrary& library)
{
    if (QString why = missingExport(library); !why.isEmpty())
        return why;
    auto getVersion = reinterpret_cast<GetDLLVersionFn>(library.resolve(kExportGetDLLVersion));
    auto create = reinterpret_cast<CreateClassInstanceFn>(library.resolve(kExportCreateClassInstance));
    auto destroy = reinterpret_cast<DestroyClassInstanceFn>(library.resolve(kExportDestroyClassInstance));
    TDllVersion version{};
    // The probe only requires that the version call succeeds; the major-version rule is applied by
    // versionRefusal in the loading process.
    if (!getVersion(&version))
        return versionCallFailed();
    TEcuProtocol* object = create();
    if (!object)
        return noObjectCreated();
    // Destroyed straight away: the probe only shows that an object can be made, and nothing else
    // runs on it.
    destroy(object);
    return {};
}

// Initialising this constant registers the probe during static start-up; its value is never read.
[[maybe_unused]] const bool kProbeRegistered =
    plat::RegisterLibraryProbe(TVyxConnection::kProbeKind, &probeProtocolLibrary);

} // namespace

TVyxConnection::TVyxConnection(QObject* owner)
    : QObject(owner), dllName_(QStringLiteral("ProtoVyx.dll"))
{
}

TVyxConnection::~TVyxConnection()
{
    if (loaded_)
        UnloadDll();
}

TEcuProtocol* TVyxConnection::NullProtocol()
{
    // One function-local static, built on first use and shared by every connection, so Protocol()
    // never returns null.
    static NullEcuProtocol null;
    return &null;
}

void TVyxConnection::SetDllName(const QString& name)
{
    // The name stays fixed while loaded, so the name that PrepareDll and the refusal messages use
    // is the library actually in use.
    if (loaded_)
        return;
    dllName_ = name;
}

QString TVyxConnection::versionRefusal()
{
    // Exactly this name (case-sensitive) needs the newer major.
    const std::uint32_t required = dllName_ == QLatin1String("SerVyxDL.dll") ? 5u : 1u;
    TDllVersion version{};
    if (!getVersion_(&version))
        return versionCallFailed();
    if (version.Major < required)
        return QStringLiteral("version %1.%2.%3.%4, major %5 or newer needed")
            .arg(version.Major)
            .arg(version.Minor)
            .arg(version.Release)
            .arg(version.Build)
            .arg(required);
    return {};
}

void TVyxConnection::releaseLibrary()
{
    // The pointers are cleared before the library is freed, so none points into code that is no
    // longer mapped.
    create_ = nullptr;
    destroy_ = nullptr;
    getVersion_ = nullptr;
    library_.reset();
}

bool TVyxConnection::LoadDll()
{
    if (loaded_)
        return true;

    // A library that did not load the loader has logged; the refusals after
    // the load are logged here, with the file and the reason.
    library_ = plat::CurrentServices().libraries->load(dllName_, QString::fromLatin1(kProbeKind));
    // A null result means the loader failed and has already logged it; control then goes straight
    // to the failure box.
    if (library_) {
        QString why = missingExport(*library_);
        if (why.isEmpty()) {
            create_ = reinterpret_cast<CreateClassInstanceFn>(library_->resolve(kExportCreateClassInstance));
            destroy_ = reinterpret_cast<DestroyClassInstanceFn>(library_->resolve(kExportDestroyClassInstance));
            getVersion_ = reinterpret_cast<GetDLLVersionFn>(library_->resolve(kExportGetDLLVersion));
            // Runs only once all three exports are resolved, because it calls getVersion_.
            why = versionRefusal();
        }
        if (why.isEmpty()) {
            // A library that creates no object has not loaded either.
            if (TEcuProtocol* object = create_()) {
                protocol_ = object;
                loaded_ = true;
                return true;
            }
            why = noObjectCreated();
        }
        // The file name is read before releaseLibrary frees the library.
        plat::LogRefusedLibrary(library_->fileName(), why);
        releaseLibrary();
    }

    // Cleared so that Protocol() falls back to the null object after any failure.
    protocol_ = nullptr;
    plat::PromptRequest box;
    box.caption = QString::fromLatin1(kLoadFailedCaption);
    box.text = QString::fromLatin1(kLoadFailedText);
    box.icon = plat::PromptIcon::Error;
    box.buttons = plat::PromptButtons::Ok;
    // Every failed path, whether the load, the exports, the version or object creation, ends here
    // with the same box.
    plat::CurrentPrompts().ask(box);
    return false;
}

void TVyxConnection::PrepareDll()
{
    if (!loaded_)
        plat::CurrentServices().libraries->prepare(dllName_, QString::fromLatin1(kProbeKind));
}

void TVyxConnection::UnloadDll()
{
    if (!loaded_)
        return;
    // The lock is held across disconnect, destruction and release.
    std::lock_guard<std::mutex> hold(lock_);
    if (protocol_->IsConnected())
        protocol_->Disconnect();
    else
        protocol_->Shutdown();
    // Destroyed through the library's own export, and before the library is freed, so its code is
    // still mapped.
    destroy_(protocol_);
    protocol_ = nullptr;
    releaseLibrary();
    loaded_ = false;
}
