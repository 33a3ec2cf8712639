#include "shared/widgets/person_text.h"
#include "shared/widgets/photo_address.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/welcome_header_state.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        QTest::newRow("server path") << "/files/odometro.jpg" << "https://frota.example.org/files/odometro.jpg";
        QTest::newRow("inline image") << "data:image/png;base64,iVBORw0KGgo=" << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("inline other") << "data:text/html;base64,PGI+" << "";
        QTest::newRow("saved photo path") << "<saved>/foto.jpg" << "<saved>/foto.jpg";
        QTest::newRow("saved photo url") << "file://<saved>/foto.jpg" << "<saved>/foto.jpg";
        QTest::newRow("file elsewhere") << "file:///etc/passwd" << "";
        QTest::newRow("escape with dots") << "file://<saved>/../secret.jpg" << "";
        // Paths outside the folder read as server paths: never as files of the device.
        QTest::newRow("path escape with dots") << "<saved>/../secret.jpg" << "<not local>";
        QTest::newRow("link out of the folder") << "<saved>/link.jpg" << "<not local>";
        QTest::newRow("missing saved file") << "<saved>/gone.jpg" << "<not local>";
        QTest::newRow("remote file host") << "file://server/share/a.jpg" << "";
        QTest::newRow("resource") << "qrc:/veloma/images/logo_full.png" << "";
        QTest::newRow("other scheme") << "ftp://example.org/a.jpg" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("http without host") << "http:/files/a.jpg" << "";
    }
    void photoAddressRule()
    {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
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

        reference.replace(QStringLiteral("<saved>"), saved);
        const QUrl url = PhotoAddress::resolve(reference, QStringLiteral("https://frota.example.org"), saved);
        if (expected == QLatin1String("<not local>")) {
            QVERIFY2(!url.isLocalFile(), qPrintable(url.toString()));
        } else if (expected.isEmpty()) {
            QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
        } else if (expected.startsWith(QLatin1String("<saved>"))) {
            QVERIFY(url.isLocalFile());
            QCOMPARE(url.toLocalFile(), expected.replace(QStringLiteral("<saved>"), saved));
        } else {
            QCOMPARE(url.toString(), expected);
        }
    }

    void snackBarsShowOneAtATimeInOrder()
    {
        SnackBarQueue queue;
        queue.setDefaultDuration(20);
        QStringList shown;
        connect(&queue, &SnackBarQueue::currentChanged, this, [&] {
            const QString entry = queue.text() + QLatin1Char('|') + queue.actionLabel();
            if (queue.showing() && (shown.isEmpty() || shown.last() != entry))
                shown << entry;
        });
        queue.show(QStringLiteral("primeira"));
        queue.show(QStringLiteral("segunda"), 0, QStringLiteral("DESFAZER"));
        QCOMPARE(queue.text(), QStringLiteral("primeira"));
        QCOMPARE(queue.pending(), 1);
        QTRY_VERIFY(!queue.showing());
        QCOMPARE(shown, (QStringList{QStringLiteral("primeira|"), QStringLiteral("segunda|DESFAZER")}));
    }

    void snackBarActionRunsOnceAndDismisses()
    {
        QJSEngine engine;
        engine.globalObject().setProperty(QStringLiteral("count"), 0);
        const QJSValue action = engine.evaluate(QStringLiteral("(function() { count = count + 1 })"));
        SnackBarQueue queue;
        queue.show(QStringLiteral("Registro removido"), 60000, QStringLiteral("DESFAZER"), action);
        queue.triggerAction();
        queue.triggerAction();
        QCOMPARE(engine.globalObject().property(QStringLiteral("count")).toInt(), 1);
        QVERIFY(!queue.showing());
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
