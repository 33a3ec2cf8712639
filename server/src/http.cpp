/*
 * Shared HTTP helpers for the request handlers: header, path-id and query reading; typed access to
 * JSON body fields; JSON and error responses; date-time text in a process-wide service time zone;
 * paging; and multipart parsing. Bad input is reported through fail() with a status and message,
 * and the getters that call it do not return normally in that case, so callers can use their
 * results directly. setServiceTimeZone writes the zone that every date helper here reads.
 * requestFingerprint reuses the multipart and JSON parsing to hash a request.
 */
#include "http.h"

#include <QCryptographicHash>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace veloma::server {

QString roleText(Role role)
{
    switch (role) {
    case Role::Admin: return QStringLiteral("ADMIN");
    case Role::Driver: return QStringLiteral("DRIVER");
    case Role::Maintenance: return QStringLiteral("MAINTENANCE");
    }
    return QStringLiteral("ADMIN");
}

std::optional<Role> roleFromText(const QString& text)
{
    // Exact, case-sensitive match on the three texts roleText produces, so a role survives a round
    // trip through text.
    if (text == QLatin1String("ADMIN"))
        return Role::Admin;
    if (text == QLatin1String("DRIVER"))
        return Role::Driver;
    if (text == QLatin1String("MAINTENANCE"))
        return Role::Maintenance;
    return std::nullopt;
}

QByteArray Request::header(const QByteArray& name) const
{
    // Header names compare case-insensitively, and when a header repeats, the first occurrence is
    // returned.
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

qint64 Request::idArg(int index) const
{
    bool ok = false;
    // A missing argument, non-numeric text, zero or a negative number all answer 404, so "/x/abc"
    // reads like a record that does not exist.
    const qint64 v = index < args.size() ? args.at(index).toLongLong(&ok) : 0;
    if (!ok || v <= 0)
        fail(404, QStringLiteral("Registro nao encontrado"));
    return v;
}

std::optional<QString> Request::queryValue(const QString& key) const
{
    // A key given without a value yields "" rather than nullopt. queryInt below treats that like
    // an absent key.
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<qint64> Request::queryInt(const QString& key) const
{
    const auto v = queryValue(key);
    if (!v || v->isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->toLongLong(&ok);
    // Text such as "12a" answers 400, with the key named in the message.
    if (!ok)
        fail(400, QStringLiteral("Parametro %1 invalido").arg(key));
    return n;
}

namespace {
// Request bodies are a few levels deep. Copying, printing and comparing JSON values recurse once per
// level, so a body nested thousands of levels deep would overflow the stack; such a body is refused
// before it is parsed.
constexpr int kMaxBodyNesting = 64;

// Counts open brackets outside strings. Brackets inside strings, including after an escaped quote
// as in "a\"[", are not counted. Stray closers only lower the depth, and the parser judges
// validity afterwards. A body of 65 consecutive "[" is refused at the 65th.
bool nestingWithinLimit(const QByteArray& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxBodyNesting)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}
} // namespace

Json Request::jsonObject() const
{
    // A whitespace-only body reads as an empty object, so every optional field is absent and every
    // required one fails as missing.
    if (body.trimmed().isEmpty())
        return Json::object();
    if (!nestingWithinLimit(body))
        fail(400, QStringLiteral("Corpo da requisicao nao e um JSON valido"));
    // With exceptions disabled, malformed text yields a discarded value instead of throwing.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        fail(400, QStringLiteral("Corpo da requisicao nao e um JSON valido"));
    if (!parsed.is_object())
        fail(400, QStringLiteral("Corpo da requisicao deve ser um objeto JSON"));
    return parsed;
}

Response Response::json(const Json& value, int status)
{
    Response r;
    r.status = status;
    // Output is compact, non-ASCII is written as UTF-8, and invalid UTF-8 inside strings is
    // replaced with U+FFFD instead of throwing during the dump.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    r.body = QByteArray(text.data(), qsizetype(text.size()));
    return r;
}

Response Response::noContent()
{
    Response r;
    r.status = 204;
    // A 204 carries no body, so no content type is sent.
    r.contentType.clear();
    return r;
}

Response Response::error(int status, const QString& message)
{
    // For example, error(404, "x") produces {"message":"x","status":404} with status 404.
    return json(Json{{"message", str(message)}, {"status", status}}, status);
}

const Json* Body::find(const char* key) const
{
    const auto it = m_json.find(key);
    // An explicit null counts as absent, so {"note":null} reads like a missing key: optional
    // getters return nothing, and required ones fail as missing.
    if (it == m_json.end() || it->is_null())
        return nullptr;
    return &*it;
}

namespace {
[[noreturn]] void missing(const char* key)
{
    fail(400, QStringLiteral("Campo obrigatorio ausente: %1").arg(QLatin1String(key)));
}
[[noreturn]] void wrongType(const char* key)
{
    fail(400, QStringLiteral("Campo %1 com tipo invalido").arg(QLatin1String(key)));
}
} // namespace

bool Body::has(const char* key) const
{
    return find(key) != nullptr;
}

QString Body::reqText(const char* key) const
{
    const auto v = optText(key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<QString> Body::optText(const char* key) const
{
    const Json* v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key);
    return qstr(v->get<std::string>());
}

qint64 Body::reqInt(const char* key) const
{
    const auto v = optInt(key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<qint64> Body::optInt(const char* key) const
{
    const Json* v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer()) {
        // Past the largest signed value the number would wrap to a negative one.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            wrongType(key);
        return v->get<qint64>();
    }
    // A float is accepted only when it is whole and below 9e15 in magnitude, where a double still
    // holds every integer exactly. So 3.0 gives 3, while 3.5 and 1e16 are refused.
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15)
            return qint64(d);
    }
    wrongType(key);
}

double Body::reqNumber(const char* key) const
{
    const auto v = optNumber(key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<double> Body::optNumber(const char* key) const
{
    const Json* v = find(key);
    if (!v)
        return std::nullopt;
    // Integers and floats are both accepted and returned as double.
    if (!v->is_number())
        wrongType(key);
    const double d = v->get<double>();
    if (!std::isfinite(d))
        wrongType(key);
    return d;
}

bool Body::optBool(const char* key, bool fallback) const
{
    const Json* v = find(key);
    // An absent or null key gives the fallback. Strings such as "true" are refused.
    if (!v)
        return fallback;
    if (!v->is_boolean())
        wrongType(key);
    return v->get<bool>();
}

QDate Body::reqDate(const char* key) const
{
    const auto v = optDate(key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<QDate> Body::optDate(const char* key) const
{
    const auto text = optText(key);
    if (!text)
        return std::nullopt;
    // parseDate accepts a bare date or a full date-time, keeping only the date part.
    const auto d = parseDate(*text);
    if (!d)
        fail(400, QStringLiteral("Data invalida em %1").arg(QLatin1String(key)));
    return d;
}

QDateTime Body::reqDateTime(const char* key) const
{
    const auto v = optDateTime(key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<QDateTime> Body::optDateTime(const char* key) const
{
    const auto text = optText(key);
    if (!text)
        return std::nullopt;
    const auto d = parseDateTime(*text);
    if (!d)
        fail(400, QStringLiteral("Data e hora invalida em %1").arg(QLatin1String(key)));
    return d;
}

namespace {
struct ServiceZone
{
    // Holds the host zone until setServiceTimeZone is called.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The host's own zone goes through Qt's local time, which is much cheaper than a QTimeZone.
    bool isHostZone = true;
};

ServiceZone& serviceZone()
{
    // Function-local static: one instance for the whole process, built on first use.
    static ServiceZone z;
    return z;
}
} // namespace

void setServiceTimeZone(const QTimeZone& zone)
{
    ServiceZone& z = serviceZone();
    const QTimeZone host = QTimeZone::systemTimeZone();
    // An invalid zone falls back to the host zone. Comparing ids then decides whether the cheaper
    // local-time path applies.
    z.zone = zone.isValid() ? zone : host;
    z.isHostZone = z.zone.id() == host.id();
}

QTimeZone serviceTimeZone()
{
    return serviceZone().zone;
}

QDateTime inServiceZone(const QDateTime& dt)
{
    const ServiceZone& z = serviceZone();
    return z.isHostZone ? dt.toLocalTime() : dt.toTimeZone(z.zone);
}

QDateTime startOfServiceDay(const QDate& day)
{
    const ServiceZone& z = serviceZone();
    return z.isHostZone ? day.startOfDay() : day.startOfDay(z.zone);
}

QString isoDateTime(const QDateTime& dt)
{
    // Milliseconds only when there are some (a fix time keeps them); either way the texts of one
    // offset sort in time order, which ORDER BY on these columns relies on.
    const QDateTime local = inServiceZone(dt);
    // A time of 14:05:00 prints "T14:05:00", while 14:05:00.250 prints "T14:05:00.250".
    QString text = local.toString(local.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                           : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The offset in seconds becomes ±HH:MM. For example, -10800 gives 180 minutes, printed
    // "-03:00", and 19800 gives "+05:30". The sign comes from the offset, so the minutes use its
    // absolute value.
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    text += QStringLiteral("%1%2:%3")
                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString isoDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // Tries ISO with milliseconds, then plain ISO, then a bare date. A bare date becomes the start
    // of that day in the service zone, which startOfDay moves past midnight when the zone skips
    // it.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = startOfServiceDay(d);
    }
    if (!dt.isValid())
        return std::nullopt;
    // Without an offset the text is a wall time of the service's zone, whatever the host's zone.
    if (dt.timeSpec() == Qt::LocalTime && !serviceZone().isHostZone)
        dt = QDateTime(dt.date(), dt.time(), serviceZone().zone);
    return inServiceZone(dt);
}

std::optional<QDate> parseDate(const QString& text)
{
    const QString t = text.trimmed();
    // The first ten characters must form a date, and longer text passes only if the whole text
    // parses as a date-time, so an invalid time after the date is refused. The date is returned as
    // written, not shifted by any offset.
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid() && (t.size() == 10 || parseDateTime(t)))
        return d;
    return std::nullopt;
}

PageRequest pageRequest(const Request& req, int maxSize, int defaultSize)
{
    PageRequest p;
    p.size = defaultSize;
    if (const auto size = req.queryInt(QStringLiteral("size"))) {
        // A size below 1 answers 400, while a size above maxSize is silently clamped to it. A page
        // outside 0 to 1,000,000 answers 400.
        if (*size < 1)
            fail(400, QStringLiteral("Parametro size deve ser maior que zero"));
        p.size = int(std::min<qint64>(*size, maxSize));
    }
    if (const auto page = req.queryInt(QStringLiteral("page"))) {
        if (*page < 0 || *page > 1000000)
            fail(400, QStringLiteral("Parametro page invalido"));
        p.page = int(*page);
    }
    return p;
}

Json pageJson(Json content, qint64 total, const PageRequest& page)
{
    const qint64 count = qint64(content.size());
    // Ceiling division: a total of 45 with size 20 gives 3 pages. With a total of 0, page 0 is
    // both first and last.
    const qint64 totalPages = page.size > 0 ? (total + page.size - 1) / page.size : 0;
    Json out = objectWithCapacity(10);
    out["totalElements"] = total;
    out["totalPages"] = totalPages;
    out["size"] = page.size;
    out["number"] = page.page;
    out["numberOfElements"] = count;
    out["first"] = page.page == 0;
    out["last"] = page.page + 1 >= totalPages;
    out["empty"] = count == 0;
    out["content"] = std::move(content);
    return out;
}

double round2(double v)
{
    // Rounds to cents, so 1.234 gives 1.23.
    return std::round(v * 100.0) / 100.0;
}

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

QByteArray sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace veloma::server

namespace veloma::server {

namespace {
// The boundary is located case-insensitively but taken from the original header, keeping its case.
// Surrounding quotes are stripped, and an empty boundary or one over 200 bytes is rejected. For
// example, `multipart/form-data; boundary="abc"; x=1` gives abc.
QByteArray boundaryOf(const QByteArray& contentType)
{
    const QByteArray lower = contentType.toLower();
    if (!lower.trimmed().startsWith("multipart/form-data"))
        return {};
    const qsizetype at = lower.indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray b = contentType.mid(at + 9);
    const qsizetype semi = b.indexOf(';');
    if (semi >= 0)
        b = b.left(semi);
    b = b.trimmed();
    if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
        b = b.mid(1, b.size() - 2);
    if (b.isEmpty() || b.size() > 200)
        return {};
    return b;
}

QByteArray dispositionParam(const QByteArray& header, const QByteArray& key)
{
    // key="value" or key=value inside a Content-Disposition header.
    const QByteArray needle = key + "=";
    qsizetype pos = 0;
    while ((pos = header.indexOf(needle, pos)) >= 0) {
        // The key must start the header or follow a space or semicolon, so looking up "name=" does
        // not match inside "filename=".
        const bool boundaryOk = pos == 0 || header.at(pos - 1) == ' ' || header.at(pos - 1) == ';';
        if (!boundaryOk) {
            pos += needle.size();
            continue;
        }
        qsizetype start = pos + needle.size();
        if (start < header.size() && header.at(start) == '"') {
            const qsizetype end = header.indexOf('"', start + 1);
            // An unterminated quoted value gives an empty result.
            return end < 0 ? QByteArray() : header.mid(start + 1, end - start - 1);
        }
        qsizetype end = header.indexOf(';', start);
        return header.mid(start, end < 0 ? -1 : end - start).trimmed();
    }
    return {};
}
} // namespace

std::optional<std::vector<MultipartPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty())
        return std::nullopt;
    // Each part follows "--" plus the boundary, and any preamble before the first delimiter is
    // skipped.
    const QByteArray delimiter = "--" + boundary;
    std::vector<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    while (true) {
        pos += delimiter.size();
        // After a delimiter, "--" closes the body and CRLF starts a part. Anything else makes the
        // whole body malformed, and no partial list is returned.
        if (body.mid(pos, 2) == "--")
            return parts;   // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            return std::nullopt;
        MultipartPart part;
        // Lines are split on LF and trimmed, which drops the CR. Lines without a colon are
        // ignored, and a repeated header overwrites the earlier value.
        const QList<QByteArray> lines = body.mid(pos, headerEnd - pos).split('\n');
        for (QByteArray line : lines) {
            line = line.trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionParam(value, "name");
                part.fileName = dispositionParam(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headerEnd + 4;
        // A part's data ends at the CRLF before the next delimiter, because that CRLF belongs to
        // the delimiter. If no further delimiter exists, the body is truncated and refused.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // Moving pos to the delimiter itself, past the CRLF, lets the loop's first step land right
        // after it.
        pos = next + 2;
    }
}

// Hashes method, path and body so that equal submissions match. Multipart bodies count each part's
// name, file name and data hash, ignoring part content types. JSON counts its canonical dump, so
// key order and whitespace do not matter. Any other body counts raw. Only req.path and
// Content-Type enter the hash, not the query or other headers.
QByteArray requestFingerprint(const Request& req)
{
    QByteArray material = req.method + ' ' + req.path.toUtf8() + '\n';
    const QByteArray contentType = req.header("Content-Type");
    if (auto parts = parseMultipart(contentType, req.body)) {
        for (const MultipartPart& p : *parts)
            material += p.name + '\n' + p.fileName + '\n' + sha256Hex(p.data) + '\n';
    } else {
        // nlohmann::json (not ordered) sorts keys, so equal objects dump equally.
        const nlohmann::json parsed = nestingWithinLimit(req.body)
            ? nlohmann::json::parse(req.body.constBegin(), req.body.constEnd(), nullptr, false)
            : nlohmann::json(nlohmann::json::value_t::discarded);
        if (!parsed.is_discarded()) {
            const std::string canonical = parsed.dump();
            material += QByteArray(canonical.data(), qsizetype(canonical.size()));
        } else {
            material += req.body;
        }
    }
    return sha256Hex(material);
}

} // namespace veloma::server
