#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The version feed is signed with Ed25519: the signature covers the feed's exact bytes as served and
// is published beside it, as the base64 text of the 64-byte signature in "<feed address>.sig". The
// application holds the publisher's public key (a setting, base64 of the 32-byte key).
namespace UpdateSignature {

// The address of a feed's signature.
QUrl signatureUrl(const QUrl& feedUrl);

// Whether signatureText (base64, surrounding blanks ignored) is publicKey's signature of the exact
// bytes of feed. False for a malformed key or signature.
bool verify(const QByteArray& feed, const QByteArray& signatureText, const QString& publicKey);

// Whether the update may be fetched from url: https, or plain http to this machine only (a feed or
// installer served locally for a demonstration or a test).
bool isTrustedAddress(const QUrl& url);

} // namespace UpdateSignature
