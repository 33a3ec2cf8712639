/*
 * Checks the version feed's Ed25519 detached signature with libsodium and decides which addresses
 * a feed or installer may come from. signatureUrl derives the signature's address from the feed's
 * address. verify decodes the base64 key and signature, checks their exact sizes, then asks
 * libsodium. isTrustedAddress admits https, and plain http only to a loopback host.
 */
#include "data/update_signature.h"

#include <QHostAddress>

#include <sodium.h>

namespace UpdateSignature {

QUrl signatureUrl(const QUrl& feedUrl)
{
    QUrl url = feedUrl;
    url.setPath(feedUrl.path() + QStringLiteral(".sig"));
    return url;
}

bool verify(const QByteArray& feed, const QByteArray& signatureText, const QString& publicKey)
{
    // libsodium must be initialised before any call; if that fails, no signature is believed.
    if (sodium_init() < 0)
        return false;
    const QByteArray::FromBase64Result key =
        QByteArray::fromBase64Encoding(publicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray::FromBase64Result signature =
        QByteArray::fromBase64Encoding(signatureText.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict base64 decoding plus exact lengths reject a malformed key or signature before
    // libsodium reads its fixed-size buffers.
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES || !signature
        || signature.decoded.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
                                       reinterpret_cast<const unsigned char*>(feed.constData()), size_t(feed.size()),
                                       reinterpret_cast<const unsigned char*>(key.decoded.constData()))
        == 0;
}

bool isTrustedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace UpdateSignature
