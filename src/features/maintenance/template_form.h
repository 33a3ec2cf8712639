/*
 * Declares the new-template form: seven text entries stored as typed, three parse error texts and
 * the required-name check, all notified through fieldsChanged. The page state calls openNew to
 * blank the form, and QML binds to the properties. On save, maintenanceTemplate gives the record,
 * or none while an entry is refused.
 */
#pragma once

#include "models/maintenance_template.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The entries of "Novo Template": name, vehicle category, service type, estimated cost, the km and
// days intervals and the checklist, typed one item per line (sent as a JSON list of the items).
class TemplateForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The templates page state owns its form")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString vehicleCategory READ vehicleCategory WRITE setVehicleCategory NOTIFY fieldsChanged)
    Q_PROPERTY(QString serviceType READ serviceType WRITE setServiceType NOTIFY fieldsChanged)
    Q_PROPERTY(QString estimatedCost READ estimatedCost WRITE setEstimatedCost NOTIFY fieldsChanged)
    Q_PROPERTY(QString intervalKm READ intervalKm WRITE setIntervalKm NOTIFY fieldsChanged)
    Q_PROPERTY(QString intervalDays READ intervalDays WRITE setIntervalDays NOTIFY fieldsChanged)
    Q_PROPERTY(QString checklistItems READ checklistItems WRITE setChecklistItems NOTIFY fieldsChanged)
    Q_PROPERTY(QString estimatedCostError READ estimatedCostError NOTIFY fieldsChanged)
    Q_PROPERTY(QString intervalKmError READ intervalKmError NOTIFY fieldsChanged)
    Q_PROPERTY(QString intervalDaysError READ intervalDaysError NOTIFY fieldsChanged)

public:
    // Both FormState titles are "Novo Template".
    explicit TemplateForm(QObject* parent = nullptr);

    // The non-empty lines, trimmed, as one compact JSON list.
    static QString checklistJsonOf(const QString& lines);

    // Each getter returns the stored text; each setter goes through setField, which emits only on
    // a real change.
    QString name() const { return m_name; }
    void setName(const QString& v) { setField(m_name, v); }
    QString vehicleCategory() const { return m_vehicleCategory; }
    void setVehicleCategory(const QString& v) { setField(m_vehicleCategory, v); }
    QString serviceType() const { return m_serviceType; }
    void setServiceType(const QString& v) { setField(m_serviceType, v); }
    QString estimatedCost() const { return m_estimatedCost; }
    void setEstimatedCost(const QString& v) { setField(m_estimatedCost, v); }
    QString intervalKm() const { return m_intervalKm; }
    void setIntervalKm(const QString& v) { setField(m_intervalKm, v); }
    QString intervalDays() const { return m_intervalDays; }
    void setIntervalDays(const QString& v) { setField(m_intervalDays, v); }
    QString checklistItems() const { return m_checklistItems; }
    void setChecklistItems(const QString& v) { setField(m_checklistItems, v); }
    // Empty text means the entry is accepted; otherwise it is the message shown under the field.
    QString estimatedCostError() const;
    QString intervalKmError() const;
    QString intervalDaysError() const;
    // Only the name is required; this is not a property, so the page state copies it into the
    // form's error text when a save is refused.
    QString requiredError() const;

    // Blanks every entry, including the checklist, emits once, then opens the form.
    void openNew();
    // Refuses while any of the four error texts is non-empty; the name is sent trimmed.
    std::optional<MaintenanceTemplate> maintenanceTemplate() const;

Q_SIGNALS:
    // One signal serves every property, the computed error texts included, so any edit makes QML
    // read all of them again.
    void fieldsChanged();

private:
    // Assigns and emits only when the value differs.
    void setField(QString& field, const QString& value);

    // Kept exactly as typed; trimming and parsing happen only when a template is built.
    QString m_name, m_vehicleCategory, m_serviceType, m_estimatedCost, m_intervalKm, m_intervalDays, m_checklistItems;
};
