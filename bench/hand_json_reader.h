#pragma once

// The app's own JSON reader before it read with simdjson, kept as the yardstick of
// bench_json_read: one pass over well-formed text straight into Json values, nothing for anything
// else (where the app falls back to the library's parser).

#include "models/hex_digit.h"
#include "models/json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace HandJsonReader {

// Reads JSON text into the same value as Json::parse, several times faster for answers made of
// many records.
//
// The library's reader takes the text a character at a time, copies every character into two
// buffers (the token and the text kept for error messages), and inserts each key into its object's
// ordered map after searching the keys already there one by one. Here strings without escapes are
// copied in one piece, the members of each open object (and the items of each open array) gather in
// a buffer kept for their nesting level, and when the object closes they move into a map of exactly
// their size. A repeated key keeps its first place and takes the later value, as with the library.
//
// Only well-formed text is read here. At anything else (a syntax error, a byte-order mark, a number
// too large for a double, nesting past the limit) the reader gives up and the caller reads the text
// again with the library, which gives the value or the error exactly as before.
class FastReader
{
public:
    explicit FastReader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    std::optional<Json> read()
    {
        skipSpace();
        if (!startValue())
            return std::nullopt;
        while (m_depth > 0) {
            skipSpace();
            if (m_p == m_end)
                return std::nullopt;
            Level& level = m_levels[m_depth - 1];
            const char close = level.isObject ? '}' : ']';
            if (level.empty) {
                level.empty = false;
                if (*m_p == close) {
                    ++m_p;
                    level.isObject ? closeObject() : closeArray();
                    continue;
                }
            } else if (*m_p == close) {
                ++m_p;
                level.isObject ? closeObject() : closeArray();
                continue;
            } else if (*m_p == ',') {
                ++m_p;
                skipSpace();
            } else {
                return std::nullopt;
            }
            if (level.isObject) {
                std::string name;
                if (m_p == m_end || *m_p != '"' || !readString(name))
                    return std::nullopt;
                skipSpace();
                if (m_p == m_end || *m_p != ':')
                    return std::nullopt;
                ++m_p;
                skipSpace();
                level.members.emplace_back(std::move(name), nullptr);
            }
            // May add a level: `level` is not used after this.
            if (!startValue())
                return std::nullopt;
        }
        skipSpace();
        if (m_p != m_end)
            return std::nullopt;
        return std::move(m_root);
    }

private:
    struct Level
    {
        bool isObject = false;
        bool empty = true;
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> items;
    };

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // A scalar is read and placed; an object or array is opened.
    bool startValue()
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
        case '[':
            if (m_depth >= size_t(JsonText::kMaxNesting))
                return false;
            if (m_levels.size() <= m_depth)
                m_levels.emplace_back();
            m_levels[m_depth].isObject = *m_p == '{';
            m_levels[m_depth].empty = true;
            ++m_depth;
            ++m_p;
            return true;
        case '"': {
            std::string value;
            if (!readString(value))
                return false;
            put(Json(std::move(value)));
            return true;
        }
        case 't':
            return literal("true", Json(true));
        case 'f':
            return literal("false", Json(false));
        case 'n':
            return literal("null", Json(nullptr));
        default:
            return readNumber();
        }
    }

    bool literal(std::string_view word, Json value)
    {
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        put(std::move(value));
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool readNumber()
    {
        const char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        if (*m_p == '0')
            ++m_p;
        else
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        bool decimal = false;
        if (m_p != m_end && *m_p == '.') {
            decimal = true;
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            decimal = true;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        // As the library: whole numbers are unsigned unless negative, and one too large for its
        // integer type becomes a double.
        if (!decimal) {
            if (negative) {
                Json::number_integer_t value = 0;
                const auto [end, error] = std::from_chars(start, m_p, value);
                if (error == std::errc() && end == m_p) {
                    put(Json(value));
                    return true;
                }
            } else {
                Json::number_unsigned_t value = 0;
                const auto [end, error] = std::from_chars(start, m_p, value);
                if (error == std::errc() && end == m_p) {
                    put(Json(value));
                    return true;
                }
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_p, value);
        if (error != std::errc() || end != m_p || !std::isfinite(value))
            return false;
        put(Json(value));
        return true;
    }

    bool readHex4(uint32_t& out)
    {
        if (m_end - m_p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigitValue(m_p[i]);
            if (d < 0)
                return false;
            out = out * 16 + uint32_t(d);
        }
        m_p += 4;
        return true;
    }

    static void appendUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    // The length of the well-formed UTF-8 sequence at p (a byte of 0x80 or more), or 0.
    size_t utf8Length(const char* p) const
    {
        const auto byte = [&](size_t i) { return uint8_t(p[i]); };
        const auto cont = [&](size_t i, uint8_t lo = 0x80, uint8_t hi = 0xBF) {
            return p + i < m_end && byte(i) >= lo && byte(i) <= hi;
        };
        const uint8_t lead = byte(0);
        if (lead >= 0xC2 && lead <= 0xDF)
            return cont(1) ? 2 : 0;
        if (lead == 0xE0)
            return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            return cont(1) && cont(2) ? 3 : 0;
        if (lead == 0xED)
            return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (lead == 0xF0)
            return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (lead >= 0xF1 && lead <= 0xF3)
            return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (lead == 0xF4)
            return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    // At the opening quote; leaves m_p after the closing one.
    bool readString(std::string& out)
    {
        ++m_p;
        const char* run = m_p;
        while (m_p != m_end) {
            const auto c = uint8_t(*m_p);
            if (c == '"') {
                out.append(run, size_t(m_p - run));
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c < 0x80 && c != '\\') {
                ++m_p;
                continue;
            }
            if (c >= 0x80) {
                const size_t length = utf8Length(m_p);
                if (length == 0)
                    return false;
                m_p += length;
                continue;
            }
            out.append(run, size_t(m_p - run));
            ++m_p;
            if (m_p == m_end)
                return false;
            switch (*m_p++) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t code = 0;
                if (!readHex4(code))
                    return false;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    uint32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
            run = m_p;
        }
        return false;
    }

    void closeObject()
    {
        Level& level = m_levels[m_depth - 1];
        Json object(Json::value_t::object);
        auto& map = object.get_ref<Json::object_t&>();
        map.reserve(level.members.size());
        // A small filter on the keys' lengths and ends: only a key that may repeat an earlier one
        // is searched for.
        std::array<uint64_t, 4> seen{};
        for (auto& member : level.members) {
            const std::string& name = member.first;
            const size_t slot =
                (name.size() * 31 + (name.empty() ? 0 : uint8_t(name.back()) * 7 + uint8_t(name.front()))) & 255;
            uint64_t& word = seen[slot / 64];
            const uint64_t bit = uint64_t(1) << (slot % 64);
            if (word & bit) {
                auto earlier = std::find_if(map.begin(), map.end(), [&](const auto& m) { return m.first == name; });
                if (earlier != map.end()) {
                    earlier->second = std::move(member.second);
                    continue;
                }
            }
            word |= bit;
            // The map's own emplace would search for the key again.
            static_cast<std::vector<std::pair<const std::string, Json>>&>(map).emplace_back(std::move(member.first),
                                                                                             std::move(member.second));
        }
        level.members.clear();
        --m_depth;
        put(std::move(object));
    }

    void closeArray()
    {
        Level& level = m_levels[m_depth - 1];
        Json array(Json::value_t::array);
        auto& items = array.get_ref<Json::array_t&>();
        items.reserve(level.items.size());
        for (Json& item : level.items)
            items.push_back(std::move(item));
        level.items.clear();
        --m_depth;
        put(std::move(array));
    }

    void put(Json&& value)
    {
        if (m_depth == 0) {
            m_root = std::move(value);
            return;
        }
        Level& level = m_levels[m_depth - 1];
        if (level.isObject)
            level.members.back().second = std::move(value);
        else
            level.items.push_back(std::move(value));
    }

    const char* m_p;
    const char* m_end;
    // Levels are kept when they close, so their buffers serve the next value at that depth.
    std::vector<Level> m_levels;
    size_t m_depth = 0;
    Json m_root;
};

inline std::optional<Json> read(std::string_view text)
{
    return FastReader(text).read();
}

} // namespace HandJsonReader
