#pragma once

// The reading rules shared by every record built from a server or cached JSON object:
//  - text or empty: a text, or absent/null for the empty text;
//  - numbers: any JSON number is a decimal; integers accept integral values only;
//  - dates: ISO-8601 text, date-only or date-time, with or without fraction and zone; text that
//    cannot be parsed counts as absent; a value that is not text is a wrong type;
//  - a value of the wrong JSON type throws RecordFormatError.

#include "models/json.h"

#include <QDateTime>
#include <QVariant>
#include <optional>
#include <string_view>

namespace JsonRead {

[[noreturn]] void wrongType(std::string_view key, const char* expected);

// Throws unless json is an object; what names the record in the message.
inline void requireObject(const Json& json, const char* what)
{
    if (!json.is_object())
        wrongType(what, "object");
}

// The value under key, or nullptr when the key is absent or null. obj must be an object.
inline const Json* member(const Json& obj, std::string_view key)
{
    // ordered_json keeps members in a vector: one pass without building a std::string key.
    const auto& members = obj.get_ref<const Json::object_t&>();
    for (const auto& kv : members) {
        if (kv.first == key)
            return kv.second.is_null() ? nullptr : &kv.second;
    }
    return nullptr;
}

inline std::optional<QString> optText(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "text");
    return toQString(v->get_ref<const std::string&>());
}

inline QString text(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return QString();
    if (!v->is_string())
        wrongType(key, "text");
    return toQString(v->get_ref<const std::string&>());
}

inline std::optional<double> optDecimal(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongType(key, "number");
    return v->get<double>();
}

inline double decimal(const Json& obj, std::string_view key, double fallback = 0.0)
{
    return optDecimal(obj, key).value_or(fallback);
}

int integerValue(const Json& v, std::string_view key);

inline std::optional<int> optInteger(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    return integerValue(*v, key);
}

inline int integer(const Json& obj, std::string_view key, int fallback = 0)
{
    const Json* v = member(obj, key);
    return v ? integerValue(*v, key) : fallback;
}

inline bool boolean(const Json& obj, std::string_view key, bool fallback)
{
    const Json* v = member(obj, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        wrongType(key, "boolean");
    return v->get<bool>();
}

// Parses ISO-8601 text into local time: "2024-03-05", "2024-03-05T14:30", "2024-03-05T14:30:00.123456",
// with "T" or a space, and an optional "Z" or "+hh:mm"/"-hhmm" zone (converted to local time).
std::optional<QDateTime> parseIsoDateTime(std::string_view text);

inline std::optional<QDateTime> optDate(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "date text");
    return parseIsoDateTime(v->get_ref<const std::string&>());
}

// The nested object under key (for `vehicle`, `driver`), or nullptr when absent or null.
inline const Json* object(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (v && !v->is_object())
        wrongType(key, "object");
    return v;
}

// The text at parent.child (`vehicle.plate`), empty when either is absent or null.
inline QString nestedText(const Json& obj, std::string_view parent, std::string_view child)
{
    const Json* p = object(obj, parent);
    return p ? text(*p, child) : QString();
}

// Throws unless the value (when present) has the given kind; for keys that are checked but not kept.
void expectInteger(const Json& obj, std::string_view key);
void expectNumber(const Json& obj, std::string_view key);
void expectText(const Json& obj, std::string_view key);
void expectArray(const Json& obj, std::string_view key);

// A JSON array of objects as a list of QVariantMap (absent or null gives an empty list).
QVariantList objectList(const Json& obj, std::string_view key);
// Any JSON value as the QVariant QML reads (objects as QVariantMap, arrays as QVariantList).
QVariant toVariant(const Json& value);

// For the application's own stored forms, where a key must be there.
inline const Json* required(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        wrongType(key, "required value");
    return v;
}

inline QString requiredText(const Json& obj, std::string_view key)
{
    const Json* v = required(obj, key);
    if (!v->is_string())
        wrongType(key, "text");
    return toQString(v->get_ref<const std::string&>());
}

inline double requiredNumber(const Json& obj, std::string_view key)
{
    const Json* v = required(obj, key);
    if (!v->is_number())
        wrongType(key, "number");
    return v->get<double>();
}

} // namespace JsonRead

namespace JsonWrite {

// Local date-time without zone: "2024-03-05T14:30:00", with ".zzz" when there are milliseconds.
std::string isoDateTime(const QDateTime& value);
// The first ten characters of the ISO text: "2024-03-05".
std::string isoDate(const QDateTime& value);

// A required moment: its ISO text, or null when the record holds no valid date.
inline Json dateTimeOrNull(const QDateTime& value)
{
    return value.isValid() ? Json(isoDateTime(value)) : Json(nullptr);
}

inline std::string text(const QString& s)
{
    return toStdString(s);
}

// An optional value, or null when none.
template<typename T>
Json orNull(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return text(*value);
    else if constexpr (std::is_same_v<T, QDateTime>)
        return isoDateTime(*value);
    else
        return *value;
}

} // namespace JsonWrite

// An optional field as QML reads it: the value, or an invalid (null) QVariant when none.
template<typename T>
QVariant optionalToVariant(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// An id handed over by QML: a whole number, or none for undefined, null, empty text or anything else.
inline std::optional<int> optionalIdOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const int id = value.toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}
