#pragma once

#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "models/fuel_record.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the administrators' fuel records review: the server's records in review order (open work
// first), a page at a time as the list scrolls, the two counts, the detail sheet's record with its
// two actions, the tiles' quick "Cadastrar", and the record the shell asked to open after a
// notification. The store holds every pending record (the count and the notifications' records
// come from it); the server holds the history, however long.
//
// Each action's outcome goes out with `message`; a failed one leaves the record's status as it was
// and its buttons come back.
class FuelRecordsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The server's fuel records in review order, paged; roles are FuelRecord's properties, `record`,
    // `key`, `card` (see tileOf) and `busy` (an action on the record is under way). Refreshed in
    // place whenever the store's records change (a poll, an action).
    Q_PROPERTY(PagedListModel* records READ records CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // Records labelled "Pendente" (the store's, which holds every one) and "Cadastrado" (the server's
    // count, asked again whenever the store's records change; 0 until it answers); rejected ones
    // count in neither.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY countsChanged)
    Q_PROPERTY(int registeredCount READ registeredCount NOTIFY countsChanged)
    // The record to open as soon as it is listed (a number), or null; only the value given when the
    // page is built counts. Once opened it is dropped and pendingFuelRecordCleared is sent.
    Q_PROPERTY(QVariant pendingFuelRecordId READ pendingFuelRecordId WRITE setPendingFuelRecordId NOTIFY
                   pendingFuelRecordIdChanged)
    // The detail sheet: whether it is open, and its record's texts (see detailOf).
    Q_PROPERTY(bool detailOpen READ detailOpen WRITE setDetailOpen NOTIFY detailOpenChanged)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    // The sheet's actions under way; both buttons are disabled while `detailBusy`.
    Q_PROPERTY(bool marking READ marking NOTIFY actionsChanged)
    Q_PROPERTY(bool rejecting READ rejecting NOTIFY actionsChanged)
    Q_PROPERTY(bool detailBusy READ detailBusy NOTIFY actionsChanged)
    // The statuses' BadgeLevels, for the counts and the reject button.
    Q_PROPERTY(int pendingLevel READ pendingLevel CONSTANT)
    Q_PROPERTY(int registeredLevel READ registeredLevel CONSTANT)
    Q_PROPERTY(int rejectedLevel READ rejectedLevel CONSTANT)

public:
    explicit FuelRecordsPageState(QObject* parent = nullptr);
    ~FuelRecordsPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    static QString pendingLabel() { return QStringLiteral("Pendente"); }
    static QString registeredLabel() { return QStringLiteral("Cadastrado"); }
    static QString rejectedLabel() { return QStringLiteral("Rejeitado"); }
    static bool isPending(const FuelRecord& record) { return record.status() == pendingLabel(); }
    static bool isRegistered(const FuelRecord& record) { return record.status() == registeredLabel(); }
    // A pending record the server can be told about (one without id cannot be addressed).
    static bool isActionable(const FuelRecord& record) { return isPending(record) && record.id().has_value(); }
    // The order the list asks the server for.
    static QString reviewSort() { return QStringLiteral("review"); }
    // Review order, as the server gives it: every record not labelled "Cadastrado" before the
    // registered ones, each group by id descending (a record without id counts as 0).
    static bool reviewLess(const FuelRecord& a, const FuelRecord& b);
    // The BadgeLevel of a status: Ok for "Cadastrado", Danger for "Rejeitado", Warning otherwise.
    static int statusLevel(const QString& status);
    // The tile's and the title's icon: a check for a registered record, the pending mark otherwise.
    static QString statusIcon(const QString& status);
    static QString titleLine(const FuelRecord& record);
    static QString figuresLine(const FuelRecord& record);
    static QString litersText(double liters);
    static QString moneyText(double total);
    static QString noticeText(const QString& status);
    static QString capacityWarning() { return QStringLiteral("Acima da capacidade do tanque"); }
    // The receipt's access key in groups of four digits; empty without a key.
    static QString groupedKey(const QString& key);
    static const ListStatus::Texts& listTexts();
    // What the snack bar says after an action ("Abastecimento rejeitado", "Erro ao rejeitar: ...").
    static QString doneText(bool rejected);
    static QString failureText(bool rejected, const QString& reason);
    // The tile's texts: key, title, figures, status, level, icon, pending, actionable, warning
    // (empty unless flagged).
    static QVariantMap tileOf(const FuelRecord& record);
    // The sheet's texts: key, status, level, icon, pending, actionable, metrics ({label, value} list),
    // warning, nfceKey (grouped, empty without), invoice and odometer photo links ({label, buttonText,
    // reference, emptyText}), notice.
    static QVariantMap detailOf(const FuelRecord& record);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    PagedListModel* records() { return &m_model; }
    ListStatus* status() { return &m_status; }
    int pendingCount() const { return m_pendingCount; }
    int registeredCount() const { return m_registeredCount; }
    QVariant pendingFuelRecordId() const;
    void setPendingFuelRecordId(const QVariant& id);
    bool detailOpen() const { return m_detailOpen; }
    void setDetailOpen(bool open);
    // detailOf the sheet's record, its photo links' `address` resolved by the store.
    QVariantMap detail() const;
    const std::optional<FuelRecord>& detailRecord() const { return m_detailRecord; }
    bool marking() const { return m_marking; }
    bool rejecting() const { return m_rejecting; }
    bool detailBusy() const;
    // Keys of the records with an action under way (from a tile or the sheet), sorted.
    QStringList busyKeys() const;
    static int pendingLevel() { return statusLevel(pendingLabel()); }
    static int registeredLevel() { return statusLevel(registeredLabel()); }
    static int rejectedLevel() { return statusLevel(rejectedLabel()); }

    // ---- Actions -------------------------------------------------------------------------------
    // Opens the sheet on the listed record of that key; false when none has it.
    Q_INVOKABLE bool openDetail(const QString& key);
    // The sheet's actions on its record: marks it registered / rejects it through the store, then
    // shows the store's record of that id (or the old one with the new label).
    Q_INVOKABLE void markRegistered();
    Q_INVOKABLE void rejectRecord();
    QCoro::Task<bool> markRegisteredTask();
    QCoro::Task<bool> rejectRecordTask();
    // A tile's "Cadastrar": marks the pending record of that key registered at once.
    Q_INVOKABLE void quickRegister(const QString& key);
    QCoro::Task<bool> quickRegisterTask(QString key);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void countsChanged();
    void pendingFuelRecordIdChanged();
    void pendingFuelRecordCleared();
    void detailOpenChanged();
    void detailChanged();
    void actionsChanged();
    // The outcome of an action, for the snack bar.
    void message(const QString& text);

private:
    enum class Review { Register, Reject };
    QCoro::Task<bool> reviewTask(Review review);
    // Runs the store's operation and says how it went; false when it failed.
    QCoro::Task<bool> sendReview(FuelRecord record, Review review);
    void setBusy(const QString& key, bool busy);
    void recount();
    QCoro::Task<void> countRegistered();
    // The record of that key as the list or the store holds it.
    std::optional<FuelRecord> findByKey(const QString& key) const;
    void openPendingWhenListed();
    void setDetailRecord(std::optional<FuelRecord> record);

    QPointer<AppStore> m_store;
    QMetaObject::Connection m_listConnection;
    PagedRecordModel<FuelRecord> m_model;
    quint64 m_countTicket = 0; // the latest registered-count request; earlier answers are dropped
    ListStatus m_status;
    int m_pendingCount = 0;
    int m_registeredCount = 0;
    std::optional<int> m_pendingId;
    bool m_complete = false;
    bool m_detailOpen = false;
    std::optional<FuelRecord> m_detailRecord;
    bool m_marking = false;
    bool m_rejecting = false;
    QSet<QString> m_busy;
};
