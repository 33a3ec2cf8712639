#pragma once

#include "data/store/app_store.h"
#include "data/store/record_filter_model.h"
#include "data/store/record_list_model.h"
#include "document_form.h"
#include "models/vehicle_document.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of "Documentos": the store's vehicle documents grouped by how soon they expire (expired,
// within 30 days, up to date), the most urgent first, with a filter per group and the dialog
// recording a new document. Days are calendar days in local time as the store's clock gives today.
class DocumentsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The documents shown; roles are VehicleDocument's properties, `record`, `key`, `card` (see
    // cardOf) and `section` (the group's title, for the list's section headers).
    Q_PROPERTY(RecordFilterModel* documents READ documents CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // A GroupFilter; chip labels by GroupFilter, with the group's count.
    Q_PROPERTY(int groupFilter READ groupFilter WRITE setGroupFilter NOTIFY groupFilterChanged)
    Q_PROPERTY(QStringList groupFilterLabels READ groupFilterLabels NOTIFY countsChanged)
    Q_PROPERTY(DocumentForm* form READ form CONSTANT)

public:
    enum Group
    {
        Expired,
        Expiring,
        UpToDate
    };
    Q_ENUM(Group)
    enum GroupFilter
    {
        AllDocuments,
        ExpiredDocuments,
        ExpiringDocuments,
        UpToDateDocuments
    };
    Q_ENUM(GroupFilter)

    // Documents expiring within this many days are "Vence em 30 dias".
    static constexpr int kSoonDays = 30;

    explicit DocumentsPageState(QObject* parent = nullptr);
    ~DocumentsPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    // Calendar days from today to the expiry's day (both in local time): 1 for tomorrow whatever the
    // hour, negative once the day has passed.
    static int daysUntil(const QDateTime& expiry, const QDate& today);
    static Group groupOf(int days);
    static QString sectionTitle(Group group);
    static int groupLevel(Group group);
    // "Vencido", "Hoje", "{days}d" within 30 days, "OK" beyond.
    static QString badgeText(int days);
    // "Vence 05/03/2026", or "Venceu 05/03/2026" once past.
    static QString expiryText(const QDateTime& expiry, int days);
    // The card's texts: key, title, vehicleLine, badge, level, expiry, icon.
    static QVariantMap cardOf(const VehicleDocument& document, const QDate& today);
    static const ListStatus::Texts& listTexts();
    static QString savedText() { return QStringLiteral("Documento cadastrado"); }

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordFilterModel* documents() { return &m_shown; }
    ListStatus* status() { return &m_status; }
    int groupFilter() const { return m_groupFilter; }
    void setGroupFilter(int filter);
    QStringList groupFilterLabels() const;
    DocumentForm* form() { return &m_form; }
    QDate today() const;

    // ---- Actions -------------------------------------------------------------------------------
    Q_INVOKABLE void openNew();
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();
    // Asks the server again (a failure keeps the list and is said in the snack bar).
    Q_INVOKABLE void reload();
    QCoro::Task<void> reloadTask();

Q_SIGNALS:
    void storeChanged();
    void groupFilterChanged();
    void countsChanged();
    void message(const QString& text);

private:
    int countOf(Group group) const;

    QPointer<AppStore> m_store;
    RecordListModel m_model;
    RecordFilterModel m_shown;
    ListStatus m_status;
    DocumentForm m_form;
    int m_groupFilter = AllDocuments;
};
