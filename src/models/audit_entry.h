#pragma once

#include "models/json.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

// One entry of the server's audit log: who did what to which record, and when. Every key is optional.
class AuditEntry
{
    Q_GADGET
    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(QString actor READ actor CONSTANT)
    Q_PROPERTY(QString entityType READ entityType CONSTANT)
    Q_PROPERTY(QString entityId READ entityId CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString createdAt READ createdAt CONSTANT)

public:
    struct Data
    {
        std::optional<int> id;
        std::optional<QString> action;
        std::optional<QString> actor;
        QString entityType;
        // The entity's id as text (the server may send a number or a text); empty when absent.
        QString entityId;
        QString description;
        QString createdAt;
        bool operator==(const Data&) const = default;
    };

    AuditEntry() = default;
    explicit AuditEntry(Data data) : m_data(std::move(data)) {}

    std::optional<int> id() const { return m_data.id; }
    // Empty when absent (see hasAction).
    QString action() const { return m_data.action.value_or(QString()); }
    bool hasAction() const { return m_data.action.has_value(); }
    QString actor() const { return m_data.actor.value_or(QString()); }
    bool hasActor() const { return m_data.actor.has_value() && !m_data.actor->isEmpty(); }
    const QString& entityType() const { return m_data.entityType; }
    const QString& entityId() const { return m_data.entityId; }
    const QString& description() const { return m_data.description; }
    const QString& createdAt() const { return m_data.createdAt; }
    const Data& data() const { return m_data; }

    // Throws RecordFormatError when the entry is not an object or a value has the wrong type.
    static AuditEntry fromJson(const Json& json);
    bool operator==(const AuditEntry&) const = default;

private:
    Data m_data;
};
Q_DECLARE_METATYPE(AuditEntry)
