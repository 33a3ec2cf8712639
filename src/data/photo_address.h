#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Which addresses the photo viewer may load: images from the web (http, https), inline images
// (data:image/...) and the photos the app itself saved in its offline photos folder. Anything else
// (other local files, qrc:, other schemes) is refused, so a record from the server cannot make the
// app read arbitrary files of the device.
namespace PhotoAddress {

// The address to load for a stored file reference, or an empty URL when it may not be loaded.
// Server-relative references ("/files/x.jpg") are resolved against baseUrl.
QUrl resolve(const QString& reference, const std::optional<QString>& baseUrl, const QString& savedPhotosFolder);

} // namespace PhotoAddress
