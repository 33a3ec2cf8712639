#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A template an inspection may follow (its items are the server's).
class InspectionTemplate
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    InspectionTemplate() = default;
    InspectionTemplate(std::optional<int> id, QString name) : m_id(id), m_name(std::move(name)) {}

    std::optional<int> id() const { return m_id; }
    QVariant idVariant() const { return optionalToVariant(m_id); }
    const QString& name() const { return m_name; }
    // "Template {id}" when it has no name.
    QString label() const;

    static InspectionTemplate fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const InspectionTemplate&) const = default;

private:
    std::optional<int> m_id;
    QString m_name;
};

Q_DECLARE_METATYPE(InspectionTemplate)
