#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;
class PagedListModel;

// What a list page shows around its rows: the first load's spinner, the thin bar of a reload, the
// count, and what stands in for the list when it has no rows (nothing yet, nothing matches, or the
// load failed with "Tentar novamente"). ListPageFrame binds to it; the page state owns one and feeds
// it the load's progress and the two models (every row, the rows shown).
class ListStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page state owns its list status")
    Q_PROPERTY(View view READ view NOTIFY changed)
    // A load runs while rows are shown (the thin bar).
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int shown READ shown NOTIFY changed)
    // "3 postos"; empty while there is nothing to count.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // The title of the state that stands in for the list; empty while rows are shown.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The last load's failure, "" after a good one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)

public:
    enum View
    {
        Rows,      // rows are shown
        FirstLoad, // nothing yet, the first load runs
        Failed,    // nothing to show and the last load failed
        Empty,     // the list has no rows
        NoMatch    // rows exist, the criteria leave none
    };
    Q_ENUM(View)

    struct Texts
    {
        QString empty;    // "Nenhum posto cadastrado"
        QString noMatch;  // "Nenhum posto encontrado"
        QString one;      // "1 posto"
        QString many;     // "%1 postos"; empty for no count line
    };

    explicit ListStatus(Texts texts, QObject* parent = nullptr);

    // Counts follow the models' rows: `all` every row, `shown` the rows after the page's criteria
    // (the same model, or none, when the page does not filter).
    void setModels(QAbstractItemModel* all, QAbstractItemModel* shown = nullptr);
    // A paged list drives it all: its rows are counted, its requests are the loads ("Tentar
    // novamente" repeats the failed one), the count line tells the server's total, and an empty
    // answer under a filter or a search reads as "nothing matches".
    void follow(PagedListModel* model);

    View view() const;
    bool refreshing() const { return m_loading && m_total > 0; }
    bool loading() const { return m_loading; }
    int total() const { return m_total; }
    int shown() const { return m_shown; }
    QString countText() const;
    QString emptyText() const;
    QString errorText() const { return m_errorText; }
    const Texts& texts() const { return m_texts; }
    static QString countText(const Texts& texts, int count);

    // A load starts; ends with finished(), or failed() with the message.
    void started();
    void finished();
    void failed(const QString& message);
    static QString retryLabel() { return QStringLiteral("Tentar novamente"); }
    static QString failedTitle() { return QStringLiteral("Nao foi possivel carregar"); }

    // The page asks its state to load again ("Tentar novamente").
    Q_INVOKABLE void retry() { Q_EMIT retryRequested(); }

Q_SIGNALS:
    void changed();
    void retryRequested();

private:
    void recount();

    Texts m_texts;
    QPointer<QAbstractItemModel> m_all;
    QPointer<QAbstractItemModel> m_shownModel;
    QPointer<PagedListModel> m_paged;
    int m_total = 0;
    int m_shown = 0;
    bool m_loading = false;
    bool m_loadedOnce = false;
    QString m_errorText;
};
