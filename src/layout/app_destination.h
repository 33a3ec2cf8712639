#pragma once

#include <QObject>
#include <QString>

// One navigation entry of the shell: its label, the icon shown when it is not selected and the one
// shown when it is (Material Icons names).
class AppDestination
{
    Q_GADGET
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString selectedIcon READ selectedIcon CONSTANT)

public:
    AppDestination() = default;
    AppDestination(QString label, QString icon, QString selectedIcon)
        : m_label(std::move(label)), m_icon(std::move(icon)), m_selectedIcon(std::move(selectedIcon))
    {
    }

    const QString& label() const { return m_label; }
    const QString& icon() const { return m_icon; }
    const QString& selectedIcon() const { return m_selectedIcon; }

    bool operator==(const AppDestination&) const = default;

private:
    QString m_label;
    QString m_icon;
    QString m_selectedIcon;
};

Q_DECLARE_METATYPE(AppDestination)
