#pragma once
#include <QString>
#include <functional>

class QWidget;

// What the configuration window needs from the main window, which it may not
// link: its connect and disconnect actions, its extra-injection record, its
// reset and its wait form.
struct TConfigMainHooks {
    std::function<void()> connect = {};
    std::function<void()> disconnect = {};
    // The main window's ExtraInjectionSeen; none: the live bar keeps its own.
    bool* extraInjectionSeen = nullptr;
    // The main window's reset from the PC (the Configurazione page's reset
    // picture runs it).
    std::function<void()> resetFromPc = {};
    // The wait form over the window during a long change: shown with a text,
    // then closed. None: the change runs without one.
    std::function<void(QWidget* owner, const QString& text)> beginWait = {};
    std::function<void()> endWait = {};
};
