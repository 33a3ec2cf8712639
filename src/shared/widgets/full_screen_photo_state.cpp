/*
 * Keeps the viewer's source in step with its three inputs: each setter ignores an unchanged value,
 * otherwise stores it, recomputes the address through PhotoAddress and sends one changed() for
 * every property.
 */
#include "full_screen_photo_state.h"

#include "data/offline_service.h"
#include "data/photo_address.h"
#include "platform/qt_file_system.h"

FullScreenPhotoState::FullScreenPhotoState(QObject* parent)
    : QObject(parent), m_savedPhotosFolder(QtFileSystem().documentsPath() + OfflineService::kPhotosFolder)
{
}

void FullScreenPhotoState::setReference(const QString& reference)
{
    if (reference == m_reference)
        return;
    m_reference = reference;
    update();
}

void FullScreenPhotoState::setBaseUrl(const QString& baseUrl)
{
    if (baseUrl == m_baseUrl)
        return;
    m_baseUrl = baseUrl;
    update();
}

void FullScreenPhotoState::setSavedPhotosFolder(const QString& folder)
{
    if (folder == m_savedPhotosFolder)
        return;
    m_savedPhotosFolder = folder;
    update();
}

void FullScreenPhotoState::update()
{
    // An empty base reaches PhotoAddress as no base at all, which the header describes as the
    // installation's default.
    const std::optional<QString> base = m_baseUrl.isEmpty() ? std::nullopt : std::optional<QString>(m_baseUrl);
    m_source = PhotoAddress::resolve(m_reference, base, m_savedPhotosFolder);
    Q_EMIT changed();
}
