#pragma once

#include <QByteArray>
#include <optional>

// Photos are sent at most this wide, as JPEG of this quality (the server takes up to 10 MB).
inline constexpr int kPhotoMaxWidth = 1920;
inline constexpr int kPhotoQuality = 70;

// The picture upright (as its EXIF orientation says), no wider than maxWidth (aspect kept), encoded
// as JPEG at quality. nullopt when the bytes are not an image.
std::optional<QByteArray> preparePhoto(const QByteArray& bytes, int maxWidth = kPhotoMaxWidth,
                                       int quality = kPhotoQuality);
