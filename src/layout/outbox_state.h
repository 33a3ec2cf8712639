#pragma once

#include "data/store/app_store.h"
#include "data/store/outbox_item.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// State of the "Pendencias de envio" sheet: the signed-in user's queued items as rows (updated in
// place while the ids stay the same, so the list keeps its scroll position), and the sheet's two
// actions with their outcome.
class OutboxState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString discardQuestion READ discardQuestion CONSTANT)
    // The last action's failure ("Erro ao descartar: ..."), empty after one that went well.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // An action is running; the rows' buttons wait for it.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum Role
    {
        ClientIdRole = Qt::UserRole + 1,
        DescriptionRole,
        StateRole,
        StateLabelRole,
        BadgeLevelRole,
        MadeAtTextRole,
        FailureRole,
        CanRetryRole,
        CanDiscardRole,
    };
    Q_ENUM(Role)

    explicit OutboxState(QObject* parent = nullptr);

    // ---- Rules ---------------------------------------------------------------------------------
    // "15/12 10:20".
    static QString madeAtText(const QDateTime& madeAt);
    // The BadgeLevel of a state's chip: danger for refused, info while sending, neutral waiting.
    static int badgeLevel(OutboxItem::State state);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    int count() const { return int(m_items.size()); }
    QString title() const { return QStringLiteral("Pendencias de envio"); }
    QString emptyText() const { return QStringLiteral("Nenhum registro aguardando envio"); }
    QString discardQuestion() const { return QStringLiteral("Descartar este registro? Ele nao sera enviado."); }
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }
    const QList<OutboxItem>& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Tentar de novo": clears the failure and sends at once when online.
    Q_INVOKABLE void retry(const QString& clientId);
    // "Descartar" (after the confirmation): the item and its photos go.
    Q_INVOKABLE void discard(const QString& clientId);

Q_SIGNALS:
    void storeChanged();
    void countChanged();
    void errorTextChanged();
    void busyChanged();

private:
    void reload();
    QCoro::Task<void> run(QCoro::Task<void> action, QString errorPrefix);
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    QPointer<AppStore> m_store;
    QList<OutboxItem> m_items;
    QString m_errorText;
    bool m_busy = false;
};
