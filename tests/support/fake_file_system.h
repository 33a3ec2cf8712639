#pragma once

// An in-memory file system for tests: documents and temp folders under "/fake", files in a map.

#include "platform/file_system.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class FakeFileSystem : public FileSystem
{
public:
    QString documentsPath() const override { return documents; }
    QString tempPath() const override { return temp; }
    bool makePath(const QString& path) override;
    bool exists(const QString& path) const override { return files.contains(path) || folders.contains(path); }
    std::optional<QByteArray> readFile(const QString& path) const override;
    bool writeFile(const QString& path, const QByteArray& bytes) override;
    bool appendFile(const QString& path, const QByteArray& bytes) override;
    bool renameFile(const QString& from, const QString& to) override;
    bool removeFile(const QString& path) override;
    bool removeFolder(const QString& path) override;

    QString documents = QStringLiteral("/fake/documents");
    QString temp = QStringLiteral("/fake/tmp");
    QHash<QString, QByteArray> files;
    QSet<QString> folders;
    QSet<QString> unreadable;  // files that exist but cannot be read
    bool failWrites = false;   // writeFile and appendFile fail, as on a full disk
    bool failMakePath = false;
    QStringList removed;       // paths removed, in order
};
