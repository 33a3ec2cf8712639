// Compiles and creates every QML file of the application and fails on any QML warning.

#include <QCoroQml>

#include <QApplication>
#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>

namespace {

// Warnings, criticals and fatals from collect. The list is cleared before each file so the
// messages belong to that file alone.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_messages << text;
    // Every message is still passed on to the handler that was installed before, so it shows in
    // the output too.
    if (g_previous)
        g_previous(type, context, text);
}

// True only when every error is a missing required property. An empty list answers false, so a
// failed create with no errors still fails the test.
bool onlyMissingInputs(const QList<QQmlError>& errors)
{
    for (const QQmlError& e : errors) {
        if (!e.description().contains(QLatin1String("Required property")))
            return false;
    }
    return !errors.isEmpty();
}

} // namespace

class TestQmlLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(collect);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previous);
    }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QUrl>("url");
        QDirIterator it(QStringLiteral(":/qt/qml/Veloma"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // Sorting gives a stable row order. Each row name drops the ":/qt/qml/" prefix, and the
        // URL switches to the qrc scheme.
        files.sort();
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QTest::newRow(qPrintable(f.mid(QStringLiteral(":/qt/qml/").size()))) << QUrl(QStringLiteral("qrc") + f);
    }

    void loadsWithoutWarnings()
    {
        QFETCH(QUrl, url);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Clears messages left by earlier files or by setup.
        g_messages.clear();

        QQmlComponent component(&engine, url);
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        QVERIFY(component.isReady());

        // Components that need their inputs are compiled only; the others are built too.
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            QVERIFY2(onlyMissingInputs(component.errors()), qPrintable(component.errorString()));
            // Not built for want of its inputs: what its bindings said meanwhile is no finding.
            g_messages.clear();
        }
        // Events are processed after creation and again after destruction, so warnings from
        // deferred work are printed before the check.
        QCoreApplication::processEvents();
        object.reset();
        QCoreApplication::processEvents();
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char* argv[])
{
    // QApplication and the Material style load the files under the same conditions as the
    // application.
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoro::Qml::registerTypes();
    TestQmlLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qml_load.moc"
