/*
 * Runs the fuel stations page: it fetches stations into its own collection and shows them through
 * a filter model whose filter and order read that collection's list by source row. The constructor
 * stacks the layers: the list model over the list, the filter model over the list model, and the
 * list status over both. A load starts once the store is set and the QML component is complete,
 * whichever comes last. Each load bumps a generation so only the newest outcome reaches the
 * status. A save sends the form and then reloads before reporting success.
 */
#include "fuel_station_page_state.h"

#include "data/error_message.h"
#include "models/search_text.h"

#include <QVariantList>

namespace {

const QString kStationsPath = QStringLiteral("/api/fuel-stations");

QVariantMap row(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QString textOrDash(const QString& text)
{
    // Whitespace-only text counts as absent; other text is shown untrimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

FuelStationPageState::FuelStationPageState(QObject* parent)
    : QObject(parent), m_stations(kStationsPath), m_model(&m_stations.list(), this), m_shown(this),
      m_status(listTexts(), this), m_form(this)
{
    // The filter indexes the collection's list by source row, which lines up because the list
    // model is built on that same list.
    m_shown.setSourceModel(&m_model);
    m_shown.setFilter([this](int sourceRow) {
        return matches(m_stations.list().at(sourceRow), m_searchText, StatusFilter(m_statusFilter));
    });
    m_status.setModels(&m_model, &m_shown);
    // loading is derived from the status, so every status change is forwarded as loadingChanged.
    connect(&m_status, &ListStatus::changed, this, &FuelStationPageState::loadingChanged);
    connect(&m_status, &ListStatus::retryRequested, this, &FuelStationPageState::load);
    // Every list change rebuilds the open detail sheet, so a reload refreshes it or empties it
    // when its station is gone.
    connect(&m_stations.list(), &RecordListBase::changed, this, &FuelStationPageState::refreshDetails);
}

FuelStationPageState::~FuelStationPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

bool FuelStationPageState::matches(const FuelStation& station, const QString& searchText, StatusFilter filter)
{
    if (filter == ActiveStations && !station.active())
        return false;
    if (filter == InactiveStations && station.active())
        return false;
    // Name and brand are passed as one group and the CNPJ as another; how each group is compared
    // is left to SearchText::matches.
    return SearchText::matches(searchText, {station.name(), station.brand().value_or(QString())}, {station.cnpj()});
}

const ListStatus::Texts& FuelStationPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhum posto cadastrado"), QStringLiteral("Nenhum posto encontrado"),
                                         QStringLiteral("1 posto"), QStringLiteral("%1 postos")};
    return texts;
}

QString FuelStationPageState::priceLabel(std::optional<double> price)
{
    // Always two decimals with a point: 5.889 shows as "R$ 5.89".
    return price ? QStringLiteral("R$ ") + QString::number(*price, 'f', 2) : QStringLiteral("--");
}

bool FuelStationPageState::isEditable(const FuelStation& station)
{
    return station.active() && station.id().has_value();
}

QVariantMap FuelStationPageState::detailsOf(const FuelStation& station)
{
    const QVariantList fields{
        row(QStringLiteral("CNPJ"), textOrDash(station.cnpj())),
        row(QStringLiteral("Bandeira"), textOrDash(station.brand().value_or(QString()))),
        row(QStringLiteral("Endereco"), textOrDash(station.address().value_or(QString()))),
        row(QStringLiteral("Telefone"), textOrDash(station.phone().value_or(QString()))),
    };
    const QVariantList prices{
        row(QStringLiteral("Gasolina"), priceLabel(station.referenceGasolinePrice())),
        row(QStringLiteral("Diesel"), priceLabel(station.referenceDieselPrice())),
        row(QStringLiteral("Etanol"), priceLabel(station.referenceEthanolPrice())),
    };
    return {
        {QStringLiteral("key"), recordKey(station)},
        {QStringLiteral("name"), station.name()},
        {QStringLiteral("active"), station.active()},
        {QStringLiteral("editable"), isEditable(station)},
        {QStringLiteral("statusText"),
         station.active() ? QStringLiteral("Ativo") : QStringLiteral("Inativo")},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("prices"), prices},
    };
}

QStringList FuelStationPageState::statusFilterLabels()
{
    return {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")};
}

QStringList FuelStationPageState::sortOrderLabels()
{
    return {QStringLiteral("Ordem de cadastro"), QStringLiteral("Nome")};
}

// ---- Properties ---------------------------------------------------------------------------------

void FuelStationPageState::setStore(AppStore* store)
{
    // Setting the same store is ignored. A new store replaces the collection's api, with none for
    // a null store, and loads only after componentComplete, which otherwise starts the first load
    // itself.
    if (store == m_store)
        return;
    m_store = store;
    m_stations.setApi(store ? store->api() : nullptr);
    Q_EMIT storeChanged();
    if (m_complete && m_store)
        load();
}

void FuelStationPageState::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // refilter reruns the filter lambda, which reads m_searchText, so it has to follow the
    // assignment.
    m_shown.refilter();
}

void FuelStationPageState::setStatusFilter(int filter)
{
    // Values outside the enum, such as 3 or -1, are ignored, keeping the StatusFilter cast in the
    // filter lambda in range.
    if (filter < AllStations || filter > InactiveStations || filter == m_statusFilter)
        return;
    m_statusFilter = filter;
    Q_EMIT statusFilterChanged();
    m_shown.refilter();
}

void FuelStationPageState::setSortOrder(int order)
{
    // Out-of-range orders are ignored as in setStatusFilter.
    if (order < ServerOrder || order > ByName || order == m_sortOrder)
        return;
    m_sortOrder = order;
    Q_EMIT sortOrderChanged();
    applyOrder();
}

void FuelStationPageState::applyOrder()
{
    if (m_sortOrder == ByName) {
        // Equal names keep the server's order between them.
        m_shown.setLessThan([this](int left, int right) {
            const QString a = SearchText::fold(m_stations.list().at(left).name());
            const QString b = SearchText::fold(m_stations.list().at(right).name());
            // Ties fall back to the source row, so stations whose folded names are equal keep the
            // server's order and the comparison stays a strict ordering.
            return a != b ? a < b : left < right;
        });
    } else {
        // With no comparator, the filter model keeps the source (server) order.
        m_shown.setLessThan(nullptr);
    }
}

// ---- Actions ------------------------------------------------------------------------------------

void FuelStationPageState::load()
{
    // The task is dropped; callers that need to wait for the outcome use loadTask.
    loadTask();
}

QCoro::Task<void> FuelStationPageState::loadTask()
{
    if (!m_store)
        co_return;
    // Example: a retry during load 1 makes the generation 2, so when load 1 ends, 1 != 2 and its
    // outcome is dropped; only load 2 updates the status.
    const quint64 generation = ++m_loadGeneration;
    m_status.started();
    // The page may be destroyed while the request is awaited; the guard is checked before any
    // member is touched again.
    QPointer<FuelStationPageState> self(this);
    std::optional<QString> failure;
    try {
        co_await m_stations.load();
    } catch (...) {
        // The exception becomes a message here so the status can show it after the staleness
        // checks.
        failure = errorMessageOf(std::current_exception());
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (failure)
        m_status.failed(*failure);
    else
        m_status.finished();
}

void FuelStationPageState::showDetails(const QString& key)
{
    m_detailKey = key;
    refreshDetails();
}

void FuelStationPageState::openNew()
{
    m_form.openNew();
}

bool FuelStationPageState::openEdit(const QString& key)
{
    const RecordList<FuelStation>& list = m_stations.list();
    const qsizetype row = list.indexOfKey(key);
    // Refused while a save runs, so the form is not refilled under a pending request.
    if (row < 0 || !isEditable(list.at(row)) || m_form.saving())
        return false;
    m_form.openEdit(list.at(row));
    return true;
}

void FuelStationPageState::save()
{
    saveTask();
}

QCoro::Task<bool> FuelStationPageState::saveTask()
{
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<FuelStation> station = m_form.station();
    if (!station)
        co_return false; // the refused price field says why

    // The id decides whether price keys are trimmed and which snack bar text follows.
    const std::optional<int> id = m_form.stationId();
    Json body = station->toJson();
    if (id) {
        // Only the prices the user changed are sent: one emptied goes as null (cleared), one nobody
        // touched is left out, so the server keeps it.
        const std::pair<const char*, bool> prices[] = {{"referenceGasolinePrice", m_form.gasolinePriceTouched()},
                                                       {"referenceDieselPrice", m_form.dieselPriceTouched()},
                                                       {"referenceEthanolPrice", m_form.ethanolPriceTouched()}};
        for (const auto& [key, touched] : prices) {
            if (!touched)
                body.erase(key);
        }
    }
    QPointer<FuelStationPageState> self(this);
    QCoro::Task<void> request = send(*station, std::move(body));
    // false means the request failed or was refused; the form keeps its entries and the page
    // reports nothing.
    const bool saved = co_await m_form.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    Q_EMIT message(id ? QStringLiteral("Posto atualizado") : QStringLiteral("Posto criado"));
    // Awaited so that a true result means the list has already been reloaded.
    co_await loadTask();
    co_return true;
}

QCoro::Task<void> FuelStationPageState::send(FuelStation station, Json body)
{
    // The station's id, taken from the form's stationId, chooses update over create; only update
    // takes the trimmed body, and create builds from the station alone.
    if (station.id())
        co_await m_stations.update(std::move(station), std::move(body));
    else
        co_await m_stations.create(std::move(station));
}

void FuelStationPageState::componentComplete()
{
    // Until this runs, setStore does not load, so a store set from QML before or after completion
    // leads to a single load.
    m_complete = true;
    if (m_store)
        load();
}

void FuelStationPageState::refreshDetails()
{
    const qsizetype row = m_stations.list().indexOfKey(m_detailKey);
    // A key no longer in the list, or an empty key, yields an empty map.
    QVariantMap next = row < 0 ? QVariantMap() : detailsOf(m_stations.list().at(row));
    // Equal maps emit nothing, so list changes that leave this station alone do not redraw the
    // sheet.
    if (next == m_details)
        return;
    m_details = std::move(next);
    Q_EMIT detailsChanged();
}
