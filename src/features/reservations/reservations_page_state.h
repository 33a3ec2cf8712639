#pragma once

#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "models/reservation.h"
#include "reservation_form.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of "Reservas". In driver mode it is the driver's page: his own reservations, the request
// dialog and the cancelling of his pending ones. Otherwise it is the administrators' tab: every
// reservation, each pending one approved or cancelled from its card (an approved one can still be
// cancelled). The list comes from the server a page at a time, filtered by status.
class ReservationsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The driver's page (true) or the administrators' tab; set once, with the page. A driver's id
    // (a number, null for an account not linked to a driver) narrows the list to his reservations.
    Q_PROPERTY(bool driverMode READ driverMode WRITE setDriverMode NOTIFY modeChanged)
    Q_PROPERTY(QVariant driverId READ driverIdVariant WRITE setDriverId NOTIFY modeChanged)
    // The reservations; roles are Reservation's properties, `record`, `key`, `card` (see cardOf)
    // and `busy` (an action on it is under way).
    Q_PROPERTY(PagedListModel* reservations READ reservations CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // A StatusFilter; chip labels by StatusFilter.
    Q_PROPERTY(int statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(QStringList statusFilterLabels READ statusFilterLabels CONSTANT)
    // The hint under the empty list: how a driver asks for a vehicle; empty on the administrators' tab.
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY modeChanged)
    Q_PROPERTY(ReservationForm* form READ form CONSTANT)

public:
    enum StatusFilter
    {
        AllReservations,
        PendingReservations,
        ApprovedReservations,
        CancelledReservations
    };
    Q_ENUM(StatusFilter)

    explicit ReservationsPageState(QObject* parent = nullptr);
    ~ReservationsPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    static const ListStatus::Texts& listTexts();
    static QStringList statusFilterLabels();
    static QString serverStatusOf(int filter);
    // "Aprovada", "Cancelada", "Em uso", "Pendente" (also without a status); any other text as it is.
    static QString statusLabel(const QString& status);
    // Ok, Danger, Info, and Warning for pending and anything else.
    static int statusLevel(const QString& status);
    // "05/03/2026 14:30"; empty without a moment.
    static QString momentText(const std::optional<QDateTime>& moment);
    // "{title}", or "Reserva #{id}" without one.
    static QString titleOf(const Reservation& reservation);
    // "{plate} — {model}", "N/A" without a vehicle.
    static QString vehicleLine(const Reservation& reservation);
    // What each side may do: administrators approve a pending reservation and cancel a pending or
    // approved one; a driver cancels his own pending one.
    static bool canApprove(const Reservation& reservation, bool driverMode);
    static bool canCancel(const Reservation& reservation, bool driverMode, std::optional<int> driverId);
    // The card's texts: key, title, vehicleLine, driver (administrators only), period, statusText,
    // level, canApprove, canCancel, cancelPrompt (the confirmation's message).
    static QVariantMap cardOf(const Reservation& reservation, bool driverMode, std::optional<int> driverId);
    static QString requestedText() { return QStringLiteral("Reserva solicitada"); }
    static QString approvedText() { return QStringLiteral("Reserva aprovada"); }
    static QString cancelledText() { return QStringLiteral("Reserva cancelada"); }
    static QString actionFailureText(bool approving, const QString& reason);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QVariant driverIdVariant() const;
    void setDriverId(const QVariant& id);
    std::optional<int> driverId() const { return m_driverId; }
    bool driverMode() const { return m_driverMode; }
    void setDriverMode(bool driverMode);
    PagedListModel* reservations() { return &m_reservations; }
    const PagedRecordModel<Reservation>& reservationModel() const { return m_reservations; }
    ListStatus* status() { return &m_status; }
    int statusFilter() const { return m_statusFilter; }
    void setStatusFilter(int filter);
    QString emptyHint() const;
    ReservationForm* form() { return &m_form; }
    bool isBusy(const QString& key) const { return m_busy.contains(key); }

    // ---- Actions -------------------------------------------------------------------------------
    // Opens the request dialog over the store's vehicles (drivers only).
    Q_INVOKABLE void openNew();
    // Sends the request; on success closes the dialog, refreshes the list and says so. A refusal
    // (the server's 422 or 409) keeps the dialog with its entries and the server's message.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();
    Q_INVOKABLE void approve(const QString& key);
    Q_INVOKABLE void cancel(const QString& key);
    QCoro::Task<bool> approveTask(QString key);
    QCoro::Task<bool> cancelTask(QString key);

Q_SIGNALS:
    void storeChanged();
    void modeChanged();
    void statusFilterChanged();
    void message(const QString& text);

private:
    QCoro::Task<bool> act(QString key, bool approving);
    void setBusy(const QString& key, bool busy);
    void applyFilters();

    QPointer<AppStore> m_store;
    std::optional<int> m_driverId;
    bool m_driverMode = false;
    PagedRecordModel<Reservation> m_reservations;
    ListStatus m_status;
    ReservationForm m_form;
    int m_statusFilter = AllReservations;
    QSet<QString> m_busy;
};
