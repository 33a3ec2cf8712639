#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "models/driver_score.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of "Ranking de Motoristas": the ranking exactly as the server orders and scores it; the page
// computes nothing but the texts and the tier colours.
class ScoringPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The lines; roles are DriverScore's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(RecordListModel* scores READ scores CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)

public:
    explicit ScoringPageState(QObject* parent = nullptr);
    ~ScoringPageState() override;

    static const ListStatus::Texts& listTexts();
    // EXCELENTE Ok (green), BOM Info (blue), REGULAR Warning (orange), RUIM Danger (red); any other
    // text, other letter cases included, or none: Neutral (grey).
    static int tierLevel(const QString& tier);
    // The chip's text: the tier, "REGULAR" without one.
    static QString tierText(const QString& tier);
    // "{department} - Score: {score}"
    static QString subtitleOf(const DriverScore& score);
    // key, position, name ("N/A" without), subtitle, tier, level.
    static QVariantMap cardOf(const DriverScore& score);
    // The ranking of an answer (a JSON array), places counted from 1; throws on another shape.
    static QList<DriverScore> rankingOf(const Json& answer);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* scores() { return &m_model; }
    const RecordList<DriverScore>& scoreList() const { return m_scores; }
    ListStatus* status() { return &m_status; }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();

private:
    QPointer<AppStore> m_store;
    RecordList<DriverScore> m_scores;
    RecordListModel m_model;
    ListStatus m_status;
    bool m_complete = false;
    quint64 m_loads = 0;
};
