#pragma once

#include <QObject>

// The application's lifecycle as the platform reports it: going to the background and coming back
// to the foreground.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppLifecycle() override = default;

Q_SIGNALS:
    // The application returned to the foreground.
    void resumed();
    // The application went to the background.
    void paused();
};
