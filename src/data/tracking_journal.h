#pragma once

#include "models/json.h"

#include <QHash>
#include <QString>
#include <functional>
#include <list>
#include <optional>

class Clock;
class FileSystem;

// One recorded position waiting to be accepted by the server.
struct TrackingPoint
{
    // Client-made id, sent as the Idempotency-Key of every attempt.
    QString key;
    // The trip the point was recorded for (it is always sent there).
    int tripId = 0;
    Json payload;
    // The signed-in user who recorded it; only that user's session sends it. Absent in journals
    // written before points carried their author: such points go with any session.
    std::optional<int> userId;
};

// The waiting tracking points in recorded order, kept on the device as an append-only journal of
// JSON lines: {"key","tripId","point"[,"userId"]} when a point is added, {"done":key} when it left the queue.
// Each change is appended (and flushed) at once, so a crash loses at most the line being written;
// a torn last line is ignored on reading. When done lines outweigh the waiting points the journal
// is rewritten atomically with only the waiting ones. A journal that cannot be read (or holds a
// damaged line) is renamed aside to "<path>.<ms>.bad" before anything is written again; what could
// be read of it is kept. Past the cap the oldest points are dropped.
class TrackingJournal
{
public:
    // cap: past this many waiting points the oldest are dropped.
    TrackingJournal(FileSystem* files, const Clock* clock, QString path, int cap);

    // "<documents>/tracking/points.jsonl"
    static QString defaultPath(const FileSystem* files);
    const QString& path() const { return m_path; }

    // Reads the stored journal, replacing what is held in memory.
    void load();

    int cap() const { return m_cap; }
    // Drops the oldest points at once when more are waiting.
    void setCap(int cap);

    int size() const { return int(m_points.size()); }
    int count(int tripId) const { return m_perTrip.value(tripId); }
    bool isEmpty() const { return m_points.empty(); }
    // The oldest waiting point (of that trip, when given).
    std::optional<TrackingPoint> first(std::optional<int> tripId = std::nullopt) const;
    // The oldest waiting point that passes the test (of that trip, when given).
    std::optional<TrackingPoint> first(const std::function<bool(const TrackingPoint&)>& accept,
                                       std::optional<int> tripId = std::nullopt) const;
    QList<QString> keysOf(int tripId) const;

    // Adds the point at the end; answers how many of the oldest were dropped for the cap.
    int append(TrackingPoint point);
    // Takes the point out of the queue; false when it was not waiting (already dropped).
    bool remove(const QString& key);

    // False when the stored journal could not be kept aside: the queue then lives in memory only,
    // so that the unreadable file is never overwritten.
    bool isStored() const { return m_stored; }

private:
    bool appendLine(const QByteArray& line);
    void compactIfWorthIt();
    bool rewrite();
    void dropFront();
    QString badPath() const;

    FileSystem* m_files;
    const Clock* m_clock;
    QString m_path;
    int m_cap;
    std::list<TrackingPoint> m_points;
    QHash<QString, std::list<TrackingPoint>::iterator> m_byKey;
    QHash<int, int> m_perTrip;
    // Lines in the file that no longer stand for a waiting point.
    int m_deadLines = 0;
    bool m_stored = true;
    // An append failed (perhaps half-written): the next change rewrites the whole journal.
    bool m_needsRewrite = false;
};
