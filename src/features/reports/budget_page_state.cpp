/*
 * Loads and presents the budget page. loadTask fetches the current year's budgets and this month's
 * fuel records, joins them with the store's vehicles through BudgetFigures, and replaces the rows
 * and totals. saveTask validates the form, submits it and then reloads. Loading needs both a store
 * and componentComplete, in either order, and a generation counter lets only the latest load apply
 * its result.
 */
#include "budget_page_state.h"

#include "data/api_exception.h"
#include "data/error_message.h"
#include "data/store/reports_area.h"
#include "platform/clock.h"

BudgetPageState::BudgetPageState(QObject* parent) : QObject(parent)
{
    m_model.setList(&m_rows);
    m_status.setModels(&m_model);
    connect(&m_status, &ListStatus::retryRequested, this, &BudgetPageState::load);
}

BudgetPageState::~BudgetPageState()
{
    // Detaches the model from m_rows in the destructor body, before any member is destroyed.
    m_model.setList(nullptr);
}

const ListStatus::Texts& BudgetPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhum orcamento definido"), QStringLiteral("Nenhum orcamento encontrado"),
                                         QStringLiteral("1 secretaria"), QStringLiteral("%1 secretarias")};
    return texts;
}

void BudgetPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    // today() reads the store's clock, so monthText can change with the store.
    Q_EMIT figuresChanged();
    // Before componentComplete, QML may still be setting properties; the load then waits until
    // componentComplete runs it.
    if (m_complete && m_store)
        load();
}

void BudgetPageState::componentComplete()
{
    m_complete = true;
    if (m_store)
        load();
}

QDate BudgetPageState::today() const
{
    // Without a store or a clock, the system time is used.
    return (m_store && m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime()).date();
}

QString BudgetPageState::monthText() const
{
    const QDate to = today();
    // A date of 07/03/2026 gives "Gastos de 01/03/2026 a 07/03/2026".
    const QDate from(to.year(), to.month(), 1);
    return QStringLiteral("Gastos de %1 a %2").arg(from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy")));
}

void BudgetPageState::load()
{
    loadTask();
}

QCoro::Task<void> BudgetPageState::loadTask()
{
    if (!m_store || !m_store->reports())
        co_return;
    QPointer<BudgetPageState> self(this);
    // Each call takes a new number. After the awaits, a result is applied only if no newer load
    // has started, so a slow earlier response cannot overwrite a later one.
    const quint64 generation = ++m_loadGeneration;
    const QDate to = today();
    const QDate from(to.year(), to.month(), 1);
    ReportsArea* area = m_store->reports();
    m_status.started();
    QList<ReportsArea::Budget> budgets;
    QList<FuelRecord> fuel;
    QString failure;
    try {
        budgets = co_await area->loadBudgets(to.year());
        // The object may be destroyed while awaiting; the fuel request is then skipped.
        if (self)
            fuel = co_await area->loadFuelRecords(from, to);
    } catch (const ApiException& e) {
        failure = errorMessageOf(e);
        // An API failure is also passed to the store's reportSessionRefused.
        if (self && self->m_store)
            self->m_store->reportSessionRefused(e);
    } catch (const std::exception& e) {
        failure = errorMessageOf(e);
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (!failure.isEmpty()) {
        // On failure the earlier rows and totals stay as they were.
        m_status.failed(failure);
        co_return;
    }
    const QHash<QString, double> spending = BudgetFigures::spendingByDepartment(fuel, m_store ? m_store->vehicles() : QList<Vehicle>{});
    QList<BudgetRow> rows;
    m_spent = 0.0;
    m_budget = 0.0;
    // Rows come only from budgets, so fuel spent by a department with no budget shows in neither
    // the rows nor the totals. Budgets of 1000 and 500 with spending of 850 and none give totals
    // of 850 / 1500.
    for (const ReportsArea::Budget& b : budgets) {
        BudgetRow row;
        row.department = b.department;
        row.monthlyBudget = b.monthlyBudget;
        row.spent = spending.value(b.department, 0.0);
        m_spent += row.spent;
        m_budget += row.monthlyBudget;
        rows.append(row);
    }
    m_rows.replaceAll(std::move(rows));
    m_status.finished();
    Q_EMIT figuresChanged();
}

void BudgetPageState::openEdit(const QString& department)
{
    const qsizetype row = m_rows.indexOfKey(department);
    // A department that is not among the rows leaves the form closed.
    if (row < 0)
        return;
    m_form.openEdit(m_rows.at(row).department, m_rows.at(row).monthlyBudget);
}

void BudgetPageState::save()
{
    saveTask();
}

QCoro::Task<void> BudgetPageState::send(BudgetForm::Entry entry)
{
    // The exception is thrown inside the coroutine, so it reaches whoever awaits the task as a
    // failed request.
    if (!m_store || !m_store->reports())
        throw ApiException(0, QStringLiteral("Sessao encerrada"));
    co_await m_store->reports()->saveBudget(entry.department, today().year(), entry.monthlyBudget);
}

QCoro::Task<bool> BudgetPageState::saveTask()
{
    const std::optional<BudgetForm::Entry> entry = m_form.entry();
    // entry() runs first so the field messages show; if a save is already under way, this call
    // returns false.
    if (!entry || m_form.saving())
        co_return false;
    QPointer<BudgetPageState> self(this);
    QCoro::Task<void> request = send(*entry);
    const bool saved = co_await m_form.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    Q_EMIT message(QStringLiteral("Orcamento salvo"));
    // Returns true only after the reload has finished.
    co_await loadTask();
    co_return true;
}
