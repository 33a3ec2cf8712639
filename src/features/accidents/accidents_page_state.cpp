/*
 * Backs the accidents page: a paged list of accidents searched on the server and shown as cards, a
 * status line that follows that list, and the registration form. setStore hands the store to the
 * list and the store's clock to the form. openNew fills the form from the store's vehicles.
 * saveTask sends the form's input through the store's compliance area; when it succeeds, it
 * refreshes the list and emits a message that names the driver.
 */
#include "accidents_page_state.h"

#include "data/store/compliance_area.h"
#include "shared/widgets/badge_level.h"

#include <memory>

AccidentsPageState::AccidentsPageState(QObject* parent)
    : QObject(parent), m_accidents(this), m_status(listTexts(), this), m_form(this)
{
    m_accidents.setPath(QStringLiteral("/api/accidents"));
    m_accidents.addRole<Accident>("card", [](const Accident& a) { return QVariant(cardOf(a)); });
    // The status follows the list so it can show the empty, no-match or count texts from
    // listTexts.
    m_status.follow(&m_accidents);
    // The query is held by the list model, so its queryChanged is relayed as searchTextChanged.
    connect(&m_accidents, &PagedListModel::queryChanged, this, &AccidentsPageState::searchTextChanged);
}

AccidentsPageState::~AccidentsPageState() = default;

const ListStatus::Texts& AccidentsPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhum acidente registrado"), QStringLiteral("Nenhum acidente encontrado"),
                                         QStringLiteral("1 acidente"), QStringLiteral("%1 acidentes")};
    return texts;
}

QString AccidentsPageState::momentText(const std::optional<QDateTime>& moment)
{
    // An invalid moment counts as missing; a valid one is converted to local time before it is
    // formatted.
    return moment && moment->isValid() ? moment->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("---");
}

QVariantMap AccidentsPageState::cardOf(const Accident& accident)
{
    const QString place = accident.locationDescription().trimmed();
    const QString plate = accident.plate().trimmed();
    const QString driver = accident.driverName().trimmed();
    const QString report = accident.policeReportNumber().value_or(QString()).trimmed();
    return {
        {QStringLiteral("key"), recordKey(accident)},
        {QStringLiteral("title"), place.isEmpty() ? QStringLiteral("Sem local") : place},
        {QStringLiteral("vehicleLine"),
         accident.hasVehicle() ? QStringLiteral("Veiculo: ") + (plate.isEmpty() ? QStringLiteral("---") : plate) : QString()},
        {QStringLiteral("driverLine"),
         accident.hasDriver() ? QStringLiteral("Motorista: ") + (driver.isEmpty() ? QStringLiteral("---") : driver) : QString()},
        {QStringLiteral("date"), momentText(accident.accidentDate())},
        {QStringLiteral("description"), accident.description().trimmed()},
        {QStringLiteral("report"), report.isEmpty() ? QString() : QStringLiteral("BO: ") + report},
        {QStringLiteral("victims"), accident.hasVictims()},
        {QStringLiteral("level"), int(accident.hasVictims() ? BadgeLevel::Danger : BadgeLevel::Warning)},
        {QStringLiteral("icon"), accident.hasVictims() ? QStringLiteral("warning") : QStringLiteral("car_crash")},
    };
}

QString AccidentsPageState::savedText(const Accident& accident)
{
    const QString driver = accident.driverName().trimmed();
    return driver.isEmpty() ? QStringLiteral("Acidente registrado")
                            : QStringLiteral("Acidente registrado; motorista no momento: %1").arg(driver);
}

void AccidentsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // The form takes its default moment and its future check from the store's clock; with no
    // store, it falls back to the system time.
    m_form.setClock(store ? store->clock() : nullptr);
    Q_EMIT storeChanged();
    m_accidents.setStore(store);
}

void AccidentsPageState::openNew()
{
    if (m_store)
        m_form.openNew(m_store->vehicles());
}

void AccidentsPageState::save()
{
    saveTask();
}

QCoro::Task<bool> AccidentsPageState::saveTask()
{
    // Refuses while the form is closed or already saving, so a repeated tap cannot send the
    // accident twice.
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<AccidentInput> input = m_form.input();
    if (!input)
        co_return false;
    // The page may be destroyed while the request is in flight; this guard stops the code after
    // the await from touching it.
    QPointer<AccidentsPageState> self(this);
    // The server's accident is written into shared storage, so it is still readable here after
    // submit finishes, for savedText.
    auto saved = std::make_shared<Accident>();
    // The coroutine lambda captures nothing and takes its arguments by value, because its frame
    // outlives the temporary lambda that creates it.
    QCoro::Task<void> request = [](ComplianceArea* area, AccidentInput in, std::shared_ptr<Accident> out) -> QCoro::Task<void> {
        *out = co_await area->addAccident(std::move(in));
    }(m_store->compliance(), *input, saved);
    // Only a true result from submit lets the list refresh and the message go out.
    const bool ok = co_await m_form.submit(std::move(request));
    if (!self || !ok)
        co_return false;
    m_accidents.refresh();
    Q_EMIT message(savedText(*saved));
    co_return true;
}
