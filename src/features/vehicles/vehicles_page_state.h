#pragma once

#include "data/device_facilities.h"
#include "data/store/app_store.h"
#include "data/store/record_filter_model.h"
#include "data/store/record_list_model.h"
#include "models/vehicle.h"
#include "shared/widgets/list_status.h"
#include "vehicle_form.h"
#include "vehicle_km_form.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the fleet register: the store's vehicles searched (after a pause in typing), filtered by
// status, department and category, ordered by one of four keys, with the filters' labels and counts,
// each card's maintenance figures, the status changes with their questions and the create/edit form
// with its save and photo upload. The list follows the store row by row, so a poll keeps the criteria
// and the scroll.
class VehiclesPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    // Maintenance staff only look: no form, no status changes.
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY readOnlyChanged)
    // Roles are Vehicle's properties, `record`, `key`, `figures` (see cardOf) and `photoSource`.
    Q_PROPERTY(RecordFilterModel* vehicles READ vehicles CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // What the search field holds; `query` follows it debounceMs after the last change.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(int debounceMs READ debounceMs WRITE setDebounceMs NOTIFY debounceMsChanged)
    Q_PROPERTY(int sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(bool gridView READ gridView WRITE setGridView NOTIFY gridViewChanged)
    Q_PROPERTY(bool anyFilter READ anyFilter NOTIFY filtersChanged)
    // The filters as indexes into their labels; 0 is "all" ("Todos", "Todas").
    Q_PROPERTY(int statusFilter READ statusFilter WRITE setStatusFilterIndex NOTIFY filtersChanged)
    Q_PROPERTY(int departmentFilter READ departmentFilter WRITE setDepartmentFilterIndex NOTIFY filtersChanged)
    Q_PROPERTY(int categoryFilter READ categoryFilter WRITE setCategoryFilterIndex NOTIFY filtersChanged)
    // "Todos", "Ativo (4)", "Revisao (1)", "Inativo (1)"
    Q_PROPERTY(QStringList statusFilterLabels READ statusFilterLabels NOTIFY choicesChanged)
    // "Todas" and the departments ("(sem secretaria)" for a blank one); the same for categories, which
    // are not offered while no vehicle has one.
    Q_PROPERTY(QStringList departmentFilterLabels READ departmentFilterLabels NOTIFY choicesChanged)
    Q_PROPERTY(QStringList categoryFilterLabels READ categoryFilterLabels NOTIFY choicesChanged)
    Q_PROPERTY(bool categoryFilterShown READ categoryFilterShown NOTIFY choicesChanged)
    Q_PROPERTY(VehicleForm* form READ form CONSTANT)
    // "Corrigir km" (administrators).
    Q_PROPERTY(VehicleKmForm* kmForm READ kmForm CONSTANT)
    // The address of the form's photo, or empty.
    Q_PROPERTY(QString formPhotoSource READ formPhotoSource NOTIFY formPhotoSourceChanged)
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

    // The question before a status change: deactivating an active or maintained vehicle, or
    // reactivating an inactive one.
    struct StatusQuestion
    {
        QString title;
        QString message;
        QString confirmLabel;
        bool destructive = false;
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
    // The card's figures: progress, overdue, near, kmLine, kmText ("9600 km"), badgeLevel,
    // canReactivate, statusAction ("Desativar", "Reativar").
    static QVariantMap cardOf(const Vehicle& vehicle);
    static StatusQuestion statusQuestion(const Vehicle& vehicle);
    static const ListStatus::Texts& listTexts();
    static QStringList statusValues();
    static QStringList distinctDepartments(const QList<Vehicle>& vehicles);
    static QStringList distinctCategories(const QList<Vehicle>& vehicles);
    static QHash<QString, int> statusCounts(const QList<Vehicle>& vehicles);
    static QString departmentLabel(const QString& department);
    static QString savedMessage(bool created, const QString& plate);
    static QString deactivatedMessage(const QString& plate) { return QStringLiteral("Veiculo %1 desativado.").arg(plate); }
    static QString reactivatedMessage(const QString& plate) { return QStringLiteral("Veiculo %1 reativado.").arg(plate); }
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
    ListStatus* status() { return &m_status; }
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
    bool anyFilter() const { return m_criteria.status || m_criteria.department || m_criteria.category; }
    int statusFilter() const;
    void setStatusFilterIndex(int index);
    int departmentFilter() const;
    void setDepartmentFilterIndex(int index);
    int categoryFilter() const;
    void setCategoryFilterIndex(int index);
    QStringList statusFilterLabels() const;
    QStringList departmentFilterLabels() const;
    QStringList categoryFilterLabels() const;
    bool categoryFilterShown() const { return !m_categories.isEmpty(); }
    VehicleForm* form() { return &m_form; }
    VehicleKmForm* kmForm() { return &m_kmForm; }
    QString formPhotoSource() const;
    QString profileKey() const { return m_profileKey; }
    void setProfileKey(const QString& key);

    // ---- Actions -------------------------------------------------------------------------------
    // Filters by value; an empty status, or an unknown one, is no filter.
    Q_INVOKABLE void setStatusFilter(const QString& status);
    Q_INVOKABLE void setDepartmentFilter(const QString& department);
    Q_INVOKABLE void setCategoryFilter(const QString& category);
    // Clears the three filters; the search stays.
    Q_INVOKABLE void clearFilters();
    // The question before changing a vehicle's status: { title, message, confirmLabel, destructive }.
    Q_INVOKABLE QVariantMap statusQuestionOf(const QString& key) const;
    Q_INVOKABLE void openNew();
    Q_INVOKABLE bool openEdit(const QString& key);
    Q_INVOKABLE void save();
    // True when the store took the vehicle (the form is then closed).
    QCoro::Task<bool> saveTask();
    Q_INVOKABLE void choosePhoto();
    QCoro::Task<void> choosePhotoTask();
    // Opens "Corrigir km" for the vehicle (not on a read-only page).
    Q_INVOKABLE bool openKmCorrection(const QString& key);
    Q_INVOKABLE void saveKmCorrection();
    // True when the server took the lower km (the form is then closed).
    QCoro::Task<bool> saveKmCorrectionTask();
    static QString kmCorrectedMessage(const QString& plate, int km);
    // Deactivates an active vehicle, reactivates an inactive one (after statusQuestionOf).
    Q_INVOKABLE void changeStatus(const QString& key);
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
    void choicesChanged();
    void profileKeyChanged();
    void formPhotoSourceChanged();
    // A snack-bar text.
    void message(const QString& text);

private:
    // Deactivates (active false) or reactivates the vehicle of that key and says how it went.
    QCoro::Task<void> setActiveTask(QString key, bool active);
    void applyQuery();
    void refreshChoices();
    void applyOrder();
    void setCriterion(std::optional<QString>& criterion, std::optional<QString> value);
    std::optional<Vehicle> vehicleByKey(const QString& key) const;

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    RecordListModel m_model;
    RecordFilterModel m_shown;
    ListStatus m_status;
    VehicleForm m_form;
    VehicleKmForm m_kmForm;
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
