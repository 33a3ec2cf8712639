/*
 * Holds the operations page's pending record ids and its current tab. Each setter signals only on
 * a real change, and componentComplete picks the opening tab once.
 */
#include "operations_page_state.h"

void OperationsPageState::setPendingFuelRecordId(const QVariant& id)
{
    const auto v = optionalIdOf(id);
    if (v == m_fuel)
        return;
    m_fuel = v;
    Q_EMIT pendingChanged();
}

void OperationsPageState::setPendingTripId(const QVariant& id)
{
    const auto v = optionalIdOf(id);
    if (v == m_trip)
        return;
    m_trip = v;
    Q_EMIT pendingChanged();
}

void OperationsPageState::setCurrentTab(int tab)
{
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

void OperationsPageState::componentComplete()
{
    if (m_complete)
        return;
    m_complete = true;
    // The ids written before completion decide the tab: a trip id with no fuel id opens Trips, and
    // every other combination opens FuelRecords.
    setCurrentTab(initialTab(m_fuel, m_trip));
}
