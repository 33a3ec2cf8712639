/*
 * Reports the installed version without its build suffix, and says published installers run only
 * on Windows.
 */
#include "platform/qt_app_package.h"

#include <QCoreApplication>

std::optional<QString> QtAppPackage::installedVersion() const
{
    QString text = QCoreApplication::applicationVersion().trimmed();
#ifdef VELOMA_VERSION
    if (text.isEmpty())
        text = QStringLiteral(VELOMA_VERSION);
#endif
    // "1.4.2+17": the build number is not part of the version.
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    // "1.4.2+17" becomes "1.4.2"; a bare "+17" leaves nothing and yields nullopt.
    if (plus >= 0)
        text.truncate(plus);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool QtAppPackage::runsPublishedInstallers() const
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}
