#pragma once

#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "fine_form.h"
#include "models/fine_record.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of "Multas", the administrators' register of traffic fines: the server's fines a page at a
// time (open ones by default, or the paid ones, or all), searched on the server, each card able to
// mark its fine paid, and the dialog recording a new fine with its probable driver.
class FinesPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The fines shown; roles are FineRecord's properties, `record`, `key`, `card` (see cardOf) and
    // `busy` (being marked paid).
    Q_PROPERTY(PagedListModel* fines READ fines CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // The search field's text; it goes to the server as the list's `q` once typing pauses.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // A PaidFilter; chip labels by PaidFilter.
    Q_PROPERTY(int paidFilter READ paidFilter WRITE setPaidFilter NOTIFY paidFilterChanged)
    Q_PROPERTY(QStringList paidFilterLabels READ paidFilterLabels CONSTANT)
    Q_PROPERTY(FineForm* form READ form CONSTANT)

public:
    enum PaidFilter
    {
        OpenFines,
        PaidFines,
        AllFines
    };
    Q_ENUM(PaidFilter)

    explicit FinesPageState(QObject* parent = nullptr);
    ~FinesPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    static const ListStatus::Texts& listTexts();
    static QStringList paidFilterLabels();
    // The server's `status` parameter of a filter: "OPEN", "PAID", or empty for all.
    static QString serverStatusOf(int filter);
    // "R$ 1.234,56"
    static QString amountText(double amount);
    // "05/03/2025"
    static QString dateText(const QDateTime& date);
    // "{plate} • {driver}" or the plate alone.
    static QString vehicleLine(const FineRecord& fine);
    // The card's texts: key, title, vehicleLine, location (empty without), amount, date, paid, level
    // (Ok paid, Danger open), icon, statusText ("Paga", "Em aberto"), canMarkPaid.
    static QVariantMap cardOf(const FineRecord& fine);
    static QString markedPaidText() { return QStringLiteral("Multa marcada como paga"); }
    static QString markPaidFailureText(const QString& reason) { return QStringLiteral("Erro ao marcar como paga: ") + reason; }
    static QString savedText(const FineRecord& fine);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    PagedListModel* fines() { return &m_fines; }
    const PagedRecordModel<FineRecord>& fineModel() const { return m_fines; }
    ListStatus* status() { return &m_status; }
    QString searchText() const { return m_fines.query(); }
    void setSearchText(const QString& text) { m_fines.setQuery(text); }
    int paidFilter() const { return m_paidFilter; }
    void setPaidFilter(int filter);
    FineForm* form() { return &m_form; }
    bool isBusy(const QString& key) const { return m_busy.contains(key); }

    // ---- Actions -------------------------------------------------------------------------------
    // Opens the dialog over the store's vehicles and trips.
    Q_INVOKABLE void openNew();
    // Records the dialog's fine; on success closes it, refreshes the list and says so. A failure
    // keeps the dialog open with its entries and "Erro ao salvar: {message}".
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();
    // Marks the listed open fine of that key paid, then refreshes the list in place; a failure is
    // said in the snack bar and the card keeps its state.
    Q_INVOKABLE void markPaid(const QString& key);
    QCoro::Task<bool> markPaidTask(QString key);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void searchTextChanged();
    void paidFilterChanged();
    // An outcome for the snack bar.
    void message(const QString& text);

private:
    void setBusy(const QString& key, bool busy);
    void start();

    QPointer<AppStore> m_store;
    PagedRecordModel<FineRecord> m_fines;
    ListStatus m_status;
    FineForm m_form;
    int m_paidFilter = OpenFines;
    QSet<QString> m_busy;
    bool m_complete = false;
};
