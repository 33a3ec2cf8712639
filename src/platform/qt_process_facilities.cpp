/*
 * Qt implementations for launching a detached program, ending the application's event loop with a
 * code and opening an address with the desktop.
 */
#include "platform/application_exit.h"
#include "platform/process_launcher.h"
#include "platform/url_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>

bool QtProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    // The program path is given native separators before launch.
    return QProcess::startDetached(QDir::toNativeSeparators(program), arguments);
}

void QtApplicationExit::exit(int code)
{
    QCoreApplication::exit(code);
}

bool QtUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
