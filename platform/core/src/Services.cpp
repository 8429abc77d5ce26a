/*
 * Holds the single, process-wide set of service objects and lets a scope swap some of them. The
 * defaults are function-local statics, so they live until the program exits. ScopedServices keeps
 * a copy of the current set, overrides only the members given as non-null, and puts the whole copy
 * back when it is destroyed, so nested scopes must end in reverse order.
 */
#include "plat/Services.h"

namespace plat {

namespace {

Services makeDefaults()
{
    static SystemClock clock;
    static ConsolePrompts prompts;
    static QtLibraryLoader libraries;
    static QtSettingsStore settings;
    static NoWindows windows;
    static ProcessLibraryProbe libraryProbe;
    static StderrLog log;
    static SystemEnvironment environment;
    return Services{&clock, &prompts, &libraries, &settings, &windows, &libraryProbe, &log, &environment};
}

} // namespace

Services& CurrentServices()
{
    static Services s = makeDefaults();
    return s;
}

// saved_ is copied before any member changes, so the destructor also restores members this scope
// left alone.
ScopedServices::ScopedServices(const Services& r) : saved_(CurrentServices())
{
    Services& s = CurrentServices();
    if (r.clock)
        s.clock = r.clock;
    if (r.prompts)
        s.prompts = r.prompts;
    if (r.libraries)
        s.libraries = r.libraries;
    if (r.settings)
        s.settings = r.settings;
    if (r.windows)
        s.windows = r.windows;
    if (r.libraryProbe)
        s.libraryProbe = r.libraryProbe;
    if (r.log)
        s.log = r.log;
    if (r.environment)
        s.environment = r.environment;
}

ScopedServices::~ScopedServices() { CurrentServices() = saved_; }

} // namespace plat
