#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list_model.h"
#include "data/store/remote_collection.h"
#include "models/maintenance_template.h"
#include "shared/widgets/list_status.h"
#include "template_form.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// State of "Templates de Manutencao": the plan templates of "/api/templates", the dialog creating one
// and their removal.
class TemplatesPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles: MaintenanceTemplate's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(RecordListModel* templates READ templates CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(TemplateForm* form READ form CONSTANT)

public:
    explicit TemplatesPageState(QObject* parent = nullptr);
    ~TemplatesPageState() override;

    static const ListStatus::Texts& listTexts();
    // key, name, subtitle "{category or Todos veiculos}  |  {serviceType}", costText "R$ 350.00" (empty
    // without a cost), intervalText "A cada 10000 km / 180 dias" (empty without intervals), itemsText
    // "3 itens de checklist".
    static QVariantMap cardOf(const MaintenanceTemplate& record);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* templates() { return &m_model; }
    ListStatus* status() { return &m_status; }
    TemplateForm* form() { return &m_form; }
    const RecordList<MaintenanceTemplate>& templateList() const { return m_templates.list(); }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    Q_INVOKABLE void openNew() { m_form.openNew(); }
    Q_INVOKABLE void save();
    // "Excluir o template {name}?"; empty when no template has that key.
    Q_INVOKABLE QString removeQuestion(const QString& key) const;
    // DELETE "/api/templates/{id}", then reload; a failure says so in the snack bar.
    Q_INVOKABLE void remove(const QString& key);
    QCoro::Task<bool> removeTask(QString key);
    QCoro::Task<bool> saveTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void message(const QString& text);

private:
    QCoro::Task<void> send(MaintenanceTemplate record);

    QPointer<AppStore> m_store;
    RemoteCollection<MaintenanceTemplate> m_templates;
    RecordListModel m_model;
    ListStatus m_status;
    TemplateForm m_form;
    bool m_complete = false;
    quint64 m_loadGeneration = 0;
};
