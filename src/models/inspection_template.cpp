/*
 * Reads, labels and serializes an inspection template, which has only an id and a name.
 */
#include "models/inspection_template.h"

using namespace JsonRead;

QString InspectionTemplate::label() const
{
    // A blank name falls back to "Template 7" for id 7, or to "Template " when there is no id.
    if (!m_name.trimmed().isEmpty())
        return m_name;
    return QStringLiteral("Template %1").arg(m_id ? QString::number(*m_id) : QString());
}

InspectionTemplate InspectionTemplate::fromJson(const Json& json)
{
    requireObject(json, "inspection template");
    return InspectionTemplate(optInteger(json, "id"), optText(json, "name").value_or(QString()));
}

Json InspectionTemplate::toJson() const
{
    Json j = Json::object();
    j["name"] = toStdString(m_name);
    return j;
}
