/*
 * Holds a name and an hour and works out the greeting, first name, initials and title from them
 * through PersonText on every read. Both setters emit the single changed signal only when the
 * value differs, which refreshes every derived property together.
 */
#include "welcome_header_state.h"

#include "person_text.h"

WelcomeHeaderState::WelcomeHeaderState(QObject* parent) : QObject(parent) {}

void WelcomeHeaderState::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void WelcomeHeaderState::setHour(int hour)
{
    if (hour == m_hour)
        return;
    m_hour = hour;
    Q_EMIT changed();
}

QString WelcomeHeaderState::greeting() const
{
    return PersonText::greetingForHour(m_hour);
}

QString WelcomeHeaderState::firstName() const
{
    return PersonText::firstName(m_name);
}

QString WelcomeHeaderState::initials() const
{
    return PersonText::initials(m_name);
}

QString WelcomeHeaderState::title() const
{
    return greeting() + QStringLiteral(", ") + firstName();
}
