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
    // The publisher's Ed25519 public key (base64): only a feed signed with its private key is believed.
    QString updatePublicKey;
    QString tileServerUrl;
    QString tileAppId;
    QString webMapsHost;
    // Size bound of the map tiles' disk cache (MB); 0 keeps no tiles on disk.
    int tileCacheMegabytes = 100;
    // The live map shows a vehicle "sem sinal" when its last position is older than this.
    int liveSignalTimeoutMinutes = 2;
    // Where positions come from: "" or "default" (the platform), "nmea:FILE" (a replayed log), "none".
    QString locationSource;
    // Odometer and recorded route may differ by this much before a trip is flagged (percent).
    double odometerTolerancePercent = 20.0;
    // The folder of the settings file read (relative paths in it are taken from there); empty for the
    // defaults.
    QString settingsDir;
    QList<DemoAccount> demoAccounts;

    static AppConfig defaults();
    // Defaults overridden by the INI file at path (missing keys keep their default).
    static AppConfig fromFile(const QString& path);
};
