#include "veloma_qml_plugins.h"

#include <QCoroQml>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// Runs with QApplication (charts need it) and the app's style; fixtures are registered by the tests'
// own C++ helpers when they need them.
class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QCoro::Qml::registerTypes();
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(veloma_qml, Setup)

#include "main.moc"
