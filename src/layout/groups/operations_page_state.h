#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Tab selection of the operations group. It opens on "Viagens" when only a trip is to be opened,
// otherwise on "Abastecimentos"; the shell gives the page a new identity (so a new state) each time
// it routes a notification here.
class OperationsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant pendingFuelRecordId READ pendingFuelRecordId WRITE setPendingFuelRecordId NOTIFY pendingChanged)
    Q_PROPERTY(QVariant pendingTripId READ pendingTripId WRITE setPendingTripId NOTIFY pendingChanged)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(int tabCount READ tabCount CONSTANT)

public:
    static constexpr int kFuelRecordsTab = 0;
    static constexpr int kTripsTab = 1;
    static constexpr int kTabCount = 5;

    explicit OperationsPageState(QObject* parent = nullptr) : QObject(parent) {}

    static int initialTab(std::optional<int> pendingFuelRecordId, std::optional<int> pendingTripId)
    {
        return !pendingFuelRecordId && pendingTripId ? kTripsTab : kFuelRecordsTab;
    }
    // A QML value as an id: a number, or none for null/undefined/anything else.
    static std::optional<int> idFrom(const QVariant& value);

    QVariant pendingFuelRecordId() const { return m_fuel ? QVariant(*m_fuel) : QVariant(); }
    void setPendingFuelRecordId(const QVariant& id);
    QVariant pendingTripId() const { return m_trip ? QVariant(*m_trip) : QVariant(); }
    void setPendingTripId(const QVariant& id);
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    int tabCount() const { return kTabCount; }

    void classBegin() override {}
    // The initial tab is chosen once, from the values the page was created with.
    void componentComplete() override;

Q_SIGNALS:
    void pendingChanged();
    void currentTabChanged();

private:
    std::optional<int> m_fuel;
    std::optional<int> m_trip;
    int m_currentTab = kFuelRecordsTab;
    bool m_complete = false;
};
