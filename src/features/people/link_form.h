#pragma once

#include "data/store/record_filter_model.h"
#include "data/store/record_list_model.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppStore;
class Driver;

// "Vincular motorista": the active drivers an account may be linked to, the current one marked, and
// the one chosen. "Vincular" links the chosen driver; "Desvincular" (while linked) clears the link.
class LinkForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The accounts page state owns the form")
    // The active drivers in the store's order; roles are Driver's, `record`, `key` and `choice`
    // ({ letter, line, current }).
    Q_PROPERTY(RecordFilterModel* choices READ choices CONSTANT)
    Q_PROPERTY(int choiceCount READ choiceCount NOTIFY choiceCountChanged)
    // The key of the driver chosen, empty for none.
    Q_PROPERTY(QString chosenKey READ chosenKey WRITE setChosenKey NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    // A driver other than the current one is chosen.
    Q_PROPERTY(bool canLink READ canLink NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit LinkForm(QObject* parent = nullptr);

    // Drivers offered: active ones the server knows (with an id).
    static bool offered(const Driver& driver);
    // { letter, line ("{department} | {document}"), current }
    static QVariantMap choiceOf(const Driver& driver, std::optional<int> currentDriverId);
    static QString emptyText();

    void setStore(AppStore* store);
    RecordFilterModel* choices() { return &m_shown; }
    int choiceCount() const { return m_shown.count(); }
    QString chosenKey() const { return m_chosenKey; }
    void setChosenKey(const QString& key);
    bool linked() const { return m_current.has_value(); }
    bool canLink() const;
    QString userKey() const { return m_userKey; }
    // The id of the driver chosen, if any.
    std::optional<int> chosenDriverId() const;

    void openFor(const QString& userKey, std::optional<int> currentDriverId);

Q_SIGNALS:
    void changed();
    void choiceCountChanged();

private:
    std::optional<int> idOfKey(const QString& key) const;

    QPointer<AppStore> m_store;
    RecordListModel m_model;
    RecordFilterModel m_shown;
    QString m_userKey;
    std::optional<int> m_current;
    QString m_chosenKey;
};
