#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <stdexcept>

// JSON as the server and the stored files carry it. ordered_json keeps the key order of the
// bodies we build and tells integers from decimals.
using Json = nlohmann::ordered_json;

// A value of the wrong JSON type (or a required key missing) while building a record.
class RecordFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline QString toQString(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string toStdString(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}
