/*
 * Tracks an edit form's open, new, saving and error state. submit() awaits a save task with saving
 * set, then either shows the prefixed failure text or closes the form.
 */
#include "form_state.h"

#include "data/error_message.h"

#include <QPointer>

FormState::FormState(Texts texts, QObject* parent) : QObject(parent), m_texts(std::move(texts)) {}

void FormState::open(bool isNew)
{
    setErrorText(QString());
    setSaving(false);
    // openChanged fires only when the form was closed or the new/edit mode differs; the error and
    // saving state are cleared either way.
    const bool changed = !m_open || m_new != isNew;
    m_open = true;
    m_new = isNew;
    if (changed)
        Q_EMIT openChanged();
}

void FormState::cancel()
{
    // Cancelling is ignored while a save is running.
    if (!m_saving)
        close();
}

void FormState::close()
{
    if (!m_open)
        return;
    m_open = false;
    setErrorText(QString());
    // closed() runs before openChanged is emitted.
    closed();
    Q_EMIT openChanged();
}

void FormState::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void FormState::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

QCoro::Task<bool> FormState::submit(QCoro::Task<void> save)
{
    // The form may be destroyed while the save is awaited; the guard then returns false without
    // touching any member.
    QPointer<FormState> self(this);
    setErrorText(QString());
    setSaving(true);
    QString failure;
    try {
        co_await std::move(save);
    } catch (...) {
        failure = errorMessageOf(std::current_exception());
        // An exception with no readable message still shows a generic error text.
        if (failure.isEmpty())
            failure = QStringLiteral("Erro desconhecido");
    }
    if (!self)
        co_return false;
    setSaving(false);
    if (!failure.isEmpty()) {
        setErrorText(m_texts.failurePrefix + failure);
        co_return false;
    }
    close();
    co_return true;
}
