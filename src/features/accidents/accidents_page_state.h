#pragma once

#include "accident_form.h"
#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "models/accident.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of "Acidentes e Sinistros": the accidents the server holds, newest first, a page at a time
// and searched on the server, and the dialog registering one at the moment it happened.
class AccidentsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The accidents; roles are Accident's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(PagedListModel* accidents READ accidents CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // The search field's text; it goes to the server as the list's `q` once typing pauses.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(AccidentForm* form READ form CONSTANT)

public:
    explicit AccidentsPageState(QObject* parent = nullptr);
    ~AccidentsPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    static const ListStatus::Texts& listTexts();
    // "05/03/2026 14:30"; "---" without a moment.
    static QString momentText(const std::optional<QDateTime>& moment);
    // The card's texts: key, title ("Sem local" without one), vehicleLine ("Veiculo: {plate}", empty
    // without a vehicle), driverLine ("Motorista: {name}", empty without a driver), date, report
    // ("BO: {number}", empty without), victims, level (Danger with victims, Warning otherwise), icon.
    static QVariantMap cardOf(const Accident& accident);
    static QString savedText(const Accident& accident);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    PagedListModel* accidents() { return &m_accidents; }
    const PagedRecordModel<Accident>& accidentModel() const { return m_accidents; }
    ListStatus* status() { return &m_status; }
    QString searchText() const { return m_accidents.query(); }
    void setSearchText(const QString& text) { m_accidents.setQuery(text); }
    AccidentForm* form() { return &m_form; }

    // ---- Actions -------------------------------------------------------------------------------
    Q_INVOKABLE void openNew();
    // Registers the dialog's accident; on success closes it, refreshes the list and says who was
    // driving. A failure keeps the dialog with its entries and "Erro ao salvar: {message}".
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

Q_SIGNALS:
    void storeChanged();
    void searchTextChanged();
    void message(const QString& text);

private:
    QPointer<AppStore> m_store;
    PagedRecordModel<Accident> m_accidents;
    ListStatus m_status;
    AccidentForm m_form;
};
