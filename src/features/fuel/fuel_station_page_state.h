#pragma once

#include "data/store/app_store.h"
#include "data/store/record_filter_model.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "data/store/remote_collection.h"
#include "fuel_station_form.h"
#include "models/fuel_station.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the fuel stations page. The store does not keep stations, so the page keeps them in its
// own RemoteCollection of "/api/fuel-stations" and shows them through a filter model: a search over
// name, CNPJ and brand, a status filter and a sort order. It also holds the detail sheet's texts and
// the create/edit form with its save.
class FuelStationPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // True from the start until the first load ends, and again while a reload runs.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The stations shown, filtered and ordered; roles are FuelStation's properties, `record`, `key`
    // and the card's texts (`priceText`: "Gasolina R$ 5.89").
    Q_PROPERTY(RecordFilterModel* stations READ stations CONSTANT)
    // What stands around the list: the count ("3 postos"), the first load, "Nenhum posto cadastrado",
    // "Nenhum posto encontrado", a failed load with "Tentar novamente".
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // A StatusFilter.
    Q_PROPERTY(int statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    // A SortOrder: the server's order, or A-Z by name (accents and case ignored).
    Q_PROPERTY(int sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    // Chip labels by StatusFilter, choice labels by SortOrder.
    Q_PROPERTY(QStringList statusFilterLabels READ statusFilterLabels CONSTANT)
    Q_PROPERTY(QStringList sortOrderLabels READ sortOrderLabels CONSTANT)
    // The station of the detail sheet (see detailsOf), or an empty map.
    Q_PROPERTY(QVariantMap details READ details NOTIFY detailsChanged)
    Q_PROPERTY(FuelStationForm* form READ form CONSTANT)

public:
    enum StatusFilter
    {
        AllStations,
        ActiveStations,
        InactiveStations
    };
    Q_ENUM(StatusFilter)
    enum SortOrder
    {
        ServerOrder,
        ByName
    };
    Q_ENUM(SortOrder)

    explicit FuelStationPageState(QObject* parent = nullptr);
    ~FuelStationPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    // Whether the station passes the search text (name, brand and CNPJ, as every search of the app
    // compares them) and the status filter.
    static bool matches(const FuelStation& station, const QString& searchText, StatusFilter filter);
    static const ListStatus::Texts& listTexts();
    static QString countText(int count) { return ListStatus::countText(listTexts(), count); }
    // "R$ 5.89", or "--" without a price.
    static QString priceLabel(std::optional<double> price);
    // An active station with an id can be edited; inactive ones are read-only here.
    static bool isEditable(const FuelStation& station);
    // The detail sheet's texts: key, name, active, editable, statusText, and `fields` and `prices`
    // as lists of { label, value } ("--" for what is absent).
    static QVariantMap detailsOf(const FuelStation& station);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    bool loading() const { return m_status.loading() || m_status.view() == ListStatus::FirstLoad; }
    RecordFilterModel* stations() { return &m_shown; }
    ListStatus* status() { return &m_status; }
    const RecordList<FuelStation>& stationList() const { return m_stations.list(); }
    int totalCount() const { return m_status.total(); }
    QString countText() const { return m_status.countText(); }
    QString emptyText() const { return m_status.emptyText(); }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int statusFilter() const { return m_statusFilter; }
    void setStatusFilter(int filter);
    int sortOrder() const { return m_sortOrder; }
    void setSortOrder(int order);
    static QStringList statusFilterLabels();
    static QStringList sortOrderLabels();
    QVariantMap details() const { return m_details; }
    FuelStationForm* form() { return &m_form; }

    // ---- Actions -------------------------------------------------------------------------------
    // Loads the stations: a list answer replaces them, a failure keeps them (and, with none shown,
    // offers "Tentar novamente").
    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    // Fills `details` with the station of that key.
    Q_INVOKABLE void showDetails(const QString& key);
    // Opens the form for a new station.
    Q_INVOKABLE void openNew();
    // Opens the form for the station of that key; false (form untouched) when it cannot be edited.
    Q_INVOKABLE bool openEdit(const QString& key);
    // Sends the form (POST for a new station, PUT "/api/fuel-stations/{id}" for an edited one); on
    // success closes it, reloads and says so in the snack bar. Nothing is sent while a price is
    // refused. A failure leaves the form open with its entries and "Erro ao salvar: {message}".
    Q_INVOKABLE void save();
    // The same, awaitable; true when the station was saved (the reload has then run too).
    QCoro::Task<bool> saveTask();

    void classBegin() override {}
    // Loads once the page has its store.
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void loadingChanged();
    // An outcome for the snack bar ("Posto salvo").
    void message(const QString& text);
    void searchTextChanged();
    void statusFilterChanged();
    void sortOrderChanged();
    void detailsChanged();

private:
    void applyOrder();
    QCoro::Task<void> send(FuelStation station, Json body);
    void refreshDetails();

    QPointer<AppStore> m_store;
    RemoteCollection<FuelStation> m_stations;
    RecordListModel m_model;
    RecordFilterModel m_shown;
    ListStatus m_status;
    FuelStationForm m_form;
    QString m_searchText;
    int m_statusFilter = AllStations;
    int m_sortOrder = ServerOrder;
    QString m_detailKey;
    QVariantMap m_details;
    bool m_complete = false;
    // Only the latest load's outcome reaches the list status.
    quint64 m_loadGeneration = 0;
};
