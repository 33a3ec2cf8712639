/*
 * Drives the reservations page: a paged model loads reservations from the server, with each row's
 * card and busy roles computed from the page's current mode, driver and in-flight actions. Setting
 * the driver id or status filter rebuilds the server query, while changes to mode or driver
 * invalidate the card role so permissions and texts recompute. Approve and cancel both go through
 * act, which marks the record busy by key while the request runs, then refreshes the list and
 * emits a message. Saving a new request hands a request coroutine to the form's submit and
 * refreshes the list only on success.
 */
#include "reservations_page_state.h"

#include "data/error_message.h"
#include "data/store/compliance_area.h"
#include "models/json_read.h"
#include "shared/widgets/badge_level.h"

ReservationsPageState::ReservationsPageState(QObject* parent)
    : QObject(parent), m_reservations(this), m_status(listTexts(), this), m_form(this)
{
    m_reservations.setPath(QStringLiteral("/api/v1/reservations"));
    // The lambda reads driverMode and m_driverId at call time, which is why setDriverMode and
    // setDriverId invalidate the card role.
    m_reservations.addRole<Reservation>(
        "card", [this](const Reservation& r) { return QVariant(cardOf(r, driverMode(), m_driverId)); });
    // Reads m_busy live; setBusy invalidates this role after every change.
    m_reservations.addRole<Reservation>("busy", [this](const Reservation& r) { return QVariant(isBusy(recordKey(r))); });
    m_status.follow(&m_reservations);
}

ReservationsPageState::~ReservationsPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

const ListStatus::Texts& ReservationsPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhuma reserva encontrada"), QStringLiteral("Nenhuma reserva encontrada"),
                                         QStringLiteral("1 reserva"), QStringLiteral("%1 reservas")};
    return texts;
}

QStringList ReservationsPageState::statusFilterLabels()
{
    return {QStringLiteral("Todas"), QStringLiteral("Pendentes"), QStringLiteral("Aprovadas"), QStringLiteral("Canceladas")};
}

// Maps a StatusFilter to the server's status parameter; the cancelled chip asks for both cancelled
// and rejected records in one comma-separated value, and All returns empty so applyFilters omits
// the parameter.
QString ReservationsPageState::serverStatusOf(int filter)
{
    switch (filter) {
    case PendingReservations:
        return QStringLiteral("PENDING");
    case ApprovedReservations:
        return QStringLiteral("APPROVED");
    case CancelledReservations:
        return QStringLiteral("CANCELLED,REJECTED");
    default:
        return {};
    }
}

QString ReservationsPageState::statusLabel(const QString& status)
{
    if (status == QLatin1String("APPROVED"))
        return QStringLiteral("Aprovada");
    if (status == QLatin1String("CANCELLED"))
        return QStringLiteral("Cancelada");
    if (status == QLatin1String("IN_USE"))
        return QStringLiteral("Em uso");
    // An empty status counts as pending; any status not listed here, such as REJECTED, is returned
    // unchanged.
    if (status.isEmpty() || status == QLatin1String("PENDING"))
        return QStringLiteral("Pendente");
    return status;
}

int ReservationsPageState::statusLevel(const QString& status)
{
    if (status == QLatin1String("APPROVED"))
        return BadgeLevel::Ok;
    if (status == QLatin1String("CANCELLED"))
        return BadgeLevel::Danger;
    if (status == QLatin1String("IN_USE"))
        return BadgeLevel::Info;
    // Pending, an empty status and any unlisted status all fall to Warning.
    return BadgeLevel::Warning;
}

QString ReservationsPageState::momentText(const std::optional<QDateTime>& moment)
{
    // Shown in local time; an absent or invalid moment gives an empty string, so the period can
    // read with a blank side of the arrow.
    return moment && moment->isValid() ? moment->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

QString ReservationsPageState::titleOf(const Reservation& reservation)
{
    const QString title = reservation.title().trimmed();
    if (!title.isEmpty())
        return title;
    // Without an id the text ends right after the '#'.
    return QStringLiteral("Reserva #") + (reservation.id() ? QString::number(*reservation.id()) : QString());
}

QString ReservationsPageState::vehicleLine(const Reservation& reservation)
{
    const QString plate = reservation.plate().trimmed().isEmpty() ? QStringLiteral("N/A") : reservation.plate().trimmed();
    const QString model = reservation.model().trimmed();
    return model.isEmpty() ? plate : plate + QStringLiteral(" \u2014 ") + model;
}

bool ReservationsPageState::canApprove(const Reservation& reservation, bool driverMode)
{
    // A missing status is treated as pending, matching statusLabel.
    const QString status = reservation.status().isEmpty() ? QStringLiteral("PENDING") : reservation.status();
    return !driverMode && reservation.id() && status == QLatin1String("PENDING");
}

bool ReservationsPageState::canCancel(const Reservation& reservation, bool driverMode, std::optional<int> driverId)
{
    if (!reservation.id())
        return false;
    const QString status = reservation.status().isEmpty() ? QStringLiteral("PENDING") : reservation.status();
    // A driver may cancel only when his own id is known and equals the reservation's driver id,
    // and only while it is pending.
    if (driverMode)
        return status == QLatin1String("PENDING") && driverId && reservation.driverId() == driverId;
    return status == QLatin1String("PENDING") || status == QLatin1String("APPROVED");
}

QVariantMap ReservationsPageState::cardOf(const Reservation& reservation, bool driverMode, std::optional<int> driverId)
{
    const QString start = momentText(reservation.start());
    const QString end = momentText(reservation.end());
    return {
        {QStringLiteral("key"), recordKey(reservation)},
        {QStringLiteral("title"), titleOf(reservation)},
        {QStringLiteral("vehicleLine"), vehicleLine(reservation)},
        {QStringLiteral("driver"), driverMode ? QString() : reservation.driverName().trimmed()},
        {QStringLiteral("period"), start + QStringLiteral(" \u2192 ") + end},
        {QStringLiteral("statusText"), statusLabel(reservation.status())},
        {QStringLiteral("level"), statusLevel(reservation.status())},
        {QStringLiteral("canApprove"), canApprove(reservation, driverMode)},
        {QStringLiteral("canCancel"), canCancel(reservation, driverMode, driverId)},
        {QStringLiteral("cancelPrompt"), QStringLiteral("A reserva \u201c%1\u201d sera cancelada.").arg(titleOf(reservation))},
    };
}

QString ReservationsPageState::actionFailureText(bool approving, const QString& reason)
{
    return (approving ? QStringLiteral("Erro ao aprovar: ") : QStringLiteral("Erro ao cancelar: ")) + reason;
}

// ---- Properties ---------------------------------------------------------------------------------

void ReservationsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // The form's date fields get the store's clock, or none when the store is cleared.
    m_form.setClock(store ? store->clock() : nullptr);
    Q_EMIT storeChanged();
    // The model receives the store last, after listeners have seen storeChanged.
    m_reservations.setStore(store);
}

QVariant ReservationsPageState::driverIdVariant() const
{
    return optionalToVariant(m_driverId);
}

void ReservationsPageState::setDriverId(const QVariant& id)
{
    const std::optional<int> next = optionalIdOf(id);
    if (next == m_driverId)
        return;
    m_driverId = next;
    // The driver id narrows the server query, and cards are rebuilt because canCancel depends on
    // it.
    applyFilters();
    m_reservations.invalidateRole("card");
    Q_EMIT modeChanged();
}

void ReservationsPageState::setDriverMode(bool driverMode)
{
    if (driverMode == m_driverMode)
        return;
    m_driverMode = driverMode;
    // Only the cards change here; mode is not part of the server filters, so no reload is
    // requested.
    m_reservations.invalidateRole("card");
    Q_EMIT modeChanged();
}

void ReservationsPageState::setStatusFilter(int filter)
{
    // Values outside the StatusFilter range are ignored rather than clamped.
    if (filter < AllReservations || filter > CancelledReservations || filter == m_statusFilter)
        return;
    m_statusFilter = filter;
    applyFilters();
    Q_EMIT statusFilterChanged();
}

QString ReservationsPageState::emptyHint() const
{
    return driverMode() ? QStringLiteral("Toque em Solicitar para pedir um veiculo") : QString();
}

// ---- Actions ------------------------------------------------------------------------------------

void ReservationsPageState::openNew()
{
    // Requests are made only from the driver's page and need a store for the vehicle list.
    if (!m_store || !driverMode())
        return;
    m_form.openNew(m_store->vehicles(), m_driverId);
}

void ReservationsPageState::save()
{
    // The task's result is dropped here; callers that need it await saveTask.
    saveTask();
}

QCoro::Task<bool> ReservationsPageState::saveTask()
{
    // The saving check stops a second submit while one is still running.
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<ReservationInput> input = m_form.input();
    if (!input)
        co_return false;
    QPointer<ReservationsPageState> self(this);
    // The lambda captures nothing and takes the area and input by value, so the coroutine frame
    // owns its own copies once this function suspends.
    QCoro::Task<void> request = [](ComplianceArea* area, ReservationInput in) -> QCoro::Task<void> {
        co_await area->requestReservation(std::move(in));
    }(m_store->compliance(), *input);
    const bool saved = co_await m_form.submit(std::move(request));
    // The page may be destroyed during the request; only a live page with a successful submit
    // refreshes and reports.
    if (!self || !saved)
        co_return false;
    m_reservations.refresh();
    Q_EMIT message(requestedText());
    co_return true;
}

void ReservationsPageState::approve(const QString& key)
{
    approveTask(key);
}

void ReservationsPageState::cancel(const QString& key)
{
    cancelTask(key);
}

QCoro::Task<bool> ReservationsPageState::approveTask(QString key)
{
    return act(std::move(key), true);
}

QCoro::Task<bool> ReservationsPageState::cancelTask(QString key)
{
    return act(std::move(key), false);
}

QCoro::Task<bool> ReservationsPageState::act(QString key, bool approving)
{
    // A key already busy is refused, so one card never has two actions in flight.
    if (!m_store || m_busy.contains(key))
        co_return false;
    const qsizetype row = m_reservations.records().indexOfKey(key);
    if (row < 0)
        co_return false;
    const Reservation reservation = m_reservations.records().at(row);
    // Permissions are checked again against the current record rather than relying on the card's
    // flags.
    if (approving ? !canApprove(reservation, driverMode()) : !canCancel(reservation, driverMode(), m_driverId))
        co_return false;
    QPointer<ReservationsPageState> self(this);
    // Marked busy before the request so the card can show progress while it runs.
    setBusy(key, true);
    QString failure;
    try {
        if (approving)
            co_await m_store->compliance()->approveReservation(*reservation.id());
        else
            co_await m_store->compliance()->cancelReservation(*reservation.id());
    } catch (...) {
        // The error is kept as text and reported only after the page is known to still exist.
        failure = errorMessageOf(std::current_exception());
    }
    if (!self)
        co_return false;
    // Busy is cleared on both success and failure.
    setBusy(key, false);
    if (!failure.isEmpty()) {
        Q_EMIT message(actionFailureText(approving, failure));
        co_return false;
    }
    m_reservations.refresh();
    Q_EMIT message(approving ? approvedText() : cancelledText());
    co_return true;
}

void ReservationsPageState::setBusy(const QString& key, bool busy)
{
    if (busy)
        m_busy.insert(key);
    else
        m_busy.remove(key);
    m_reservations.invalidateRole("busy");
}

void ReservationsPageState::applyFilters()
{
    // For driver id 7 and the pending chip the filters become driverId "7" and status "PENDING";
    // with no driver and All, the map is empty.
    QMap<QString, QString> filters;
    if (m_driverId)
        filters.insert(QStringLiteral("driverId"), QString::number(*m_driverId));
    const QString status = serverStatusOf(m_statusFilter);
    if (!status.isEmpty())
        filters.insert(QStringLiteral("status"), status);
    m_reservations.setFilters(filters);
}
