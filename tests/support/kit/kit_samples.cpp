/*
 * Small QML types for component-kit tests: a form whose save waits 50 ms and fails with status 422
 * when given a failure text, and a list with its count messages. Both are registered in
 * Veloma.Testing, together with SampleDate.
 */
#include "kit_samples.h"

#include "data/api_exception.h"

#include <QCoroTimer>
#include <QQmlEngine>

SampleForm::SampleForm(QObject* parent)
    : FormState({QStringLiteral("Novo item"), QStringLiteral("Editar item")}, parent)
{
}

void SampleForm::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void SampleForm::openNew()
{
    setName(QString());
    open(true);
}

void SampleForm::openEdit(const QString& name)
{
    setName(name);
    open(false);
}

void SampleForm::save()
{
    // The callback counts a save, and notifies, only when submit reports true.
    submit(answer()).then([this](bool saved) {
        if (saved) {
            ++m_saves;
            Q_EMIT savedChanged();
        }
    });
}

QCoro::Task<void> SampleForm::answer()
{
    // Copied before the wait, so a failure text changed during the 50 ms does not affect this
    // save.
    const QString failure = m_failWith;
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (!failure.isEmpty())
        throw ApiException(422, failure);
}

SampleList::SampleList(QObject* parent)
    : QObject(parent),
      m_status({QStringLiteral("Nenhum item cadastrado"), QStringLiteral("Nenhum item encontrado"), QStringLiteral("1 item"),
                QStringLiteral("%1 itens")})
{
    // The status messages are computed from the row model's contents.
    m_status.setModels(&m_rows);
}

void registerKitSamples()
{
    qmlRegisterType<SampleForm>("Veloma.Testing", 1, 0, "SampleForm");
    qmlRegisterType<SampleList>("Veloma.Testing", 1, 0, "SampleList");
    qmlRegisterType<SampleDate>("Veloma.Testing", 1, 0, "SampleDate");
}
