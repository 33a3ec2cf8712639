#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A user account as an administrator sees it (read only; role is the server's text).
class ManagedUser
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString role READ role CONSTANT)
    Q_PROPERTY(QVariant driverId READ driverIdVariant CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        std::optional<int> id;
        QString name;
        QString email;
        QString role;
        std::optional<int> driverId;
        bool active = true;

        bool operator==(const Data&) const = default;
    };

    ManagedUser() = default;
    explicit ManagedUser(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& name() const { return m_data.name; }
    const QString& email() const { return m_data.email; }
    const QString& role() const { return m_data.role; }
    std::optional<int> driverId() const { return m_data.driverId; }
    QVariant driverIdVariant() const { return optionalToVariant(m_data.driverId); }
    bool active() const { return m_data.active; }



    // name, email and role are required; throws RecordFormatError when missing or of the wrong type.
    static ManagedUser fromJson(const Json& json);
    // active and driverId replace the fields when given; clearDriverId wins over driverId.
    ManagedUser copyWith(std::optional<bool> active = std::nullopt, std::optional<int> driverId = std::nullopt,
                         bool clearDriverId = false) const;

    bool operator==(const ManagedUser&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(ManagedUser)
