#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The application's folders and file reading, writing and deletion.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // The application's documents folder (absolute, no trailing slash).
    virtual QString documentsPath() const = 0;
    // A folder for short-lived files (absolute, no trailing slash).
    virtual QString tempPath() const = 0;

    // Creates the folder with any missing parents; true when it exists afterwards.
    virtual bool makePath(const QString& path) = 0;
    virtual bool exists(const QString& path) const = 0;
    // nullopt when the file is absent or cannot be read.
    virtual std::optional<QByteArray> readFile(const QString& path) const = 0;
    // Replaces the file as a whole: readers see the old content or the new, never a part.
    virtual bool writeFile(const QString& path, const QByteArray& bytes) = 0;
    // Adds the bytes at the end of the file (creating it), flushed before answering. A failure may
    // leave part of the bytes written.
    virtual bool appendFile(const QString& path, const QByteArray& bytes) = 0;
    // Moves the file to another name in the same folder, replacing nothing: false when the target
    // exists or the move fails.
    virtual bool renameFile(const QString& from, const QString& to) = 0;
    // True when the file is gone afterwards.
    virtual bool removeFile(const QString& path) = 0;
    // Removes the folder with everything in it; true when it is gone afterwards.
    virtual bool removeFolder(const QString& path) = 0;
};
