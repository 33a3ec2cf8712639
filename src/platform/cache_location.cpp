/*
 * Returns the platform's writable cache folder, or empty when Qt finds none.
 */
#include "platform/cache_location.h"

#include <QStandardPaths>

QString appCachePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}
