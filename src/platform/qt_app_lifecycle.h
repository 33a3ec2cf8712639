#pragma once

#include "platform/app_lifecycle.h"

#include <QtGlobal>

// Lifecycle from QGuiApplication's application state. Hidden and suspended count as background;
// a desktop window that merely lost focus (inactive) is still in the foreground, so refocusing it
// is not a return.
class QtAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    explicit QtAppLifecycle(QObject* parent = nullptr);

private:
    void onStateChanged(Qt::ApplicationState state);

    bool m_inBackground = false;
};
