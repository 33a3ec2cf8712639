#pragma once

#include <QObject>
#include <QTime>
#include <QtQml/qqmlregistration.h>

// Greeting, first name and initials of the greeting header. The hour is taken when the header is
// built (as a greeting is meant to be) and can be set by tests.
class WelcomeHeaderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString firstName READ firstName NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    explicit WelcomeHeaderState(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    int hour() const { return m_hour; }
    void setHour(int hour);

    QString greeting() const;
    QString firstName() const;
    QString initials() const;
    // "{greeting}, {first name}"
    QString title() const;

Q_SIGNALS:
    void changed();

private:
    QString m_name;
    int m_hour = QTime::currentTime().hour();
};
