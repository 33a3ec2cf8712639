/*
 * Keeps files in a path-to-bytes map and folders in a set. Every write checks the set for the
 * path's parent folder, so a test must create folders with makePath first. Test flags can make
 * writes or folder creation fail, and paths in the unreadable set exist but read as nothing.
 * Removals add each deleted file path to the removed list, in the order they happen.
 */
#include "fake_file_system.h"

bool FakeFileSystem::makePath(const QString& path)
{
    if (failMakePath)
        return false;
    folders.insert(path);
    return true;
}

std::optional<QByteArray> FakeFileSystem::readFile(const QString& path) const
{
    if (unreadable.contains(path))
        return std::nullopt;
    const auto it = files.constFind(path);
    if (it == files.constEnd())
        return std::nullopt;
    return *it;
}

bool FakeFileSystem::writeFile(const QString& path, const QByteArray& bytes)
{
    if (failWrites)
        return false;
    // The parent is everything before the last slash: /fake/tmp/a.bin needs /fake/tmp in the
    // folder set.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (!folders.contains(folder))
        return false;
    files.insert(path, bytes);
    return true;
}

bool FakeFileSystem::appendFile(const QString& path, const QByteArray& bytes)
{
    if (failWrites)
        return false;
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (!folders.contains(folder))
        return false;
    // operator[] creates an empty entry for a new file, so appending to a missing file writes it
    // whole.
    files[path].append(bytes);
    return true;
}

bool FakeFileSystem::renameFile(const QString& from, const QString& to)
{
    // Fails without any change when the source is missing or the target is taken, so a rename
    // never overwrites. The unreadable mark then moves along with the file.
    if (!files.contains(from) || files.contains(to))
        return false;
    files.insert(to, files.take(from));
    if (unreadable.remove(from))
        unreadable.insert(to);
    return true;
}

bool FakeFileSystem::removeFile(const QString& path)
{
    // Recorded even when no such file exists, and the answer is true either way.
    removed.append(path);
    files.remove(path);
    return true;
}

bool FakeFileSystem::removeFolder(const QString& path)
{
    // The trailing slash keeps siblings out: removing /fake/tmp/a leaves /fake/tmp/ab and its
    // files.
    const QString inside = path + QLatin1Char('/');
    for (auto it = files.begin(); it != files.end();) {
        if (it.key().startsWith(inside)) {
            removed.append(it.key());
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = folders.begin(); it != folders.end();) {
        if (*it == path || it->startsWith(inside))
            it = folders.erase(it);
        else
            ++it;
    }
    return true;
}
