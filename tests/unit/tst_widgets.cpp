/*
 * Exercises the shared widget state classes and text helpers through QtTest, mostly as
 * table-driven cases where each `x_data` slot supplies rows that slot `x` reads back with QFETCH.
 * Local helpers stand in for the outside world: a clock that returns a set time, a form subclass
 * that exposes opening and records when closing runs, and a coroutine that answers after a delay
 * or throws like a refused server call. Async results are gathered by running a local event loop
 * until the coroutine finishes. Each test builds its own objects, so no state is shared between
 * cases.
 */
#include "data/api_exception.h"
#include "data/error_message.h"
#include "data/photo_address.h"
#include "models/app_user.h"
#include "models/search_text.h"
#include "models/trip.h"
#include "platform/clock.h"
#include "shared/widgets/date_field_state.h"
#include "shared/widgets/form_state.h"
#include "shared/widgets/list_status.h"
#include "shared/widgets/person_text.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/welcome_header_state.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QStringListModel>

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Clock whose now() returns whatever `at` holds, so date limits are computed from a chosen moment
// and not from the machine's time; set `at` before the clock is handed to the object under test.
class FixedClock : public Clock
{
public:
    QDateTime at;
    QDateTime now() const override { return at; }
};

// The first title is the one shown by open(true) and the second by open(false), as the form test
// checks; the using-declaration makes open callable from the tests.
class TestForm : public FormState
{
public:
    TestForm() : FormState({QStringLiteral("Novo item"), QStringLiteral("Editar item")}) {}
    using FormState::open;
    QString secret;
protected:
    // Clearing `secret` here lets the tests tell whether the form ran its close hook: it must stay
    // after a failed save and be empty after a successful one.
    void closed() override { secret.clear(); }
};

// Stands in for a server request that resolves later, so submit sees a save in flight; with `fail`
// it ends with a 422 ApiException whose message the form must show.
QCoro::Task<void> answerAfter(int ms, bool fail)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    if (fail)
        throw ApiException(422, QStringLiteral("Placa ja cadastrada"));
}

// Blocks the test until the coroutine finishes and returns its value, by running a local event
// loop that the wrapper coroutine quits once the result arrives.
template <typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    // An optional marks completion and does not require T to be default-constructible.
    std::optional<T> out;
    auto run = [&]() -> QCoro::Task<void> {
        out = co_await std::move(task);
        loop.quit();
    };
    // `runner` keeps the wrapper coroutine alive for the whole wait.
    auto runner = run();
    // If the task already finished, its quit() ran before the loop existed, so exec() would never
    // return; skipping it covers that case.
    if (!out)
        loop.exec();
    return *out;
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows sit on both sides of 12:00 and 18:00 so an off-by-one hour threshold fails; only the
    // hour is passed on, so minutes cannot change the result.
    void greetingByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("midnight") << QTime(0, 0) << "Bom dia";
        QTest::newRow("11:59") << QTime(11, 59) << "Bom dia";
        QTest::newRow("12:00") << QTime(12, 0) << "Boa tarde";
        QTest::newRow("17:59") << QTime(17, 59) << "Boa tarde";
        QTest::newRow("18:00") << QTime(18, 0) << "Boa noite";
        QTest::newRow("23:59") << QTime(23, 59) << "Boa noite";
    }
    void greetingByHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        QCOMPARE(PersonText::greetingForHour(time.hour()), greeting);
    }

    void firstNameAndInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("initials");
        // Runs of spaces and tabs count as one separator; initials take the first and last word,
        // upper-cased, so "ana paula ribeiro" gives "AR", and an empty or blank name falls back to
        // "U".
        QTest::newRow("three words, extra blanks") << "  ana \t paula   ribeiro  " << "ana" << "AR";
        QTest::newRow("one word") << "joao" << "joao" << "J";
        QTest::newRow("two words") << "Marcos Lima" << "Marcos" << "ML";
        QTest::newRow("empty") << "" << "" << "U";
        QTest::newRow("blanks only") << "   " << "" << "U";
    }
    void firstNameAndInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, firstName);
        QFETCH(QString, initials);
        QCOMPARE(PersonText::firstName(name), firstName);
        QCOMPARE(PersonText::initials(name), initials);
    }

    // The title joins greetingForHour(18) with the first name, and the leading blank is dropped,
    // giving "Boa noite, Ana".
    void headerTitleJoinsGreetingAndFirstName()
    {
        WelcomeHeaderState state;
        state.setName(QStringLiteral(" Ana Paula Ribeiro"));
        state.setHour(18);
        QCOMPARE(state.title(), QStringLiteral("Boa noite, Ana"));
        QCOMPARE(state.initials(), QStringLiteral("AR"));
    }

    void photoAddressRule_data()
    {
        QTest::addColumn<QString>("reference");
        // "" = refused; "<saved>/x" = that saved photo; "<not local>" = no file of the device is read
        QTest::addColumn<QString>("expected");
        QTest::newRow("https") << "https://cdn.example.org/a.jpg" << "https://cdn.example.org/a.jpg";
        QTest::newRow("http") << "http://127.0.0.1:8787/files/a.jpg" << "http://127.0.0.1:8787/files/a.jpg";
        // A path beginning with a slash is joined to the server base passed to resolve.
        QTest::newRow("server path") << "/files/odometro.jpg" << "https://frota.example.org/files/odometro.jpg";
        QTest::newRow("inline image") << "data:image/png;base64,iVBORw0KGgo=" << "data:image/png;base64,iVBORw0KGgo=";
        // Inline data is kept only for image types.
        QTest::newRow("inline other") << "data:text/html;base64,PGI+" << "";
        QTest::newRow("saved photo path") << "<saved>/foto.jpg" << "<saved>/foto.jpg";
        QTest::newRow("saved photo url") << "file://<saved>/foto.jpg" << "<saved>/foto.jpg";
        QTest::newRow("file elsewhere") << "file:///etc/passwd" << "";
        QTest::newRow("escape with dots") << "file://<saved>/../secret.jpg" << "";
        // Paths outside the folder read as server paths: never as files of the device.
        QTest::newRow("path escape with dots") << "<saved>/../secret.jpg" << "<not local>";
        // link.jpg lies inside the saved folder but points at a file outside it, so a path check
        // alone would accept it.
        QTest::newRow("link out of the folder") << "<saved>/link.jpg" << "<not local>";
        QTest::newRow("missing saved file") << "<saved>/gone.jpg" << "<not local>";
        QTest::newRow("remote file host") << "file://server/share/a.jpg" << "";
        QTest::newRow("resource") << "qrc:/veloma/images/logo_full.png" << "";
        QTest::newRow("other scheme") << "ftp://example.org/a.jpg" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("http without host") << "http:/files/a.jpg" << "";
    }
    // Builds a real folder each run: foto.jpg inside the saved folder, secret.jpg beside it
    // outside, a symbolic link from inside to outside, and no gone.jpg at all.
    void photoAddressRule()
    {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The canonical form is used so the expected path matches a resolved local path even when
        // the temporary folder sits under a link.
        const QString saved = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/offline_photos");
        QVERIFY(QDir().mkpath(saved));
        QFile photo(saved + QStringLiteral("/foto.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg");
        photo.close();
        QFile secret(root.path() + QStringLiteral("/secret.jpg"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();
        QVERIFY(QFile::link(root.path() + QStringLiteral("/secret.jpg"), saved + QStringLiteral("/link.jpg")));

        // The placeholder is replaced before resolving, so rows can name real paths under a folder
        // that changes on every run.
        reference.replace(QStringLiteral("<saved>"), saved);
        const QUrl url = PhotoAddress::resolve(reference, QStringLiteral("https://frota.example.org"), saved);
        if (expected == QLatin1String("<not local>")) {
            QVERIFY2(!url.isLocalFile(), qPrintable(url.toString()));
        } else if (expected.isEmpty()) {
            QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
        } else if (expected.startsWith(QLatin1String("<saved>"))) {
            QVERIFY(url.isLocalFile());
            // replace() edits `expected` in place and returns it, so the comparison uses the real
            // saved path.
            QCOMPARE(url.toLocalFile(), expected.replace(QStringLiteral("<saved>"), saved));
        } else {
            QCOMPARE(url.toString(), expected);
        }
    }

    void searchTextFoldsAccentsCaseAndCodes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        // An empty or blank query matches everything.
        QTest::newRow("empty query") << "" << "Posto Sao Jose" << "" << true;
        QTest::newRow("blank query") << "   " << "Posto" << "" << true;
        QTest::newRow("accents and case") << "sao JOSE" << QStringLiteral("Posto São José") << "" << true;
        QTest::newRow("accent in the query") << QStringLiteral("ação") << "Secretaria de Acao Social" << "" << true;
        QTest::newRow("not there") << "obras" << "Saude" << "" << false;
        QTest::newRow("cnpj digits") << "12345678" << "Posto" << "12.345.678/0001-90" << true;
        // Codes are compared without punctuation on either side, so "345.678/0001" is found inside
        // "12345678000190".
        QTest::newRow("cnpj typed with punctuation") << "345.678/0001" << "Posto" << "12345678000190" << true;
        QTest::newRow("plate without dash") << "abc1d23" << "Strada" << "ABC-1D23" << true;
        QTest::newRow("plate with dash, stored without") << "ABC-1D" << "Strada" << "ABC1D23" << true;
        // Words of the query do not match a code by its letters, so "abc xyz" misses the plate
        // ABC-1D23.
        QTest::newRow("words do not match codes by letters alone") << "abc xyz" << "Strada" << "ABC-1D23" << false;
        QTest::newRow("digits elsewhere") << "999" << "Posto" << "12.345.678/0001-90" << false;
    }
    void searchTextFoldsAccentsCaseAndCodes()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(bool, found);
        QCOMPARE(SearchText::matches(query, {text}, {code}), found);
    }

    void ownershipByDriverIdThenName_data()
    {
        QTest::addColumn<QVariant>("userDriverId");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QVariant>("tripDriverId");
        QTest::addColumn<QString>("tripDriver");
        QTest::addColumn<bool>("owns");
        // An id on both sides decides alone, whatever the names say; names are compared only when
        // either id is missing, ignoring case, accents and trailing blanks. An invalid QVariant
        // stands for no id.
        QTest::newRow("same id, other name") << QVariant(3) << "Ana" << QVariant(3) << "Ana Maria" << true;
        QTest::newRow("other id, same name") << QVariant(3) << "Ana" << QVariant(4) << "Ana" << false;
        QTest::newRow("no id: by name, accents ignored") << QVariant() << QStringLiteral("José Silva") << QVariant(4)
                                                         << "jose silva " << true;
        QTest::newRow("trip without id: by name") << QVariant(3) << "Ana" << QVariant() << "ANA" << true;
        // Two blank names never make a match, so an unnamed user owns no unnamed trip.
        QTest::newRow("blank names are nobody's") << QVariant() << "  " << QVariant() << "" << false;
    }
    void ownershipByDriverIdThenName()
    {
        QFETCH(QVariant, userDriverId);
        QFETCH(QString, userName);
        QFETCH(QVariant, tripDriverId);
        QFETCH(QString, tripDriver);
        QFETCH(bool, owns);
        const AppUser user(1, userName, QStringLiteral("a@b.c"), UserRole::driver, optionalIdOf(userDriverId));
        QCOMPARE(user.owns(optionalIdOf(tripDriverId), tripDriver), owns);
    }

    // Covers each branch: ApiException message, std::exception what(), any other thrown value as a
    // fixed text, and an empty pointer as an empty string.
    void errorMessageOfEveryKind()
    {
        QCOMPARE(errorMessageOf(std::make_exception_ptr(ApiException(500, QStringLiteral("Falhou")))),
                 QStringLiteral("Falhou"));
        QCOMPARE(errorMessageOf(std::make_exception_ptr(std::runtime_error("disco cheio"))), QStringLiteral("disco cheio"));
        QCOMPARE(errorMessageOf(std::make_exception_ptr(42)), QStringLiteral("Erro desconhecido"));
        QCOMPARE(errorMessageOf(std::exception_ptr()), QString());
    }

    void formSubmitKeepsEntriesOnFailureAndClosesOnSuccess()
    {
        TestForm form;
        form.secret = QStringLiteral("senha");
        // open(false) is the edit mode, which uses the second title and the "Salvar" label.
        form.open(false);
        QVERIFY(form.isOpen());
        QCOMPARE(form.title(), QStringLiteral("Editar item"));
        QCOMPARE(form.confirmLabel(), QStringLiteral("Salvar"));

        QSignalSpy saving(&form, &FormState::savingChanged);
        QVERIFY(!await(form.submit(answerAfter(5, true))));
        // Two signals: saving turns on, then off after the failure.
        QCOMPARE(saving.count(), 2);
        QVERIFY(!form.saving());
        QVERIFY(form.isOpen());
        QCOMPARE(form.secret, QStringLiteral("senha"));
        // The server message is shown after the "Erro ao salvar: " prefix, while the form stays
        // open and its entries are kept.
        QCOMPARE(form.errorText(), QStringLiteral("Erro ao salvar: Placa ja cadastrada"));

        // Cancel is refused while saving; the failure is cleared when the next save starts.
        auto pending = form.submit(answerAfter(20, false));
        // saving and the cleared error are visible right after submit returns, before the 20 ms
        // answer arrives.
        QVERIFY(form.saving());
        QCOMPARE(form.errorText(), QString());
        form.cancel();
        QVERIFY(form.isOpen());
        QVERIFY(await(std::move(pending)));
        // Success closes the form and runs the close hook, which empties `secret`.
        QVERIFY(!form.isOpen());
        QCOMPARE(form.secret, QString());

        form.open(true);
        QCOMPARE(form.title(), QStringLiteral("Novo item"));
        QCOMPARE(form.confirmLabel(), QStringLiteral("Criar"));
    }

    // The form is destroyed while its save is pending; the test expects the task still to finish,
    // reporting false, without touching the freed form.
    void formGoneDuringSaveIsNotTouched()
    {
        auto form = std::make_unique<TestForm>();
        form->open(true);
        auto pending = form->submit(answerAfter(5, true));
        form.reset();
        QVERIFY(!await(std::move(pending)));
    }

    void listStatusViews_data()
    {
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("shown");
        // Empty means no load call is made, "running" calls started() only, and the others call
        // started() and then finished() or failed().
        QTest::addColumn<QString>("load"); // "", "running", "done", "failed"
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<QString>("countText");
        const QStringList none;
        const QStringList two{QStringLiteral("a"), QStringLiteral("b")};
        const QStringList one{QStringLiteral("a")};
        QTest::newRow("before the first load") << none << none << "" << int(ListStatus::FirstLoad) << "" << "";
        QTest::newRow("first load") << none << none << "running" << int(ListStatus::FirstLoad) << "" << "";
        // With no rows, a done load shows the empty text, while a load that has not yet ended
        // still counts as the first load.
        QTest::newRow("nothing yet") << none << none << "done" << int(ListStatus::Empty) << "Nenhum item" << "";
        QTest::newRow("failed") << none << none << "failed" << int(ListStatus::Failed) << "Nao foi possivel carregar" << "";
        QTest::newRow("rows") << two << two << "done" << int(ListStatus::Rows) << "" << "2 itens";
        QTest::newRow("one row shown") << two << one << "done" << int(ListStatus::Rows) << "" << "1 item";
        // NoMatch needs rows in the full model but none shown, and the count still reads "0 itens"
        // through the plural text.
        QTest::newRow("nothing matches") << two << none << "done" << int(ListStatus::NoMatch) << "Nenhum item encontrado"
                                         << "0 itens";
        // A failed reload keeps showing the rows it has, though errorText still carries the
        // failure.
        QTest::newRow("failed reload keeps rows") << two << two << "failed" << int(ListStatus::Rows) << "" << "2 itens";
    }
    void listStatusViews()
    {
        QFETCH(QStringList, all);
        QFETCH(QStringList, shown);
        QFETCH(QString, load);
        QFETCH(int, view);
        QFETCH(QString, emptyText);
        QFETCH(QString, countText);
        QStringListModel allModel;
        QStringListModel shownModel;
        // Text order is: empty list, no match, exactly one row, and a plural pattern filled with
        // the shown count.
        ListStatus status({QStringLiteral("Nenhum item"), QStringLiteral("Nenhum item encontrado"),
                           QStringLiteral("1 item"), QStringLiteral("%1 itens")});
        // Models are attached before they are filled, so the status must follow model changes
        // rather than read rows only once.
        status.setModels(&allModel, &shownModel);
        allModel.setStringList(all);
        shownModel.setStringList(shown);
        if (!load.isEmpty())
            status.started();
        if (load == u"done")
            status.finished();
        if (load == u"failed")
            status.failed(QStringLiteral("Sem conexao"));
        QCOMPARE(int(status.view()), view);
        QCOMPARE(status.emptyText(), emptyText);
        QCOMPARE(status.countText(), countText);
        // refreshing is true only while a load runs over rows already present; a first load with
        // nothing is not a refresh.
        QCOMPARE(status.refreshing(), load == u"running" && !all.isEmpty());
        QCOMPARE(status.errorText(), load == u"failed" ? QStringLiteral("Sem conexao") : QString());
    }

    void listStatusFollowsRowsAndRetries()
    {
        QStringListModel model;
        ListStatus status({QStringLiteral("Nenhum"), QStringLiteral("Nada"), QStringLiteral("1"), QStringLiteral("%1")});
        // With one model given, it serves as both the full and the shown list.
        status.setModels(&model);
        status.started();
        status.failed(QStringLiteral("Erro"));
        QSignalSpy retry(&status, &ListStatus::retryRequested);
        // retry() only emits retryRequested once; reloading is left to whoever listens.
        status.retry();
        QCOMPARE(retry.count(), 1);
        model.setStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(status.shown(), 3);
        QCOMPARE(int(status.view()), int(ListStatus::Rows));
        model.removeRows(0, 3);
        // Once the rows are gone, the view falls back to the last load's failure.
        QCOMPARE(int(status.view()), int(ListStatus::Failed));
    }

    // With the clock at 2031-01-31 23:30 the limits come out as today minus 365 days, 2030-01-31,
    // and today plus 30 days, 2031-03-02, since February 2031 has 28 days.
    void dateFieldLimitsCountFromTheClock()
    {
        FixedClock clock;
        clock.at = QDateTime(QDate(2031, 1, 31), QTime(23, 30));
        DateFieldState entry(365, 30);
        entry.setClock(&clock);
        QCOMPARE(entry.today(), QDate(2031, 1, 31));
        QCOMPARE(entry.minimumDate(), QDate(2030, 1, 31));
        QCOMPARE(entry.maximumDate(), QDate(2031, 3, 2));
        // A date past the maximum is refused and leaves no date chosen.
        QVERIFY(!entry.pick(QDate(2031, 3, 3)));
        QVERIFY(!entry.date().isValid());
        QVERIFY(entry.pick(QDate(2031, 3, 2)));
        QCOMPARE(entry.text(), QStringLiteral("02/03/2031"));
        QVERIFY(entry.isChosen(QDate(2031, 3, 2)));
        // Keys are year times 10000 plus month times 100 plus day, so 2 March 2031 gives 20310302.
        QCOMPARE(entry.chosenKey(), 20310302);
        QCOMPARE(entry.minimumKey(), 20300131);
        QCOMPARE(entry.maximumKey(), 20310302);

        // The calendar opens on the chosen month and stops at the limits' months.
        entry.showChosenMonth();
        QCOMPARE(entry.monthTitle(), QStringLiteral("marco de 2031"));
        // March 2031 holds the maximum, so the calendar cannot move forward and showNextMonth
        // leaves the month at 3.
        QVERIFY(!entry.canGoForward());
        entry.showNextMonth();
        QCOMPARE(entry.month(), 3);
        // Fourteen steps reach January 2030; the extra steps show that moving back stops at the
        // minimum's month.
        for (int i = 0; i < 20; ++i)
            entry.showPreviousMonth();
        QCOMPARE(QDate(entry.year(), entry.month(), 1), QDate(2030, 1, 1));
        QVERIFY(!entry.canGoBack());

        entry.clear();
        QCOMPARE(entry.text(), QString());
        // With nothing chosen, the calendar opens on today's month.
        entry.showChosenMonth();
        QCOMPARE(QDate(entry.year(), entry.month(), 1), QDate(2031, 1, 1));
    }

    void snackBarsShowOneAtATimeInOrder()
    {
        SnackBarQueue queue;
        queue.setDefaultDuration(20);
        QStringList shown;
        // Records each entry as it appears while showing, skipping repeats so a signal fired twice
        // for the same snack bar is counted once.
        connect(&queue, &SnackBarQueue::currentChanged, this, [&] {
            const QString entry = queue.text() + QLatin1Char('|') + queue.actionLabel();
            if (queue.showing() && (shown.isEmpty() || shown.last() != entry))
                shown << entry;
        });
        queue.show(QStringLiteral("primeira"));
        // Shown while another is visible, this one waits in the queue instead of replacing it.
        queue.show(QStringLiteral("segunda"), 0, QStringLiteral("DESFAZER"));
        QCOMPARE(queue.text(), QStringLiteral("primeira"));
        QCOMPARE(queue.pending(), 1);
        // QTRY_VERIFY keeps the event loop running until the queue empties, letting both 20 ms
        // snack bars expire in turn.
        QTRY_VERIFY(!queue.showing());
        QCOMPARE(shown, (QStringList{QStringLiteral("primeira|"), QStringLiteral("segunda|DESFAZER")}));
    }

    void snackBarActionRunsOnceAndDismisses()
    {
        QJSEngine engine;
        // The JavaScript function raises a global counter, so the test can count how often the
        // action ran.
        engine.globalObject().setProperty(QStringLiteral("count"), 0);
        const QJSValue action = engine.evaluate(QStringLiteral("(function() { count = count + 1 })"));
        SnackBarQueue queue;
        // The 60 s duration keeps the bar from expiring during the test, so the dismissal checked
        // below must come from the action.
        queue.show(QStringLiteral("Registro removido"), 60000, QStringLiteral("DESFAZER"), action);
        queue.triggerAction();
        queue.triggerAction();
        QCOMPARE(engine.globalObject().property(QStringLiteral("count")).toInt(), 1);
        QVERIFY(!queue.showing());
    }
};

// QTEST_MAIN provides main(); including the moc output is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
