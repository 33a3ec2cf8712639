// A request as the server receives it: request line, headers, body. Everything the endpoints read
// from it (query parameters, path ids, the JSON body and its fields, the idempotency fingerprint)
// may refuse it only with an HttpError, which becomes a 4xx answer.

#include "fuzz_support.h"

#include "http.h"
#include "server_config.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace veloma::server;

namespace {

// Splits "METHOD TARGET VERSION\r\nName: value\r\n...\r\n\r\nbody" as the HTTP server hands it over.
Request readRequest(const QByteArray& raw)
{
    Request req;
    // Without a blank line the whole input is the head and the body stays empty.
    qsizetype headEnd = raw.indexOf("\r\n\r\n");
    const QByteArray head = headEnd < 0 ? raw : raw.left(headEnd);
    req.body = headEnd < 0 ? QByteArray() : raw.mid(headEnd + 4);
    QList<QByteArray> lines = head.split('\n');
    // Splitting on '\n' leaves each '\r' on its line, which trimmed removes; value() gives an
    // empty array for a missing method or target.
    const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
    req.method = requestLine.value(0);
    const QUrl url(QString::fromUtf8(requestLine.value(1)));
    // The path is fully decoded, so "%2F" turns into a separator before the split below.
    req.path = url.path(QUrl::FullyDecoded);
    req.query = QUrlQuery(url);
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or with an empty name (colon at 0), are dropped.
        if (colon > 0)
            req.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    // "/api/vehicles/12" gives the args api, vehicles and 12; repeated slashes add no empty
    // entries.
    req.args = req.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return req;
}

template<typename F>
void refusedOnlyWithHttpError(F f)
{
    // Any other exception escapes and libFuzzer records it as a crash. An HttpError is accepted
    // only with a 4xx status.
    try {
        f();
    } catch (const HttpError& e) {
        fuzz::check(e.status() >= 400 && e.status() < 500, "a request refused with a status that is not 4xx");
    }
}

void readField(const Body& body, const char* key, const Json& value)
{
    // Each reader runs in its own guard, so one refusal does not skip the readers after it.
    refusedOnlyWithHttpError([&] { (void)body.has(key); });
    refusedOnlyWithHttpError([&] { (void)body.optText(key); });
    refusedOnlyWithHttpError([&] {
        // A field that is an integer in the JSON must read back as the same integer, e.g. 7 stays
        // 7. Other values only have to avoid a non-HttpError failure.
        if (const auto n = body.optInt(key))
            fuzz::check(!value.is_number_integer() || Json(*n).dump() == value.dump(),
                        "an integer field read as another number");
    });
    refusedOnlyWithHttpError([&] {
        if (const auto d = body.optNumber(key))
            fuzz::check(std::isfinite(*d), "a number field read as a value that is not finite");
    });
    refusedOnlyWithHttpError([&] { (void)body.optBool(key, false); });
    refusedOnlyWithHttpError([&] {
        if (const auto d = body.optDate(key))
            fuzz::check(d->isValid(), "a date field read as an invalid date");
    });
    refusedOnlyWithHttpError([&] {
        if (const auto dt = body.optDateTime(key))
            fuzz::check(dt->isValid(), "a moment field read as an invalid moment");
    });
}

// The deepest nesting of arrays and objects outside strings.
int nesting(const QByteArray& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a string a backslash skips the next character, so an escaped quote does not end
        // it. For example {"a":[1,{}]} gives 3, and unmatched closers only lower the running
        // depth.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The same JSON value written another way: the keys of every object in reverse order.
nlohmann::ordered_json reordered(const nlohmann::json& value)
{
    // nlohmann::json keeps object keys sorted, so walking it backwards yields them in descending
    // order, which ordered_json keeps when dumping. Leaves go through their text to change type.
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto it = value.rbegin(); it != value.rend(); ++it)
            out[it.key()] = reordered(it.value());
        return out;
    }
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const nlohmann::json& item : value)
            out.push_back(reordered(item));
        return out;
    }
    return nlohmann::ordered_json::parse(value.dump());
}

// The idempotency fingerprint of a JSON body ignores key order and spacing, and tells a different
// body apart.
void fingerprintProperties(const Request& req)
{
    const QByteArray contentType = req.header("Content-Type");
    // Bodies that read as multipart are skipped. Nesting over 32 is also skipped, to keep the
    // recursion in reordered shallow.
    if (parseMultipart(contentType, req.body) || nesting(req.body) > 32)
        return;
    const nlohmann::json parsed = nlohmann::json::parse(req.body.constBegin(), req.body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return;
    const QByteArray fingerprint = requestFingerprint(req);

    Request respaced = req;
    respaced.body = QByteArray::fromStdString(reordered(parsed).dump(2));
    // The rewritten text is compared only if it does not itself read as multipart.
    if (!parseMultipart(contentType, respaced.body))
        fuzz::check(requestFingerprint(respaced) == fingerprint, "key order or spacing changed the fingerprint");

    // A body that is not an object is wrapped in a one-element array. An object gains a true field
    // named fuzz, or fuzz_, fuzz__ and so on when those names are taken.
    nlohmann::json other = nlohmann::json::array({parsed});
    if (parsed.is_object()) {
        other = parsed;
        std::string key = "fuzz";
        while (other.contains(key))
            key += '_';
        other[key] = true;
    }
    Request changed = req;
    changed.body = QByteArray::fromStdString(other.dump());
    if (!parseMultipart(contentType, changed.body))
        fuzz::check(requestFingerprint(changed) != fingerprint, "two different bodies with one fingerprint");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw = fuzz::bytes(data, size);
    const Request req = readRequest(raw);

    (void)req.header("Authorization");
    (void)req.header("Idempotency-Key");
    for (int index : {0, 1, 2}) {
        refusedOnlyWithHttpError([&] {
            // Each of the first three path segments, when read as an id, must either be positive
            // or be refused.
            fuzz::check(req.idArg(index) > 0, "a path id that is not positive");
        });
    }
    refusedOnlyWithHttpError([&] { (void)req.queryValue(QStringLiteral("q")); });
    refusedOnlyWithHttpError([&] { (void)req.queryInt(QStringLiteral("vehicleId")); });
    refusedOnlyWithHttpError([&] {
        const int maxSize = ServerConfig().maxPageSize;
        const PageRequest page = pageRequest(req, maxSize, 20);
        // The default page size is 20, capped by the configured maximum, and the page number is
        // never negative.
        fuzz::check(page.size >= 1 && page.size <= maxSize && page.page >= 0, "a page outside its bounds");
        fuzz::check(page.offset() >= 0, "a page offset that is negative");
        (void)pageJson(Json::array(), 0, page);
    });

    fingerprintProperties(req);

    refusedOnlyWithHttpError([&] {
        const Body body(req.jsonObject());
        // Every field the body has is read with every reader, then the listed names too. A missing
        // name gets a null value, so the integer check is skipped.
        for (const auto& [key, value] : body.json().items())
            readField(body, key.c_str(), value);
        for (const char* key : {"plate", "vehicleId", "odometer", "liters", "date", "startTime", "active"})
            readField(body, key, body.json().contains(key) ? body.json().at(key) : Json());
    });
    return 0;
}
