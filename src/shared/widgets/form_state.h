#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What every form dialog shares: open or closed, a new record or an edit, its title and confirm label,
// the save under way and the last failure. A form holds its entries and their validation; the page
// state that owns it saves through the store with submit(), so the rule "buttons disabled while
// saving, entries kept and the failure shown after a failed save, closed after a good one" lives here
// once. FormDialog opens and closes with `isOpen`.
class FormState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page state owns its forms")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY openChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // "Erro ao salvar: {message}" after a failed save, a refusal of the entries, or empty.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    struct Texts
    {
        QString newTitle;
        QString editTitle;
        QString newConfirm = QStringLiteral("Criar");
        QString editConfirm = QStringLiteral("Salvar");
        QString failurePrefix = QStringLiteral("Erro ao salvar: ");
    };

    explicit FormState(Texts texts, QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    bool isNew() const { return m_new; }
    QString title() const { return m_new ? m_texts.newTitle : m_texts.editTitle; }
    QString confirmLabel() const { return m_new ? m_texts.newConfirm : m_texts.editConfirm; }
    bool saving() const { return m_saving; }
    QString errorText() const { return m_errorText; }

    // Closes the dialog unless a save is under way.
    Q_INVOKABLE void cancel();
    void close();
    void setSaving(bool saving);
    void setErrorText(const QString& text);

    // Runs a save the page state started: saving while it runs, the error cleared first. On success
    // the form closes and the answer is true; a failure keeps the form open with its entries and
    // "{failurePrefix}{message}". The form may be gone when the save ends (false then).
    QCoro::Task<bool> submit(QCoro::Task<void> save);

Q_SIGNALS:
    void openChanged();
    void savingChanged();
    void errorTextChanged();

protected:
    // Opens the dialog (the subclass fills its entries first).
    void open(bool isNew);
    // An edit's title naming the record ("Editar ABC1D23"); set before open().
    void setEditTitle(const QString& title) { m_texts.editTitle = title; }
    // Called when the form closes: entries a later open must not see (a password) are cleared here.
    virtual void closed() {}

private:
    Texts m_texts;
    bool m_open = false;
    bool m_new = true;
    bool m_saving = false;
    QString m_errorText;
};
