/*
 * Tests the scanner page state against fixture fakes in three situations: a picture chosen through
 * the image capture fake when there is no camera, a stream of camera frames, and a camera error.
 * Each test builds a FixtureStore, hands its device to a fresh NfeQrScannerState with setDevice
 * before reading or starting the camera, and watches the scanned signal through a QSignalSpy. The
 * checks expect at most one scanned result per page, the camera closed once that result is out,
 * and the camera also closed when the state is destroyed.
 */
#include "fixture_store.h"
#include "nfe_qr_scanner_state.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing fixture reaches
// the tests as empty bytes rather than an error.
QByteArray fixtureBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray receiptPicture()
{
    return fixtureBytes(FixtureStore::fixturePath(QStringLiteral("nfce_receipt_qr.png")));
}

// Exact text expected from the code in the receipt picture; it is compared with the first argument
// of the scanned signal.
const QString kReceiptText = QStringLiteral(
    "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43240512345678000195650010000123459123456780|2|1|15|123,40|"
    "6a4f2b9c0d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a|1|0f3e5d7c9b1a2c4e6f8a0b2d4f6a8c0e2b4d6f8a");

} // namespace

class TestNfeQrScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureWithoutCamera_data();
    void pictureWithoutCamera();
    void cameraFramesReturnOnce();
    void cameraFailureIsShown();
};

void TestNfeQrScanner::pictureWithoutCamera_data()
{
    // An optional column lets an empty value stand for a chooser closed without a picture, which
    // the state treats differently from picked bytes that are not an image.
    QTest::addColumn<std::optional<QByteArray>>("picked");
    QTest::addColumn<QString>("scannedText");
    QTest::addColumn<QString>("message");

    QTest::newRow("picture of a receipt code") << std::optional<QByteArray>(receiptPicture()) << kReceiptText << QString();
    // A picture with no code and bytes that are not an image both end with the no-code message;
    // only the cancelled chooser leaves the message empty.
    QTest::newRow("picture without a code")
        << std::optional<QByteArray>(FixtureStore::sampleJpeg()) << QString() << NfeQrScannerState::noCodeMessage();
    QTest::newRow("not a picture") << std::optional<QByteArray>(QByteArray("%PDF-1.4")) << QString() << NfeQrScannerState::noCodeMessage();
    QTest::newRow("chooser cancelled") << std::optional<QByteArray>() << QString() << QString();
}

void TestNfeQrScanner::pictureWithoutCamera()
{
    QFETCH(std::optional<QByteArray>, picked);
    QFETCH(QString, scannedText);
    QFETCH(QString, message);

    FixtureStore fx;
    // The fake answers the next image request with these bytes, or with nothing when the optional
    // is empty.
    fx.imageCapture().answer = picked;
    NfeQrScannerState state;
    state.setDevice(fx.device());
    QSignalSpy scanned(&state, &NfeQrScannerState::scanned);
    // The camera is not made available here, so reading a picture is the only way in.
    QVERIFY(!state.cameraAvailable());

    QCoro::waitFor(state.readImageTask());
    // titles gets one entry each time the chooser is opened, so its size counts reads.
    QCOMPARE(fx.imageCapture().titles.size(), 1);
    QVERIFY(!state.readingImage());
    QCOMPARE(state.message(), message);
    QCOMPARE(state.resultReturned(), !scannedText.isEmpty());
    QCOMPARE(scanned.count(), scannedText.isEmpty() ? 0 : 1);
    if (!scannedText.isEmpty())
        QCOMPARE(scanned.at(0).at(0).toString(), scannedText);

    // Once a code was returned the page reads nothing more; otherwise it may try again.
    QCoro::waitFor(state.readImageTask());
    // On the second read the chooser stays shut after a result (still 1); after no code or a
    // cancel it opens again (2) and still emits nothing.
    QCOMPARE(fx.imageCapture().titles.size(), scannedText.isEmpty() ? 2 : 1);
    QCOMPARE(scanned.count(), scannedText.isEmpty() ? 0 : 1);
}

void TestNfeQrScanner::cameraFramesReturnOnce()
{
    FixtureStore fx;
    fx.setCameraAvailable(true);
    NfeQrScannerState state;
    state.setDevice(fx.device());
    QSignalSpy scanned(&state, &NfeQrScannerState::scanned);
    QVERIFY(state.cameraAvailable());
    QObject view;
    state.startCamera(&view);
    QVERIFY(fx.camera().started);
    // startCamera starts the fake camera and gives it the view as its video output.
    QCOMPARE(fx.camera().videoOutput.data(), &view);

    const QImage receipt = QImage::fromData(receiptPicture());
    // A camera keeps sending: frames that come while one is decoded are dropped.
    fx.camera().push(QImage::fromData(FixtureStore::sampleJpeg()));
    // Up to 500 pushes 10 ms apart, about five seconds in all, give the decoding time to catch a
    // receipt frame; the loop stops as soon as the signal fires.
    for (int i = 0; i < 500 && scanned.isEmpty(); ++i) {
        fx.camera().push(receipt);
        QTest::qWait(10);
    }
    QCOMPARE(scanned.count(), 1);
    QCOMPARE(scanned.at(0).at(0).toString(), kReceiptText);
    QVERIFY(state.resultReturned());
    // The camera is closed with the result; frames still in the pipeline change nothing.
    QVERIFY(!fx.camera().started);
    // The fake is forced back to started so this frame arrives as a live one would; the state must
    // still ignore it.
    fx.camera().started = true;
    fx.camera().push(receipt);
    // Whatever the push started has run to its end and been delivered before looking.
    QThreadPool::globalInstance()->waitForDone();
    // Results posted from the pool threads are delivered first, then anything they posted in turn
    // is processed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(scanned.count(), 1);
}

void TestNfeQrScanner::cameraFailureIsShown()
{
    FixtureStore fx;
    fx.setCameraAvailable(true);
    {
        NfeQrScannerState state;
        state.setDevice(fx.device());
        state.startCamera(nullptr);
        fx.camera().fail(QStringLiteral("Camera em uso por outro aplicativo"));
        QCOMPARE(state.message(), NfeQrScannerState::cameraFailedMessage(QStringLiteral("Camera em uso por outro aplicativo")));
        // An error alone leaves the camera started; only destroying the state closes it here.
        QVERIFY(fx.camera().started);
    }
    // Leaving the page closes the camera.
    QVERIFY(!fx.camera().started);
}

QTEST_MAIN(TestNfeQrScanner)
#include "tst_nfe_qr_scanner.moc"
