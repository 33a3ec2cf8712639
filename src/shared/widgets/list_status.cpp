/*
 * Derives a list page's status from row counts and load progress. setModels() routes the two
 * models' row changes into recount(), and follow() also wires a paged model's load signals to
 * started(), finished() and failed(). view(), countText() and emptyText() read the resulting
 * counts, loading flag and last error, and every change reaches QML through the single changed()
 * signal.
 */
#include "list_status.h"

#include "data/store/paged_list_model.h"

#include <QAbstractItemModel>

ListStatus::ListStatus(Texts texts, QObject* parent) : QObject(parent), m_texts(std::move(texts)) {}

void ListStatus::setModels(QAbstractItemModel* all, QAbstractItemModel* shown)
{
    // Drops the old models' connections first, so a replaced model no longer triggers recount().
    for (QAbstractItemModel* m : {m_all.data(), m_shownModel.data()}) {
        if (m)
            disconnect(m, nullptr, this, nullptr);
    }
    m_all = all;
    // Without a filtering model, the shown count equals the total.
    m_shownModel = shown ? shown : all;
    for (QAbstractItemModel* m : {m_all.data(), m_shownModel.data()}) {
        if (!m)
            continue;
        connect(m, &QAbstractItemModel::rowsInserted, this, &ListStatus::recount);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &ListStatus::recount);
        connect(m, &QAbstractItemModel::modelReset, this, &ListStatus::recount);
        connect(m, &QAbstractItemModel::layoutChanged, this, &ListStatus::recount);
    }
    recount();
}

void ListStatus::follow(PagedListModel* model)
{
    if (m_paged)
        disconnect(m_paged, nullptr, this, nullptr);
    m_paged = model;
    setModels(model);
    if (!model)
        return;
    connect(model, &PagedListModel::loadStarted, this, &ListStatus::started);
    connect(model, &PagedListModel::loadFinished, this, &ListStatus::finished);
    connect(model, &PagedListModel::loadFailed, this, &ListStatus::failed);
    connect(model, &PagedListModel::totalChanged, this, &ListStatus::changed);
    connect(model, &PagedListModel::criteriaChanged, this, &ListStatus::changed);
    connect(this, &ListStatus::retryRequested, model, &PagedListModel::retry);
    // A load already under way when the model is followed would otherwise show no spinner until it
    // ended.
    if (model->loading())
        started();
}

void ListStatus::recount()
{
    const int total = m_all ? m_all->rowCount() : 0;
    const int shown = m_shownModel ? m_shownModel->rowCount() : 0;
    // Emits only when a count moves, so a layoutChanged that keeps both counts stays silent.
    if (total == m_total && shown == m_shown)
        return;
    m_total = total;
    m_shown = shown;
    Q_EMIT changed();
}

ListStatus::View ListStatus::view() const
{
    // The order matters: visible rows win over everything, then hidden rows mean the criteria
    // filter them out; total 5 and shown 0 gives NoMatch even after a failed reload.
    if (m_shown > 0)
        return Rows;
    if (m_total > 0)
        return NoMatch;
    if (!m_errorText.isEmpty())
        return Failed;
    if (m_loading || !m_loadedOnce)
        return FirstLoad;
    // The server narrowed the list itself: nothing came back for these criteria.
    if (m_paged && m_paged->hasCriteria())
        return NoMatch;
    return Empty;
}

QString ListStatus::countText(const Texts& texts, int count)
{
    // A list whose sections count themselves leaves the texts empty: no count line.
    if (texts.many.isEmpty())
        return QString();
    return count == 1 ? texts.one : texts.many.arg(count);
}

QString ListStatus::countText() const
{
    if (m_total == 0)
        return QString();
    // A paged list holds only the pages read so far; the server counts them all.
    return countText(m_texts, m_paged ? std::max(m_paged->total(), m_shown) : m_shown);
}

QString ListStatus::emptyText() const
{
    switch (view()) {
    case Empty:
        return m_texts.empty;
    case NoMatch:
        return m_texts.noMatch;
    case Failed:
        return failedTitle();
    case Rows:
    case FirstLoad:
        break;
    }
    return QString();
}

void ListStatus::started()
{
    if (m_loading)
        return;
    m_loading = true;
    Q_EMIT changed();
}

void ListStatus::finished()
{
    m_loading = false;
    m_loadedOnce = true;
    m_errorText.clear();
    recount();
    Q_EMIT changed();
}

void ListStatus::failed(const QString& message)
{
    m_loading = false;
    m_loadedOnce = true;
    // A failure always gets a non-empty message, since view() reports Failed only while errorText
    // is non-empty.
    m_errorText = message.isEmpty() ? QStringLiteral("Erro desconhecido") : message;
    recount();
    Q_EMIT changed();
}
