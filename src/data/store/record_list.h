#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <concepts>
#include <optional>

// The identity of a record inside a list: the server's id as text, or the client-made id of a
// queued item. Empty means "no identity" (never matched, so always removed and re-inserted).
template<typename T>
QString recordKey(const T& record)
    requires requires { record.id(); }
{
    const std::optional<int> id = record.id();
    return id ? QString::number(*id) : QString();
}

template<typename T>
QString recordKey(const T& record)
    requires(!requires { record.id(); }) && requires { record.clientId(); }
{
    return record.clientId();
}

// Rows made for a view (a card's label-value lines) name their own key.
template<typename T>
QString recordKey(const T& record)
    requires(!requires { record.id(); }) && (!requires { record.clientId(); }) && requires { record.key(); }
{
    return record.key();
}

// Untyped face of a RecordList: the row signals a list model forwards and the per-row values it
// reads. The signals follow QAbstractItemModel's begin/end pairs so a model can pass them on as they
// come, keeping selection and scroll position.
class RecordListBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual qsizetype count() const = 0;
    // The row's record as a QVariant holding the gadget.
    virtual QVariant recordAt(qsizetype row) const = 0;
    // The gadget's meta-object (its properties become the model's roles).
    virtual const QMetaObject* recordMetaObject() const = 0;
    // A property of the row's record, read without copying the record into a QVariant.
    virtual QVariant propertyAt(qsizetype row, int propertyIndex) const = 0;
    virtual QString keyAt(qsizetype row) const = 0;

Q_SIGNALS:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    // One row moves from `from` to stand before the row now at `to` (QAbstractItemModel's rule).
    void rowAboutToBeMoved(int from, int to);
    void rowMoved();
    void rowsChanged(int first, int last);
    // Sent once after every change of the list, whatever its rows did.
    void changed();
};

// A list of immutable records held by the store: replaced whole by loads, changed one element at a
// time by operations. Whole replacements are applied as the smallest set of row changes matched by
// key, so a 30 s poll that brings back the same list sends nothing and one changed record sends one
// row change.
template<typename T>
class RecordList final : public RecordListBase
{
public:
    using RecordListBase::RecordListBase;

    const QList<T>& items() const { return m_items; }
    operator const QList<T>&() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const T& at(qsizetype row) const { return m_items.at(row); }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }
    auto cbegin() const { return m_items.cbegin(); }
    auto cend() const { return m_items.cend(); }

    qsizetype indexOfKey(const QString& key) const
    {
        if (key.isEmpty())
            return -1;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (recordKey(m_items.at(i)) == key)
                return i;
        }
        return -1;
    }
    qsizetype indexOfId(int id) const { return indexOfKey(QString::number(id)); }
    std::optional<T> findById(int id) const
    {
        const qsizetype i = indexOfId(id);
        return i < 0 ? std::nullopt : std::optional<T>(m_items.at(i));
    }
    template<typename Pred>
    std::optional<T> findIf(Pred pred) const
    {
        const auto it = std::find_if(m_items.cbegin(), m_items.cend(), pred);
        return it == m_items.cend() ? std::nullopt : std::optional<T>(*it);
    }

    // Makes the list equal to `next` with row-level signals (removals, moves, insertions, changes).
    void replaceAll(QList<T> next)
    {
        if (next == m_items)
            return;
        // Where each key first stands in `next`: the row that keeps an old record of that key.
        QHash<QString, qsizetype> firstIndex;
        firstIndex.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i) {
            const QString key = recordKey(next.at(i));
            if (!key.isEmpty() && !firstIndex.contains(key))
                firstIndex.insert(key, i);
        }

        // Rows that stay: a key still wanted, first copy only. The others leave, last to first, in runs.
        QList<bool> keep(m_items.size(), false);
        QList<qsizetype> target; // for each staying row, in list order: its index in `next`
        {
            QSet<QString> seen;
            for (qsizetype i = 0; i < m_items.size(); ++i) {
                const QString key = recordKey(m_items.at(i));
                const auto it = firstIndex.constFind(key);
                if (it != firstIndex.cend() && !seen.contains(key)) {
                    keep[i] = true;
                    seen.insert(key);
                    target.append(*it);
                }
            }
        }
        for (qsizetype i = m_items.size() - 1; i >= 0;) {
            if (keep.at(i)) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !keep.at(first - 1))
                --first;
            Q_EMIT rowsAboutToBeRemoved(int(first), int(i));
            m_items.remove(first, i - first + 1);
            Q_EMIT rowsRemoved();
            i = first - 1;
        }

        reorderStaying(target);

        // The staying rows are now in the order of `next`: the other records go in between, in runs,
        // and the staying ones take their new values, announced in runs of changed rows.
        QList<bool> staying(next.size(), false);
        for (const qsizetype t : std::as_const(target))
            staying[t] = true;
        qsizetype changedFirst = -1;
        const auto announceChanged = [&](qsizetype end) {
            if (changedFirst >= 0)
                Q_EMIT rowsChanged(int(changedFirst), int(end - 1));
            changedFirst = -1;
        };
        for (qsizetype i = 0; i < next.size();) {
            if (staying.at(i)) {
                if (m_items.at(i) == next.at(i)) {
                    announceChanged(i);
                } else {
                    m_items[i] = std::move(next[i]);
                    if (changedFirst < 0)
                        changedFirst = i;
                }
                ++i;
                continue;
            }
            announceChanged(i);
            qsizetype end = i + 1;
            while (end < next.size() && !staying.at(end))
                ++end;
            Q_EMIT rowsAboutToBeInserted(int(i), int(end - 1));
            for (qsizetype j = i; j < end; ++j)
                m_items.insert(j, std::move(next[j]));
            Q_EMIT rowsInserted();
            i = end;
        }
        announceChanged(next.size());
        Q_ASSERT(m_items.size() == next.size());
        Q_EMIT changed();
    }

    // Replaces the element with the record's key; false (and no signal) when none has it.
    bool replace(const T& record)
    {
        const qsizetype i = indexOfKey(recordKey(record));
        if (i < 0)
            return false;
        if (!(m_items.at(i) == record)) {
            m_items[i] = record;
            Q_EMIT rowsChanged(int(i), int(i));
            Q_EMIT changed();
        }
        return true;
    }
    void prepend(const T& record) { insertAt(0, record); }
    // Appends the records as one run of inserted rows (nothing, and no signal, when empty).
    void appendAll(QList<T> records)
    {
        if (records.isEmpty())
            return;
        const qsizetype first = m_items.size();
        Q_EMIT rowsAboutToBeInserted(int(first), int(first + records.size() - 1));
        m_items.append(std::move(records));
        Q_EMIT rowsInserted();
        Q_EMIT changed();
    }
    void append(const T& record) { insertAt(m_items.size(), record); }
    void removeAt(qsizetype row)
    {
        Q_EMIT rowsAboutToBeRemoved(int(row), int(row));
        m_items.remove(row);
        Q_EMIT rowsRemoved();
        Q_EMIT changed();
    }

    qsizetype count() const override { return m_items.size(); }
    QVariant recordAt(qsizetype row) const override { return QVariant::fromValue(m_items.at(row)); }
    const QMetaObject* recordMetaObject() const override { return &T::staticMetaObject; }
    QVariant propertyAt(qsizetype row, int propertyIndex) const override
    {
        return T::staticMetaObject.property(propertyIndex).readOnGadget(&m_items.at(row));
    }
    QString keyAt(qsizetype row) const override { return recordKey(m_items.at(row)); }

private:
    void insertAt(qsizetype row, const T& record)
    {
        Q_EMIT rowsAboutToBeInserted(int(row), int(row));
        m_items.insert(row, record);
        Q_EMIT rowsInserted();
        Q_EMIT changed();
    }
    // Sorts the rows by `target` (distinct indices into the next list) with the fewest single-row
    // moves: a longest run already in order stays put and every other row moves to stand right
    // after the row that comes before it in the next list. Moving rows one at a time towards
    // their place would cost a move for every row a single relocated record passes over.
    void reorderStaying(QList<qsizetype>& target)
    {
        const qsizetype n = target.size();
        // Longest increasing subsequence of `target` (patience sorting with back links).
        QList<qsizetype> tails; // tails[l]: the row ending the best run of length l + 1
        QList<qsizetype> previous(n, -1);
        for (qsizetype k = 0; k < n; ++k) {
            const auto pos = std::lower_bound(tails.cbegin(), tails.cend(), target.at(k),
                                              [&](qsizetype row, qsizetype value) { return target.at(row) < value; })
                             - tails.cbegin();
            if (pos > 0)
                previous[k] = tails.at(pos - 1);
            if (pos == tails.size())
                tails.append(k);
            else
                tails[pos] = k;
        }
        QSet<qsizetype> inPlace;
        for (qsizetype k = tails.isEmpty() ? -1 : tails.last(); k >= 0; k = previous.at(k))
            inPlace.insert(target.at(k));

        QList<qsizetype> order = target;
        std::sort(order.begin(), order.end());
        for (qsizetype q = 0; q < order.size(); ++q) {
            if (inPlace.contains(order.at(q)))
                continue;
            const qsizetype from = target.indexOf(order.at(q));
            const qsizetype to = q == 0 ? 0 : target.indexOf(order.at(q - 1)) + 1;
            if (from == to)
                continue;
            const qsizetype dest = from < to ? to - 1 : to;
            Q_EMIT rowAboutToBeMoved(int(from), int(to));
            m_items.move(from, dest);
            target.move(from, dest);
            Q_EMIT rowMoved();
        }
    }

    QList<T> m_items;
};
