#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include "models/user_role.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A notification addressed to a role, about a record (entityType/entityId) when it names one.
class AppNotification
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(UserRoleNs::UserRole targetRole READ targetRole CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(bool read READ read CONSTANT)
    Q_PROPERTY(QVariant entityType READ entityTypeVariant CONSTANT)
    Q_PROPERTY(QVariant entityId READ entityIdVariant CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        std::optional<int> id;
        QString title;
        QString message;
        UserRole targetRole = UserRole::admin;
        QDateTime createdAt;
        bool read = false;
        std::optional<QString> entityType;
        std::optional<int> entityId;

        bool operator==(const Data&) const = default;
    };

    AppNotification() = default;
    explicit AppNotification(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& title() const { return m_data.title; }
    const QString& message() const { return m_data.message; }
    UserRole targetRole() const { return m_data.targetRole; }
    const QDateTime& createdAt() const { return m_data.createdAt; }
    bool read() const { return m_data.read; }
    const std::optional<QString>& entityType() const { return m_data.entityType; }
    QVariant entityTypeVariant() const { return optionalToVariant(m_data.entityType); }
    std::optional<int> entityId() const { return m_data.entityId; }
    QVariant entityIdVariant() const { return optionalToVariant(m_data.entityId); }



    // A missing or unreadable createdAt reads as now. Throws RecordFormatError on a wrong type.
    static AppNotification fromJson(const Json& json, const QDateTime& now = QDateTime::currentDateTime());
    // The same notification, marked read.
    AppNotification copyWith() const;

    bool operator==(const AppNotification&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(AppNotification)
