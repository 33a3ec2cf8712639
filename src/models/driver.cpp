/*
 * Converts a Driver to and from the server's JSON object; toJson writes back the keys that
 * fromJson reads, and leaves out id and the photo links when they are absent.
 */
#include "models/driver.h"

using namespace JsonRead;

Driver Driver::fromJson(const Json& json)
{
    requireObject(json, "driver");
    Data d;
    d.id = optInteger(json, "id");
    d.name = text(json, "name");
    d.document = text(json, "document");
    d.phone = text(json, "phone");
    d.department = text(json, "department");
    // An absent `active` reads as true and an absent status as AVAILABLE, matching Data's
    // defaults.
    d.active = boolean(json, "active", true);
    d.status = optText(json, "status").value_or(QStringLiteral("AVAILABLE"));
    d.photoUrl = optText(json, "photoUrl");
    d.cnhPhotoUrl = optText(json, "cnhPhotoUrl");
    return Driver(std::move(d));
}

Json Driver::toJson() const
{
    const Data& d = m_data;
    Json j = Json::object();
    // Keys for absent optionals are left out rather than written as null.
    if (d.id)
        j["id"] = *d.id;
    j["name"] = toStdString(d.name);
    j["document"] = toStdString(d.document);
    j["phone"] = toStdString(d.phone);
    j["department"] = toStdString(d.department);
    j["active"] = d.active;
    j["status"] = toStdString(d.status);
    if (d.photoUrl)
        j["photoUrl"] = toStdString(*d.photoUrl);
    if (d.cnhPhotoUrl)
        j["cnhPhotoUrl"] = toStdString(*d.cnhPhotoUrl);
    return j;
}
