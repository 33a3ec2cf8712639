/*
 * Tests the photo preparation step and the Qt file chooser used to pick photos. preparePhoto is
 * fed images built in memory, encoded through a QBuffer and sometimes given a spliced-in EXIF
 * orientation segment. Its output is read back with QImageReader to check that it is JPEG with the
 * expected size, or that nothing comes back for bytes that are not an image. The chooser test
 * starts QtImageCapture::pickImage, finds the dialog it shows among the visible top-level widgets,
 * answers the dialog and only then runs the task to read its result.
 */
#include "data/photo_preparation.h"
#include "platform/qt_image_capture.h"
#include "scripted_server.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    // Encodes into memory. If the format cannot be written, save fails and the bytes stay empty.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG carrying an EXIF orientation, as cameras write it (6: turn 90 degrees clockwise to view).
QByteArray withOrientation(QByteArray jpeg, char orientation)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray("MM\0\x2a\0\0\0\x08", 8) +
                            QByteArray("\0\x01", 2) + QByteArray("\x01\x12\0\x03\0\0\0\x01\0", 9) +
                            orientation + QByteArray("\0\0", 2) + QByteArray("\0\0\0\0", 4);
    // A JPEG segment length counts its own two length bytes but not the marker, hence the +2. It
    // is written big-endian, high byte first.
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xff\xe1");
    segment += char(length >> 8);
    segment += char(length & 0xff);
    // Offset 2 is right after the start-of-image marker, so the new segment comes before
    // everything the encoder wrote.
    jpeg.insert(2, segment + exif);
    return jpeg;
}

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

// Returns nullptr until a file dialog is actually visible, which is why the caller polls it with
// QTRY_VERIFY.
QFileDialog* openChooser()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TstPhotoPreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prepare_data();
    void prepare();
    void transparentBecomesWhite();
    void chooser_data();
    void chooser();
};

void TstPhotoPreparation::prepare_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QSize>("size"); // invalid: not an image
    // 1920 / 4000 = 0.48, and 3000 × 0.48 = 1440.
    QTest::newRow("wide PNG scaled to 1920, aspect kept")
        << encoded(picture({4000, 3000}), "PNG") << QSize(1920, 1440);
    QTest::newRow("small PNG keeps its size") << encoded(picture({800, 600}), "PNG") << QSize(800, 600);
    // Taller than 1920 but narrower, and still unscaled, so the limit here is on width.
    QTest::newRow("portrait JPEG narrower than 1920 keeps its size")
        << encoded(picture({1500, 2600}), "JPEG") << QSize(1500, 2600);
    // A width of exactly 1920 is left alone, so the bound is inclusive.
    QTest::newRow("exactly 1920 wide") << encoded(picture({1920, 1080}), "PNG") << QSize(1920, 1080);
    // Orientation 6 swaps 400×200 to 200×400, so the rotation is applied to the output pixels.
    QTest::newRow("EXIF orientation applied")
        << withOrientation(encoded(picture({400, 200}), "JPEG"), 6) << QSize(200, 400);
    // After turning upright the image is 3000×4000; 1920 / 3000 = 0.64 and 4000 × 0.64 = 2560.
    // This shows the scaling happens after the rotation.
    QTest::newRow("turned upright, then scaled")
        << withOrientation(encoded(picture({4000, 3000}), "JPEG"), 6) << QSize(1920, 2560);
    QTest::newRow("garbage") << QByteArray("this is not a picture") << QSize();
    QTest::newRow("empty") << QByteArray() << QSize();
}

void TstPhotoPreparation::prepare()
{
    QFETCH(QByteArray, input);
    QFETCH(QSize, size);
    const std::optional<QByteArray> out = preparePhoto(input);
    QCOMPARE(out.has_value(), size.isValid());
    if (!out)
        return;
    QBuffer buffer;
    buffer.setData(*out);
    QImageReader reader(&buffer);
    // The format is sniffed from the bytes themselves, so even PNG inputs must have been
    // re-encoded as JPEG.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
}

void TstPhotoPreparation::transparentBecomesWhite()
{
    QImage clear(200, 100, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const std::optional<QByteArray> out = preparePhoto(encoded(clear, "PNG"));
    QVERIFY(out);
    const QImage image = QImage::fromData(*out);
    // The centre must come out near white (grey above 240), so fully transparent areas are
    // flattened onto white rather than into a dark colour.
    QVERIFY(qGray(image.pixel(100, 50)) > 240);
}

void TstPhotoPreparation::chooser_data()
{
    QTest::addColumn<bool>("picked");
    QTest::newRow("a picture picked") << true;
    QTest::newRow("cancelled") << false;
}

void TstPhotoPreparation::chooser()
{
    QFETCH(bool, picked);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odometro.png"));
    QVERIFY(picture({40, 30}).save(path));

    QtImageCapture capture;
    // The task is created before the dialog is looked up; the event loop spun by QTRY_VERIFY lets
    // the dialog appear.
    QCoro::Task<std::optional<QByteArray>> picking = capture.pickImage(QStringLiteral("Foto do odometro"));
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openChooser()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Foto do odometro"));
    // The dialog must offer exactly the single filter exposed by fileFilter.
    QCOMPARE(dialog->nameFilters(), QStringList(QtImageCapture::fileFilter()));
    if (picked) {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // as the chooser's Open button does
    } else {
        dialog->reject();
    }

    // The task is only awaited once the dialog has been closed, so it finishes at once with the
    // answer.
    const std::optional<QByteArray> bytes = runTask(std::move(picking));
    QCOMPARE(bytes.has_value(), picked);
    if (bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The picked bytes equal the file byte for byte, so pickImage returns the raw file and
        // preparation is a separate step.
        QCOMPARE(*bytes, file.readAll());
    }
}

QTEST_MAIN(TstPhotoPreparation)
#include "tst_photo_preparation.moc"
