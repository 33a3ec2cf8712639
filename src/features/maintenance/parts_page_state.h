#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list_model.h"
#include "data/store/remote_collection.h"
#include "models/part.h"
#include "part_form.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// State of "Pecas e Estoque": the parts of "/api/parts" with their stock against the minimum, the
// dialog creating a part and the one changing a part's stock, minimum and price.
class PartsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles: Part's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(RecordListModel* parts READ parts CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(PartForm* form READ form CONSTANT)

public:
    explicit PartsPageState(QObject* parent = nullptr);
    ~PartsPageState() override;

    static const ListStatus::Texts& listTexts();
    // key, name, subtitle "{code}  | {manufacturer}", stockText, lowStock, priceText ("R$ 12.50" or
    // empty), minText "Minimo: 5".
    static QVariantMap cardOf(const Part& part);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* parts() { return &m_model; }
    ListStatus* status() { return &m_status; }
    PartForm* form() { return &m_form; }
    const RecordList<Part>& partList() const { return m_parts.list(); }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    Q_INVOKABLE void openNew() { m_form.openNew(); }
    // Opens the stock update of the part of that key; false when there is none.
    Q_INVOKABLE bool openEdit(const QString& key);
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void message(const QString& text);

private:
    QCoro::Task<void> send(Part part);

    QPointer<AppStore> m_store;
    RemoteCollection<Part> m_parts;
    RecordListModel m_model;
    ListStatus m_status;
    PartForm m_form;
    bool m_complete = false;
    quint64 m_loadGeneration = 0;
};
