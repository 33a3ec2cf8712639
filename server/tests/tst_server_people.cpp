#include "test_server.h"

#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;

// The drivers register and the accounts an administrator manages.
class TstServerPeople : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> s;

    QString admin() const { return s->fixture().adminToken; }

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<TestServer>();
        s->seedFixture();
    }
    void cleanup() { s.reset(); }

    void driverEditWithoutPhotosKeepsThem()
    {
        const QString lia = s->uploadedPhoto(admin()), cnh = s->uploadedPhoto(admin()), nova = s->uploadedPhoto(admin());
        const Reply created = s->post(QStringLiteral("/api/drivers"), admin(),
                                      Json{{"name", "Lia"}, {"photoUrl", str(lia)}, {"cnhPhotoUrl", str(cnh)}});
        QCOMPARE(created.status, 201);
        const qint64 id = created.json["id"].get<qint64>();
        const QString path = QStringLiteral("/api/drivers/%1").arg(id);

        Reply r = s->put(path, admin(), Json{{"name", "Lia Souza"}, {"document", "123"}, {"phone", ""}, {"department", "Saude"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(qstr(r.json["name"].get<std::string>()), QStringLiteral("Lia Souza"));
        QCOMPARE(qstr(r.json["photoUrl"].get<std::string>()), lia);
        QCOMPARE(qstr(r.json["cnhPhotoUrl"].get<std::string>()), cnh);

        r = s->put(path, admin(), Json{{"name", "Lia Souza"}, {"photoUrl", str(nova)}});
        QCOMPARE(r.status, 200);
        QCOMPARE(qstr(r.json["photoUrl"].get<std::string>()), nova);
        QCOMPARE(qstr(r.json["cnhPhotoUrl"].get<std::string>()), cnh);
    }

    // Refusals of the administrator's own request are not an expired session: 409/422 with a message
    // (the account creation's refusals are in tst_server_validation).
    void businessRefusalsAreNotForbidden_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::newRow("link a non-driver account") << QByteArray("PUT") << QStringLiteral("link admin") << 422;
        QTest::newRow("link a driver linked to another account") << QByteArray("PUT") << QStringLiteral("link taken") << 409;
        QTest::newRow("block one's own account") << QByteArray("POST") << QStringLiteral("block self") << 422;
    }
    void businessRefusalsAreNotForbidden()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, what);
        QFETCH(int, status);
        const Fixture& f = s->fixture();
        const qint64 usersBefore = s->count(QStringLiteral("users"));
        Reply r;
        if (what == u"link admin")
            r = s->put(QStringLiteral("/api/users/%1/link-driver").arg(f.maintUser), admin(), Json{{"driverId", f.driverA}});
        else if (what == u"link taken")
            r = s->put(QStringLiteral("/api/users/%1/link-driver").arg(f.unlinkedDriverUser), admin(), Json{{"driverId", f.driverA}});
        else
            r = s->request(method, QStringLiteral("/api/users/%1/deactivate").arg(f.adminUser), admin(), Json::object());
        QCOMPARE(r.status, status);
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(s->count(QStringLiteral("users")), usersBefore);
        // The session is still good.
        QCOMPARE(s->get(QStringLiteral("/api/users"), admin()).status, 200);
    }

    void blockedAccountCannotSignInUntilUnblocked()
    {
        const Fixture& f = s->fixture();
        QCOMPARE(s->post(QStringLiteral("/api/users/%1/deactivate").arg(f.driverUserA), admin()).status, 200);
        QVERIFY(s->login(QStringLiteral("ana@test.local")).isEmpty());
        QCOMPARE(s->get(QStringLiteral("/api/drivers/me"), f.driverTokenA).status, 401);
        QCOMPARE(s->post(QStringLiteral("/api/users/%1/activate").arg(f.driverUserA), admin()).status, 200);
        QVERIFY(!s->login(QStringLiteral("ana@test.local")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstServerPeople)
#include "tst_server_people.moc"
