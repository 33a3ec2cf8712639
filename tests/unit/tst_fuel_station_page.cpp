/*
 * Checks FuelStation's JSON reading and info line, then FuelStationPageState's loading, search,
 * filter, order and details, and the FuelStationForm save flow, over a FixtureStore answering from
 * fuel_stations.json. Page only hands the store to the state. load() and save() run the state's
 * tasks to completion through runTask, and save() returns the outcome. Tests script answers with
 * fx.answer, or with server().on and setDelay, and then compare the recorded requests (method,
 * path and exact body bytes), the shown ids, texts and form flags. A save is a POST for a new
 * station or a PUT for an edit, and it is followed by a GET reload only when it succeeds.
 */
#include "features/fuel/fuel_station_form.h"
#include "features/fuel/fuel_station_page_state.h"
#include "fixture_store.h"
#include "models/fuel_station.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <initializer_list>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// List endpoint. It is answered and counted for loads, and it is also the POST path for new
// stations.
const QString kPath = QStringLiteral("/api/fuel-stations");

// Builds a QStringList from UTF-8 literals, so accented expected values compare correctly.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Turns JSON text into the QVariant that fx.answer takes. A default-constructed QByteArray gives a
// null document, which the 500-without-body row relies on.
QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// The page state over a real store answering from tests/fixtures/fuel_stations.json.
struct Page
{
    FixtureStore fx{QStringLiteral("fuel_stations.json")};
    FuelStationPageState state;

    // Only the store is set and nothing is loaded, so tests decide when the first load happens.
    Page() { state.setStore(fx.store()); }

    // The task's outcome is dropped. Failure tests check the list and the status instead.
    void load() { runTask(state.loadTask()); }
    bool save() { return runTask(state.saveTask()); }
    FuelStationForm& form() { return *state.form(); }

    // Reads the filtered and sorted model, which is what the user sees.
    QList<int> shownIds()
    {
        QList<int> ids;
        for (int row = 0; row < state.stations()->count(); ++row)
            ids << state.stations()->get(row).value<FuelStation>().id().value_or(-1);
        return ids;
    }
    // Reads the full loaded list in the server's order, whatever the search, filter or order.
    QList<int> listIds() const
    {
        QList<int> ids;
        for (const FuelStation& s : state.stationList())
            ids << s.id().value_or(-1);
        return ids;
    }
    // Fills in the order name, CNPJ, brand, address, phone, gasoline, diesel, ethanol. value(i)
    // gives an empty string past the end, so a shorter list clears the remaining fields.
    void fill(const QStringList& entries)
    {
        form().setName(entries.value(0));
        form().setCnpj(entries.value(1));
        form().setBrand(entries.value(2));
        form().setAddress(entries.value(3));
        form().setPhone(entries.value(4));
        form().setGasolinePrice(entries.value(5));
        form().setDieselPrice(entries.value(6));
        form().setEthanolPrice(entries.value(7));
    }
    QStringList entries()
    {
        // Same order as fill, so a list read here can be compared with one that was typed.
        return {form().name(),  form().cnpj(),          form().brand(),       form().address(),
                form().phone(), form().gasolinePrice(), form().dieselPrice(), form().ethanolPrice()};
    }
};

} // namespace

class TestFuelStationPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- The record -------------------------------------------------------------------------------

    void readsStation_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<FuelStation>("expected");
        // The braced FuelStation takes id, name, cnpj, brand, address, phone, the three prices and
        // active. An integer 6 in the JSON reads as 6.0.
        QTest::newRow("every field")
            << QByteArray(R"({"id":1,"name":"Posto Central","cnpj":"12.345.678/0001-90","brand":"Ipiranga",
                             "address":"Av. Brasil, 10","phone":"(31) 3000-1000","referenceGasolinePrice":5.89,
                             "referenceDieselPrice":6,"referenceEthanolPrice":3.99,"active":false})")
            << FuelStation({1, u"Posto Central"_s, u"12.345.678/0001-90"_s, QStringLiteral("Ipiranga"),
                            QStringLiteral("Av. Brasil, 10"), QStringLiteral("(31) 3000-1000"), 5.89, 6.0,
                            3.99, false});
        // Absent keys leave name and cnpj as empty strings and the optionals empty, and active
        // defaults to true.
        QTest::newRow("absent keys") << QByteArray(R"({"id":2})")
                                     << FuelStation({2, QString(), QString(), std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                     true});
        // Explicit nulls read exactly like absent keys, including active.
        QTest::newRow("nulls") << QByteArray(R"({"id":3,"name":null,"cnpj":null,"brand":null,"address":null,
                                                "phone":null,"referenceGasolinePrice":null,"active":null})")
                               << FuelStation({3, QString(), QString(), std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, true});
    }
    void readsStation()
    {
        QFETCH(QByteArray, json);
        QFETCH(FuelStation, expected);
        const FuelStation station = FuelStation::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(station, expected);
        // Active is compared on its own, which covers the one row where it is false.
        QCOMPARE(station.active(), expected.active());
    }

    void wrongShapeFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row must throw RecordFormatError: wrong JSON types, a top-level list, or an id with
        // a fraction.
        QTest::newRow("not an object") << QByteArray(R"(["Posto"])");
        QTest::newRow("name a number") << QByteArray(R"({"id":1,"name":12})");
        QTest::newRow("brand an object") << QByteArray(R"({"id":1,"brand":{"name":"Shell"}})");
        // A price given as text is refused even when it looks like a decimal.
        QTest::newRow("price as text") << QByteArray(R"({"id":1,"referenceDieselPrice":"6,09"})");
        QTest::newRow("active as text") << QByteArray(R"({"id":1,"active":"sim"})");
        QTest::newRow("fractional id") << QByteArray(R"({"id":1.5})");
    }
    void wrongShapeFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, FuelStation::fromJson(Json::parse(json.toStdString())));
    }

    void infoLine_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("line");
        // The line is brand, then "  |  CNPJ: ", then cnpj. A missing brand or cnpj leaves an
        // empty string around the separator.
        QTest::newRow("both") << QByteArray(R"({"brand":"Shell","cnpj":"1/0001"})")
                              << "Shell  |  CNPJ: 1/0001";
        QTest::newRow("no brand") << QByteArray(R"({"brand":null,"cnpj":"1/0001"})") << "  |  CNPJ: 1/0001";
        QTest::newRow("neither") << QByteArray(R"({})") << "  |  CNPJ: ";
    }
    void infoLine()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, line);
        QCOMPARE(FuelStation::fromJson(Json::parse(json.toStdString())).infoLine(), line);
    }

    // ---- Loading ----------------------------------------------------------------------------------

    void loadReplacesList()
    {
        Page p;
        // Before any load the state reports loading with no empty text, so the view shows progress
        // rather than an empty message.
        QVERIFY(p.state.loading());
        QCOMPARE(p.state.emptyText(), QString()); // the progress indicator, not the empty text
        p.load();
        QVERIFY(!p.state.loading());
        QCOMPARE(p.listIds(), (QList<int>{1, 2, 3, 4, 5}));
        // The accented name comes through unchanged.
        QCOMPARE(p.state.stationList().at(1).name(), QStringLiteral("Auto Posto São Cristóvão"));
        // Plural with 5 stations, singular with 1 after the next load.
        QCOMPARE(p.state.countText(), QStringLiteral("5 postos"));
        QCOMPARE(p.state.emptyText(), QString());

        // The second load replaces the whole list, not only matching entries.
        p.fx.answer(QStringLiteral("GET"), kPath, 200, jsonValue(R"([{"id":9,"name":"Posto Novo"}])"));
        p.load();
        QCOMPARE(p.listIds(), QList<int>{9});
        QCOMPARE(p.state.countText(), QStringLiteral("1 posto"));
    }

    void emptyAnswerShowsEmptyText()
    {
        Page p;
        p.fx.answer(QStringLiteral("GET"), kPath, 200, QVariantList{});
        p.load();
        QCOMPARE(p.state.totalCount(), 0);
        QCOMPARE(p.state.emptyText(), QStringLiteral("Nenhum posto cadastrado"));
    }

    void loadFailureKeepsList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        // Each answer is refused as a whole. In the last row the good {"id":7} is dropped too,
        // because station 8's active is text.
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"Falha interna"})");
        QTest::newRow("forbidden") << 403 << QByteArray(R"({"message":"Acesso negado"})");
        QTest::newRow("not a list") << 200 << QByteArray(R"({"content":[]})");
        QTest::newRow("a station of the wrong shape")
            << 200 << QByteArray(R"([{"id":7},{"id":8,"active":"sim"}])");
    }
    void loadFailureKeepsList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        Page p;
        p.load();
        p.fx.answer(QStringLiteral("GET"), kPath, status, jsonValue(answer));
        // The spy is attached after the first good load, so it counts only what the failed load
        // does.
        QSignalSpy changed(&p.state.stationList(), &RecordListBase::changed);
        p.load();
        // Both loads really asked the server, so the kept list shows a refused answer rather than
        // a skipped request.
        QCOMPARE(p.fx.server().count("GET", kPath), 2);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(p.listIds(), (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(!p.state.loading());
    }

    void firstLoadFailureOffersRetry()
    {
        Page p;
        // This load fails with no earlier list to keep, so the view switches to Failed instead of
        // keeping rows.
        p.fx.answer(QStringLiteral("GET"), kPath, 500, jsonValue(R"({"message":"Falha interna"})"));
        p.load();
        QVERIFY(!p.state.loading());
        QCOMPARE(int(p.state.status()->view()), int(ListStatus::Failed));
        QCOMPARE(p.state.emptyText(), QStringLiteral("Nao foi possivel carregar"));
        // errorText carries the server's message from the JSON answer.
        QCOMPARE(p.state.status()->errorText(), QStringLiteral("Falha interna"));

        // "Tentar novamente" loads again; a good answer shows the list.
        p.fx.answer(QStringLiteral("GET"), kPath, 200, jsonValue(R"([{"id":9,"name":"Posto Novo"}])"));
        // retry() starts the load without waiting for it, hence QTRY below.
        p.state.status()->retry();
        QTRY_COMPARE(p.listIds(), QList<int>{9});
        QCOMPARE(int(p.state.status()->view()), int(ListStatus::Rows));
    }

    void stateGoneDuringLoad()
    {
        Page p;
        // A second state on the same store starts a load and is destroyed before its reply
        // arrives.
        auto gone = std::make_unique<FuelStationPageState>();
        gone->setStore(p.fx.store());
        gone->load();
        gone.reset();
        // The reply to the destroyed state's request arrives while this load runs.
        p.load();
        // Both states' requests reached the server. The reply for the destroyed one leaves this
        // state's five stations intact.
        QCOMPARE(p.fx.server().count("GET", kPath), 2);
        QCOMPARE(p.state.totalCount(), 5);
    }

    // ---- Search, filter and order -----------------------------------------------------------------

    void searchFilterSort_data()
    {
        using S = FuelStationPageState;
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("emptyText");
        const QString none;
        QTest::newRow("everything, server order")
            << "" << int(S::AllStations) << int(S::ServerOrder) << QList<int>{1, 2, 3, 4, 5} << none;
        // Search ignores accents and case in both directions: "sao cristovao" finds "São
        // Cristóvão", and "Comunitário" finds station 5.
        QTest::newRow("name without accents")
            << "sao cristovao" << int(S::AllStations) << int(S::ServerOrder) << QList<int>{2} << none;
        QTest::newRow("accents in the query")
            << "Comunitário" << int(S::AllStations) << int(S::ServerOrder) << QList<int>{5} << none;
        // The query is trimmed of blanks and tabs before matching.
        QTest::newRow("upper case and blanks")
            << "  BELA VISTA \t" << int(S::AllStations) << int(S::ServerOrder) << QList<int>{4} << none;
        QTest::newRow("brand") << "petro" << int(S::AllStations) << int(S::ServerOrder) << QList<int>{2}
                               << none;
        // A CNPJ matches as written with its punctuation, or by digits alone: "45678901" finds
        // station 4's 45.678.901/0001-23.
        QTest::newRow("CNPJ as written")
            << "34.567.890/0001" << int(S::AllStations) << int(S::ServerOrder) << QList<int>{3} << none;
        QTest::newRow("CNPJ digits only")
            << "45678901" << int(S::AllStations) << int(S::ServerOrder) << QList<int>{4} << none;
        // A query of blanks alone is treated like an empty one.
        QTest::newRow("only blanks") << "   " << int(S::AllStations) << int(S::ServerOrder)
                                     << QList<int>{1, 2, 3, 4, 5} << none;
        // A station without an active field counts as active. That is station 4, so only station 3
        // is inactive.
        QTest::newRow("active, absent counts")
            << "" << int(S::ActiveStations) << int(S::ServerOrder) << QList<int>{1, 2, 4, 5} << none;
        QTest::newRow("inactive") << "" << int(S::InactiveStations) << int(S::ServerOrder) << QList<int>{3}
                                  << none;
        // A search or filter that leaves nothing shows a different empty text from an empty server
        // list.
        QTest::newRow("search and filter leave none")
            << "ipiranga" << int(S::InactiveStations) << int(S::ServerOrder) << QList<int>{}
            << "Nenhum posto encontrado";
        QTest::newRow("no match") << "gasolina barata" << int(S::AllStations) << int(S::ServerOrder)
                                  << QList<int>{} << "Nenhum posto encontrado";
        // ByName compares names without accents: "Auto Posto São Cristóvão" (2) first, and "Posto
        // Rodovia BR-356" (3) last.
        QTest::newRow("by name, accents ignored")
            << "" << int(S::AllStations) << int(S::ByName) << QList<int>{2, 4, 1, 5, 3} << none;
        // The search, the filter and the order combine. Inactive station 3 drops out, and the
        // others keep their name order.
        QTest::newRow("by name, active, searched")
            << "posto" << int(S::ActiveStations) << int(S::ByName) << QList<int>{2, 4, 1, 5} << none;
    }
    void searchFilterSort()
    {
        QFETCH(QString, search);
        QFETCH(int, filter);
        QFETCH(int, order);
        QFETCH(QList<int>, ids);
        QFETCH(QString, emptyText);
        Page p;
        p.load();
        p.state.setSearchText(search);
        p.state.setStatusFilter(filter);
        p.state.setSortOrder(order);
        QCOMPARE(p.shownIds(), ids);
        QCOMPARE(p.state.emptyText(), emptyText);
        // countText follows the shown rows, while totalCount stays at the 5 loaded.
        QCOMPARE(p.state.countText(), FuelStationPageState::countText(int(ids.size())));
        QCOMPARE(p.state.totalCount(), 5);

        // Back to the defaults: every station in the server's order.
        p.state.setSearchText(QString());
        p.state.setStatusFilter(FuelStationPageState::AllStations);
        p.state.setSortOrder(FuelStationPageState::ServerOrder);
        QCOMPARE(p.shownIds(), (QList<int>{1, 2, 3, 4, 5}));
    }

    void reloadKeepsCriteria()
    {
        Page p;
        p.load();
        p.state.setStatusFilter(FuelStationPageState::ActiveStations);
        p.state.setSortOrder(FuelStationPageState::ByName);
        // The new list has inactive 3 and active stations 6 and 1. The kept filter drops 3, and
        // the kept name order puts "Abastece Ja" (6) before "Posto Central Avenida" (1).
        p.fx.answer(QStringLiteral("GET"), kPath, 200,
                    jsonValue(R"([{"id":3,"name":"Posto Rodovia BR-356","active":false},
                                  {"id":6,"name":"Abastece Ja"},{"id":1,"name":"Posto Central Avenida"}])"));
        p.load();
        QCOMPARE(p.shownIds(), (QList<int>{6, 1}));
        QCOMPARE(p.state.countText(), QStringLiteral("2 postos"));
    }

    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Zero takes the plural, and only 1 is singular.
        QTest::newRow("none") << 0 << "0 postos";
        QTest::newRow("one") << 1 << "1 posto";
        QTest::newRow("several") << 12 << "12 postos";
    }
    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(FuelStationPageState::countText(count), text);
    }

    // ---- Details and editing ----------------------------------------------------------------------

    void details_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("editable");
        // Fields are CNPJ, brand, address and phone. Prices are "R$ " with two decimals. Absent
        // values show "--".
        QTest::newRow("active with prices")
            << "1"
            << texts({"12.345.678/0001-90", "Ipiranga", "Av. Getulio Vargas, 1200 - Centro, Itabirito - MG",
                      "(31) 3561-1200"})
            << texts({"R$ 5.89", "R$ 6.09", "R$ 3.99"}) << "Ativo" << true;
        // Only the inactive station is not editable.
        QTest::newRow("inactive") << "3"
                                  << texts({"34.567.890/0001-12", "Shell", "Rodovia BR-356, km 32",
                                            "(31) 3561-9030"})
                                  << texts({"R$ 6.19", "R$ 6.29", "R$ 4.29"}) << "Inativo" << false;
        // Station 4 has no active field and is shown as "Ativo", like the filter's rule.
        QTest::newRow("without active")
            << "4"
            << texts({"45.678.901/0001-23", "Ale", "Av. Queiroz Junior, 540 - Bela Vista", "(31) 3561-2233"})
            << texts({"R$ 5.85", "R$ 5.99", "R$ 3.89"}) << "Ativo" << true;
        QTest::newRow("nothing optional")
            << "5" << texts({"56.789.012/0001-34", "--", "Rua Padre Eustaquio, 17 - Vila Nova", "--"})
            << texts({"--", "--", "--"}) << "Ativo" << true;
    }
    void details()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, prices);
        QFETCH(QString, status);
        QFETCH(bool, editable);
        Page p;
        p.load();
        p.state.showDetails(key);
        const QVariantMap d = p.state.details();
        const auto values = [](const QVariant& rows) {
            QStringList out;
            for (const QVariant& row : rows.toList())
                out << row.toMap().value(QStringLiteral("value")).toString();
            return out;
        };
        QCOMPARE(values(d.value(QStringLiteral("fields"))), fields);
        QCOMPARE(values(d.value(QStringLiteral("prices"))), prices);
        QCOMPARE(d.value(QStringLiteral("statusText")).toString(), status);
        QCOMPARE(d.value(QStringLiteral("editable")).toBool(), editable);

        // Only what can be edited opens the form.
        QCOMPARE(p.state.openEdit(key), editable);
        QCOMPARE(p.form().isOpen(), editable);
        if (editable) {
            QCOMPARE(p.form().title(), QStringLiteral("Editar Posto"));
            QCOMPARE(p.form().confirmLabel(), QStringLiteral("Salvar"));
        }
    }

    void newStationForm()
    {
        Page p;
        p.load();
        QVERIFY(p.state.openEdit(QStringLiteral("1")));
        // An error left from the edit form must not survive openNew.
        p.form().setErrorText(QStringLiteral("Erro ao salvar: antigo"));
        p.state.openNew();
        QVERIFY(p.form().isOpen());
        QCOMPARE(p.form().title(), QStringLiteral("Novo Posto"));
        QCOMPARE(p.form().confirmLabel(), QStringLiteral("Criar"));
        // All eight entries are emptied, along with the error text.
        QCOMPARE(p.entries(), QStringList(8, QString()));
        QCOMPARE(p.form().errorText(), QString());
    }

    // ---- Saving -----------------------------------------------------------------------------------

    // Entries: name, CNPJ, brand, address, phone, gasoline, diesel, ethanol.
    void body_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("body");
        // The body is compared byte for byte, so its key order (cnpj, name, brand, address, phone,
        // then the three prices) is part of the contract.
        QTest::newRow("every entry")
            << texts({"Posto Novo", "67.890.123/0001-45", "Ipiranga", "Rua A, 1", "(31) 3000-0000", "5.89",
                      "6.09", "3.99"})
            << QByteArray(
                   R"({"cnpj":"67.890.123/0001-45","name":"Posto Novo","brand":"Ipiranga","address":"Rua A, 1",)"
                   R"("phone":"(31) 3000-0000","referenceGasolinePrice":5.89,"referenceDieselPrice":6.09,)"
                   R"("referenceEthanolPrice":3.99})");
        // Price entries are trimmed before parsing. "4 " becomes 4.0 and empty text fields become
        // null.
        QTest::newRow("point decimal with blanks around")
            << texts({"P", "1", "", "", "", " 5.89 ", "\t6.1", "4 "})
            << QByteArray(
                   R"({"cnpj":"1","name":"P","brand":null,"address":null,"phone":null,)"
                   R"("referenceGasolinePrice":5.89,"referenceDieselPrice":6.1,"referenceEthanolPrice":4.0})");
        // A comma is accepted as the decimal separator, and ",99" reads as 0.99.
        QTest::newRow("decimal comma")
            << texts({"P", "1", "", "", "", "5,89", " 6,09 ", ",99"})
            << QByteArray(
                   R"({"cnpj":"1","name":"P","brand":null,"address":null,"phone":null,)"
                   R"("referenceGasolinePrice":5.89,"referenceDieselPrice":6.09,"referenceEthanolPrice":0.99})");
        QTest::newRow("empty prices are null")
            << texts({"P", "1", "Shell", "", "", "", "  ", ""})
            << QByteArray(
                   R"({"cnpj":"1","name":"P","brand":"Shell","address":null,"phone":null,)"
                   R"("referenceGasolinePrice":null,"referenceDieselPrice":null,"referenceEthanolPrice":null})");
        // An empty name is still sent as "", while an empty brand becomes null.
        QTest::newRow("cleared name and brand")
            << texts({"", "1", "", "", "", "", "", ""})
            << QByteArray(
                   R"({"cnpj":"1","name":"","brand":null,"address":null,"phone":null,)"
                   R"("referenceGasolinePrice":null,"referenceDieselPrice":null,"referenceEthanolPrice":null})");
        // Name and CNPJ go out exactly as typed, with their blanks, while only prices are trimmed.
        QTest::newRow("texts as typed")
            << texts({" Auto Posto São Cristóvão ", " 23.456 ", "BR", "Rua Sao Jose, 85", "3561", "", "", ""})
            << QByteArray(R"({"cnpj":" 23.456 ","name":" Auto Posto São Cristóvão ","brand":"BR",)"
                          R"("address":"Rua Sao Jose, 85","phone":"3561","referenceGasolinePrice":null,)"
                          R"("referenceDieselPrice":null,"referenceEthanolPrice":null})");
    }
    void body()
    {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, body);
        Page p;
        p.load();
        p.state.openNew();
        p.fill(entries);
        QVERIFY(p.save());
        const auto posts = p.fx.server().requests("POST", kPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().body, body);
    }

    void saveSendsPostOrPut_data()
    {
        QTest::addColumn<QString>("editKey"); // empty: a new station
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("new") << QString() << QByteArray("POST") << kPath
                             << QByteArray(R"({"cnpj":"","name":"","brand":null,"address":null,"phone":null,)"
                                           R"("referenceGasolinePrice":null,"referenceDieselPrice":null,)"
                                           R"("referenceEthanolPrice":null})");
        QTest::newRow("edit, entries as loaded")
            << "1" << QByteArray("PUT") << "/api/fuel-stations/1"
            << QByteArray(
                   R"({"cnpj":"12.345.678/0001-90","name":"Posto Central Avenida","brand":"Ipiranga",)"
                   R"("address":"Av. Getulio Vargas, 1200 - Centro, Itabirito - MG","phone":"(31) 3561-1200"})");
        // Prices nobody touched are left out: the server keeps what it has.
        QTest::newRow("edit, nothing optional")
            << "5" << QByteArray("PUT") << "/api/fuel-stations/5"
            << QByteArray(
                   R"({"cnpj":"56.789.012/0001-34","name":"Posto Comunitário Vila Nova","brand":null,)"
                   R"("address":"Rua Padre Eustaquio, 17 - Vila Nova","phone":null})");
    }
    void saveSendsPostOrPut()
    {
        QFETCH(QString, editKey);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        Page p;
        p.load();
        if (editKey.isEmpty())
            p.state.openNew();
        else
            QVERIFY(p.state.openEdit(editKey));
        // The PUT answer only matters for the edit rows. The GET answer is what the reload after a
        // save receives.
        p.fx.answer(QStringLiteral("PUT"), path, 200, jsonValue("{}"));
        p.fx.answer(QStringLiteral("GET"), kPath, 200, jsonValue(R"([{"id":1,"name":"Recarregado"}])"));
        // Clearing the log leaves exactly the save and the reload to inspect.
        p.fx.server().clearLog();
        QSignalSpy said(&p.state, &FuelStationPageState::message);

        QVERIFY(p.save());
        QCOMPARE(said.count(), 1);
        QCOMPARE(said.first().first().toString(), editKey.isEmpty() ? QStringLiteral("Posto criado") : QStringLiteral("Posto atualizado"));
        const QList<RecordedRequest> log = p.fx.server().requests();
        QCOMPARE(log.size(), 2); // the save, then the reload
        QCOMPARE(log.at(0).method, method);
        QCOMPARE(log.at(0).path, path);
        QCOMPARE(log.at(0).body, body);
        QCOMPARE(log.at(1).method, QByteArray("GET"));
        QVERIFY(!p.form().isOpen());
        QVERIFY(!p.form().saving());
        // The list shows the reloaded answer, which proves the save triggered the GET.
        QCOMPARE(p.state.stationList().at(0).name(), QStringLiteral("Recarregado"));
    }

    void editSendsOnlyTouchedPricesAndClearsEmptiedOnes()
    {
        Page p;
        p.load();
        QVERIFY(p.state.openEdit(QStringLiteral("1")));
        // A blank entry clears a price that was set: it is sent as null.
        p.form().setGasolinePrice(QStringLiteral(" "));
        p.form().setDieselPrice(QStringLiteral("6,19"));
        p.fx.answer(QStringLiteral("PUT"), QStringLiteral("/api/fuel-stations/1"), 200, jsonValue("{}"));
        QVERIFY(p.save());
        const QByteArray body = p.fx.server().requests("PUT", QStringLiteral("/api/fuel-stations/1")).first().body;
        QVERIFY2(body.contains(R"("referenceGasolinePrice":null)"), body);
        QVERIFY2(body.contains(R"("referenceDieselPrice":6.19)"), body);
        // The untouched ethanol price is left out of the body entirely.
        QVERIFY2(!body.contains("referenceEthanolPrice"), body);
    }

    void pricesPrefilledForEditing_data()
    {
        QTest::addColumn<QByteArray>("station");
        QTest::addColumn<QStringList>("prices");
        // Prices fill the form with their decimals as stored: 3.999 stays "3.999" and is not
        // rounded to two places.
        QTest::newRow("decimals")
            << QByteArray(R"({"id":1,"referenceGasolinePrice":5.89,"referenceDieselPrice":6.1,)"
                          R"("referenceEthanolPrice":3.999})")
            << texts({"5.89", "6.1", "3.999"});
        // Both 6 and 6.0 show as "6", and an absent price leaves the entry empty.
        QTest::newRow("whole and absent")
            << QByteArray(R"({"id":1,"referenceGasolinePrice":6,"referenceDieselPrice":6.0})")
            << texts({"6", "6", ""});
    }
    void pricesPrefilledForEditing()
    {
        QFETCH(QByteArray, station);
        QFETCH(QStringList, prices);
        FuelStationForm form;
        form.openEdit(FuelStation::fromJson(Json::parse(station.toStdString())));
        QCOMPARE((QStringList{form.gasolinePrice(), form.dieselPrice(), form.ethanolPrice()}), prices);
    }

    void failedSaveKeepsForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused with a message") << 409 << QByteArray(R"({"message":"CNPJ ja cadastrado"})")
                                                << "Erro ao salvar: CNPJ ja cadastrado";
        // Without a readable message the reason is built from the HTTP status: "Erro 500".
        QTest::newRow("server error without a body") << 500 << QByteArray() << "Erro ao salvar: Erro 500";
    }
    void failedSaveKeepsForm()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        Page p;
        p.load();
        QVERIFY(p.state.openEdit(QStringLiteral("2")));
        p.form().setGasolinePrice(QStringLiteral("5,79"));
        const QStringList typed = p.entries();
        p.fx.answer(QStringLiteral("PUT"), QStringLiteral("/api/fuel-stations/2"), status, jsonValue(answer));
        // Clearing the log lets the count below show that no GET followed the failure.
        p.fx.server().clearLog();
        // Two changes are expected: saving turns on when the request goes out and off when it
        // fails.
        QSignalSpy saving(p.state.form(), &FuelStationForm::savingChanged);

        QVERIFY(!p.save());
        QCOMPARE(saving.size(), 2); // on while sending, off after
        QVERIFY(!p.form().saving());
        QVERIFY(p.form().isOpen());
        QCOMPARE(p.form().errorText(), error);
        QCOMPARE(p.entries(), typed);
        QCOMPARE(p.fx.server().count("GET", kPath), 0); // no reload

        // The next attempt clears the message; a success closes the form.
        p.fx.answer(QStringLiteral("PUT"), QStringLiteral("/api/fuel-stations/2"), 200, jsonValue("{}"));
        // The new attempt first clears the old error, then closes the form on success.
        QVERIFY(p.save());
        QCOMPARE(p.form().errorText(), QString());
        QVERIFY(!p.form().isOpen());
    }

    void refusedPriceSendsNothing_data()
    {
        QTest::addColumn<int>("field"); // 0 gasoline, 1 diesel, 2 ethanol
        QTest::addColumn<QString>("text");
        // Accepted prices are plain non-negative decimals with one point or one comma. Signs,
        // exponents, nan and inf, currency, grouping, inner blanks and a lone separator are
        // refused.
        QTest::newRow("word") << 0 << "abc";
        QTest::newRow("two points") << 1 << "5.8.9";
        QTest::newRow("point and comma") << 2 << "5.8,9";
        QTest::newRow("negative") << 0 << "-1";
        QTest::newRow("plus sign") << 1 << "+5.89";
        QTest::newRow("nan") << 2 << "nan";
        QTest::newRow("inf") << 0 << "inf";
        QTest::newRow("exponent") << 1 << "1e3";
        QTest::newRow("currency sign") << 2 << "R$ 5,89";
        QTest::newRow("thousands grouping") << 0 << "1.234,56";
        QTest::newRow("blank inside") << 1 << "5 89";
        QTest::newRow("separator alone") << 2 << ",";
    }
    void refusedPriceSendsNothing()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        Page p;
        p.load();
        p.state.openNew();
        // Valid prices go in first, so the overwritten field is the only one that can be in error.
        p.fill({QStringLiteral("Posto"),
                QStringLiteral("1"),
                {},
                {},
                {},
                QStringLiteral("5.89"),
                QStringLiteral("6.09"),
                QStringLiteral("3.99")});
        // Member pointers to the three setters, indexed by the field column (0 gasoline, 1 diesel,
        // 2 ethanol).
        const std::array setters{&FuelStationForm::setGasolinePrice, &FuelStationForm::setDieselPrice,
                                 &FuelStationForm::setEthanolPrice};
        (p.form().*setters[field])(text);
        const QStringList errors{p.form().gasolinePriceError(), p.form().dieselPriceError(),
                                 p.form().ethanolPriceError()};
        // Validation happens as soon as the text is set. Only the edited field shows "Preco
        // invalido".
        QStringList expected(3, QString());
        expected[field] = QStringLiteral("Preco invalido");
        QCOMPARE(errors, expected);

        // A refused price stops the save before any request, without the general error text and
        // without a saving phase.
        QVERIFY(!p.save());
        QCOMPARE(p.fx.server().count("POST", kPath), 0);
        QVERIFY(p.form().isOpen());
        QVERIFY(!p.form().saving());
        QCOMPARE(p.form().errorText(), QString());
    }

    void cancelWhileSavingIsRefused()
    {
        Page p;
        p.load();
        p.state.openNew();
        // The 50 ms delay keeps the POST in flight while cancel and openEdit are tried.
        p.fx.server().setDelay("POST", kPath, std::chrono::milliseconds(50));
        // Unlike saveTask, save() starts the request and returns at once, with saving already on.
        p.state.save();
        QVERIFY(p.form().saving());
        p.form().cancel();
        QVERIFY(p.form().isOpen());
        QVERIFY(!p.state.openEdit(QStringLiteral("1"))); // the form being saved stays as it is
        // Once the delayed POST succeeds the form closes, and the reload that follows finishes.
        QTRY_VERIFY(!p.form().isOpen());
        QTRY_VERIFY(!p.state.loading()); // the reload after the save
        QCOMPARE(p.fx.server().count("POST", kPath), 1);
    }
};

QTEST_MAIN(TestFuelStationPage)
#include "tst_fuel_station_page.moc"
