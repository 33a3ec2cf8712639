/*
 * Declares Workshop, a copyable value that keeps one workshop's fields in a plain Data struct,
 * which can be built in one expression and compared field by field. QML sees only id, name and
 * cnpj through the gadget properties, while C++ callers read every field through data(). Records
 * come from fromJson and go back out with toJson.
 */
#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A workshop that serves the fleet; averageRating is the server's mean of the ratings given on
// completed maintenance.
class Workshop
{
    // Q_GADGET without QObject keeps Workshop copyable and storable in a QVariant (see
    // Q_DECLARE_METATYPE) while QML can still read its properties.
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString cnpj READ cnpj CONSTANT)

public:
    struct Data
    {
        std::optional<int> id;
        QString name;
        QString cnpj;
        std::optional<QString> address;
        std::optional<QString> phone;
        std::optional<QString> contactName;
        std::optional<QString> specialties;
        std::optional<double> contractValue;
        std::optional<double> averageRating;

        bool operator==(const Data&) const = default;
    };

    Workshop() = default;
    explicit Workshop(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }
    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& name() const { return m_data.name; }
    const QString& cnpj() const { return m_data.cnpj; }

    static Workshop fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const Workshop&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(Workshop)
