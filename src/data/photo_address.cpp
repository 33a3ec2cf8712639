/*
 * Decides which photo references the viewer may load. file: URLs and absolute paths are accepted
 * only when they resolve to an existing regular file inside the saved-photos folder. Everything
 * else is resolved against the server base and accepted only as http(s) with a host or as a data:
 * image.
 */
#include "data/photo_address.h"

#include "data/api_service.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The canonical path of an existing file inside the folder (symbolic links and ".." resolved), or none.
std::optional<QString> savedPhoto(const QString& path, const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist, so missing files and folders also
    // end in none below.
    if (folder.isEmpty() || path.isEmpty())
        return std::nullopt;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(path).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty())
        return std::nullopt;
    // Comparing with folder + "/" refuses the folder itself and sibling folders that share its
    // prefix. Resolved links that point outside also fail here.
    if (!canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return std::nullopt;
    if (!QFileInfo(canonicalFile).isFile())
        return std::nullopt;
    return canonicalFile;
}

} // namespace

QUrl PhotoAddress::resolve(const QString& reference, const std::optional<QString>& baseUrl,
                           const QString& savedPhotosFolder)
{
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        return {};

    if (ref.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(ref);
        // A file URL naming a host refers to another machine and is refused.
        if (!url.isLocalFile() || !url.host().isEmpty())
            return {};
        const auto file = savedPhoto(url.toLocalFile(), savedPhotosFolder);
        return file ? QUrl::fromLocalFile(*file) : QUrl();
    }
    // A photo saved while offline is referenced by its absolute path.
    if (QDir::isAbsolutePath(ref) && !savedPhotosFolder.isEmpty()) {
        // An absolute path outside the folder does not return here; it falls through to the web
        // rules below, where it is refused unless it resolves to an allowed URL.
        if (const auto file = savedPhoto(ref, savedPhotosFolder))
            return QUrl::fromLocalFile(*file);
    }

    // StrictMode makes a malformed address invalid instead of being repaired.
    const QUrl url(ApiService::resolveFileUrl(ref, baseUrl), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // An http address without a host, such as "http:/x", is refused.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("data") && url.path().startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        return url;
    return {};
}
