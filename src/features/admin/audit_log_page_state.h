#pragma once

#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "models/audit_entry.h"
#include "shared/widgets/list_status.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// State of "Auditoria": the server's audit log, newest first, 30 entries a page, read as the list
// scrolls. The paged list stops asking after a failure until the user retries, drops answers of an
// older refresh and never shows an entry twice when new entries shift the pages.
class AuditLogPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles: AuditEntry's properties and `title`, `detail`, `dateText`, `iconName`, `level`
    // (a BadgeLevel), `entityChip` ("#12", or empty).
    Q_PROPERTY(PagedListModel* entries READ entries CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // More entries wait on the server (the list's end asks for them).
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    // A request is on its way.
    Q_PROPERTY(bool loading READ loading NOTIFY pagingChanged)
    // The last request failed (the list asks nothing more until retry()).
    Q_PROPERTY(bool failed READ failed NOTIFY pagingChanged)

public:
    static constexpr int kPageSize = 30;

    explicit AuditLogPageState(QObject* parent = nullptr);
    ~AuditLogPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    // "criou", "atualizou", "removeu", "fez login", "fez logout"; "interagiu" without an action; any
    // other action as it is.
    static QString actionLabel(const AuditEntry& entry);
    // A Material icon name.
    static QString actionIcon(const AuditEntry& entry);
    // BadgeLevel: Ok (green) for CREATE and LOGIN, Info (blue) for UPDATE, Danger (red) for DELETE,
    // Neutral (grey) otherwise.
    static int actionLevel(const AuditEntry& entry);
    // "{actor} {label} {entityType}", the actor "Sistema" when absent.
    static QString titleOf(const AuditEntry& entry);
    // dd/MM/yyyy HH:mm from the text's own fields (no time-zone conversion); empty for no text;
    // otherwise its first 16 characters with the first "T" made a space.
    static QString formatDate(const QString& text);
    static const ListStatus::Texts& listTexts();

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    PagedListModel* entries() { return &m_entries; }
    const PagedRecordModel<AuditEntry>& entryModel() const { return m_entries; }
    ListStatus* status() { return &m_status; }

    bool hasMore() const { return m_entries.hasMore(); }
    bool loading() const { return m_entries.loading(); }
    bool failed() const { return !m_entries.errorText().isEmpty(); }

    // Pull to refresh: the first page again.
    Q_INVOKABLE void refresh();
    // Repeats the request that failed.
    Q_INVOKABLE void retry() { m_entries.retry(); }

Q_SIGNALS:
    void storeChanged();
    void pagingChanged();

private:
    QPointer<AppStore> m_store;
    PagedRecordModel<AuditEntry> m_entries;
    ListStatus m_status{listTexts()};
};
