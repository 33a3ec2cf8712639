#include "fuel_station_page_state.h"

#include "data/api_exception.h"

#include <QRegularExpression>
#include <QVariantList>
#include <exception>

namespace {

const QString kStationsPath = QStringLiteral("/api/fuel-stations");

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

QVariantMap row(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QString textOrDash(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

FuelStationPageState::FuelStationPageState(QObject* parent)
    : QObject(parent), m_list(this), m_model(&m_list, this), m_shown(this), m_form(this)
{
    m_shown.setSourceModel(&m_model);
    m_shown.setFilter([this](int sourceRow) {
        return matches(m_list.at(sourceRow), m_searchText, StatusFilter(m_statusFilter));
    });
    connect(&m_list, &RecordListBase::changed, this, [this] {
        Q_EMIT countsChanged();
        refreshDetails();
    });
    connect(&m_shown, &RecordFilterModel::countChanged, this, &FuelStationPageState::countsChanged);
}

FuelStationPageState::~FuelStationPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

QString FuelStationPageState::searchKey(const QString& text)
{
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            key.append(c);
    }
    return key.toCaseFolded();
}

bool FuelStationPageState::matches(const FuelStation& station, const QString& searchText, StatusFilter filter)
{
    if (filter == ActiveStations && !station.active())
        return false;
    if (filter == InactiveStations && station.active())
        return false;
    const QString query = searchKey(searchText);
    if (query.isEmpty())
        return true;
    if (searchKey(station.name()).contains(query) || searchKey(station.cnpj()).contains(query) ||
        searchKey(station.brand().value_or(QString())).contains(query))
        return true;
    // "12345678" finds "12.345.678/0001-90": CNPJs are typed with or without their punctuation.
    static const QRegularExpression cnpjLike(QStringLiteral("^[0-9./\\- ]+$"));
    const QString digits = digitsOf(query);
    return !digits.isEmpty() && cnpjLike.match(query).hasMatch() && digitsOf(station.cnpj()).contains(digits);
}

QString FuelStationPageState::countText(int count)
{
    return count == 1 ? QStringLiteral("1 posto") : QStringLiteral("%1 postos").arg(count);
}

QString FuelStationPageState::priceLabel(std::optional<double> price)
{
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
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    if (m_complete && m_store)
        load();
}

QString FuelStationPageState::emptyText() const
{
    if (m_list.isEmpty())
        return m_loading ? QString() : emptyListText();
    return m_shown.count() == 0 ? noMatchText() : QString();
}

void FuelStationPageState::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    m_shown.refilter();
}

void FuelStationPageState::setStatusFilter(int filter)
{
    if (filter < AllStations || filter > InactiveStations || filter == m_statusFilter)
        return;
    m_statusFilter = filter;
    Q_EMIT statusFilterChanged();
    m_shown.refilter();
}

void FuelStationPageState::setSortOrder(int order)
{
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
            const QString a = searchKey(m_list.at(left).name());
            const QString b = searchKey(m_list.at(right).name());
            return a != b ? a < b : left < right;
        });
    } else {
        m_shown.setLessThan(nullptr);
    }
}

// ---- Actions ------------------------------------------------------------------------------------

void FuelStationPageState::load()
{
    loadTask();
}

QCoro::Task<void> FuelStationPageState::loadTask()
{
    if (!m_store)
        co_return;
    const quint64 generation = ++m_loadGeneration;
    setLoading(true);
    QPointer<FuelStationPageState> self(this);
    std::optional<QList<FuelStation>> loaded;
    try {
        const Json answer = co_await m_store->apiGet(kStationsPath);
        if (answer.is_array()) {
            QList<FuelStation> stations;
            stations.reserve(qsizetype(answer.size()));
            for (const Json& item : answer)
                stations.append(FuelStation::fromJson(item));
            loaded = std::move(stations);
        }
    } catch (...) {
        // The page keeps what it showed; a failed load is silent.
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (loaded)
        m_list.replaceAll(std::move(*loaded));
    setLoading(false);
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
    const qsizetype row = m_list.indexOfKey(key);
    if (row < 0 || !isEditable(m_list.at(row)) || m_form.saving())
        return false;
    m_form.openEdit(m_list.at(row));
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

    const std::optional<int> id = m_form.stationId();
    Json body = station->toJson();
    if (id) {
        // A price left empty while editing is "unchanged": the server keeps the stored one rather
        // than wiping it.
        const std::pair<const char*, QString> prices[] = {{"referenceGasolinePrice", m_form.gasolinePrice()},
                                                          {"referenceDieselPrice", m_form.dieselPrice()},
                                                          {"referenceEthanolPrice", m_form.ethanolPrice()}};
        for (const auto& [key, text] : prices) {
            if (text.trimmed().isEmpty())
                body.erase(key);
        }
    }
    m_form.setErrorText(QString());
    m_form.setSaving(true);
    QPointer<FuelStationPageState> self(this);
    std::optional<QString> failure;
    try {
        if (id)
            co_await m_store->apiPut(kStationsPath + QLatin1Char('/') + QString::number(*id), body);
        else
            co_await m_store->apiPost(kStationsPath, body);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return false;
    m_form.setSaving(false);
    if (failure) {
        m_form.setErrorText(FuelStationForm::saveErrorMessage(*failure));
        co_return false;
    }
    m_form.close();
    co_await loadTask();
    co_return true;
}

void FuelStationPageState::componentComplete()
{
    m_complete = true;
    if (m_store)
        load();
}

void FuelStationPageState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
    Q_EMIT countsChanged();
}

void FuelStationPageState::refreshDetails()
{
    const qsizetype row = m_list.indexOfKey(m_detailKey);
    QVariantMap next = row < 0 ? QVariantMap() : detailsOf(m_list.at(row));
    if (next == m_details)
        return;
    m_details = std::move(next);
    Q_EMIT detailsChanged();
}
