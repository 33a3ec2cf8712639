#pragma once

#include "data/store/store_inputs.h"
#include "maintenance_rules.h"
#include "shared/widgets/form_state.h"
#include "shared/widgets/photo_capture.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

// The entries of "Concluir — {plate}": actual cost, odometer at completion, the six checklist
// items, the workshop's notes, a rating of 1 to 5 stars and the workshop invoice photo, which is
// uploaded as soon as it is picked. The completion waits for that upload and is never sent with an
// upload that failed or is still running.
class CompletionForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The maintenance page state owns its forms")
    Q_PROPERTY(QString actualCost READ actualCost WRITE setActualCost NOTIFY fieldsChanged)
    Q_PROPERTY(QString completedKm READ completedKm WRITE setCompletedKm NOTIFY fieldsChanged)
    Q_PROPERTY(QString mechanicNotes READ mechanicNotes WRITE setMechanicNotes NOTIFY fieldsChanged)
    Q_PROPERTY(QString actualCostError READ actualCostError NOTIFY fieldsChanged)
    Q_PROPERTY(QString completedKmError READ completedKmError NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList checklistLabels READ checklistLabels CONSTANT)
    // One bool per checklist item, in the order of checklistLabels.
    Q_PROPERTY(QVariantList checked READ checked NOTIFY fieldsChanged)
    Q_PROPERTY(int rating READ rating NOTIFY fieldsChanged)
    Q_PROPERTY(PhotoCapture* invoice READ invoice CONSTANT)
    // The invoice is being picked or uploaded.
    Q_PROPERTY(bool uploading READ uploading NOTIFY invoiceChanged)
    // The uploaded invoice's reference on the server; empty without one.
    Q_PROPERTY(QString invoiceUrl READ invoiceUrl NOTIFY invoiceChanged)

public:
    explicit CompletionForm(QObject* parent = nullptr);

    static QString uploadFailedText() { return QStringLiteral("Nao foi possivel enviar a nota fiscal."); }

    QString actualCost() const { return m_actualCost; }
    void setActualCost(const QString& v) { setField(m_actualCost, v); }
    QString completedKm() const { return m_completedKm; }
    void setCompletedKm(const QString& v) { setField(m_completedKm, v); }
    QString mechanicNotes() const { return m_notes; }
    void setMechanicNotes(const QString& v) { setField(m_notes, v); }
    QString actualCostError() const;
    QString completedKmError() const;
    static QStringList checklistLabels() { return MaintenanceRules::checklistItems(); }
    QVariantList checked() const;
    Q_INVOKABLE void setChecked(int index, bool on);
    int rating() const { return m_rating; }
    // Stars 1 to 5; a rating once given is changed, never cleared.
    Q_INVOKABLE void setRating(int stars);
    PhotoCapture* invoice() { return &m_invoice; }
    bool uploading() const { return m_uploading; }
    QString invoiceUrl() const { return m_invoiceUrl; }
    // The last upload failed (its photo was dropped); cleared by the next good one.
    bool uploadFailed() const { return m_uploadFailed; }
    void setUploading(bool uploading);
    // The outcome of an upload: its reference, or none after a failure (the picked photo is dropped).
    void setInvoiceUrl(std::optional<QString> url);

    int scheduleId() const { return m_scheduleId; }
    // Opens for a schedule with every entry empty and nothing ticked.
    void openFor(int scheduleId, const QString& plate);
    // What the entries say, or none while an entry is refused or the invoice is uploading. After a
    // failed upload the completion may go without the invoice (the user was told).
    std::optional<ScheduleCompletionInput> input() const;

Q_SIGNALS:
    void fieldsChanged();
    void invoiceChanged();

private:
    void setField(QString& field, const QString& value);

    int m_scheduleId = 0;
    QString m_actualCost;
    QString m_completedKm;
    QString m_notes;
    std::array<bool, MaintenanceRules::kChecklistSize> m_checked{};
    int m_rating = 0;
    PhotoCapture m_invoice;
    bool m_uploading = false;
    QString m_invoiceUrl;
    bool m_uploadFailed = false;
};
