#include "models/json_text.h"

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

} // namespace

Json parse(std::string_view text)
{
    if (const size_t at = tooDeepAt(text); at != std::string_view::npos)
        throw Json::parse_error::create(101, at + 1, "nested too deeply", nullptr);
    return Json::parse(text.begin(), text.end());
}

Json parseOrDiscarded(std::string_view text)
{
    if (tooDeepAt(text) != std::string_view::npos)
        return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace JsonText
