#pragma once

#include "platform/file_system.h"

// Files through Qt: QStandardPaths for the folders, QSaveFile for atomic writes.
class QtFileSystem : public FileSystem
{
public:
    QtFileSystem() = default;
    // Roots both folders somewhere else (tests, portable installs).
    QtFileSystem(QString documentsPath, QString tempPath);

    QString documentsPath() const override;
    QString tempPath() const override;
    bool makePath(const QString& path) override;
    bool exists(const QString& path) const override;
    std::optional<QByteArray> readFile(const QString& path) const override;
    bool writeFile(const QString& path, const QByteArray& bytes) override;
    bool appendFile(const QString& path, const QByteArray& bytes) override;
    bool renameFile(const QString& from, const QString& to) override;
    bool removeFile(const QString& path) override;
    bool removeFolder(const QString& path) override;

private:
    QString m_documentsPath;
    QString m_tempPath;
};
