/*
 * Checks the factory that builds the sound and camera objects from a kind name. For each kind the
 * app uses, create must return an object owned by the given parent, and its meta-object must
 * expose every method and signal the app calls by name. An unknown kind must give null. A camera
 * started on a machine without one must fail at once with a fixed message.
 */
#include "platform/media_module.h"
#include "platform/qt_audio_player.h"
#include "platform/qt_camera_frames.h"

#include <QSignalSpy>
#include <QtTest>

// Sound and camera are a module the app loads on first use; the app drives its objects by name, so a
// name that drifts on either side only shows here.
class TestMediaModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createsEachKindWithTheNamesTheAppUses_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArrayList>("methods");
        QTest::newRow("sound") << QByteArray("sound")
                               << QByteArrayList{"play(QByteArray)", "startSettled(bool)"};
        QTest::newRow("camera") << QByteArray("camera")
                                << QByteArrayList{"isAvailable()", "start(QObject*)", "stop()",
                                                  "frameReady(QImage)", "failed(QString)"};
    }
    void createsEachKindWithTheNamesTheAppUses()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArrayList, methods);
        QObject owner;
        QObject* object = MediaModule::create(kind, &owner);
        QVERIFY(object);
        QCOMPARE(object->parent(), &owner);
        // indexOfMethod only matches normalized signatures such as "start(QObject*)", with no
        // spaces or parameter names, so each entry in the lists must be written in that form or
        // the lookup returns -1.
        for (const QByteArray& method : methods)
            QVERIFY2(object->metaObject()->indexOfMethod(method.constData()) >= 0, method.constData());
    }

    void anUnknownKindIsNull()
    {
        QObject owner;
        QCOMPARE(MediaModule::create("printer", &owner), nullptr);
    }

    void aCameraThatIsNotThereFailsWithAReason()
    {
        QtCameraFrames camera;
        if (camera.isAvailable())
            QSKIP("this machine has a camera");
        // The spy is attached before start and counted right after it with no wait, so the failure
        // must be emitted synchronously inside start for the count of 1 to hold.
        QSignalSpy failed(&camera, &CameraFrames::failed);
        camera.start(nullptr);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Nenhuma camera encontrada"));
        camera.stop();
    }
};

QTEST_MAIN(TestMediaModule)
#include "tst_media_module.moc"
