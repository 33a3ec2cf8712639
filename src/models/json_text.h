#pragma once

#include "models/json.h"

#include <string_view>

// Text from outside the application (server answers, stored values, feeds) as JSON: read with
// simdjson into the same value, and the same refusals, as the JSON library's own parser gives.
//
// Records nest a few levels deep. Copying, printing and converting JSON values recurse once per
// level, so a value nested thousands of levels deep would overflow the stack wherever it went next:
// such text is refused like text that is not JSON.
namespace JsonText {

constexpr int kMaxNesting = 64;

// Throws Json::parse_error when the text is not JSON or nests deeper than kMaxNesting.
Json parse(std::string_view text);
// As parse, but a discarded value (is_discarded()) instead of the exception.
Json parseOrDiscarded(std::string_view text);

} // namespace JsonText
