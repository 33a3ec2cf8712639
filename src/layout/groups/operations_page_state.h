#pragma once

#include "models/json_read.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include "group_tab.h"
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
    // A GroupTab::Id.
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)

public:
    explicit OperationsPageState(QObject* parent = nullptr) : QObject(parent) {}

    static GroupTab::Id initialTab(std::optional<int> pendingFuelRecordId, std::optional<int> pendingTripId)
    {
        return !pendingFuelRecordId && pendingTripId ? GroupTab::Trips : GroupTab::FuelRecords;
    }

    QVariant pendingFuelRecordId() const { return optionalToVariant(m_fuel); }
    void setPendingFuelRecordId(const QVariant& id);
    QVariant pendingTripId() const { return optionalToVariant(m_trip); }
    void setPendingTripId(const QVariant& id);
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);

    void classBegin() override {}
    // The initial tab is chosen once, from the values the page was created with.
    void componentComplete() override;

Q_SIGNALS:
    void pendingChanged();
    void currentTabChanged();

private:
    std::optional<int> m_fuel;
    std::optional<int> m_trip;
    int m_currentTab = GroupTab::FuelRecords;
    bool m_complete = false;
};
