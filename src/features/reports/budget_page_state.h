#pragma once

#include "budget_figures.h"
#include "budget_form.h"
#include "data/store/app_store.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// State of "Orcamento": each department's monthly fuel budget of the current year next to what it
// spent on fuel this month (rejected records cost nothing), with the total over all departments and
// the dialog that defines a department's budget.
class BudgetPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Rows: BudgetRow's properties.
    Q_PROPERTY(RecordListModel* budgets READ budgets CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // "R$ 850 / R$ 1000 (85%)", its bar (0 ... 1) and its BadgeLevel.
    Q_PROPERTY(QString totalText READ totalText NOTIFY figuresChanged)
    Q_PROPERTY(double totalFraction READ totalFraction NOTIFY figuresChanged)
    Q_PROPERTY(int totalLevel READ totalLevel NOTIFY figuresChanged)
    // "Gastos de 01/12/2026 a 15/12/2026"
    Q_PROPERTY(QString monthText READ monthText NOTIFY figuresChanged)
    Q_PROPERTY(BudgetForm* form READ form CONSTANT)

public:
    explicit BudgetPageState(QObject* parent = nullptr);
    ~BudgetPageState() override;

    static const ListStatus::Texts& listTexts();

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* budgets() { return &m_model; }
    const RecordList<BudgetRow>& rows() const { return m_rows; }
    ListStatus* status() { return &m_status; }
    QString totalText() const { return BudgetFigures::totalLine(m_spent, m_budget); }
    double totalFraction() const { return BudgetFigures::fraction(BudgetFigures::percent(m_spent, m_budget)); }
    int totalLevel() const { return BudgetFigures::level(BudgetFigures::percent(m_spent, m_budget)); }
    QString monthText() const;
    BudgetForm* form() { return &m_form; }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    Q_INVOKABLE void openNew() { m_form.openNew(); }
    Q_INVOKABLE void openEdit(const QString& department);
    // Sends the form; on success closes it, reloads and says "Orcamento salvo". A failure keeps the
    // form open with its entries and "Erro ao salvar: {message}".
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void figuresChanged();
    void message(const QString& text);

private:
    QCoro::Task<void> send(BudgetForm::Entry entry);
    QDate today() const;

    QPointer<AppStore> m_store;
    RecordList<BudgetRow> m_rows;
    RecordListModel m_model;
    ListStatus m_status{listTexts()};
    BudgetForm m_form;
    double m_spent = 0.0;
    double m_budget = 0.0;
    bool m_complete = false;
    quint64 m_loadGeneration = 0;
};
