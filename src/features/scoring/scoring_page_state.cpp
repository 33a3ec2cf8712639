/*
 * Loads the drivers' scoring leaderboard from the server and shows it as ranked cards. loadTask
 * fetches the list, rankingOf numbers each entry by its position, and the result replaces
 * m_scores, which the model wraps; ListStatus is told when a load starts, finishes or fails, and
 * its retry request loads again. A load starts only once the QML component is complete and a store
 * is set, and a ticket count drops answers from loads that have since been superseded.
 */
#include "scoring_page_state.h"

#include "data/error_message.h"
#include "models/json_read.h"
#include "shared/widgets/badge_level.h"

ScoringPageState::ScoringPageState(QObject* parent) : QObject(parent), m_model(&m_scores, this), m_status(listTexts(), this)
{
    m_model.addRole<DriverScore>("card", [](const DriverScore& s) { return QVariant(cardOf(s)); });
    m_status.setModels(&m_model, &m_model);
    // A retry from the status view simply runs a fresh load.
    connect(&m_status, &ListStatus::retryRequested, this, &ScoringPageState::load);
}

ScoringPageState::~ScoringPageState() = default;

const ListStatus::Texts& ScoringPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhum motorista pontuado ainda"), QStringLiteral("Nenhum motorista encontrado"),
                                         QStringLiteral("1 motorista"), QStringLiteral("%1 motoristas")};
    return texts;
}

int ScoringPageState::tierLevel(const QString& tier)
{
    if (tier == QLatin1String("EXCELENTE"))
        return BadgeLevel::Ok;
    if (tier == QLatin1String("BOM"))
        return BadgeLevel::Info;
    if (tier == QLatin1String("REGULAR"))
        return BadgeLevel::Warning;
    if (tier == QLatin1String("RUIM"))
        return BadgeLevel::Danger;
    // Any tier outside the four known names gets Neutral.
    return BadgeLevel::Neutral;
}

QString ScoringPageState::tierText(const QString& tier)
{
    // Only the text defaults; the level still comes from the raw tier, so an empty tier shows
    // "REGULAR" with a Neutral badge.
    return tier.isEmpty() ? QStringLiteral("REGULAR") : tier;
}

QString ScoringPageState::subtitleOf(const DriverScore& score)
{
    // 'g' with 15 digits prints the shortest form, so an average of 87.5 shows as "87.5" and 80.0
    // as "80".
    return QStringLiteral("%1 - Score: %2").arg(score.department(), QString::number(score.averageScore(), 'g', 15));
}

QVariantMap ScoringPageState::cardOf(const DriverScore& score)
{
    return {
        {QStringLiteral("key"), recordKey(score)},
        {QStringLiteral("position"), QString::number(score.rank())},
        {QStringLiteral("name"), score.name().trimmed().isEmpty() ? QStringLiteral("N/A") : score.name()},
        {QStringLiteral("subtitle"), subtitleOf(score)},
        {QStringLiteral("tier"), tierText(score.tier())},
        {QStringLiteral("level"), tierLevel(score.tier())},
    };
}

QList<DriverScore> ScoringPageState::rankingOf(const Json& answer)
{
    // Thrown inside loadTask's try, so a malformed answer reaches the status view as a failure.
    if (!answer.is_array())
        throw RecordFormatError("expected a list");
    QList<DriverScore> out;
    int rank = 0;
    for (const Json& item : answer)
        out.append(DriverScore::fromJson(item, ++rank));
    return out;
}

void ScoringPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    // Before componentComplete only the store is kept; the load waits until the component is
    // complete.
    if (m_complete && m_store)
        load();
}

void ScoringPageState::componentComplete()
{
    m_complete = true;
    if (m_store)
        load();
}

void ScoringPageState::load()
{
    loadTask();
}

QCoro::Task<void> ScoringPageState::loadTask()
{
    if (!m_store || !m_store->api())
        co_return;
    QPointer<ScoringPageState> self(this);
    // If a second load starts before the first answers, m_loads becomes 2 and the first, holding
    // ticket 1, is discarded on return.
    const quint64 ticket = ++m_loads;
    m_status.started();
    QString failure;
    std::optional<QList<DriverScore>> ranking;
    try {
        const Json answer = co_await m_store->api()->get(QStringLiteral("/api/v1/scoring/leaderboard"));
        ranking = rankingOf(answer);
    } catch (...) {
        failure = errorMessageOf(std::current_exception());
    }
    if (!self || ticket != m_loads)
        co_return;
    if (ranking) {
        // The list is replaced only on success; a failure leaves the previous ranking in place.
        m_scores.replaceAll(std::move(*ranking));
        m_status.finished();
    } else {
        m_status.failed(failure);
    }
}
