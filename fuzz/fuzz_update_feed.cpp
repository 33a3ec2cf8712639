// The version feed as any server could publish it, and the version comparison it relies on.
// An update is offered only for a newer version with a web download address.

#include "fuzz_support.h"

#include "data/update_service.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzz::bytes(data, size);
    const QString installed = QStringLiteral("1.0.0");
    if (const auto info = UpdateService::readFeed(text, installed)) {
        const auto order = UpdateService::compareVersions(info->version(), installed);
        fuzz::check(order && *order > 0, "an update was offered for a version that is not newer");
        const QString scheme = QUrl(info->downloadUrl()).scheme().toLower();
        fuzz::check(scheme == QLatin1String("https") || scheme == QLatin1String("http"),
                    "an update was offered with a download address that is not a web address");
        fuzz::check(!info->size() || *info->size() >= 0, "an update was offered with a negative size");
    }

    // The input's first line against the rest, both ways round.
    const qsizetype cut = text.indexOf('\n');
    const QString a = QString::fromUtf8(text.left(cut < 0 ? text.size() : cut));
    const QString b = cut < 0 ? QString() : QString::fromUtf8(text.mid(cut + 1));
    const auto ab = UpdateService::compareVersions(a, b);
    const auto ba = UpdateService::compareVersions(b, a);
    fuzz::check(ab.has_value() == ba.has_value(), "versions compare one way but not the other");
    if (ab)
        fuzz::check(*ab == -*ba, "version order is not antisymmetric");
    if (const auto self = UpdateService::compareVersions(a, a))
        fuzz::check(*self == 0, "a version differs from itself");
    return 0;
}
