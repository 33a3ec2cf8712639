/*
 * Holds a chosen date and a calendar page, stored as the first day of the shown month. The
 * selectable limits are worked out from today each time they are read, so they move with the
 * clock. pick() and month navigation check against those limits, and setClock() re-signals both
 * limits and page because every derived value can change with it.
 */
#include "date_field_state.h"

#include "platform/clock.h"


DateFieldState::DateFieldState(int daysBefore, int daysAfter, QObject* parent)
    : QObject(parent), m_daysBefore(daysBefore), m_daysAfter(daysAfter)
{
    const QDate t = today();
    // The calendar starts on the first day of the current month.
    m_page = QDate(t.year(), t.month(), 1);
}

QString DateFieldState::dateText(const QDate& date)
{
    // An invalid date gives empty text.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString DateFieldState::monthTitle(int year, int month)
{
    // Written without accents, as every text of the app.
    static const char* const names[] = {"janeiro", "fevereiro", "marco",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // A month outside 1–12 gives an empty title instead of indexing out of the array.
    if (month < 1 || month > 12)
        return QString();
    return QStringLiteral("%1 de %2").arg(QLatin1String(names[month - 1])).arg(year);
}

void DateFieldState::setClock(const Clock* clock)
{
    m_clock = clock;
    Q_EMIT limitsChanged();
    Q_EMIT pageChanged();
}

QDate DateFieldState::today() const
{
    return m_clock ? m_clock->now().date() : QDate::currentDate();
}

void DateFieldState::setDate(const QDate& date)
{
    // Any invalid date is stored as a default QDate, so a no-date state always compares equal.
    const QDate next = date.isValid() ? date : QDate();
    if (next == m_date)
        return;
    m_date = next;
    Q_EMIT dateChanged();
}

QDate DateFieldState::minimumDate() const
{
    return today().addDays(-m_daysBefore);
}

QDate DateFieldState::maximumDate() const
{
    return today().addDays(m_daysAfter);
}

bool DateFieldState::canGoBack() const
{
    // The page is a first of month: going back is allowed while that day lies after the minimum,
    // even if the minimum falls late in the previous month.
    return m_page > minimumDate();
}

bool DateFieldState::canGoForward() const
{
    // Going forward needs the first day of the next month to be no later than the maximum.
    return m_page.addMonths(1) <= maximumDate();
}

bool DateFieldState::isSelectable(const QDate& date) const
{
    return date.isValid() && date >= minimumDate() && date <= maximumDate();
}

bool DateFieldState::pick(const QDate& date)
{
    if (!isSelectable(date))
        return false;
    setDate(date);
    return true;
}

void DateFieldState::showChosenMonth()
{
    const QDate d = m_date.isValid() ? m_date : today();
    setPage(QDate(d.year(), d.month(), 1));
}

void DateFieldState::showPreviousMonth()
{
    if (canGoBack())
        setPage(m_page.addMonths(-1));
}

void DateFieldState::showNextMonth()
{
    if (canGoForward())
        setPage(m_page.addMonths(1));
}

void DateFieldState::setPage(const QDate& firstOfMonth)
{
    if (firstOfMonth == m_page)
        return;
    m_page = firstOfMonth;
    Q_EMIT pageChanged();
}
