#pragma once

#include <QList>
#include <QString>

// One demonstration account shown as a tile on the sign-in page.
struct DemoAccount
{
    QString label;
    QString role;
    QString name;
    QString email;
    QString password;
};

// Values of the installation, not of the code: compiled-in defaults, overridden by a settings file.
struct AppConfig
{
    QString baseUrl;
    QString probeHost;
    QString updateFeedPrimary;
    QString updateFeedMirror;
    QString tileServerUrl;
    QString tileAppId;
    QString webMapsHost;
    QList<DemoAccount> demoAccounts;

    static AppConfig defaults();
    // Defaults overridden by the INI file at path (missing keys keep their default).
    static AppConfig fromFile(const QString& path);
};
