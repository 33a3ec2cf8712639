#include "fixture_store.h"
#include "kit_samples.h"

#include <QApplication>
#include <QCoroQml>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <cstdio>

// Runs with QApplication (charts need it) and the app's style. Tests import Veloma.Testing for the
// fixture store (a real AppStore over the scripted server).
class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QCoro::Qml::registerTypes();
        qmlRegisterType<FixtureStore>("Veloma.Testing", 1, 0, "FixtureStore");
        registerKitSamples();
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

namespace {

// QML faults that only show as warnings (a binding loop, a script error inside a binding) would
// otherwise pass every assertion; the run fails when any of them was printed.
int qmlFaults = 0;
QtMessageHandler previousHandler = nullptr;

void watchForQmlFaults(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message.contains(QLatin1String("Binding loop detected")) ||
                                 message.contains(QLatin1String("TypeError:")) ||
                                 message.contains(QLatin1String("ReferenceError:")) ||
                                 message.contains(QLatin1String("Unable to assign"))))
        ++qmlFaults;
    previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    // The test runner makes a QGuiApplication only when no application exists yet.
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(watchForQmlFaults);
    Setup setup;
    const int result = quick_test_main_with_setup(argc, argv, "veloma_qml", QUICK_TEST_SOURCE_DIR, &setup);
    if (qmlFaults > 0) {
        std::fprintf(stderr, "FAIL: %d QML warning(s) of a fault were printed during the run (see above)\n",
                     qmlFaults);
        return result != 0 ? result : 1;
    }
    return result;
}

#include "main.moc"
