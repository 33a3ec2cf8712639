#pragma once

// In-memory fakes of the platform interfaces, for tests.

#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/host_resolver.h"
#include "platform/network_interface_report.h"
#include "platform/preferences_store.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

class FakePreferencesStore : public PreferencesStore
{
public:
    std::optional<QString> getString(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    std::optional<qint64> getInt(const QString& key) const override;
    void setInt(const QString& key, qint64 value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override { return values.contains(key); }

    QHash<QString, QVariant> values;
    bool failWrites = false; // setString/setInt throw, as a full disk would
};

class FakeCredentialStore : public CredentialStore
{
public:
    QCoro::Task<CredentialRead> readEntry(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
    QStringList log; // "read key", "write key", "remove key"
    // Reads fail as a locked, declining or too slow keychain would; values stay as they are.
    bool unavailable = false;
};

class FakeNetworkInterfaceReport : public NetworkInterfaceReport
{
    Q_OBJECT
public:
    QList<InterfaceKind> currentKinds() const override { return kinds; }
    // Changes the interfaces and reports the change.
    void report(QList<InterfaceKind> newKinds)
    {
        kinds = std::move(newKinds);
        Q_EMIT changed(kinds);
    }

    QList<InterfaceKind> kinds{InterfaceKind::WiFi};
};

class FakeHostResolver : public HostResolver
{
public:
    QCoro::Task<std::optional<QList<QHostAddress>>> lookup(QString host, std::chrono::milliseconds limit) override;

    // nullopt answers as a failed or timed-out look-up.
    std::optional<QList<QHostAddress>> answer = QList<QHostAddress>{QHostAddress(QStringLiteral("192.0.2.1"))};
    int lookups = 0;
    QStringList hosts;
};

class FakeClock : public Clock
{
public:
    QDateTime now() const override { return current; }
    void advance(qint64 msecs) { current = current.addMSecs(msecs); }

    QDateTime current = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
};
