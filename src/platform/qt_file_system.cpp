/*
 * Files through Qt. The folders come from QStandardPaths unless given at construction. Writes go
 * through QSaveFile, so a file is replaced only whole. Appends are unbuffered, and removing an
 * absent file counts as done.
 */
#include "platform/qt_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QtFileSystem::QtFileSystem(QString documentsPath, QString tempPath)
    : m_documentsPath(std::move(documentsPath)), m_tempPath(std::move(tempPath))
{
}

QString QtFileSystem::documentsPath() const
{
    if (!m_documentsPath.isEmpty())
        return m_documentsPath;
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location falls back to the app data folder.
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Trailing slashes go so callers can join with "/": "/home/u/Docs/" becomes "/home/u/Docs",
    // while "/" alone stays.
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    return path;
}

QString QtFileSystem::tempPath() const
{
    if (!m_tempPath.isEmpty())
        return m_tempPath;
    QString path = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    return path;
}

bool QtFileSystem::makePath(const QString& path)
{
    return QDir().mkpath(path);
}

bool QtFileSystem::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

std::optional<QByteArray> QtFileSystem::readFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll does not report failure itself. Without this check, a read error could return a
    // truncated array as if whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool QtFileSystem::writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels the save, leaving any existing file at path untouched; only commit
    // replaces it.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool QtFileSystem::appendFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Unbuffered: the bytes go straight to the file, with no buffer to fill for one short line.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // Unlike writeFile, a short append leaves the bytes already written in the file.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.flush();
}

bool QtFileSystem::renameFile(const QString& from, const QString& to)
{
    return QFile::rename(from, to);
}

bool QtFileSystem::removeFile(const QString& path)
{
    // An absent file counts as removed, so removing twice succeeds.
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

bool QtFileSystem::removeFolder(const QString& path)
{
    // removeRecursively follows no symbolic link out of the folder: a link is removed, not its target.
    return QDir(path).removeRecursively();
}
