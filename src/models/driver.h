/*
 * Holds one driver as an immutable value: fromJson fills the Data struct, toJson writes it back,
 * and the getters expose each field to C++ and, through Q_PROPERTY, to QML. Each optional field
 * has two getters: one returns the std::optional, and one returns a QVariant built by
 * optionalToVariant for the QML property.
 */
#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A driver record of the fleet register.
class Driver
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString document READ document CONSTANT)
    Q_PROPERTY(QString phone READ phone CONSTANT)
    Q_PROPERTY(QString department READ department CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QVariant photoUrl READ photoUrlVariant CONSTANT)
    Q_PROPERTY(QVariant cnhPhotoUrl READ cnhPhotoUrlVariant CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        // Absent when the server sent no id; toJson then omits the key.
        std::optional<int> id;
        QString name;
        QString document;
        QString phone;
        QString department;
        bool active = true;
        // The same fallback that fromJson uses for a missing status.
        QString status = QStringLiteral("AVAILABLE");
        // Absence is kept apart from an empty text: when absent, toJson leaves the key out.
        std::optional<QString> photoUrl;
        std::optional<QString> cnhPhotoUrl;

        bool operator==(const Data&) const = default;
    };

    Driver() = default;
    explicit Driver(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& name() const { return m_data.name; }
    const QString& document() const { return m_data.document; }
    const QString& phone() const { return m_data.phone; }
    const QString& department() const { return m_data.department; }
    bool active() const { return m_data.active; }
    const QString& status() const { return m_data.status; }
    const std::optional<QString>& photoUrl() const { return m_data.photoUrl; }
    QVariant photoUrlVariant() const { return optionalToVariant(m_data.photoUrl); }
    const std::optional<QString>& cnhPhotoUrl() const { return m_data.cnhPhotoUrl; }
    QVariant cnhPhotoUrlVariant() const { return optionalToVariant(m_data.cnhPhotoUrl); }



    // Throws RecordFormatError when a value has the wrong JSON type.
    static Driver fromJson(const Json& json);
    Json toJson() const;

    // Compares every field of Data, so two drivers with the same id but a different phone are
    // unequal.
    bool operator==(const Driver&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(Driver)
