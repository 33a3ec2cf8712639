#pragma once

#include "platform/app_lifecycle.h"

// Lifecycle events sent by the test.
class FakeAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    using AppLifecycle::AppLifecycle;
    void resume() { Q_EMIT resumed(); }
    void pause() { Q_EMIT paused(); }
};
