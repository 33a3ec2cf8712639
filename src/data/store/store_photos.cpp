// Photos kept for records: uploaded online, saved on the device offline.
#include "data/api_exception.h"
#include "data/store/app_store.h"

QCoro::Task<AppStore::StoredPhoto> AppStore::storePhoto(QByteArray bytes, QString fileName, QString failureText)
{
    if (!isOnline()) {
        const std::optional<QString> path = savePhotoLocally(bytes, fileName);
        if (!path || path->isEmpty())
            throw ApiException(0, failureText);
        StoredPhoto saved;
        saved.reference = *path;
        saved.onDevice = true;
        co_return saved;
    }
    QString url;
    try {
        QCoro::Task<QString> upload = uploadPhoto(std::move(bytes), std::move(fileName));
        url = co_await std::move(upload);
    } catch (const ApiException& e) {
        // A lapsed session is said as such; anything else is this photo's failure.
        if (e.statusCode() == 401 || e.statusCode() == 403)
            throw;
        url.clear();
    }
    if (url.isEmpty())
        throw ApiException(0, failureText);
    StoredPhoto uploaded;
    uploaded.reference = url;
    co_return uploaded;
}
