#include "models/json_text.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace JsonText {

namespace {

// The offset of the bracket that opens one level too many, or npos.
size_t tooDeepAt(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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
            if (++depth > kMaxNesting)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Whether the text may hold the integer -0, which the library keeps as a signed integer while
// simdjson gives the same 0 as for "0". Dates ("2026-05-01") have "-0" followed by a digit and do
// not count; a "-0" inside a string merely sends the text the slower way.
bool mayHoldNegativeZero(std::string_view text)
{
    for (size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
        if (at + 2 == text.size())
            return true;
        const char next = text[at + 2];
        if (next == ',' || next == ']' || next == '}' || next == ' ' || next == '\n' || next == '\r' || next == '\t')
            return true;
    }
    return false;
}

// simdjson's document into the same Json value as the library's parser gives: keys in their order,
// a repeated key keeping its first place and taking the later value, whole numbers unsigned unless
// negative. Recursion is bounded by the nesting limit simdjson enforced.
Json toJson(simdjson::dom::element element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT: {
        Json object(Json::value_t::object);
        // The map's own emplace would search for every key again.
        auto& members =
            static_cast<std::vector<std::pair<const std::string, Json>>&>(object.get_ref<Json::object_t&>());
        const simdjson::dom::object fields = element.get_object().value_unsafe();
        members.reserve(fields.size());
        // A small filter on the keys' lengths and ends: only a key that may repeat an earlier one is
        // searched for.
        std::array<uint64_t, 4> seen{};
        for (const simdjson::dom::key_value_pair field : fields) {
            const std::string_view name = field.key;
            const size_t slot =
                (name.size() * 31 + (name.empty() ? 0 : uint8_t(name.back()) * 7 + uint8_t(name.front()))) & 255;
            uint64_t& word = seen[slot / 64];
            const uint64_t bit = uint64_t(1) << (slot % 64);
            if (word & bit) {
                const auto earlier =
                    std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
                if (earlier != members.end()) {
                    earlier->second = toJson(field.value);
                    continue;
                }
            }
            word |= bit;
            members.emplace_back(std::string(name), toJson(field.value));
        }
        return object;
    }
    case Type::ARRAY: {
        Json array(Json::value_t::array);
        auto& items = array.get_ref<Json::array_t&>();
        const simdjson::dom::array values = element.get_array().value_unsafe();
        items.reserve(values.size());
        for (const simdjson::dom::element value : values)
            items.push_back(toJson(value));
        return array;
    }
    case Type::STRING:
        return Json(std::string(element.get_string().value_unsafe()));
    case Type::INT64: {
        const int64_t value = element.get_int64().value_unsafe();
        return value < 0 ? Json(Json::number_integer_t(value)) : Json(Json::number_unsigned_t(value));
    }
    case Type::UINT64:
        return Json(Json::number_unsigned_t(element.get_uint64().value_unsafe()));
    case Type::DOUBLE:
        return Json(element.get_double().value_unsafe());
    case Type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

// Well-formed text read with simdjson. Anything else (a syntax error, invalid UTF-8, a byte-order
// mark, an integer too large for 64 bits, nesting past the limit) gives nothing, and the caller
// reads the text again with the library, which gives the value or the error exactly as it always
// did.
std::optional<Json> readWellFormed(std::string_view text)
{
    if (mayHoldNegativeZero(text))
        return std::nullopt;
    // A parser per text: answers are read on worker threads too, and a parser kept alive would keep
    // buffers the size of the largest answer ever read.
    simdjson::dom::parser parser;
    // simdjson counts the document itself as a level.
    if (parser.allocate(text.size(), size_t(kMaxNesting) + 1) != simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return toJson(root);
}

} // namespace

Json parse(std::string_view text)
{
    if (std::optional<Json> value = readWellFormed(text))
        return std::move(*value);
    if (const size_t at = tooDeepAt(text); at != std::string_view::npos)
        throw Json::parse_error::create(101, at + 1, "nested too deeply", nullptr);
    return Json::parse(text.begin(), text.end());
}

Json parseOrDiscarded(std::string_view text)
{
    if (std::optional<Json> value = readWellFormed(text))
        return std::move(*value);
    if (tooDeepAt(text) != std::string_view::npos)
        return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace JsonText
