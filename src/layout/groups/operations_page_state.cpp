#include "operations_page_state.h"

std::optional<int> OperationsPageState::idFrom(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const int id = value.toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

void OperationsPageState::setPendingFuelRecordId(const QVariant& id)
{
    const auto v = idFrom(id);
    if (v == m_fuel)
        return;
    m_fuel = v;
    Q_EMIT pendingChanged();
}

void OperationsPageState::setPendingTripId(const QVariant& id)
{
    const auto v = idFrom(id);
    if (v == m_trip)
        return;
    m_trip = v;
    Q_EMIT pendingChanged();
}

void OperationsPageState::setCurrentTab(int tab)
{
    if (tab < 0 || tab >= kTabCount || tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

void OperationsPageState::componentComplete()
{
    if (m_complete)
        return;
    m_complete = true;
    setCurrentTab(initialTab(m_fuel, m_trip));
}
