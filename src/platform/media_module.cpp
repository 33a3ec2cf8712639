#include "platform/media_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace {

using CreateFunction = QObject* (*)(const char*, QObject*);

// Next to the executable (the app and its build tree), then where this build put it (tests and
// tools run from other folders of the build tree).
QStringList candidates()
{
    const QString file = QStringLiteral("libveloma_media.so");
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(file);
#ifdef VELOMA_MEDIA_MODULE_DIR
    paths << QDir(QStringLiteral(VELOMA_MEDIA_MODULE_DIR)).filePath(file);
#endif
    return paths;
}

CreateFunction loadModule()
{
    // Loaded once, and never unloaded: objects of the module may live until the app ends.
    static QMutex mutex;
    static bool tried = false;
    static CreateFunction create = nullptr;
    const QMutexLocker lock(&mutex);
    if (tried)
        return create;
    tried = true;
    QStringList errors;
    for (const QString& path : candidates()) {
        if (!QFile::exists(path))
            continue;
        // The library stays loaded when this object goes (only unload() would unload it).
        QLibrary library(path);
        create = reinterpret_cast<CreateFunction>(library.resolve("veloma_media_create"));
        if (create)
            return create;
        errors << library.errorString();
    }
    qWarning("sound and camera unavailable: %s",
             errors.isEmpty() ? "libveloma_media.so not found" : qPrintable(errors.join(QStringLiteral("; "))));
    return nullptr;
}

} // namespace

QObject* MediaModule::create(QByteArrayView kind, QObject* parent)
{
    const CreateFunction create = loadModule();
    return create ? create(kind.toByteArray().constData(), parent) : nullptr;
}
