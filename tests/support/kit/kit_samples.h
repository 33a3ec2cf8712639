#pragma once

#include "shared/widgets/date_field_state.h"
#include "shared/widgets/form_state.h"
#include "shared/widgets/list_status.h"

#include <QStringListModel>

// Small owners of the page kit's C++ parts, for the kit's own QML tests and snapshot scene: a form with
// one entry whose save answers after a short wait (or fails with `failWith`), a list status over a
// list of texts, and a date entry.
class SampleForm : public FormState
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString failWith MEMBER m_failWith)
    Q_PROPERTY(int saves READ saves NOTIFY savedChanged)

public:
    explicit SampleForm(QObject* parent = nullptr);
    QString name() const { return m_name; }
    void setName(const QString& name);
    int saves() const { return m_saves; }
    Q_INVOKABLE void openNew();
    Q_INVOKABLE void openEdit(const QString& name);
    Q_INVOKABLE void save();

Q_SIGNALS:
    void nameChanged();
    void savedChanged();

private:
    QCoro::Task<void> answer();
    QString m_name;
    QString m_failWith;
    int m_saves = 0;
};

class SampleList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(QStringListModel* rows READ rows CONSTANT)

public:
    explicit SampleList(QObject* parent = nullptr);
    ListStatus* status() { return &m_status; }
    QStringListModel* rows() { return &m_rows; }
    Q_INVOKABLE void setRows(const QStringList& rows) { m_rows.setStringList(rows); }
    Q_INVOKABLE void start() { m_status.started(); }
    Q_INVOKABLE void finish() { m_status.finished(); }
    Q_INVOKABLE void fail(const QString& message) { m_status.failed(message); }

private:
    QStringListModel m_rows;
    ListStatus m_status;
};

class SampleDate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DateFieldState* entry READ entry CONSTANT)

public:
    explicit SampleDate(QObject* parent = nullptr) : QObject(parent), m_entry(3650, 3650) {}
    DateFieldState* entry() { return &m_entry; }

private:
    DateFieldState m_entry;
};

// Registers the samples as Veloma.Testing types.
void registerKitSamples();
