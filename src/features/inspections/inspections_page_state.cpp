/*
 * Drives the inspections page: a paged model of inspections from the server with a computed "card"
 * role, a status filter, a list status that follows the model, and the dialog for creating an
 * inspection. The store provides the API, the vehicles and a vehiclesChanged signal, which is
 * forwarded so that canCreate stays current. openNewTask loads the templates and then fills the
 * form with the store's vehicles. saveTask posts the form's choice, and after it succeeds it
 * reports a message and refreshes the list. Both tasks keep a QPointer to this object so they can
 * stop if it was destroyed while a request was pending.
 */
#include "inspections_page_state.h"

#include "data/api_service.h"
#include "data/error_message.h"
#include "data/store/store_support.h"
#include "shared/widgets/badge_level.h"

namespace {

// The entries match statusFilterLabels by position, so filter 2 ("Em andamento") filters the list
// on IN_PROGRESS.
const QStringList kStatusValues{QString(), QStringLiteral("PENDING"), QStringLiteral("IN_PROGRESS"),
                                QStringLiteral("COMPLETED"), QStringLiteral("FAILED")};

} // namespace

InspectionsPageState::InspectionsPageState(QObject* parent)
    : QObject(parent), m_inspections(this), m_templates(QStringLiteral("/api/v1/inspections/templates")),
      m_status(listTexts(), this), m_form(this)
{
    m_inspections.setPath(QStringLiteral("/api/v1/inspections"));
    // The card role is computed per record from cardOf, so the QML can bind to ready-made texts
    // and levels.
    m_inspections.addRole<Inspection>("card", [](const Inspection& i) { return QVariant(cardOf(i)); });
    // The status texts follow this model's contents, using the strings from listTexts.
    m_status.follow(&m_inspections);
}

InspectionsPageState::~InspectionsPageState()
{
    // The connection is to the store, which can outlive this object, so it is dropped here
    // explicitly.
    disconnect(m_vehiclesConnection);
}

const ListStatus::Texts& InspectionsPageState::listTexts()
{
    // These are built once on first use and shared by every instance.
    static const ListStatus::Texts texts{QStringLiteral("Nenhuma vistoria registrada"),
                                         QStringLiteral("Nenhuma vistoria encontrada"), QStringLiteral("1 vistoria"),
                                         QStringLiteral("%1 vistorias")};
    return texts;
}

int InspectionsPageState::statusLevelOf(const QString& status)
{
    if (status == QLatin1String("COMPLETED"))
        return BadgeLevel::Ok;
    if (status == QLatin1String("IN_PROGRESS"))
        return BadgeLevel::Info;
    if (status == QLatin1String("FAILED"))
        return BadgeLevel::Danger;
    // PENDING and any status not listed above both fall back to Warning.
    return BadgeLevel::Warning;
}

QString InspectionsPageState::typeTextOf(const QString& type)
{
    if (type == QLatin1String("ROUTINE"))
        return QStringLiteral("Rotina");
    if (type == QLatin1String("PRE_TRIP"))
        return QStringLiteral("Pre-Viagem");
    // Unknown types pass through unchanged, so new server values still show up as text.
    return type;
}

QVariantMap InspectionsPageState::cardOf(const Inspection& inspection)
{
    const Inspection::Data& d = inspection.data();
    QStringList detail;
    // Detail parts are added only when present, so the separator never appears twice. With only a
    // creation date the detail is just "dd/MM/yyyy".
    if (d.inspector && !d.inspector->isEmpty())
        detail << *d.inspector;
    if (d.createdAt)
        detail << d.createdAt->date().toString(QStringLiteral("dd/MM/yyyy"));
    if (d.templateName && !d.templateName->isEmpty())
        detail << *d.templateName;
    // Example: id 12, plate "ABC1D23", type PRE_TRIP gives the title "Vistoria #12" and the
    // vehicle line "Veiculo: ABC1D23 - Pre-Viagem". An empty plate shows as N/A.
    return {{QStringLiteral("key"), recordKey(inspection)},
            {QStringLiteral("title"), QStringLiteral("Vistoria #%1").arg(d.id ? QString::number(*d.id) : QString())},
            {QStringLiteral("vehicleLine"), QStringLiteral("Veiculo: %1 - %2")
                                                .arg(d.plate.isEmpty() ? QStringLiteral("N/A") : d.plate, typeTextOf(d.inspectionType))},
            {QStringLiteral("statusText"), d.status},
            {QStringLiteral("statusLevel"), statusLevelOf(d.status)},
            {QStringLiteral("preTrip"), d.inspectionType == QLatin1String("PRE_TRIP")},
            {QStringLiteral("completed"), d.status == QLatin1String("COMPLETED")},
            {QStringLiteral("detail"), detail.join(QStringLiteral(" • "))}};
}

QStringList InspectionsPageState::statusFilterLabels()
{
    return {QStringLiteral("Todas"), QStringLiteral("Pendentes"), QStringLiteral("Em andamento"),
            QStringLiteral("Concluidas"), QStringLiteral("Reprovadas")};
}

void InspectionsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    // The forwarding from the previous store is cut before switching, so its vehicle changes no
    // longer reach this object.
    disconnect(m_vehiclesConnection);
    m_store = store;
    // The template collection gets the new store's API, or none when the store is cleared.
    m_templates.setApi(store ? store->api() : nullptr);
    // This forwards the store's vehicle changes to this object's vehiclesChanged, which is the
    // notify signal of canCreate.
    if (store)
        m_vehiclesConnection = connect(store, &AppStore::vehiclesChanged, this, &InspectionsPageState::vehiclesChanged);
    m_inspections.setStore(store);
    Q_EMIT storeChanged();
    // This is emitted unconditionally because canCreate depends on which store is set, not only on
    // its vehicles.
    Q_EMIT vehiclesChanged();
}

void InspectionsPageState::setStatusFilter(int filter)
{
    // Out-of-range and unchanged values are ignored, so the filter request is only reissued on a
    // real change.
    if (filter == m_statusFilter || filter < 0 || filter >= kStatusValues.size())
        return;
    m_statusFilter = filter;
    m_inspections.setFilter(QStringLiteral("status"), kStatusValues.at(filter));
    Q_EMIT statusFilterChanged();
}

bool InspectionsPageState::canCreate() const
{
    if (!m_store)
        return false;
    // A fleet counts only if at least one vehicle has an id, which is the same rule
    // InspectionForm::openWith uses to keep vehicles.
    for (const Vehicle& v : m_store->vehicles()) {
        if (v.id())
            return true;
    }
    return false;
}

void InspectionsPageState::openNew()
{
    openNewTask();
}

QCoro::Task<bool> InspectionsPageState::openNewTask()
{
    // Returns false with no usable vehicle, and while the dialog is already open, so the form is
    // not reset under the user.
    if (!canCreate() || m_form.isOpen())
        co_return false;
    // The load suspends this coroutine, and the object may be destroyed meanwhile; self detects
    // that afterwards.
    QPointer<InspectionsPageState> self(this);
    try {
        co_await m_templates.load();
    } catch (...) {
        // Without the templates the inspection can still be recorded without one.
    }
    // The store may also have been cleared during the load, so it is checked again before its
    // vehicles are read.
    if (!self || !m_store)
        co_return false;
    // If the load threw, this uses whatever the template collection already holds.
    m_form.openWith(m_store->vehicles(), m_templates.list().items());
    co_return true;
}

void InspectionsPageState::save()
{
    saveTask();
}

QCoro::Task<bool> InspectionsPageState::saveTask()
{
    // Refuses a second save while the form reports one in progress.
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    // An empty choice means no valid vehicle is picked, so nothing is sent.
    const std::optional<InspectionForm::Choice> choice = m_form.choice();
    if (!choice)
        co_return false;
    QPointer<InspectionsPageState> self(this);
    // The request coroutine is created here and handed to the form's submit, which awaits it and
    // reports whether it succeeded.
    QCoro::Task<void> request = send(*choice);
    const bool saved = co_await m_form.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    Q_EMIT message(QStringLiteral("Vistoria registrada"));
    // The list is reloaded so the new inspection appears.
    m_inspections.refresh();
    co_return true;
}

// The choice is taken by value so it stays valid in the coroutine frame across the suspension.
QCoro::Task<void> InspectionsPageState::send(InspectionForm::Choice choice)
{
    Json body = Json::object();
    body["vehicleId"] = choice.vehicleId;
    // An empty template id is sent as null through orNull.
    body["templateId"] = store_support::orNull(choice.templateId);
    body["inspectionType"] = choice.inspectionType.toStdString();
    // Each post carries options from withKey, built around a freshly generated client id.
    const RequestOptions options = store_support::withKey(store_support::newClientId());
    co_await m_store->api()->post(QStringLiteral("/api/v1/inspections"), body, options);
}
