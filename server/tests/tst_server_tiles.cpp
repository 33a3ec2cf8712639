/*
 * Tests serving map tiles from a configured folder. initTestCase builds a tile folder holding a
 * real PNG, a non-image file, a file link and a folder link that both lead into a second temporary
 * folder, then starts one shared TestServer whose tilesDir points at it. Requests carry no token.
 * Only a well-formed zoom/x/y.png path inside the folder, within the zoom's range and holding PNG
 * bytes, is served; every other request must give 404 without image bytes in the body.
 */
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, since paths such as 3/2/5.png do not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Map tiles served from a folder for clients on a closed network.
class TstServerTiles : public QObject
{
    Q_OBJECT

private:
    // m_outside holds files the server must never serve; both folders are members so they outlive
    // the server.
    QTemporaryDir m_outside;
    QTemporaryDir m_tiles;
    std::unique_ptr<TestServer> s;

private Q_SLOTS:
    void initTestCase()
    {
        write(m_tiles.filePath(QStringLiteral("3/2/5.png")), tinyPng());
        write(m_tiles.filePath(QStringLiteral("3/2/6.png")), QByteArrayLiteral("not an image"));
        write(m_outside.filePath(QStringLiteral("secret.png")), tinyPng());
        QDir().mkpath(m_tiles.filePath(QStringLiteral("4/1")));
        QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("secret.png")), m_tiles.filePath(QStringLiteral("4/1/1.png"))));
        // A folder link leading out of the tiles folder.
        QVERIFY(QFile::link(m_outside.path(), m_tiles.filePath(QStringLiteral("5"))));
        // Makes 5/0/0.png reachable through the folder link, so the "folder link leading out" row
        // names a real file.
        write(m_outside.filePath(QStringLiteral("0/0.png")), tinyPng());
        const QString dir = m_tiles.path();
        // The lambda copies the path and sets tilesDir before the server starts.
        s = std::make_unique<TestServer>([dir](ServerConfig& c) { c.tilesDir = dir; });
    }
    void cleanupTestCase() { s.reset(); }

    void servesATileWithCacheHeaders()
    {
        // No sign-in needed: the map's tile requests carry no token.
        const Reply r = s->get(QStringLiteral("/tiles/3/2/5.png"), QString());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, tinyPng());
        QCOMPARE(r.header("Content-Type"), QByteArray("image/png"));
        QVERIFY(r.header("Cache-Control").contains("max-age="));
    }

    void refusesEverythingElse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing tile") << "/tiles/3/2/4.png";
        QTest::newRow("not an image") << "/tiles/3/2/6.png";
        // At zoom 3 there are eight tiles per side, so x runs from 0 to 7 and 8 is out of range.
        QTest::newRow("x outside the zoom") << "/tiles/3/8/1.png";
        QTest::newRow("zoom too deep") << "/tiles/23/0/0.png";
        QTest::newRow("file link leading out") << "/tiles/4/1/1.png";
        QTest::newRow("folder link leading out") << "/tiles/5/0/0.png";
        // The slashes and dots are percent-encoded to check that decoding cannot climb out of the
        // tiles folder.
        QTest::newRow("parent folder") << "/tiles/3/2/..%2F..%2F..%2Fsecret.png";
        QTest::newRow("encoded dots") << "/tiles/%2e%2e/%2e%2e/secret.png";
        QTest::newRow("other extension") << "/tiles/3/2/5.jpg";
        QTest::newRow("negative") << "/tiles/3/-1/5.png";
        QTest::newRow("too few parts") << "/tiles/3/2.png";
        QTest::newRow("folder") << "/tiles/3/2";
    }
    void refusesEverythingElse()
    {
        QFETCH(QString, path);
        const Reply r = s->get(path, QString());
        QCOMPARE(r.status, 404);
        QVERIFY(!r.body.contains("PNG"));
    }

    void noTilesWithoutAFolder()
    {
        TestServer plain;
        // A server with no tilesDir configured answers 404 even for a path that would otherwise be
        // valid.
        QCOMPARE(plain.get(QStringLiteral("/tiles/3/2/5.png"), QString()).status, 404);
    }
};

QTEST_GUILESS_MAIN(TstServerTiles)
#include "tst_server_tiles.moc"
