#include "models/json_read.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace JsonRead {

void wrongType(std::string_view key, const char* expected)
{
    std::string message = "wrong type for '";
    message.append(key);
    message.append("': expected ");
    message.append(expected);
    throw RecordFormatError(message);
}

int integerValue(const Json& v, std::string_view key)
{
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                wrongType(key, "integer in range");
            return static_cast<int>(u);
        }
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            wrongType(key, "integer in range");
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        // Some servers write whole numbers as 1000.0; a fraction is a wrong value for an integer.
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<int>::min()
            && d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    wrongType(key, "integer");
}

namespace {

struct Cursor
{
    std::string_view s;
    size_t pos = 0;

    bool atEnd() const { return pos >= s.size(); }
    char peek() const { return atEnd() ? '\0' : s[pos]; }
    bool digits(int count, int& out)
    {
        if (pos + static_cast<size_t>(count) > s.size())
            return false;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = s[pos + static_cast<size_t>(i)];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        pos += static_cast<size_t>(count);
        out = value;
        return true;
    }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++pos;
        return true;
    }
};

constexpr qint64 kMsPerDay = 86'400'000;

qint64 floorDay(qint64 msecs)
{
    return msecs >= 0 ? msecs / kMsPerDay : -((-msecs + kMsPerDay - 1) / kMsPerDay);
}

// The system zone's offset from UTC during the UTC day `day`, when it is the same the whole day; no
// value on a day the offset changes (summer time). Asking the C library for the zone costs a file
// check per call, which was a quarter of decoding a thousand records, and a day has one answer, so the
// answers are kept per thread.
std::optional<int> uniformLocalOffset(qint64 day)
{
    thread_local std::unordered_map<qint64, std::optional<int>> cache;
    if (const auto it = cache.find(day); it != cache.end())
        return it->second;
    if (cache.size() > 4096)
        cache.clear();
    const qint64 start = day * kMsPerDay;
    const int first = QDateTime::fromMSecsSinceEpoch(start, Qt::LocalTime).offsetFromUtc();
    const int last = QDateTime::fromMSecsSinceEpoch(start + kMsPerDay - 1, Qt::LocalTime).offsetFromUtc();
    const std::optional<int> offset = first == last ? std::optional<int>(first) : std::nullopt;
    cache.emplace(day, offset);
    return offset;
}

// Wall-clock milliseconds (the date and time as if they were UTC) of a date and time.
qint64 wallMSecs(const QDate& date, const QTime& time)
{
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kMsPerDay + time.msecsSinceStartOfDay();
}

// The moment `utcMSecs` as the system zone shows it. Away from summer-time changes the value carries the
// zone's fixed offset (same date, time and moment as a local-time value, without asking the zone).
QDateTime localFromUtc(qint64 utcMSecs)
{
    if (const auto offset = uniformLocalOffset(floorDay(utcMSecs)))
        return QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::OffsetFromUTC, *offset);
    return QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::LocalTime);
}

// A local wall-clock date and time (no zone in the text).
QDateTime localWallTime(const QDate& date, const QTime& time)
{
    const qint64 wall = wallMSecs(date, time);
    // The offset must be the same on both UTC days the wall time can fall on, or the guess can be off.
    const auto before = uniformLocalOffset(floorDay(wall - kMsPerDay / 2));
    const auto after = uniformLocalOffset(floorDay(wall + kMsPerDay / 2 - 1));
    if (before && after && *before == *after)
        return QDateTime::fromMSecsSinceEpoch(wall - qint64(*before) * 1000, Qt::OffsetFromUTC, *before);
    return QDateTime(date, time, Qt::LocalTime);
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(std::string_view text)
{
    Cursor c{text};
    int year = 0, month = 0, day = 0;
    if (!c.digits(4, year) || !c.accept('-') || !c.digits(2, month) || !c.accept('-') || !c.digits(2, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (c.atEnd())
        return localWallTime(date, QTime(0, 0));

    if (!c.accept('T') && !c.accept('t') && !c.accept(' '))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!c.digits(2, hour) || !c.accept(':') || !c.digits(2, minute))
        return std::nullopt;
    if (c.accept(':')) {
        if (!c.digits(2, second))
            return std::nullopt;
        if (c.accept('.') || c.accept(',')) {
            // Milliseconds from the first three digits; finer digits are dropped.
            int count = 0;
            while (!c.atEnd() && c.peek() >= '0' && c.peek() <= '9') {
                if (count < 3)
                    msec = msec * 10 + (c.peek() - '0');
                ++count;
                ++c.pos;
            }
            if (count == 0)
                return std::nullopt;
            for (int i = count; i < 3; ++i)
                msec *= 10;
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    if (c.atEnd())
        return localWallTime(date, time);

    int offsetSeconds = 0;
    if (c.accept('Z') || c.accept('z')) {
        offsetSeconds = 0;
    } else {
        const char sign = c.peek();
        if (sign != '+' && sign != '-')
            return std::nullopt;
        ++c.pos;
        int oh = 0, om = 0;
        if (!c.digits(2, oh))
            return std::nullopt;
        if (!c.atEnd()) {
            c.accept(':');
            if (!c.digits(2, om))
                return std::nullopt;
        }
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (sign == '-' ? -1 : 1);
    }
    if (!c.atEnd())
        return std::nullopt;
    return localFromUtc(wallMSecs(date, time) - qint64(offsetSeconds) * 1000);
}

namespace {

template<typename Check>
void expectKind(const Json& obj, std::string_view key, Check check, const char* expected)
{
    const Json* v = member(obj, key);
    if (v && !check(*v))
        wrongType(key, expected);
}

} // namespace

void expectInteger(const Json& obj, std::string_view key)
{
    if (const Json* v = member(obj, key))
        integerValue(*v, key);
}

void expectNumber(const Json& obj, std::string_view key)
{
    expectKind(obj, key, [](const Json& v) { return v.is_number(); }, "number");
}

void expectText(const Json& obj, std::string_view key)
{
    expectKind(obj, key, [](const Json& v) { return v.is_string(); }, "text");
}

void expectArray(const Json& obj, std::string_view key)
{
    expectKind(obj, key, [](const Json& v) { return v.is_array(); }, "list");
}

QVariantList objectList(const Json& obj, std::string_view key)
{
    const Json* v = member(obj, key);
    if (!v)
        return {};
    if (!v->is_array())
        wrongType(key, "list");
    QVariantList list;
    list.reserve(static_cast<qsizetype>(v->size()));
    for (const Json& element : *v) {
        if (!element.is_object())
            wrongType(key, "list of objects");
        list.append(toVariant(element));
    }
    return list;
}

QVariant toVariant(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QVariant();
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string&>());
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(value.size()));
        for (const Json& element : value)
            list.append(toVariant(element));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (const auto& [k, v] : value.items())
            map.insert(toQString(k), toVariant(v));
        return map;
    }
    case Json::value_t::binary:
        break;
    }
    return QVariant();
}

} // namespace JsonRead

namespace JsonWrite {

std::string isoDateTime(const QDateTime& value)
{
    // Values read by parseIsoDateTime already show the local wall clock.
    QDateTime local = value;
    if (value.timeSpec() != Qt::LocalTime) {
        const auto offset = JsonRead::uniformLocalOffset(JsonRead::floorDay(value.toMSecsSinceEpoch()));
        if (!offset || value.timeSpec() != Qt::OffsetFromUTC || *offset != value.offsetFromUtc())
            local = value.toLocalTime();
    }
    const QDate d = local.date();
    const QTime t = local.time();
    char buffer[40];
    int n = 0;
    if (t.msec() != 0)
        n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                          t.hour(), t.minute(), t.second(), t.msec());
    else
        n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                          t.minute(), t.second());
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string isoDate(const QDateTime& value)
{
    return isoDateTime(value).substr(0, 10);
}

} // namespace JsonWrite
