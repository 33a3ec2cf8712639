#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Clock;

// One date entry of a form and the calendar that picks it: the chosen date (invalid for none), its
// text, the month the calendar shows and which days may be chosen. The limits are counted from today
// as the clock gives it, so a picker never stops working after a fixed year.
class DateFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A form owns its date entries")
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
    // "05/03/2026"; empty for none.
    Q_PROPERTY(QString text READ text NOTIFY dateChanged)
    Q_PROPERTY(QDate today READ today NOTIFY limitsChanged)
    Q_PROPERTY(QDate minimumDate READ minimumDate NOTIFY limitsChanged)
    Q_PROPERTY(QDate maximumDate READ maximumDate NOTIFY limitsChanged)
    // The month the calendar shows (1-12) and its year.
    Q_PROPERTY(int month READ month NOTIFY pageChanged)
    Q_PROPERTY(int year READ year NOTIFY pageChanged)
    // "dezembro de 2026"
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY pageChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pageChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY pageChanged)
    // Days as yyyymmdd numbers, so a calendar cell compares its day by value: the chosen one (0 for
    // none) and the limits.
    Q_PROPERTY(int chosenKey READ chosenKey NOTIFY dateChanged)
    Q_PROPERTY(int minimumKey READ minimumKey NOTIFY limitsChanged)
    Q_PROPERTY(int maximumKey READ maximumKey NOTIFY limitsChanged)

public:
    // Days that may be chosen: from `daysBefore` days before today to `daysAfter` days after it.
    explicit DateFieldState(int daysBefore, int daysAfter, QObject* parent = nullptr);

    static QString dateText(const QDate& date);
    static int dayKey(const QDate& date) { return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0; }
    static QString monthTitle(int year, int month);

    // "Now" from the clock (the system's when none is set). Not owned.
    void setClock(const Clock* clock);
    QDate today() const;

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    QString text() const { return dateText(m_date); }
    QDate minimumDate() const;
    QDate maximumDate() const;
    int month() const { return m_page.month(); }
    int year() const { return m_page.year(); }
    QString monthTitle() const { return monthTitle(m_page.year(), m_page.month()); }
    int chosenKey() const { return dayKey(m_date); }
    int minimumKey() const { return dayKey(minimumDate()); }
    int maximumKey() const { return dayKey(maximumDate()); }
    bool canGoBack() const;
    bool canGoForward() const;

    Q_INVOKABLE bool isSelectable(const QDate& date) const;
    Q_INVOKABLE bool isChosen(const QDate& date) const { return m_date.isValid() && date == m_date; }
    // Chooses a day; a day outside the limits is ignored (false).
    Q_INVOKABLE bool pick(const QDate& date);
    Q_INVOKABLE void clear() { setDate(QDate()); }
    // The calendar opens on the chosen date's month, or today's.
    Q_INVOKABLE void showChosenMonth();
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();

Q_SIGNALS:
    void dateChanged();
    void limitsChanged();
    void pageChanged();

private:
    void setPage(const QDate& firstOfMonth);

    int m_daysBefore;
    int m_daysAfter;
    const Clock* m_clock = nullptr;
    QDate m_date;
    QDate m_page;
};
