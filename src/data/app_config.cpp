/*
 * Builds the installation settings: defaults gives the compiled-in values and fromFile overrides
 * them from an INI file, key by key, validating the numbers and keeping the default with a warning
 * when a value is rejected. It also records the settings folder, normalises the server base and
 * reads the demonstration accounts from the file's demo array.
 */
#include "data/app_config.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cmath>

AppConfig AppConfig::defaults()
{
    AppConfig c;
    c.baseUrl = QStringLiteral("https://frota.veloma.gov.br");
    c.probeHost = QStringLiteral("dns.google");
    c.updateFeedPrimary = QStringLiteral("https://atualizacoes.veloma.gov.br/version.json");
    c.updateFeedMirror = QStringLiteral("https://veloma.paginas.gov.br/Veloma/version.json");
    c.updatePublicKey = QStringLiteral("iAY0546wq1YcSBTbXbg/mKhC7JJ62I2bt6Fay/FcLEw=");
    c.tileServerUrl = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    c.tileAppId = QStringLiteral("br.gov.veloma.frota");
    c.webMapsHost = QStringLiteral("www.google.com");
    return c;
}

AppConfig AppConfig::fromFile(const QString& path)
{
    AppConfig c = defaults();
    QSettings s(path, QSettings::IniFormat);
    // A key the file does not hold keeps its default; a key that is present but blank sets an
    // empty string.
    auto take = [&s](const char* key, QString& target) {
        const QString k = QString::fromLatin1(key);
        if (s.contains(k))
            target = s.value(k).toString().trimmed();
    };
    take("server/baseUrl", c.baseUrl);
    take("connectivity/probeHost", c.probeHost);
    take("update/feedPrimary", c.updateFeedPrimary);
    take("update/feedMirror", c.updateFeedMirror);
    take("update/publicKey", c.updatePublicKey);
    take("maps/tileServerUrl", c.tileServerUrl);
    take("maps/appId", c.tileAppId);
    take("maps/webMapsHost", c.webMapsHost);
    take("location/source", c.locationSource);
    const QString tolerance = QStringLiteral("trips/odometerTolerancePercent");
    if (s.contains(tolerance)) {
        bool ok = false;
        // Example: "12.5" becomes 12.5; "abc", "-5", "inf" and "nan" keep the default of 20 and
        // log a warning.
        const double percent = s.value(tolerance).toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(percent) && percent >= 0)
            c.odometerTolerancePercent = percent;
        else
            qWarning("trips/odometerTolerancePercent is not a percentage (keeping %g)",
                     c.odometerTolerancePercent);
    }
    // Example: tileCacheMegabytes accepts "0", while liveSignalTimeoutMinutes rejects "0" because
    // its minimum is 1; a value such as "2.5" is not a whole number and is rejected.
    const auto takeCount = [&s](const char* key, int& target, int minimum) {
        const QString k = QString::fromLatin1(key);
        if (!s.contains(k))
            return;
        bool ok = false;
        const int value = s.value(k).toString().trimmed().toInt(&ok);
        if (ok && value >= minimum)
            target = value;
        else
            qWarning("%s is not a whole number of at least %d (keeping %d)", key, minimum, target);
    };
    takeCount("maps/tileCacheMegabytes", c.tileCacheMegabytes, 0);
    takeCount("trips/liveSignalTimeoutMinutes", c.liveSignalTimeoutMinutes, 1);
    c.settingsDir = QFileInfo(path).absolutePath();
    while (c.baseUrl.endsWith(QLatin1Char('/')))
        c.baseUrl.chop(1);

    // Only the entries the file holds: the declared size is just a number in the file, and a huge one
    // must not keep the start-up looping over entries that are not there.
    const int n = s.beginReadArray(QStringLiteral("demo"));
    QList<int> present;
    // Inside the array group, each stored entry is a child group named by its 1-based index; names
    // that are not numbers or fall outside 1..n are ignored.
    for (const QString& group : s.childGroups()) {
        bool ok = false;
        const int index = group.toInt(&ok);
        if (ok && index >= 1 && index <= n)
            present.append(index);
    }
    std::sort(present.begin(), present.end());
    // Sorted and deduplicated so the accounts come out in index order, each entry only once.
    present.erase(std::unique(present.begin(), present.end()), present.end());
    for (const int index : present) {
        // setArrayIndex is 0-based while the stored group names are 1-based, hence the minus one.
        s.setArrayIndex(index - 1);
        DemoAccount a;
        a.label = s.value(QStringLiteral("label")).toString();
        a.role = s.value(QStringLiteral("role")).toString();
        a.name = s.value(QStringLiteral("name")).toString();
        a.email = s.value(QStringLiteral("email")).toString();
        a.password = s.value(QStringLiteral("password")).toString();
        // An entry without an email is dropped, since it could not be used to sign in.
        if (!a.email.isEmpty())
            c.demoAccounts.append(a);
    }
    s.endArray();
    return c;
}
