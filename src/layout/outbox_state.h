#pragma once

#include "data/store/app_store.h"
#include "data/store/outbox_item.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// One queued item as a row of the outbox sheet shows it; its key is the item's client id.
class OutboxRow
{
    Q_GADGET
    Q_PROPERTY(QString clientId READ clientId)
    Q_PROPERTY(QString description READ description)
    Q_PROPERTY(int itemState READ itemState)
    Q_PROPERTY(QString stateLabel READ stateLabel)
    // The BadgeLevel of the state's chip.
    Q_PROPERTY(int badgeLevel READ badgeLevel)
    Q_PROPERTY(QString madeAtText READ madeAtText)
    // The server's reason for a refused item, empty otherwise.
    Q_PROPERTY(QString failure READ failure)
    Q_PROPERTY(bool canRetry READ canRetry)
    Q_PROPERTY(bool canDiscard READ canDiscard)

public:
    OutboxRow() = default;
    explicit OutboxRow(OutboxItem item) : m_item(std::move(item)) {}

    // "15/12 10:20".
    static QString madeAtText(const QDateTime& madeAt);
    // Danger for refused, info while sending, neutral waiting.
    static int badgeLevel(OutboxItem::State state);

    const OutboxItem& item() const { return m_item; }
    QString clientId() const { return m_item.clientId; }
    QString description() const { return m_item.description; }
    int itemState() const { return int(m_item.state); }
    QString stateLabel() const { return OutboxItem::stateLabel(m_item.state); }
    int badgeLevel() const { return badgeLevel(m_item.state); }
    QString madeAtText() const { return madeAtText(m_item.madeAt); }
    QString failure() const { return m_item.failure.value_or(QString()); }
    bool canRetry() const { return m_item.state == OutboxItem::State::Failed; }
    bool canDiscard() const { return m_item.state != OutboxItem::State::Sending; }

    bool operator==(const OutboxRow&) const = default;

private:
    OutboxItem m_item;
};

// State of the "Pendencias de envio" sheet: the signed-in user's queued items as rows (matched by
// client id, so the list keeps its place as items come and go), and the sheet's two actions with
// the last one's failure.
class OutboxState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles: OutboxRow's properties, `record` and `key`.
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString discardTitle READ discardTitle CONSTANT)
    Q_PROPERTY(QString discardQuestion READ discardQuestion CONSTANT)
    // The last action's failure ("Erro ao descartar: ..."), empty after one that went well.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // An action is running; the rows' buttons wait for it.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit OutboxState(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* rows() { return &m_model; }
    const RecordList<OutboxRow>& rowList() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    static QString title() { return QStringLiteral("Pendencias de envio"); }
    static QString emptyText() { return QStringLiteral("Nenhum registro aguardando envio"); }
    static QString discardTitle() { return QStringLiteral("Descartar registro?"); }
    static QString discardQuestion() { return QStringLiteral("Descartar este registro? Ele nao sera enviado."); }
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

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
    RecordList<OutboxRow> m_rows;
    RecordListModel m_model;
    QString m_errorText;
    bool m_busy = false;
};
