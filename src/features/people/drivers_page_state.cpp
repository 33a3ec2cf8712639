#include "drivers_page_state.h"

DriversPageState::DriversPageState(QObject* parent)
    : QObject(parent), m_model(this), m_form(DriverForm::Kind::Register, this)
{
    connect(&m_form, &DriverForm::message, this, &DriversPageState::message);
    connect(&m_model, &RecordListModel::countChanged, this, &DriversPageState::countChanged);
}

QString DriversPageState::badgeLetter(const QString& name, const QString& fallback)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed.left(1).toUpper();
}

void DriversPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_model.setList(store ? &store->driverList() : nullptr);
    m_form.setStore(store);
    Q_EMIT storeChanged();
}

QVariantMap DriversPageState::cardOf(const QVariant& record) const
{
    const Driver driver = record.value<Driver>();
    return {{QStringLiteral("letter"), badgeLetter(driver.name(), QStringLiteral("M"))},
            {QStringLiteral("statusText"), activeLabel(driver.active())},
            {QStringLiteral("active"), driver.active()}};
}

void DriversPageState::openNew()
{
    m_form.openNew();
}

bool DriversPageState::openEdit(const QString& key)
{
    if (!m_store)
        return false;
    const qsizetype row = m_store->driverList().indexOfKey(key);
    if (row < 0)
        return false;
    m_form.openEdit(m_store->driverList().at(row));
    return true;
}
