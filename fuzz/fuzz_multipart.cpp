// An upload body with its content type (the input's first line). Parts found must lie inside the
// body, and the parts written back into a body of their own read back as the same parts.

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

    // Written the way a client writes them (under a boundary none of the parts contains, names
    // that need no escaping), the parts read back unchanged.
    const QByteArray boundary = "fuzz-boundary-7d1c";
    QByteArray written;
    for (const MultipartPart& part : *parts) {
        for (const QByteArray& text : {part.name, part.fileName, part.contentType}) {
            if (text.contains('"') || text.contains('\r') || text.contains('\n') || text.contains(';') || text.contains('='))
                return 0;
        }
        if (part.data.contains(boundary))
            return 0;
        written += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + '"';
        if (!part.fileName.isEmpty())
            written += "; filename=\"" + part.fileName + '"';
        written += "\r\n";
        if (!part.contentType.isEmpty())
            written += "Content-Type: " + part.contentType + "\r\n";
        written += "\r\n" + part.data + "\r\n";
    }
    written += "--" + boundary + "--\r\n";
    const auto read = parseMultipart("multipart/form-data; boundary=" + boundary, written);
    fuzz::check(read && read->size() == parts->size(), "written parts read back as another number of parts");
    for (size_t i = 0; i < parts->size(); ++i) {
        const MultipartPart& a = (*parts)[i];
        const MultipartPart& b = (*read)[i];
        fuzz::check(a.name == b.name && a.fileName == b.fileName && a.contentType == b.contentType && a.data == b.data,
                    "a written part read back changed");
    }
    return 0;
}
