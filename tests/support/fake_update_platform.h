#pragma once

// Fakes of the platform facilities used by the update check and the update page.

#include "platform/app_package.h"
#include "platform/application_exit.h"
#include "platform/process_launcher.h"
#include "platform/url_opener.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

class FakeAppPackage : public AppPackage
{
public:
    std::optional<QString> installedVersion() const override { return version; }
    bool runsPublishedInstallers() const override { return installers; }

    std::optional<QString> version = QStringLiteral("1.0.0");
    bool installers = true;
};

class FakeProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        // The program file is read at start time, so a test can still check what was launched
        // after the file is gone. A missing or unreadable file is recorded with empty content.
        QFile file(program);
        started.append({program, arguments, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        // The start is recorded whether or not it is set to succeed.
        return succeed;
    }

    struct Start
    {
        QString program;
        QStringList arguments;
        QByteArray content; // the program file's bytes at the moment it was started
    };
    QList<Start> started;
    bool succeed = true;
};

class FakeApplicationExit : public ApplicationExit
{
public:
    // Only records the code; the test process keeps running.
    void exit(int code) override { codes.append(code); }
    QList<int> codes;
};

class FakeUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        // Every link counts as opened.
        return true;
    }
    QList<QUrl> opened;
};
