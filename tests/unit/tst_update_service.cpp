/*
 * Unit tests for the update checker: the static helpers that compare dotted versions, read a JSON
 * feed and build feed URLs are tested directly, and full checks run against a ScriptedServer that
 * answers GETs for a feed and for its ".sig" file. One Ed25519 key pair, made on first use by
 * publisher(), signs the served feeds, and its base64 public key is handed to each UpdateService
 * so that signatures can be checked. Each network test builds a server, a QNetworkAccessManager, a
 * FakeAppPackage and a service, waits on runTask(service.checkForUpdate()) and then checks the
 * optional result and the server's request counts. Qt Test calls each _data slot first to fill the
 * rows of its test.
 */
#include "data/app_config.h"
#include "data/update_service.h"
#include "data/update_signature.h"
#include "fake_update_platform.h"
#include "scripted_server.h"

#include <QJSEngine>
#include <QProcess>
#include <QTemporaryDir>
#include <QNetworkAccessManager>
#include <QtTest>

#include <sodium.h>

using namespace std::chrono_literals;

namespace {

// A sha256 value that the readFeed rows expect to get back unchanged, compared as Latin-1 text.
const QByteArray kDigest = QByteArrayLiteral("3f0a4c7d7c5c2e3b9b0a1d2e3f405162738495a6b7c8d9e0f1a2b3c4d5e6f708");

// Builds a minimal feed whose download_url is fixed. Because extra goes just before the closing
// brace, it must begin with a comma: feed("2.0.0", ",\"size\":10") gives an object with version
// "2.0.0", that download_url and size 10. The version is pasted in without escaping.
QByteArray feed(const QByteArray& version, const QByteArray& extra = {})
{
    return "{\"version\":\"" + version + "\",\"download_url\":\"https://downloads.example/Veloma_Setup.exe\""
        + extra + "}";
}

// An Ed25519 key pair made for the run, standing in for the publisher's.
struct TestKey
{
    // Both buffers start zeroed, and the constructor fills them.
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES]{};

    TestKey()
    {
        // libsodium must be started before any other call. A negative result means failure, while
        // 0 and 1 both mean it is ready.
        if (sodium_init() < 0)
            qFatal("libsodium cannot start");
        // Makes a fresh random pair on every construction, so a second TestKey never matches
        // publisher(), which the "other key" row relies on.
        crypto_sign_keypair(publicKey, secretKey);
    }
    QString publicText() const
    {
        // The raw public key in base64 is the form that UpdateService and UpdateSignature::verify
        // take as the key to check against.
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64());
    }
    // The text of "<feed>.sig" for these exact bytes.
    QByteArray signatureOf(const QByteArray& bytes) const
    {
        unsigned char signature[crypto_sign_BYTES];
        // Makes a detached signature over exactly these bytes. The length output is null because a
        // detached signature always has crypto_sign_BYTES bytes.
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.constData()),
                             size_t(bytes.size()), secretKey);
        // The base64 text ends in a newline, and the "signed by the publisher" row passes, so the
        // verifier accepts that newline.
        return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64() + "\n";
    }
};

const TestKey& publisher()
{
    // This static is built once, on first use, so every test in the run shares one publisher key.
    static const TestKey key;
    return key;
}

// Serves the feed answers at path and, beside them, the publisher's signature of their body.
void serveSigned(ScriptedServer& server, const QString& path, const QList<ScriptedAnswer>& answers)
{
    // An empty list registers the feed path but no ".sig" path.
    server.on("GET", path, answers);
    // The signature covers only the first answer's body. Error answers such as a 404 with "{}"
    // also get a valid signature of their body.
    if (!answers.isEmpty())
        server.on("GET", path + QStringLiteral(".sig"), ScriptedAnswer::text(200, publisher().signatureOf(answers.first().body)));
}

} // namespace

// Each private slot runs as one test, and a slot named X_data supplies the rows for slot X.
class TstUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compareVersions_data();
    void compareVersions();
    void readFeed_data();
    void readFeed();
    void feedUrl_data();
    void feedUrl();
    void fetchOrder_data();
    void fetchOrder();
    void feedsNotSignedByThePublisherAreRefused_data();
    void feedsNotSignedByThePublisherAreRefused();
    void publishingScriptsSignTheExactBytes();
    void trustedAddresses_data();
    void trustedAddresses();
    void nothingWithoutAddressesOrInstallers_data();
    void nothingWithoutAddressesOrInstallers();
    void installedVersion_data();
    void installedVersion();
    void qmlTaskResolves();
};

// Expected is the sign of the comparison, with 2 standing for no result. The rows show that parts
// are compared as numbers, missing parts count as 0, parts after the third are ignored, and any
// text other than plain digits between dots gives no result.
void TstUpdateService::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // 2 = unreadable
    QTest::addColumn<int>("expected");
    QTest::newRow("numeric, not text") << "1.10.0" << "1.9.9" << 1;
    QTest::newRow("older") << "1.9.9" << "1.10.0" << -1;
    QTest::newRow("missing part is 0") << "1.2" << "1.2.0" << 0;
    QTest::newRow("fourth part ignored") << "1.2.3.9" << "1.2.3" << 0;
    QTest::newRow("first difference decides") << "2.0.0" << "1.99.99" << 1;
    QTest::newRow("patch") << "1.2.4" << "1.2.3" << 1;
    QTest::newRow("suffix on the left") << "1.2.0-beta" << "1.0.0" << 2;
    QTest::newRow("suffix on the right") << "1.3.0" << "1.2.0-beta" << 2;
    QTest::newRow("empty part") << "1..2" << "1.0.0" << 2;
    QTest::newRow("sign") << "+1.0.0" << "1.0.0" << 2;
    QTest::newRow("spaces") << " 1.0.0" << "1.0.0" << 2;
    QTest::newRow("empty text") << "" << "1.0.0" << 2;
}

void TstUpdateService::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const auto result = UpdateService::compareVersions(a, b);
    if (expected == 2) {
        QVERIFY(!result.has_value());
        return;
    }
    QVERIFY(result.has_value());
    // Reduces any magnitude to -1, 0 or 1: a result of 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
    QCOMPARE((*result > 0) - (*result < 0), expected);
}

// "update" is true only when the feed is valid and newer than the installed version. A field of
// the wrong type refuses the whole feed, while JSON null counts as absent. Size must be a
// non-negative whole number, not text and not a decimal.
void TstUpdateService::readFeed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<qlonglong>("size"); // -1: none

    // This fragment begins with a comma so that it fits as feed()'s extra argument.
    const QByteArray sha = ",\"sha256\":\"" + kDigest + "\"";
    QTest::newRow("newer, full") << feed("1.4.2", sha + ",\"size\":123456,\"release_notes\":\"Correcoes\"")
                                 << "1.4.1" << true << QString::fromLatin1(kDigest) << 123456LL;
    QTest::newRow("numeric comparison") << feed("1.10.0") << "1.9.9" << true << QString() << -1LL;
    QTest::newRow("without sha256") << feed("2.0.0", ",\"size\":10") << "1.0.0" << true << QString() << 10LL;
    QTest::newRow("nulls are absent")
        << feed("2.0.0", ",\"sha256\":null,\"size\":null,\"release_notes\":null,\"download_url_android\":null")
        << "1.0.0" << true << QString() << -1LL;
    QTest::newRow("equal") << feed("1.2") << "1.2.0" << false << QString() << -1LL;
    QTest::newRow("fourth part ignored") << feed("1.2.3.9") << "1.2.3" << false << QString() << -1LL;
    QTest::newRow("older") << feed("1.0.0") << "1.1.0" << false << QString() << -1LL;
    QTest::newRow("published beta") << feed("1.2.0-beta") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("installed beta") << feed("1.3.0") << "1.2.0-beta" << false << QString() << -1LL;
    QTest::newRow("size with decimals") << feed("2.0.0", ",\"size\":12.5") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("size as text") << feed("2.0.0", ",\"size\":\"12\"") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("negative size") << feed("2.0.0", ",\"size\":-5") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("release notes a number") << feed("2.0.0", ",\"release_notes\":3") << "1.0.0" << false << QString()
                                            << -1LL;
    QTest::newRow("android address a number") << feed("2.0.0", ",\"download_url_android\":1") << "1.0.0" << false
                                              << QString() << -1LL;
    QTest::newRow("sha256 a number") << feed("2.0.0", ",\"sha256\":5") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("version a number") << QByteArray(R"({"version":2,"download_url":"https://d.example/s.exe"})")
                                      << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("no version") << QByteArray(R"({"download_url":"https://d.example/s.exe"})") << "1.0.0" << false
                                << QString() << -1LL;
    QTest::newRow("no address") << QByteArray(R"({"version":"9.0.0"})") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("not an object") << QByteArray(R"(["9.0.0"])") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("malformed") << QByteArray(R"({"version":"9.0.0",)") << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("empty") << QByteArray() << "1.0.0" << false << QString() << -1LL;
    QTest::newRow("address not on the web") << QByteArray(R"({"version":"9.0.0","download_url":"file:///tmp/x.exe"})")
                                            << "1.0.0" << false << QString() << -1LL;
}

void TstUpdateService::readFeed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, installed);
    QFETCH(bool, update);
    QFETCH(QString, sha256);
    QFETCH(qlonglong, size);

    // readFeed returns a value only when it offers an update, so the rows that are equal, older,
    // invalid or refused all come back empty.
    const auto info = UpdateService::readFeed(text, installed);
    QCOMPARE(info.has_value(), update);
    if (!info)
        return;
    QCOMPARE(info->currentVersion(), installed);
    // Every row that gives an update is built by feed(), so the address is always the one feed()
    // writes.
    QCOMPARE(info->downloadUrl(), QStringLiteral("https://downloads.example/Veloma_Setup.exe"));
    QCOMPARE(info->sha256().value_or(QString()), sha256);
    QCOMPARE(info->size().value_or(-1), size);
    // The plain download_url key is read as the Windows installer, even when download_url_android
    // is present as null.
    QCOMPARE(info->platform(), UpdatePlatform::windows);
}

// An address that already names the feed file is kept as it is. Any other address is treated as a
// folder, and "version.json" is added with exactly one slash between them.
void TstUpdateService::feedUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::newRow("the feed itself") << "https://a.example/version.json" << "https://a.example/version.json";
    QTest::newRow("a folder") << "https://b.example/Veloma" << "https://b.example/Veloma/version.json";
    QTest::newRow("a folder with slash") << "https://b.example/Veloma/" << "https://b.example/Veloma/version.json";
}

void TstUpdateService::feedUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    QCOMPARE(UpdateService::feedUrl(address), url);
}

// The primary is asked first. The mirror is asked only when the primary gives no usable HTTP
// answer: an error status, a time-out or a dropped connection. mirrorRequests is the exact count
// expected at the mirror's path.
void TstUpdateService::fetchOrder_data()
{
    QTest::addColumn<QList<ScriptedAnswer>>("primary");
    QTest::addColumn<QList<ScriptedAnswer>>("mirror");
    QTest::addColumn<QString>("version"); // empty: no update
    QTest::addColumn<int>("mirrorRequests");

    // The primary and the mirror offer different versions, so the result shows which feed
    // answered.
    const ScriptedAnswer good = ScriptedAnswer::json(200, feed("3.0.0"));
    const ScriptedAnswer mirrorGood = ScriptedAnswer::json(200, feed("3.1.0"));
    QTest::newRow("primary answers") << QList{good} << QList{mirrorGood} << "3.0.0" << 0;
    QTest::newRow("primary 404") << QList{ScriptedAnswer::json(404, "{}")} << QList{mirrorGood} << "3.1.0" << 1;
    QTest::newRow("primary 500") << QList{ScriptedAnswer::json(500, "{}")} << QList{mirrorGood} << "3.1.0" << 1;
    // A 5000 ms delay is well past the 800 ms limit that fetchOrder sets when the primary is slow.
    QTest::newRow("primary slower than the limit") << QList{good.withDelay(5000ms)} << QList{mirrorGood} << "3.1.0"
                                                   << 1;
    QTest::newRow("primary drops the connection") << QList{ScriptedAnswer::dropped()} << QList{mirrorGood} << "3.1.0"
                                                  << 1;
    QTest::newRow("both fail") << QList{ScriptedAnswer::json(404, "{}")} << QList{ScriptedAnswer::json(503, "{}")}
                               << QString() << 1;
    // A primary that answers 200 with a bad feed is the answer: no update, the mirror is not asked.
    QTest::newRow("primary malformed") << QList{ScriptedAnswer::json(200, "{\"version\":")} << QList{mirrorGood}
                                       << QString() << 0;
}

void TstUpdateService::fetchOrder()
{
    QFETCH(QList<ScriptedAnswer>, primary);
    QFETCH(QList<ScriptedAnswer>, mirror);
    QFETCH(QString, version);
    QFETCH(int, mirrorRequests);

    ScriptedServer server;
    serveSigned(server, QStringLiteral("/version.json"), primary);
    serveSigned(server, QStringLiteral("/Veloma/version.json"), mirror);
    QNetworkAccessManager network;
    FakeAppPackage package;
    package.version = QStringLiteral("2.5.0");
    // The primary is given as a direct file address and the mirror in folder form, so this also
    // tests that feedUrl adds "version.json" to the mirror.
    UpdateService service(&network, &package,
                          {server.baseUrl() + QStringLiteral("/version.json"), server.baseUrl() + QStringLiteral("/Veloma")},
                          publisher().publicText());
    // Short only where the primary is meant to miss it; elsewhere a slow moment of the machine must
    // not pass for a dead feed.
    const bool slowPrimary = std::any_of(primary.cbegin(), primary.cend(),
                                         [](const ScriptedAnswer& a) { return a.delay > 0ms; });
    // With the 800 ms limit, the 5000 ms primary times out long before it answers.
    service.setFeedTimeout(slowPrimary ? 800ms : UpdateService::kFeedTimeout);
    // ... and only for the primary: the mirror's answer, which must get through, has the usual limit.
    connect(&server, &ScriptedServer::requestReceived, &service, [&service](const RecordedRequest& r) {
        // The handler fires only for the exact path "/version.json", not for its ".sig". By then
        // the primary's request was already sent with the short limit, and the mirror's request,
        // sent later, gets the usual one.
        if (r.path == QLatin1String("/version.json"))
            service.setFeedTimeout(UpdateService::kFeedTimeout);
    });

    // runTask waits until the task settles and returns its optional UpdateInfo.
    const auto info = runTask(service.checkForUpdate());
    QCOMPARE(info.has_value(), !version.isEmpty());
    if (info) {
        QCOMPARE(info->version(), version);
        QCOMPARE(info->currentVersion(), QStringLiteral("2.5.0"));
    }
    // The network layer may resend a GET once after a dropped connection.
    QVERIFY(server.count("GET", QStringLiteral("/version.json")) >= 1);
    // This count is exact. The mirror must not be asked when the primary's 200 answer decides the
    // result, even when that feed is malformed.
    QCOMPARE(server.count("GET", QStringLiteral("/Veloma/version.json")), mirrorRequests);
}

// A failed signature check does not hide an update. The version is still offered, with refusal set
// to kUnsignedFeed or kInsecureDownload. A tampered feed that is not newer gives no update at all,
// and a tampered primary next to a signed mirror gives the mirror's version with no refusal.
void TstUpdateService::feedsNotSignedByThePublisherAreRefused_data()
{
    QTest::addColumn<QByteArray>("served");       // the primary feed's bytes
    QTest::addColumn<QString>("signature");       // "publisher": of the served bytes; "tampered": of other
                                                  // bytes; "other key"; "none" (404); "garbage"
    QTest::addColumn<QByteArray>("mirror");       // empty: no mirror
    QTest::addColumn<QString>("version");         // empty: no update
    QTest::addColumn<QString>("refusal");

    const QByteArray genuine = feed("3.0.0");
    // Only the download host changes. The "tampered" signature is made over the genuine bytes, so
    // it no longer matches what is served.
    QByteArray tampered = genuine;
    tampered.replace("https://downloads.example/", "https://attacker.example/");
    const QString unsignedFeed = UpdateService::kUnsignedFeed;
    QTest::newRow("signed by the publisher") << genuine << "publisher" << QByteArray() << "3.0.0" << QString();
    QTest::newRow("tampered feed") << tampered << "tampered" << QByteArray() << "3.0.0" << unsignedFeed;
    QTest::newRow("signed by another key") << genuine << "other key" << QByteArray() << "3.0.0" << unsignedFeed;
    QTest::newRow("no signature") << genuine << "none" << QByteArray() << "3.0.0" << unsignedFeed;
    QTest::newRow("signature not base64") << genuine << "garbage" << QByteArray() << "3.0.0" << unsignedFeed;
    // Installed is 2.0.0, so 1.0.0 is not newer and no result comes back, whatever the signature
    // says.
    QTest::newRow("tampered feed, not newer") << feed("1.0.0") << "tampered" << QByteArray() << QString() << QString();
    QTest::newRow("tampered primary, genuine mirror") << tampered << "tampered" << feed("3.1.0") << "3.1.0" << QString();
    QTest::newRow("http download address")
        << feed("3.0.0").replace("https://downloads.example", "http://downloads.example") << "publisher" << QByteArray()
        << "3.0.0" << UpdateService::kInsecureDownload;
    // Plain http to a loopback address is accepted for the download, in line with the
    // trustedAddresses rows.
    QTest::newRow("http download address on this machine")
        << feed("3.0.0").replace("https://downloads.example", "http://127.0.0.1:9") << "publisher" << QByteArray()
        << "3.0.0" << QString();
}

void TstUpdateService::feedsNotSignedByThePublisherAreRefused()
{
    QFETCH(QByteArray, served);
    QFETCH(QString, signature);
    QFETCH(QByteArray, mirror);
    QFETCH(QString, version);
    QFETCH(QString, refusal);

    ScriptedServer server;
    server.on("GET", QStringLiteral("/version.json"), ScriptedAnswer::json(200, served));
    // A second, newly made key pair, used for the "other key" row.
    const TestKey other;
    // The signature of the served bytes is the default, which is what the "publisher" row uses.
    QByteArray sig = publisher().signatureOf(served);
    if (signature == QLatin1String("tampered"))
        sig = publisher().signatureOf(feed("3.0.0"));
    else if (signature == QLatin1String("other key"))
        sig = other.signatureOf(served);
    else if (signature == QLatin1String("garbage"))
        sig = "not a signature";
    // With "none", no ".sig" path is registered, so that request fails with a 404.
    if (signature != QLatin1String("none"))
        server.on("GET", QStringLiteral("/version.json.sig"), ScriptedAnswer::text(200, sig));
    QStringList feeds{server.baseUrl() + QStringLiteral("/version.json")};
    if (!mirror.isEmpty()) {
        // The mirror's feed is signed by the real publisher key, so it is accepted.
        serveSigned(server, QStringLiteral("/Veloma/version.json"), {ScriptedAnswer::json(200, mirror)});
        feeds << server.baseUrl() + QStringLiteral("/Veloma");
    }
    QNetworkAccessManager network;
    FakeAppPackage package;
    package.version = QStringLiteral("2.0.0");
    UpdateService service(&network, &package, feeds, publisher().publicText());

    const auto info = runTask(service.checkForUpdate());
    QCOMPARE(info.has_value(), !version.isEmpty());
    if (info) {
        QCOMPARE(info->version(), version);
        QCOMPARE(info->refusal(), refusal);
    }
}

// Runs the shell scripts from the source tree against a temporary folder and checks their output
// with the same verifier that the app uses.
void TstUpdateService::publishingScriptsSignTheExactBytes()
{
    // scripts/make-update-key and scripts/sign-update-feed make what the app believes, for those bytes only.
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("update.key"));
    const QString feedPath = dir.filePath(QStringLiteral("version.json"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passes the build-time VELOMA_FEED_SIGN value to the scripts through their environment.
    env.insert(QStringLiteral("VELOMA_FEED_SIGN"), QStringLiteral(VELOMA_FEED_SIGN));
    // Returns the exit code, or -1 if the script crashes or runs longer than 30 s. Standard output
    // is captured only when out is given.
    const auto run = [&](const QString& script, const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELOMA_SOURCE_DIR "/scripts/") + script, args);
        if (!p.waitForFinished(30000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QByteArray publicKey;
    // make-update-key prints the public key on standard output, and that text is kept for
    // verification.
    QCOMPARE(run(QStringLiteral("make-update-key"), {key}, &publicKey), 0);
    // The secret key file must not be readable by the group or by others.
    QCOMPARE(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // An existing key is never replaced.
    QVERIFY(run(QStringLiteral("make-update-key"), {key}) != 0);

    const QByteArray bytes = feed("5.0.0");
    QFile out(feedPath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QCOMPARE(run(QStringLiteral("sign-update-feed"), {key, feedPath}), 0);
    QFile sig(feedPath + QStringLiteral(".sig"));
    QVERIFY(sig.open(QIODevice::ReadOnly));
    const QByteArray signature = sig.readAll();
    // Trimming removes the script's trailing newline before the text is used as a base64 key.
    const QString publicText = QString::fromLatin1(publicKey.trimmed());
    QVERIFY(UpdateSignature::verify(bytes, signature, publicText));
    // Adding even one newline to the signed bytes makes the check fail, so publishers must serve
    // the file byte for byte.
    QVERIFY(!UpdateSignature::verify(bytes + "\n", signature, publicText));
    // The script's signature fails against the run's publisher key, so it is bound to the key that
    // the script generated.
    QVERIFY(!UpdateSignature::verify(bytes, signature, publisher().publicText()));
}

void TstUpdateService::trustedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("https") << "https://atualizacoes.veloma.gov.br/version.json" << true;
    QTest::newRow("http") << "http://atualizacoes.veloma.gov.br/version.json" << false;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/version.json" << true;
    QTest::newRow("http to localhost") << "http://localhost:8080/version.json" << true;
    QTest::newRow("http to ::1") << "http://[::1]:8080/version.json" << true;
    QTest::newRow("http to a name beginning with 127") << "http://127.0.0.1.example/version.json" << false;
    QTest::newRow("http to a private address") << "http://192.168.0.10/version.json" << false;
    QTest::newRow("a local file") << "file:///tmp/version.json" << false;
    QTest::newRow("ftp") << "ftp://atualizacoes.veloma.gov.br/version.json" << false;
}

void TstUpdateService::trustedAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, trusted);
    QCOMPARE(UpdateSignature::isTrustedAddress(QUrl(address)), trusted);
}

// In both rows the check must give nothing without sending a single request.
void TstUpdateService::nothingWithoutAddressesOrInstallers_data()
{
    QTest::addColumn<bool>("installers");
    QTest::addColumn<bool>("addresses");
    QTest::newRow("platform without installers") << false << true;
    QTest::newRow("no feed addresses") << true << false;
}

void TstUpdateService::nothingWithoutAddressesOrInstallers()
{
    QFETCH(bool, installers);
    QFETCH(bool, addresses);
    ScriptedServer server;
    serveSigned(server, QStringLiteral("/version.json"), {ScriptedAnswer::json(200, feed("9.0.0"))});
    QNetworkAccessManager network;
    FakeAppPackage package;
    package.installers = installers;
    AppConfig config = AppConfig::defaults();
    // Both feed addresses are cleared, so in the "no feed addresses" row nothing is left to fetch.
    config.updateFeedPrimary = addresses ? server.baseUrl() + QStringLiteral("/version.json") : QString();
    config.updateFeedMirror = QString();
    UpdateService service(&network, &package, UpdateService::feedAddresses(config), publisher().publicText());

    QVERIFY(!runTask(service.checkForUpdate()).has_value());
    // Zero requests, counting ".sig" too: the service stops before touching the network.
    QCOMPARE(server.requests().size(), 0);
}

// A null value means the package cannot report its version, and the service then compares as if
// 1.0.0 were installed.
void TstUpdateService::installedVersion_data()
{
    QTest::addColumn<QVariant>("installed"); // null: unreadable
    QTest::addColumn<QString>("feedVersion");
    QTest::addColumn<QString>("current"); // empty: no update
    QTest::newRow("unreadable counts as 1.0.0") << QVariant() << "1.0.1" << "1.0.0";
    QTest::newRow("unreadable, feed equal to 1.0.0") << QVariant() << "1.0.0" << QString();
    QTest::newRow("installed with a suffix") << QVariant(QStringLiteral("1.2.0-beta")) << "1.3.0" << QString();
    QTest::newRow("installed older") << QVariant(QStringLiteral("1.9.9")) << "1.10.0" << "1.9.9";
}

void TstUpdateService::installedVersion()
{
    QFETCH(QVariant, installed);
    QFETCH(QString, feedVersion);
    QFETCH(QString, current);
    ScriptedServer server;
    serveSigned(server, QStringLiteral("/version.json"), {ScriptedAnswer::json(200, feed(feedVersion.toUtf8()))});
    QNetworkAccessManager network;
    FakeAppPackage package;
    package.version = installed.isNull() ? std::nullopt : std::optional<QString>(installed.toString());
    UpdateService service(&network, &package, {server.baseUrl() + QStringLiteral("/version.json")}, publisher().publicText());

    const auto info = runTask(service.checkForUpdate());
    QCOMPARE(info.has_value(), !current.isEmpty());
    if (info)
        QCOMPARE(info->currentVersion(), current);
}

// The service is exposed to a plain QJSEngine. check() must return something with then(), and its
// callback receives the UpdateInfo or null.
void TstUpdateService::qmlTaskResolves()
{
    // QML receives the UpdateInfo (or null) through the task's then().
    ScriptedServer server;
    serveSigned(server, QStringLiteral("/version.json"), {ScriptedAnswer::json(200, feed("4.0.0"))});
    QNetworkAccessManager network;
    FakeAppPackage package;
    UpdateService service(&network, &package, {server.baseUrl() + QStringLiteral("/version.json")}, publisher().publicText());
    QJSEngine engine;
    // CppOwnership keeps the engine's garbage collector from deleting a service that lives on the
    // stack.
    QJSEngine::setObjectOwnership(&service, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("service"), engine.newQObject(&service));
    engine.evaluate(QStringLiteral("var got = ''; service.check().then(function (info) { got = info ? info.version : 'none' })"));
    // QTRY_COMPARE runs the event loop and retries until the callback has set got, up to its
    // built-in time limit.
    QTRY_COMPARE(engine.evaluate(QStringLiteral("got")).toString(), QStringLiteral("4.0.0"));
}

// This gives a main with a QCoreApplication and no GUI. The event loop is still needed for the
// network replies and timers.
QTEST_GUILESS_MAIN(TstUpdateService)
#include "tst_update_service.moc"
