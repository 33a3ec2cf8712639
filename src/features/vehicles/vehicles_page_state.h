#pragma once

#include "data/device_facilities.h"
#include "data/store/app_store.h"
#include "data/store/record_filter_model.h"
#include "data/store/record_list_model.h"
#include "models/vehicle.h"
#include "vehicle_form.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the fleet register: the store's vehicles searched (after a pause in typing), filtered by
// status, department and category, ordered by one of four keys, with the chips' texts and counts,
// each card's maintenance figures, the status changes and the create/edit form with its save and
// photo upload. The list follows the store row by row, so a poll keeps the criteria and the scroll.
class VehiclesPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    // Maintenance staff only look: no form, no status changes.
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY readOnlyChanged)
    // Roles are Vehicle's properties, `record` and `key`.
    Q_PROPERTY(RecordFilterModel* vehicles READ vehicles CONSTANT)
    // What the search field holds; `query` follows it debounceMs after the last change.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(int debounceMs READ debounceMs WRITE setDebounceMs NOTIFY debounceMsChanged)
    Q_PROPERTY(int sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(bool gridView READ gridView WRITE setGridView NOTIFY gridViewChanged)
    Q_PROPERTY(bool statusFilterSet READ statusFilterSet NOTIFY filtersChanged)
    Q_PROPERTY(bool departmentFilterSet READ departmentFilterSet NOTIFY filtersChanged)
    Q_PROPERTY(bool categoryFilterSet READ categoryFilterSet NOTIFY filtersChanged)
    Q_PROPERTY(bool anyFilter READ anyFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString statusChipText READ statusChipText NOTIFY chipsChanged)
    Q_PROPERTY(QString departmentChipText READ departmentChipText NOTIFY chipsChanged)
    Q_PROPERTY(QString categoryChipText READ categoryChipText NOTIFY chipsChanged)
    // Picker rows: { label, value } (status rows also `icon`).
    Q_PROPERTY(QVariantList statusChoices READ statusChoices NOTIFY chipsChanged)
    Q_PROPERTY(QStringList departments READ departments NOTIFY chipsChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY chipsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countsChanged)
    // Empty while cards are shown; otherwise the empty state's title, message and whether it offers
    // "Novo veiculo".
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY countsChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY countsChanged)
    Q_PROPERTY(bool emptyHasAction READ emptyHasAction NOTIFY countsChanged)
    Q_PROPERTY(VehicleForm* form READ form CONSTANT)
    // The key of the vehicle whose profile is open, or empty.
    Q_PROPERTY(QString profileKey READ profileKey WRITE setProfileKey NOTIFY profileKeyChanged)

public:
    enum SortOrder
    {
        ByPlate,
        ByKm,
        ByDepartment,
        ByStatus
    };
    Q_ENUM(SortOrder)

    static constexpr int kSearchDebounceMs = 300;
    // Within this many km of the mark a vehicle is "near" its maintenance.
    static constexpr int kNearMaintenanceKm = 500;

    struct Criteria
    {
        QString query;
        std::optional<QString> status;
        std::optional<QString> department;
        std::optional<QString> category;
    };

    struct Maintenance
    {
        int remainingKm = 0;
        bool overdue = false;
        bool near = false;
        double progress = 0.0;
    };

    explicit VehiclesPageState(QObject* parent = nullptr);
    ~VehiclesPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    static bool matches(const Vehicle& vehicle, const Criteria& criteria);
    // Strict order by the sort's key (character codes for texts; km highest first).
    static bool keyLess(const Vehicle& a, const Vehicle& b, SortOrder order);
    static Maintenance maintenanceOf(const Vehicle& vehicle);
    // "9600 km / 10000 km  (+400)" or "... (VENCIDO)".
    static QString kmLine(const Vehicle& vehicle);
    // BadgeLevel of a status label.
    static int badgeLevel(const QString& status);
    static QString countText(int count);
    static QStringList distinctDepartments(const QList<Vehicle>& vehicles);
    static QStringList distinctCategories(const QList<Vehicle>& vehicles);
    static QHash<QString, int> statusCounts(const QList<Vehicle>& vehicles);
    static QString deactivatedMessage(const QString& plate) { return QStringLiteral("Veiculo %1 desativado.").arg(plate); }
    static QString deactivateErrorMessage(const QString& error) { return QStringLiteral("Erro ao desativar: ") + error; }
    static QString reactivateErrorMessage(const QString& error) { return QStringLiteral("Erro ao reativar: ") + error; }

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QString subtitle() const;
    RecordFilterModel* vehicles() { return &m_shown; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString query() const { return m_criteria.query; }
    int debounceMs() const { return m_debounce.interval(); }
    void setDebounceMs(int ms);
    int sortOrder() const { return m_sortOrder; }
    void setSortOrder(int order);
    static QStringList sortLabels();
    bool gridView() const { return m_gridView; }
    void setGridView(bool grid);
    bool statusFilterSet() const { return m_criteria.status.has_value(); }
    bool departmentFilterSet() const { return m_criteria.department.has_value(); }
    bool categoryFilterSet() const { return m_criteria.category.has_value(); }
    bool anyFilter() const { return statusFilterSet() || departmentFilterSet() || categoryFilterSet(); }
    QString statusChipText() const;
    QString departmentChipText() const;
    QString categoryChipText() const;
    QVariantList statusChoices() const;
    QStringList departments() const { return m_departments; }
    QStringList categories() const { return m_categories; }
    int totalCount() const;
    QString countText() const { return countText(m_shown.count()); }
    QString emptyTitle() const;
    QString emptyMessage() const;
    bool emptyHasAction() const;
    VehicleForm* form() { return &m_form; }
    QString profileKey() const { return m_profileKey; }
    void setProfileKey(const QString& key);

    // ---- Actions -------------------------------------------------------------------------------
    Q_INVOKABLE void setStatusFilter(const QString& status);
    Q_INVOKABLE void setDepartmentFilter(const QString& department);
    Q_INVOKABLE void setCategoryFilter(const QString& category);
    // Clears the three filters; the search stays.
    Q_INVOKABLE void clearFilters();
    // The card's figures of a vehicle (a `record` role value): progress, overdue, near, kmLine,
    // kmText ("9600 km"), badgeLevel, canReactivate.
    Q_INVOKABLE QVariantMap cardOf(const QVariant& record) const;
    Q_INVOKABLE QString plateOf(const QString& key) const;
    // The address of a stored photo reference against the store's server, or empty.
    Q_INVOKABLE QString photoSource(const QString& reference) const;
    Q_INVOKABLE void openNew();
    Q_INVOKABLE bool openEdit(const QString& key);
    Q_INVOKABLE void save();
    // True when the store took the vehicle (the form is then closed).
    QCoro::Task<bool> saveTask();
    Q_INVOKABLE void choosePhoto();
    QCoro::Task<void> choosePhotoTask();
    Q_INVOKABLE void deactivate(const QString& key);
    QCoro::Task<void> deactivateTask(QString key);
    Q_INVOKABLE void reactivate(const QString& key);
    QCoro::Task<void> reactivateTask(QString key);

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void readOnlyChanged();
    void searchTextChanged();
    void queryChanged();
    void debounceMsChanged();
    void sortOrderChanged();
    void gridViewChanged();
    void filtersChanged();
    void chipsChanged();
    void countsChanged();
    void profileKeyChanged();
    // A snack-bar text.
    void message(const QString& text);

private:
    void applyQuery();
    void refreshChoices();
    void applyOrder();
    std::optional<Vehicle> vehicleByKey(const QString& key) const;

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    RecordListModel m_model;
    RecordFilterModel m_shown;
    VehicleForm m_form;
    QTimer m_debounce;
    QString m_searchText;
    Criteria m_criteria;
    int m_sortOrder = ByPlate;
    bool m_gridView = false;
    bool m_readOnly = false;
    QStringList m_departments;
    QStringList m_categories;
    QHash<QString, int> m_statusCounts;
    QString m_profileKey;
    QMetaObject::Connection m_listConnection;
};
