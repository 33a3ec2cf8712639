#include "json_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace veloma::server {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
int utf8SequenceLength(const unsigned char* s, qsizetype i, qsizetype n)
{
    const unsigned char c = s[i];
    auto cont = [&](qsizetype k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        const unsigned char c1 = s[i + 1];
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        const unsigned char c1 = s[i + 1];
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

JsonWriter::JsonWriter(qsizetype reserve)
{
    m_out.resize(std::max<qsizetype>(reserve, 256));
    m_data = m_out.data();
}

void JsonWriter::grow(qsizetype n)
{
    m_out.resize(std::max(m_out.size() * 2, m_size + n));
    m_data = m_out.data();
}

QByteArray JsonWriter::take()
{
    m_out.truncate(m_size);
    m_data = nullptr;
    m_size = 0;
    return std::move(m_out);
}

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            put(',');
        m_first.back() = false;
    }
}

void JsonWriter::beginObject()
{
    separate();
    put('{');
    m_first.push_back(true);
}

void JsonWriter::endObject()
{
    m_first.pop_back();
    put('}');
}

void JsonWriter::beginArray()
{
    separate();
    put('[');
    m_first.push_back(true);
}

void JsonWriter::endArray()
{
    m_first.pop_back();
    put(']');
}

JsonWriter& JsonWriter::key(const char* name)
{
    separate();
    const auto n = qsizetype(std::strlen(name));
    char* p = reserveMore(n + 3);
    p[0] = '"';
    std::memcpy(p + 1, name, size_t(n));
    p[n + 1] = '"';
    p[n + 2] = ':';
    m_size += n + 3;
    m_afterKey = true;
    return *this;
}

void JsonWriter::value(qint64 v)
{
    separate();
    char* p = reserveMore(24);
    m_size += std::to_chars(p, p + 24, v).ptr - p;
}

void JsonWriter::value(double v)
{
    separate();
    if (!std::isfinite(v)) {
        put("null", 4);
        return;
    }
    // The tree's own shortest round-trip form ("5.0", "0.1", "1e+21"), so both paths agree.
    char* p = reserveMore(64);
    m_size += nlohmann::detail::to_chars(p, p + 64, v) - p;
}

void JsonWriter::value(bool v)
{
    separate();
    if (v)
        put("true", 4);
    else
        put("false", 5);
}

void JsonWriter::null()
{
    separate();
    put("null", 4);
}

void JsonWriter::raw(QByteArrayView json)
{
    separate();
    put(json.data(), json.size());
}

void JsonWriter::text(QByteArrayView utf8)
{
    separate();
    escape(utf8);
}

void JsonWriter::text(const QString& v)
{
    text(QByteArrayView(v.toUtf8()));
}

void JsonWriter::escape(QByteArrayView utf8)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    const qsizetype start = m_size;
    put('"');
    qsizetype run = 0;   // start of the bytes copied as they are
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const int len = utf8SequenceLength(s, i, n);
            if (len == 0) {
                // Broken UTF-8 is rare enough to hand to the tree's own replacement rules whole.
                m_size = start;
                const std::string text(utf8.data(), size_t(n));
                const std::string dumped = nlohmann::ordered_json(text).dump(
                    -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
                put(dumped.data(), qsizetype(dumped.size()));
                return;
            }
            i += len;
            continue;
        }
        put(reinterpret_cast<const char*>(s + run), i - run);
        switch (c) {
        case '"': put("\\\"", 2); break;
        case '\\': put("\\\\", 2); break;
        case '\b': put("\\b", 2); break;
        case '\f': put("\\f", 2); break;
        case '\n': put("\\n", 2); break;
        case '\r': put("\\r", 2); break;
        case '\t': put("\\t", 2); break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            put(esc, 6);
        }
        }
        ++i;
        run = i;
    }
    put(reinterpret_cast<const char*>(s + run), n - run);
    put('"');
}

} // namespace veloma::server
