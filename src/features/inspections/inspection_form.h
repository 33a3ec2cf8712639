/*
 * Declares the dialog state for recording an inspection, as a FormState subclass exposed to QML.
 * Every choice property shares the single choicesChanged signal, so any change re-reads all of
 * them. Vehicles and templates arrive only through openWith. choice() yields a Choice only while
 * canCreate holds.
 */
#pragma once

#include "models/inspection_template.h"
#include "models/vehicle.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The choices of "Nova Vistoria": the vehicle (every vehicle of the fleet), an optional template
// ("Sem template" first) and the type ("Rotina" or "Pre-Viagem").
class InspectionForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The inspections page state owns its form")
    Q_PROPERTY(QStringList vehicleLabels READ vehicleLabels NOTIFY choicesChanged)
    Q_PROPERTY(int vehicleIndex READ vehicleIndex WRITE setVehicleIndex NOTIFY choicesChanged)
    Q_PROPERTY(QStringList templateLabels READ templateLabels NOTIFY choicesChanged)
    Q_PROPERTY(int templateIndex READ templateIndex WRITE setTemplateIndex NOTIFY choicesChanged)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY choicesChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY choicesChanged)

public:
    // The values a create request is built from. An empty templateId means no template was picked.
    struct Choice
    {
        // The id of the picked vehicle; it is always set when the Choice comes from choice().
        int vehicleId = 0;
        std::optional<int> templateId;
        QString inspectionType;
    };

    explicit InspectionForm(QObject* parent = nullptr);

    // Their order matches typeOf: index 0 is Rotina and index 1 is Pre-Viagem.
    static QStringList typeLabels() { return {QStringLiteral("Rotina"), QStringLiteral("Pre-Viagem")}; }
    // Any index other than 1, including out-of-range values, gives ROUTINE.
    static QString typeOf(int index) { return index == 1 ? QStringLiteral("PRE_TRIP") : QStringLiteral("ROUTINE"); }

    // "{plate} - {brand} {model}" per vehicle.
    QStringList vehicleLabels() const;
    int vehicleIndex() const { return m_vehicleIndex; }
    void setVehicleIndex(int index);
    QStringList templateLabels() const;
    int templateIndex() const { return m_templateIndex; }
    void setTemplateIndex(int index);
    int typeIndex() const { return m_typeIndex; }
    void setTypeIndex(int index);
    // Returns false before openWith, and also when openWith received no vehicle with an id.
    bool canCreate() const { return m_vehicleIndex >= 0 && m_vehicleIndex < m_vehicles.size(); }

    // The first vehicle, "Sem template", "Rotina".
    void openWith(QList<Vehicle> vehicles, QList<InspectionTemplate> templates);
    // Empty while canCreate is false; otherwise it gives the vehicle id, the optional template id
    // and the server type text.
    std::optional<Choice> choice() const;

Q_SIGNALS:
    void choicesChanged();

private:
    // Holds only vehicles that have an id, in the order they were given to openWith.
    QList<Vehicle> m_vehicles;
    QList<InspectionTemplate> m_templates;
    // Set to -1 when no vehicle is selectable; otherwise it is a valid index into m_vehicles.
    int m_vehicleIndex = -1;
    // This index counts the "Sem template" entry at 0, so it ranges from 0 to m_templates.size().
    int m_templateIndex = 0;
    int m_typeIndex = 0;
};
