/*
 * Presents the server's audit log as a paged list with extra roles computed per entry by the
 * static rules below: the title, a reformatted date, an icon, a badge level and an entity chip.
 * The constructor sets the page size, newest-first sort and roles, lets the ListStatus follow the
 * list, and folds the list's paging signals into one. setStore gives the list its request path
 * only while none is set.
 */
#include "audit_log_page_state.h"

#include "shared/widgets/badge_level.h"

#include <QRegularExpression>

AuditLogPageState::AuditLogPageState(QObject* parent) : QObject(parent)
{
    m_entries.setPageSize(kPageSize);
    m_entries.setSort(QStringLiteral("createdAt,desc"));
    m_entries.addRole<AuditEntry>("title", [](const AuditEntry& e) { return QVariant(titleOf(e)); });
    m_entries.addRole<AuditEntry>("detail", [](const AuditEntry& e) { return QVariant(e.description()); });
    m_entries.addRole<AuditEntry>("dateText", [](const AuditEntry& e) { return QVariant(formatDate(e.createdAt())); });
    m_entries.addRole<AuditEntry>("iconName", [](const AuditEntry& e) { return QVariant(actionIcon(e)); });
    m_entries.addRole<AuditEntry>("level", [](const AuditEntry& e) { return QVariant(actionLevel(e)); });
    m_entries.addRole<AuditEntry>("entityChip", [](const AuditEntry& e) {
        // An entity id "12" gives the chip "#12"; an empty id gives no chip.
        return QVariant(e.entityId().isEmpty() ? QString() : QLatin1Char('#') + e.entityId());
    });
    m_status.follow(&m_entries);
    // All three paging signals map to the one pagingChanged, which notifies hasMore, loading and
    // failed together.
    connect(&m_entries, &PagedListModel::hasMoreChanged, this, &AuditLogPageState::pagingChanged);
    connect(&m_entries, &PagedListModel::loadingChanged, this, &AuditLogPageState::pagingChanged);
    connect(&m_entries, &PagedListModel::errorTextChanged, this, &AuditLogPageState::pagingChanged);
}

AuditLogPageState::~AuditLogPageState() = default;

const ListStatus::Texts& AuditLogPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhum registro de auditoria"), QStringLiteral("Nenhum registro encontrado"),
                                         QStringLiteral("1 registro"), QStringLiteral("%1 registros")};
    return texts;
}

void AuditLogPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_entries.setStore(store);
    // The path is set only when empty, so a path chosen earlier is kept when the store changes.
    if (m_entries.path().isEmpty())
        m_entries.setPath(QStringLiteral("/api/audit"));
    Q_EMIT storeChanged();
}

void AuditLogPageState::refresh()
{
    m_entries.reload();
}

QString AuditLogPageState::actionLabel(const AuditEntry& entry)
{
    if (!entry.hasAction())
        return QStringLiteral("interagiu");
    const QString action = entry.action();
    if (action == QLatin1String("CREATE"))
        return QStringLiteral("criou");
    if (action == QLatin1String("UPDATE"))
        return QStringLiteral("atualizou");
    if (action == QLatin1String("DELETE"))
        return QStringLiteral("removeu");
    if (action == QLatin1String("LOGIN"))
        return QStringLiteral("fez login");
    if (action == QLatin1String("LOGOUT"))
        return QStringLiteral("fez logout");
    // Unknown actions fall through unchanged, so "EXPORT" stays "EXPORT".
    return action;
}

QString AuditLogPageState::actionIcon(const AuditEntry& entry)
{
    const QString action = entry.action();
    if (action == QLatin1String("CREATE"))
        return QStringLiteral("add_circle");
    if (action == QLatin1String("UPDATE"))
        return QStringLiteral("edit");
    if (action == QLatin1String("DELETE"))
        return QStringLiteral("delete");
    if (action == QLatin1String("LOGIN"))
        return QStringLiteral("login");
    if (action == QLatin1String("LOGOUT"))
        return QStringLiteral("logout");
    return QStringLiteral("info");
}

int AuditLogPageState::actionLevel(const AuditEntry& entry)
{
    const QString action = entry.action();
    if (action == QLatin1String("CREATE") || action == QLatin1String("LOGIN"))
        return BadgeLevel::Ok;
    if (action == QLatin1String("UPDATE"))
        return BadgeLevel::Info;
    if (action == QLatin1String("DELETE"))
        return BadgeLevel::Danger;
    return BadgeLevel::Neutral;
}

QString AuditLogPageState::titleOf(const AuditEntry& entry)
{
    const QString actor = entry.hasActor() ? entry.actor() : QStringLiteral("Sistema");
    // No actor, a DELETE action and entity type "Vehicle" give "Sistema removeu Vehicle".
    return QStringLiteral("%1 %2 %3").arg(actor, actionLabel(entry), entry.entityType());
}

QString AuditLogPageState::formatDate(const QString& text)
{
    if (text.isEmpty())
        return {};
    // The text's own date and time, whatever zone it names.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch m = iso.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const int hour = m.captured(4).toInt();
        const int minute = m.captured(5).toInt();
        // An impossible day, or an hour such as 25, fails this check and falls to the fallback
        // below.
        if (date.isValid() && hour < 24 && minute < 60)
            return QStringLiteral("%1/%2/%3 %4:%5")
                .arg(m.captured(3), m.captured(2), m.captured(1), m.captured(4), m.captured(5));
    }
    // This fallback handles text the pattern does not match: "xT1" becomes "x 1"; longer text is
    // first cut to 16 characters, so a T beyond them is not replaced.
    QString head = text.left(16);
    const qsizetype t = head.indexOf(QLatin1Char('T'));
    if (t >= 0)
        head[t] = QLatin1Char(' ');
    return head;
}
