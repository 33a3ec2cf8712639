/*
 * Unit tests for PhotoCapture picking and for AppStore::storePhoto, run against fakes rather than
 * a real chooser, server or disk. The pick cases plug in a FakeImageCapture whose answer field
 * scripts what the chooser returns, with nullopt for a cancel. They run pickTask to completion
 * through runTask and check the outcome, the title handed to the chooser, the pair of busy signals
 * and the failed message. The storePhoto cases build a FixtureStore with a scripted upload reply,
 * an online flag and a device file layer that can be made to fail. They then check whether an
 * upload was requested, which reference came back and which error message surfaced.
 */
#include "data/api_exception.h"
#include "shared/widgets/photo_capture.h"
#include "fake_image_capture.h"
#include "fixture_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Registering the enum as a metatype lets it be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PhotoCapture::Outcome)

class TestPhotoCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pick_data();
    void pick();
    void withoutCapture();
    void storePhoto_data();
    void storePhoto();
};

void TestPhotoCapture::pick_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: the chooser is cancelled
    QTest::addColumn<PhotoCapture::Outcome>("outcome");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("failure");
    QTest::newRow("a picture") << FixtureStore::sampleJpeg() << PhotoCapture::Outcome::Taken << true << "";
    QTest::newRow("cancelled") << QByteArray() << PhotoCapture::Outcome::Cancelled << false << "";
    // Bytes that do not decode as an image give Unreadable, keep the earlier photo and emit failed
    // with exactly this message.
    QTest::newRow("not a picture") << QByteArray("PK\x03\x04 zip") << PhotoCapture::Outcome::Unreadable << false
                                   << "A imagem escolhida nao pode ser lida. Tente outra foto.";
}

void TestPhotoCapture::pick()
{
    QFETCH(QByteArray, answer);
    QFETCH(PhotoCapture::Outcome, outcome);
    QFETCH(bool, replaced);
    QFETCH(QString, failure);
    FakeImageCapture capture;
    // An empty row value becomes nullopt, which the fake reports as a cancelled chooser.
    capture.answer = answer.isEmpty() ? std::nullopt : std::optional<QByteArray>(answer);
    PhotoCapture photo(u"Foto do odometro"_s);
    photo.setCapture(&capture);
    // Preloading bytes lets the rows that do not replace the photo prove that a cancel or an
    // unreadable pick leaves the earlier photo in place. It is also why hasPhoto holds in every
    // row.
    const QByteArray previous = QByteArrayLiteral("previous");
    photo.setBytes(previous);
    // The spies are attached before the task starts, so both busy toggles made during pickTask are
    // counted.
    QSignalSpy failed(&photo, &PhotoCapture::failed);
    QSignalSpy busy(&photo, &PhotoCapture::busyChanged);

    QCOMPARE(runTask(photo.pickTask()), outcome);
    QCOMPARE(capture.titles, QStringList{u"Foto do odometro"_s});
    QVERIFY(!photo.busy());
    QCOMPARE(busy.count(), 2); // on, then off
    // failed is emitted only in the Unreadable row; a taken or cancelled pick emits nothing.
    QCOMPARE(failed.isEmpty(), failure.isEmpty());
    if (!failure.isEmpty())
        QCOMPARE(failed.first().first().toString(), failure);
    QVERIFY(photo.hasPhoto());
    if (!replaced) {
        QCOMPARE(*photo.bytes(), previous); // the earlier photo stays
        return;
    }
    QVERIFY(photo.bytes()->startsWith("\xFF\xD8")); // prepared as JPEG
    QVERIFY(photo.preview().startsWith(u"data:image/jpeg;base64,"_s));
}

void TestPhotoCapture::withoutCapture()
{
    PhotoCapture photo(u"Foto"_s);
    // With no capture set, the pick reports Unavailable and leaves both the bytes and the preview
    // empty.
    QCOMPARE(runTask(photo.pickTask()), PhotoCapture::Outcome::Unavailable);
    QVERIFY(!photo.hasPhoto());
    QCOMPARE(photo.preview(), QString());
}

void TestPhotoCapture::storePhoto_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<QVariant>("uploadAnswer");
    QTest::addColumn<bool>("deviceFails");
    QTest::addColumn<QString>("reference"); // "local": a path on the device
    QTest::addColumn<QString>("failure");
    // The upload reply whose url field becomes the photo reference when online.
    const QVariant stored = QVariantMap{{u"url"_s, u"/files/uploads/km.jpg"_s}};
    QTest::newRow("online") << true << 200 << stored << false << "/files/uploads/km.jpg" << "";
    // A 200 reply without a url still counts as a failure and surfaces the caller's fallback
    // message.
    QTest::newRow("online, no address") << true << 200 << QVariant(QVariantMap{}) << false << "" << "Falhou a foto";
    // A server error with its own message still surfaces the fallback message, not "x".
    QTest::newRow("online, refused") << true << 500 << QVariant(QVariantMap{{u"message"_s, u"x"_s}}) << false << ""
                                     << "Falhou a foto";
    // A 401 is the only row where the server's message replaces the fallback.
    QTest::newRow("online, session over") << true << 401 << QVariant(QVariantMap{{u"message"_s, u"Expirada"_s}})
                                          << false << "" << "Expirada";
    QTest::newRow("offline") << false << 200 << stored << false << "local" << "";
    QTest::newRow("offline, not saved") << false << 200 << stored << true << "" << "Falhou a foto";
}

void TestPhotoCapture::storePhoto()
{
    QFETCH(bool, online);
    QFETCH(int, uploadStatus);
    QFETCH(QVariant, uploadAnswer);
    QFETCH(bool, deviceFails);
    QFETCH(QString, reference);
    QFETCH(QString, failure);
    FixtureStore fx(u"trips.json"_s);
    fx.start(UserRole::driver);
    fx.answer(u"POST"_s, u"/api/upload"_s, uploadStatus, uploadAnswer);
    fx.setOnline(online);
    fx.files().failMakePath = deviceFails;

    QString caught;
    AppStore::StoredPhoto photo;
    try {
        // Failures arrive as ApiException, so caught stays empty only when storePhoto returned
        // normally.
        photo = runTask(fx.store()->storePhoto(FixtureStore::sampleJpeg(), u"km_1.jpg"_s, u"Falhou a foto"_s));
    } catch (const ApiException& e) {
        caught = e.message();
    }
    QCOMPARE(caught, failure);
    QCOMPARE(fx.server().count("POST", u"/api/upload"_s), online ? 1 : 0);
    if (!failure.isEmpty())
        return;
    // onDevice is set exactly when the photo was written locally instead of uploaded.
    QCOMPARE(photo.onDevice, !online);
    if (reference == u"local"_s)
        QVERIFY(photo.reference.endsWith(u"/offline_photos/km_1.jpg"_s));
    else
        QCOMPARE(photo.reference, reference);
}

QTEST_MAIN(TestPhotoCapture)
#include "tst_photo_capture.moc"
