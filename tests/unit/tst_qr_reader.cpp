/*
 * Tests QrReader, which finds QR codes in images and turns receipt codes into NfeData, and
 * NfeFrameScanner, which decodes camera frames on worker threads. Still pictures come from
 * ReceiptPictures helpers that draw codes of a given text at a place, size and angle into a photo
 * and encode it as PNG or JPEG. The scanner tests inject their own decode function, either
 * QrReader::decodeTexts or a stub. That lets them record the decoding thread, count calls, hold a
 * decode open with a semaphore or script the texts found. They follow the results through
 * QSignalSpy on detected and frameDone.
 */
#include "data/nfe_frame_scanner.h"
#include "data/qr_reader.h"
#include "fake_camera_frames.h"
#include "receipt_pictures.h"

#include <QCoroTask>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using namespace ReceiptPictures;

QImage frame(const QString& text)
{
    // A 1280×720 frame with one centred code of side 300, tilted 4 degrees.
    return photo(QSize(1280, 720), {{text, {0.5, 0.5}, 300, 4}});
}

} // namespace

class TestQrReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void receiptPhoto_data();
    void receiptPhoto();
    void nothingUsable_data();
    void nothingUsable();
    void readNfceSkipsForeignCodes();
    void cameraStream();
    void framesWhileBusyAreDropped();
    void onlyFirstCodeOfFrame_data();
    void onlyFirstCodeOfFrame();
};

void TestQrReader::receiptPhoto_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("printedTotal");
    QTest::addColumn<double>("total");

    // The rows vary the encoding, the code side in pixels and the tilt; 183 degrees leaves the
    // code nearly upside down. The total is printed with a decimal comma and compared as a double.
    QTest::newRow("PNG, tilted, modules on the pixel grid") << QByteArray("PNG") << 520.0 << 6.0 << QStringLiteral("12,50") << 12.5;
    QTest::newRow("JPEG, tilted the other way, small") << QByteArray("JPEG") << 380.0 << -9.0 << QStringLiteral("87,03") << 87.03;
    QTest::newRow("JPEG, upside down") << QByteArray("JPEG") << 640.0 << 183.0 << QStringLiteral("250,00") << 250.0;
}

void TestQrReader::receiptPhoto()
{
    QFETCH(QByteArray, format);
    QFETCH(double, side);
    QFETCH(double, degrees);
    QFETCH(QString, printedTotal);
    QFETCH(double, total);

    const QImage picture = photo(QSize(1920, 1440), {{receiptAddress(printedTotal), {0.45, 0.55}, side, degrees}});
    const std::optional<NfeData> data =
        QCoro::waitFor(QrReader::readNfceFromBytes(fileBytes(picture, format.constData(), 80)));
    QVERIFY(data);
    QVERIFY(data->hasTotal());
    QCOMPARE(*data->totalValue(), total);
    QCOMPARE(data->cnpj(), QStringLiteral("12.345.678/0001-95"));
    // readNfceTextFromBytes returns the decoded code text itself, which must equal the address
    // drawn.
    QCOMPARE(QCoro::waitFor(QrReader::readNfceTextFromBytes(fileBytes(picture, "PNG"))), receiptAddress(printedTotal));
}

void TestQrReader::nothingUsable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");

    // A foreign code decodes as text but yields no receipt. Non-image or empty bytes give a null
    // QImage, from which decodeTexts finds nothing.
    QTest::newRow("photo without a code") << fileBytes(photo(QSize(1920, 1440), {}), "JPEG", 80) << QStringList();
    QTest::newRow("photo of a foreign code")
        << fileBytes(photo(QSize(1920, 1440), {{kForeign, {0.5, 0.5}, 400, 3}}), "PNG") << QStringList{kForeign};
    QTest::newRow("not an image") << QByteArray("GIF89a but not really") << QStringList();
    QTest::newRow("nothing") << QByteArray() << QStringList();
}

void TestQrReader::nothingUsable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);

    QVERIFY(!QCoro::waitFor(QrReader::readNfceFromBytes(bytes)));
    QCOMPARE(QrReader::decodeTexts(QImage::fromData(bytes)), texts);
}

void TestQrReader::readNfceSkipsForeignCodes()
{
    // The foreign code sits on the left and the receipt on the right, both upright.
    const QImage picture = photo(QSize(1920, 1440), {{kForeign, {0.25, 0.5}, 400, 0}, {receiptAddress(QStringLiteral("45,90")), {0.75, 0.5}, 400, 0}});
    QCOMPARE(QrReader::decodeTexts(picture).size(), 2);
    const std::optional<NfeData> data = QrReader::readNfce(picture);
    QVERIFY(data);
    // totalText uses a dot even though the address was built from "45,90".
    QCOMPARE(data->totalText(), QStringLiteral("45.90"));
}

void TestQrReader::cameraStream()
{
    QMutex mutex;
    QList<QThread*> decodingThreads;
    FakeCameraFrames camera;
    // The decoder runs on worker threads, so the thread list is guarded by the mutex.
    NfeFrameScanner scanner([&](const QImage& image) {
        {
            QMutexLocker lock(&mutex);
            decodingThreads << QThread::currentThread();
        }
        return QrReader::decodeTexts(image);
    });
    connect(&camera, &CameraFrames::frameReady, &scanner, &NfeFrameScanner::offer);
    QSignalSpy detected(&scanner, &NfeFrameScanner::detected);
    QSignalSpy done(&scanner, &NfeFrameScanner::frameDone);
    camera.start(nullptr);

    camera.push(frame(kForeign));
    // A frame with a foreign code completes (frameDone) without being detected.
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(detected.count(), 0);

    // Two receipts in quick succession, and again after the first was seen.
    camera.push(frame(receiptAddress(QStringLiteral("12,50"))));
    camera.push(frame(receiptAddress(QStringLiteral("99,00"))));
    QTRY_COMPARE(detected.count(), 1);
    camera.push(frame(receiptAddress(QStringLiteral("99,00"))));
    // Lets any queued handling of the last push run before checking that it started nothing.
    QCoreApplication::processEvents();
    QVERIFY(!scanner.busy());
    QCOMPARE(detected.count(), 1);
    QCOMPARE(detected.at(0).at(0).toString(), receiptAddress(QStringLiteral("12,50")));
    // Only two frames were decoded: after a detection the scanner takes no more frames, so the
    // repeated 99,00 pushes never reached the decoder.
    QCOMPARE(done.count(), 2);

    // reset re-arms the scanner after a detection, so the next receipt is reported.
    scanner.reset();
    camera.push(frame(receiptAddress(QStringLiteral("99,00"))));
    QTRY_COMPARE(detected.count(), 2);
    QCOMPARE(detected.at(1).at(0).toString(), receiptAddress(QStringLiteral("99,00")));

    QMutexLocker lock(&mutex);
    // Exactly three decodes happened: the foreign frame, the first receipt and the frame after
    // reset, each off the test thread.
    QCOMPARE(decodingThreads.size(), 3);
    for (QThread* thread : std::as_const(decodingThreads))
        QVERIFY(thread != QThread::currentThread());
}

void TestQrReader::framesWhileBusyAreDropped()
{
    // The semaphore starts with no permits, so each decode blocks until a release and keeps the
    // scanner busy.
    QSemaphore gate;
    std::atomic<int> calls = 0;
    NfeFrameScanner scanner([&](const QImage& image) {
        ++calls;
        gate.acquire();
        return QStringList{image.text(QStringLiteral("code"))};
    });
    QSignalSpy detected(&scanner, &NfeFrameScanner::detected);
    QSignalSpy done(&scanner, &NfeFrameScanner::frameDone);
    auto tagged = [](const QString& text) {
        QImage image(8, 8, QImage::Format_Grayscale8);
        image.setText(QStringLiteral("code"), text);
        return image;
    };

    scanner.offer(tagged(kForeign));
    // The scanner reports busy as soon as offer returns, before the worker has finished.
    QVERIFY(scanner.busy());
    // Frames offered while busy are dropped, not queued: calls stays at 1 and neither receipt is
    // detected.
    scanner.offer(tagged(receiptAddress(QStringLiteral("1,00"))));
    scanner.offer(tagged(receiptAddress(QStringLiteral("2,00"))));
    gate.release();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(calls.load(), 1);
    QCOMPARE(detected.count(), 0);

    // The permit is released before the offer, so this decode runs through without blocking.
    gate.release();
    scanner.offer(tagged(receiptAddress(QStringLiteral("3,00"))));
    QTRY_COMPARE(detected.count(), 1);
    QCOMPARE(detected.at(0).at(0).toString(), receiptAddress(QStringLiteral("3,00")));
    QCOMPARE(calls.load(), 2);
}

void TestQrReader::onlyFirstCodeOfFrame_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("detected");

    const QString receipt = receiptAddress(QStringLiteral("5,00"));
    // Only the first text of a frame is judged: a receipt placed after a foreign code is ignored.
    QTest::newRow("receipt first") << QStringList{receipt, kForeign} << true;
    QTest::newRow("foreign first") << QStringList{kForeign, receipt} << false;
    QTest::newRow("online form without total") << QStringList{QStringLiteral("https://nfce.fazenda.sp.gov.br/qrcode?p=43240512345678000195650010000123459123456780|2|1|1|0F3E")} << false;
    // A total that is not a number does not stop the detection.
    QTest::newRow("named parameters, total not a number")
        << QStringList{QStringLiteral("https://nfce.fazenda.sp.gov.br/qrcode?chNFe=43240512345678000195650010000123459123456780&vNF=abc")} << true;
    QTest::newRow("empty text") << QStringList{QString()} << false;
    QTest::newRow("no code") << QStringList() << false;
}

void TestQrReader::onlyFirstCodeOfFrame()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, detected);

    // The stub returns the row's texts whatever the image, so only the scanner's choice among
    // texts is tested.
    NfeFrameScanner scanner([codes](const QImage&) { return codes; });
    QSignalSpy seen(&scanner, &NfeFrameScanner::detected);
    QSignalSpy done(&scanner, &NfeFrameScanner::frameDone);
    scanner.offer(QImage(4, 4, QImage::Format_Grayscale8));
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(seen.count(), detected ? 1 : 0);
    if (detected)
        QCOMPARE(seen.at(0).at(0).toString(), codes.constFirst());
}

QTEST_MAIN(TestQrReader)
#include "tst_qr_reader.moc"
