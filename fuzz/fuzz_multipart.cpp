// An upload body with its content type (the input's first line). Parts found must lie inside the
// body, and the same body under the same boundary reads the same way every time.

#include "fuzz_support.h"

#include "http.h"

using namespace veloma::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw = fuzz::bytes(data, size);
    const qsizetype cut = raw.indexOf('\n');
    if (cut < 0)
        return 0;
    const QByteArray contentType = raw.left(cut);
    const QByteArray body = raw.mid(cut + 1);
    const auto parts = parseMultipart(contentType, body);
    if (!parts)
        return 0;
    qsizetype total = 0;
    for (const MultipartPart& part : *parts) {
        fuzz::check(body.contains(part.data), "a part's data that is not in the body");
        total += part.data.size();
    }
    fuzz::check(total <= body.size(), "parts larger than the body");
    const auto again = parseMultipart(contentType, body);
    fuzz::check(again && again->size() == parts->size(), "the same body read two ways");
    return 0;
}
