/*
 * Keeps the waiting tracking points in memory as a list in recorded order, with an index by key
 * and counts per trip, and mirrors each change into a JSON-lines file through FileSystem. load
 * rebuilds all three by replaying the file. append and remove update them and add one line each.
 * rewrite replaces the file with the waiting points only. m_deadLines decides when compaction pays
 * off. m_needsRewrite turns the next append into a full rewrite, and m_stored false stops every
 * file write.
 */
#include "data/tracking_journal.h"

#include "platform/clock.h"
#include "platform/file_system.h"

#include <QDateTime>

namespace {

// Below this many dead lines a rewrite is not worth its cost.
constexpr int kMinDeadLines = 256;

// Passing the key through Json gives it escaped quotes. The trailing newline is what makes load
// treat the line as complete.
QByteArray addLine(const TrackingPoint& point)
{
    // Spelled out so that the payload is not copied into a new document for every line.
    const std::string line = "{\"key\":" + Json(toStdString(point.key)).dump() + ",\"tripId\":"
                             + std::to_string(point.tripId) + ",\"point\":" + point.payload.dump()
                             + (point.userId ? ",\"userId\":" + std::to_string(*point.userId) : std::string()) + "}\n";
    return QByteArray::fromStdString(line);
}

QByteArray doneLine(const QString& key)
{
    Json line;
    line["done"] = toStdString(key);
    return QByteArray::fromStdString(line.dump()) + '\n';
}

} // namespace

// A cap below 1 is raised to 1, so the newest point is always kept.
TrackingJournal::TrackingJournal(FileSystem* files, const Clock* clock, QString path, int cap)
    : m_files(files), m_clock(clock), m_path(std::move(path)), m_cap(qMax(1, cap))
{
}

QString TrackingJournal::defaultPath(const FileSystem* files)
{
    return files->documentsPath() + QStringLiteral("/tracking/points.jsonl");
}

QString TrackingJournal::badPath() const
{
    const qint64 ms = m_clock ? m_clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    return m_path + QLatin1Char('.') + QString::number(ms) + QStringLiteral(".bad");
}

void TrackingJournal::load()
{
    // Everything is reset first, so a missing file system or a missing file leaves an empty queue.
    m_points.clear();
    m_byKey.clear();
    m_perTrip.clear();
    m_deadLines = 0;
    m_stored = true;
    m_needsRewrite = false;
    // Without a file system the queue lives in memory only.
    if (!m_files) {
        m_stored = false;
        return;
    }
    // The directory is made even when no file exists yet, so that the first append has a place to
    // go.
    m_files->makePath(m_path.left(m_path.lastIndexOf(QLatin1Char('/'))));
    if (!m_files->exists(m_path))
        return;

    const std::optional<QByteArray> bytes = m_files->readFile(m_path);
    bool damaged = !bytes;
    bool rewriteNeeded = false;
    int lines = 0;
    if (bytes) {
        // A file that ends with a newline splits into an empty last part, which is skipped. Only a
        // last part without a newline counts as torn.
        const QList<QByteArray> parts = bytes->split('\n');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QByteArray& text = parts[i];
            if (text.isEmpty())
                continue;
            // A torn tail forces a rewrite but does not mark the file damaged, so the file is not
            // renamed aside.
            if (i == parts.size() - 1) {
                // No newline after it: the write was cut short.
                rewriteNeeded = true;
                break;
            }
            // Lines are counted before parsing, so damaged lines end up among the dead ones too.
            ++lines;
            const Json line = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
            if (line.is_discarded() || !line.is_object()) {
                damaged = true;
                continue;
            }
            // A done line for an unknown key, such as one already dropped, is ignored but still
            // counts as a line.
            if (const auto done = line.find("done"); done != line.end()) {
                if (!done->is_string()) {
                    damaged = true;
                    continue;
                }
                const auto found = m_byKey.find(toQString(done->get<std::string>()));
                if (found != m_byKey.end()) {
                    const int trip = found.value()->tripId;
                    if (--m_perTrip[trip] == 0)
                        m_perTrip.remove(trip);
                    m_points.erase(found.value());
                    m_byKey.erase(found);
                }
                continue;
            }
            const auto key = line.find("key");
            const auto trip = line.find("tripId");
            const auto point = line.find("point");
            if (key == line.end() || !key->is_string() || trip == line.end() || !trip->is_number_integer()
                || point == line.end() || !point->is_object()) {
                damaged = true;
                continue;
            }
            const auto user = line.find("userId");
            if (user != line.end() && !user->is_number_integer()) {
                damaged = true;
                continue;
            }
            TrackingPoint p{toQString(key->get<std::string>()), trip->get<int>(), *point,
                            user != line.end() ? std::optional<int>(user->get<int>()) : std::nullopt};
            // Empty or repeated keys are skipped, so the first add line for a key wins.
            if (p.key.isEmpty() || m_byKey.contains(p.key))
                continue;
            ++m_perTrip[p.tripId];
            m_points.push_back(std::move(p));
            m_byKey.insert(m_points.back().key, std::prev(m_points.end()));
        }
    }
    // Every counted line that is not a waiting point is dead. For example, 10 add lines, 4 done
    // lines for them and 1 damaged line give 15 lines and 6 points, so 9 lines are dead.
    m_deadLines = lines - size();
    while (size() > m_cap) {
        dropFront();
        rewriteNeeded = true;
    }

    // The unreadable original is renamed before anything is written. If the rename fails, m_stored
    // goes false, so the file is never overwritten.
    if (damaged) {
        // Kept for whoever looks into it; never overwritten.
        if (!m_files->renameFile(m_path, badPath())) {
            m_stored = false;
            return;
        }
        rewrite();
    } else if (rewriteNeeded) {
        rewrite();
    } else {
        compactIfWorthIt();
    }
}

// Points dropped here are cleared by a rewrite, not by done lines.
void TrackingJournal::setCap(int cap)
{
    m_cap = qMax(1, cap);
    bool dropped = false;
    while (size() > m_cap) {
        dropFront();
        dropped = true;
    }
    if (dropped)
        rewrite();
}

std::optional<TrackingPoint> TrackingJournal::first(std::optional<int> tripId) const
{
    for (const TrackingPoint& p : m_points) {
        if (!tripId || p.tripId == *tripId)
            return p;
    }
    return std::nullopt;
}

std::optional<TrackingPoint> TrackingJournal::first(const std::function<bool(const TrackingPoint&)>& accept,
                                                   std::optional<int> tripId) const
{
    for (const TrackingPoint& p : m_points) {
        if ((!tripId || p.tripId == *tripId) && accept(p))
            return p;
    }
    return std::nullopt;
}

QList<QString> TrackingJournal::keysOf(int tripId) const
{
    QList<QString> keys;
    for (const TrackingPoint& p : m_points) {
        if (p.tripId == tripId)
            keys.append(p.key);
    }
    return keys;
}

// The add line is written before any done lines for dropped points, so replaying the file gives
// the same queue.
int TrackingJournal::append(TrackingPoint point)
{
    ++m_perTrip[point.tripId];
    m_points.push_back(std::move(point));
    const TrackingPoint& added = m_points.back();
    m_byKey.insert(added.key, std::prev(m_points.end()));
    appendLine(addLine(added));

    int dropped = 0;
    // With cap 3 and 3 points waiting, the add makes 4; the oldest is dropped and 1 is returned.
    while (size() > m_cap) {
        const QString key = m_points.front().key;
        dropFront();
        appendLine(doneLine(key));
        ++dropped;
    }
    compactIfWorthIt();
    return dropped;
}

bool TrackingJournal::remove(const QString& key)
{
    const auto found = m_byKey.find(key);
    if (found == m_byKey.end())
        return false;
    const int trip = found.value()->tripId;
    if (--m_perTrip[trip] == 0)
        m_perTrip.remove(trip);
    m_points.erase(found.value());
    m_byKey.erase(found);
    // Both the point's add line and the new done line are now dead, so the count goes up by 2.
    m_deadLines += 2;
    appendLine(doneLine(key));
    compactIfWorthIt();
    return true;
}

void TrackingJournal::dropFront()
{
    // Callers make sure the list is not empty. The caller also writes the done line or rewrites
    // the file.
    const TrackingPoint& oldest = m_points.front();
    if (--m_perTrip[oldest.tripId] == 0)
        m_perTrip.remove(oldest.tripId);
    m_byKey.remove(oldest.key);
    m_points.pop_front();
    m_deadLines += 2;
}

// After a failed append the file may end in a partial line, so later changes rebuild the whole
// file from memory instead of appending after it.
bool TrackingJournal::appendLine(const QByteArray& line)
{
    if (!m_stored)
        return false;
    if (m_needsRewrite)
        return rewrite();
    if (m_files->appendFile(m_path, line))
        return true;
    m_needsRewrite = true;
    return false;
}

void TrackingJournal::compactIfWorthIt()
{
    // A rewrite happens only when dead lines reach the minimum and also outnumber the waiting
    // points.
    if (m_stored && m_deadLines >= kMinDeadLines && m_deadLines > size())
        rewrite();
}

// On failure the flag stays set, so the next appendLine tries the rewrite again. On success every
// line in the file stands for a waiting point, so the dead count goes back to 0.
bool TrackingJournal::rewrite()
{
    if (!m_stored)
        return false;
    QByteArray bytes;
    for (const TrackingPoint& p : m_points)
        bytes += addLine(p);
    if (!m_files->writeFile(m_path, bytes)) {
        m_needsRewrite = true;
        return false;
    }
    m_needsRewrite = false;
    m_deadLines = 0;
    return true;
}
