#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrlQuery>

#include <optional>
#include <stdexcept>
#include <vector>

namespace veloma::server {

using Json = nlohmann::ordered_json;

inline std::string str(const QString& s)
{
    const QByteArray u = s.toUtf8();
    return std::string(u.constData(), size_t(u.size()));
}

inline QString qstr(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// An answer other than success: its status and the Portuguese text the user reads.
class HttpError : public std::runtime_error
{
public:
    HttpError(int status, const QString& message)
        : std::runtime_error(message.toStdString()), m_status(status), m_message(message)
    {
    }
    int status() const { return m_status; }
    QString message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};

[[noreturn]] inline void fail(int status, const QString& message)
{
    throw HttpError(status, message);
}

enum class Role { Admin, Driver, Maintenance };
QString roleText(Role role);
std::optional<Role> roleFromText(const QString& text);

// The signed-in account behind a request.
struct Principal
{
    qint64 userId = 0;
    qint64 sessionId = 0;
    QString name;
    QString email;
    Role role = Role::Admin;
    std::optional<qint64> driverId;

    bool isAdmin() const { return role == Role::Admin; }
    bool isDriver() const { return role == Role::Driver; }
    bool isMaintenance() const { return role == Role::Maintenance; }
};

struct Request
{
    QByteArray method;   // "GET", "POST", ...
    QString path;
    QUrlQuery query;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QStringList args;    // captured path segments, in order
    Principal user;
    QString remoteAddress; // the client's address; empty for requests run in-process
    QDateTime now;       // time of the request in the service's zone, from the server clock
    qint64 nowEpoch = 0; // seconds since the epoch

    QByteArray header(const QByteArray& name) const;
    qint64 idArg(int index = 0) const;
    std::optional<QString> queryValue(const QString& key) const;
    std::optional<qint64> queryInt(const QString& key) const;
    // The body as a JSON object; 400 when it is not one.
    Json jsonObject() const;
};

struct Response
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Held this long before it is sent (the connection waits, the server does not).
    qint64 delayMs = 0;

    static Response json(const Json& value, int status = 200);
    static Response noContent();
    static Response error(int status, const QString& message);
};

// Reading fields of a request body with type checks; every failure is a 400 with the field's name.
class Body
{
public:
    explicit Body(Json object) : m_json(std::move(object)) {}
    const Json& json() const { return m_json; }

    bool has(const char* key) const;   // present and not null
    QString reqText(const char* key) const;
    std::optional<QString> optText(const char* key) const;   // null or absent: none
    qint64 reqInt(const char* key) const;
    std::optional<qint64> optInt(const char* key) const;
    double reqNumber(const char* key) const;
    std::optional<double> optNumber(const char* key) const;
    bool optBool(const char* key, bool fallback) const;
    // Dates: "yyyy-MM-dd" or an ISO date-time (its date part); moments: ISO date-time, in the service's zone.
    QDate reqDate(const char* key) const;
    std::optional<QDate> optDate(const char* key) const;
    QDateTime reqDateTime(const char* key) const;
    std::optional<QDateTime> optDateTime(const char* key) const;

private:
    const Json* find(const char* key) const;
    Json m_json;
};

// The zone of the service's users (the municipality's), by default the host's. It decides what
// "today" is, how texts without an offset are read, and the offset timestamps are written with.
void setServiceTimeZone(const QTimeZone& zone);
QTimeZone serviceTimeZone();
QDateTime inServiceZone(const QDateTime& dt);
QDateTime startOfServiceDay(const QDate& day);

// Timestamps are stored and sent as ISO text in the service's zone with its UTC offset
// ("2026-12-15T10:00:00-03:00"); texts without an offset are read as wall time in that zone.
QString isoDateTime(const QDateTime& dt);
QString isoDate(const QDate& d);
std::optional<QDateTime> parseDateTime(const QString& text);
std::optional<QDate> parseDate(const QString& text);

// Paging: page (0-based) and size from the query; the answer object of list endpoints.
struct PageRequest
{
    int page = 0;
    int size = 20;
    // 64-bit: the largest page times the largest size does not fit an int.
    qint64 offset() const { return qint64(page) * size; }
};
PageRequest pageRequest(const Request& req, int maxSize, int defaultSize = 20);
Json pageJson(Json content, qint64 total, const PageRequest& page);

// An object whose key list is reserved up front: ordered objects copy their members (keys are
// const) each time the list grows, which is costly for records with nested objects.
inline Json objectWithCapacity(size_t n)
{
    Json j = Json::object();
    j.get_ref<Json::object_t&>().reserve(n);
    return j;
}

// Number with at most two decimals, for money and averages.
double round2(double v);
double round1(double v);

// Stable digest of a body for idempotency checks: JSON bodies compare by value, others by bytes.
QByteArray sha256Hex(const QByteArray& data);

} // namespace veloma::server

namespace veloma::server {

struct MultipartPart
{
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};

// Parses a multipart/form-data body (the boundary may be quoted, as Qt's client sends it).
// None when the content type is not multipart or the body is malformed.
std::optional<std::vector<MultipartPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body);

// What an Idempotency-Key is bound to: method, path and the body compared by value (JSON key
// order and spacing do not matter; for uploads, the file's bytes, not the random boundary).
QByteArray requestFingerprint(const Request& req);

} // namespace veloma::server
