/*
 * Checks how the scoring page state colours and labels tiers, turns a leaderboard array into
 * ranked cards, and keeps or reports data when a load fails. Loads go through a FixtureStore
 * seeded from scoring.json, and a scripted 500 overrides the leaderboard route.
 */
#include "features/scoring/scoring_page_state.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestScoringPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the four exact uppercase tiers get a colour; any other letter case is neutral but shown
    // as typed. An empty tier is neutral yet labelled REGULAR.
    void tierColours_data()
    {
        QTest::addColumn<QString>("tier");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("excellent") << "EXCELENTE" << int(BadgeLevel::Ok) << "EXCELENTE";
        QTest::newRow("good") << "BOM" << int(BadgeLevel::Info) << "BOM";
        QTest::newRow("fair") << "REGULAR" << int(BadgeLevel::Warning) << "REGULAR";
        QTest::newRow("poor") << "RUIM" << int(BadgeLevel::Danger) << "RUIM";
        QTest::newRow("other letter case") << "Bom" << int(BadgeLevel::Neutral) << "Bom";
        QTest::newRow("absent: grey, read as fair") << "" << int(BadgeLevel::Neutral) << "REGULAR";
    }
    void tierColours()
    {
        QFETCH(QString, tier);
        QFETCH(int, level);
        QFETCH(QString, text);
        QCOMPARE(ScoringPageState::tierLevel(tier), level);
        QCOMPARE(ScoringPageState::tierText(tier), text);
    }

    // Positions follow the array order, starting at 1. A record missing name, score and tier reads
    // N/A, 0 and REGULAR. An object in place of an array throws RecordFormatError.
    void rankingKeepsTheServersOrder()
    {
        const QList<DriverScore> ranking = ScoringPageState::rankingOf(
            Json::parse(R"([{"driverId":6,"name":"Marcia","department":"Saude","avg_score":96.5,"current_tier":"EXCELENTE"},)"
                        R"({"department":"Obras"}])"));
        QCOMPARE(ranking.size(), 2);
        const QVariantMap first = ScoringPageState::cardOf(ranking.at(0));
        QCOMPARE(first.value(u"position"_s).toString(), u"1"_s);
        QCOMPARE(first.value(u"subtitle"_s).toString(), u"Saude - Score: 96.5"_s);
        const QVariantMap second = ScoringPageState::cardOf(ranking.at(1));
        QCOMPARE(second.value(u"position"_s).toString(), u"2"_s);
        QCOMPARE(second.value(u"name"_s).toString(), u"N/A"_s);
        QCOMPARE(second.value(u"subtitle"_s).toString(), u"Obras - Score: 0"_s);
        QCOMPARE(second.value(u"tier"_s).toString(), u"REGULAR"_s);
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, ScoringPageState::rankingOf(Json::parse(R"({"content":[]})")));
    }

    void loadsAndOffersRetryOnFailure()
    {
        FixtureStore fx(u"scoring.json"_s);
        fx.start(UserRole::admin);
        ScoringPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        QCOMPARE(state.scoreList().size(), 4);
        QCOMPARE(state.status()->countText(), u"4 motoristas"_s);

        // The scripted failure stays in place for later requests. The fresh state below meets it
        // on its very first load, so it shows the failed view with the server's message.
        fx.answer(u"GET"_s, u"/api/v1/scoring/leaderboard"_s, 500, QVariantMap{{u"message"_s, u"Falha no calculo"_s}});
        runTask(state.loadTask());
        QCOMPARE(state.scoreList().size(), 4); // a failed reload keeps the ranking

        ScoringPageState fresh;
        fresh.setStore(fx.store());
        runTask(fresh.loadTask());
        QCOMPARE(fresh.status()->view(), ListStatus::Failed);
        QCOMPARE(fresh.status()->errorText(), u"Falha no calculo"_s);
    }
};

QTEST_MAIN(TestScoringPage)
#include "tst_scoring_page.moc"
