/*
 * Keeps the entries of the dialog that completes a maintenance schedule: cost, odometer, notes, a
 * fixed checklist, a star rating and an invoice photo. Field setters share one fieldsChanged
 * signal, while the upload state (uploading, invoiceUrl, uploadFailed) uses invoiceChanged and is
 * driven from outside through setUploading and setInvoiceUrl. openFor resets everything for one
 * schedule. input() builds the completion request only when the entries parse and no upload is
 * running.
 */
#include "completion_form.h"

using namespace MaintenanceRules;

CompletionForm::CompletionForm(QObject* parent)
    : FormState({QStringLiteral("Concluir revisao"), QStringLiteral("Concluir revisao"), QStringLiteral("Concluir revisao"),
                 QStringLiteral("Concluir revisao"), QStringLiteral("Erro: ")},
                parent),
      m_invoice(QStringLiteral("Nota fiscal da oficina"), this)
{
}

void CompletionForm::setField(QString& field, const QString& value)
{
    // Emitting only on a real change avoids re-evaluating every bound property on each identical
    // write.
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

QString CompletionForm::actualCostError() const
{
    // The error text comes from readAmount's validity check, and input() refuses while it is
    // non-empty.
    return readAmount(m_actualCost).valid ? QString() : invalidAmountText();
}

QString CompletionForm::completedKmError() const
{
    return readWholeNumber(m_completedKm).valid ? QString() : invalidNumberText();
}

QVariantList CompletionForm::checked() const
{
    QVariantList out;
    for (bool on : m_checked)
        out << on;
    return out;
}

void CompletionForm::setChecked(int index, bool on)
{
    // Indexes outside the checklist, and writes that change nothing, are ignored.
    if (index < 0 || index >= kChecklistSize || m_checked[size_t(index)] == on)
        return;
    m_checked[size_t(index)] = on;
    Q_EMIT fieldsChanged();
}

void CompletionForm::setRating(int stars)
{
    // Zero is outside the accepted range, so this cannot clear a rating once it is given.
    if (stars < 1 || stars > 5 || stars == m_rating)
        return;
    m_rating = stars;
    Q_EMIT fieldsChanged();
}

void CompletionForm::setUploading(bool uploading)
{
    if (uploading == m_uploading)
        return;
    m_uploading = uploading;
    Q_EMIT invoiceChanged();
}

void CompletionForm::setInvoiceUrl(std::optional<QString> url)
{
    // A failed upload stores an empty reference, so input() then leaves the invoice out.
    m_invoiceUrl = url.value_or(QString());
    m_uploadFailed = !url;
    // After a failure the picked photo is cleared, so the dialog no longer shows an image that was
    // never uploaded.
    if (!url)
        m_invoice.clear();
    Q_EMIT invoiceChanged();
}

void CompletionForm::openFor(int scheduleId, const QString& plate)
{
    m_scheduleId = scheduleId;
    m_actualCost.clear();
    m_completedKm.clear();
    m_notes.clear();
    // Every checklist item is reset, so nothing stays ticked from a previous schedule.
    m_checked.fill(false);
    m_rating = 0;
    m_invoice.clear();
    m_uploading = false;
    m_invoiceUrl.clear();
    m_uploadFailed = false;
    setErrorText(QString());
    Q_EMIT fieldsChanged();
    Q_EMIT invoiceChanged();
    setEditTitle(QStringLiteral("Concluir — %1").arg(plate));
    open(false);
}

std::optional<ScheduleCompletionInput> CompletionForm::input() const
{
    if (m_uploading || !actualCostError().isEmpty() || !completedKmError().isEmpty())
        return std::nullopt;
    ScheduleCompletionInput in;
    in.actualCost = readAmount(m_actualCost).value;
    // Only a parsed value is sent; it is truncated to int, so 45000 gives completedKm 45000.
    if (const std::optional<double> km = readWholeNumber(m_completedKm).value)
        in.completedKm = int(*km);
    in.checklistJson = checklistJson(m_checked);
    if (!m_invoiceUrl.isEmpty())
        in.invoicePhotoUrl = m_invoiceUrl;
    // Notes are trimmed, and whitespace-only notes are left out.
    if (!m_notes.trimmed().isEmpty())
        in.mechanicNotes = m_notes.trimmed();
    // A rating of 0 means no stars were given, so workshopRating stays unset.
    if (m_rating > 0)
        in.workshopRating = m_rating;
    return in;
}
