#pragma once

#include <QString>
#include <QStringList>

// Starts a program as a separate process that outlives the application.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    // True when the process was started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

class QtProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};
