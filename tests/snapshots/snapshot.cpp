// Renders pages with fixture data to PNG files, for looking at them (not a pass/fail test).
//
//   veloma_snapshot [--out DIR] [--only TEXT] [--list]
//   veloma_snapshot --logo FILE [--size N]     (draws the logo mark and word-mark to FILE)
//
// To add a page: write scenes/<Name>Scene.qml (its root is an Item; it may declare
// `property var fixtures` and `property var params`) with a `// snapshot: NAME ...` line per image set
// (see scenes() below). Pages usually take a FixtureStore (import Veloma.Testing) as their store.
#include "app_theme/app_theme.h"
#include "fixture_store.h"
#include "kit_samples.h"

#include <QCoroQml>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Scene
{
    QString name;
    QString file;           // in scenes/
    QList<int> widths;      // one image per width
    int height = 800;
    int settleMs = 500;     // time for animations and loads before the grab
    QVariantMap params;     // handed to the scene as `params`
};

// The scenes are the files of scenes/; each names its snapshots in comment lines of its own:
//     // snapshot: NAME [widths=400,1280] [height=800] [settle=500] [params={"key":"value"}]
// A file without such lines (a helper scene such as the logo's) is not rendered by itself.
QList<Scene> scenes()
{
    QList<Scene> list;
    const QDir dir(QStringLiteral(SNAPSHOT_SCENES_DIR));
    static const QRegularExpression line(QStringLiteral(R"(^//\s*snapshot:\s*(\S+)(.*)$)"));
    static const QRegularExpression option(QStringLiteral(R"((\w+)=(\{.*\}|\S+))"));
    for (const QString& file : dir.entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!f.atEnd()) {
            const QString text = QString::fromUtf8(f.readLine()).trimmed();
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            Scene scene{m.captured(1), file, {400, 1280}};
            auto it = option.globalMatch(m.captured(2));
            while (it.hasNext()) {
                const QRegularExpressionMatch o = it.next();
                const QString key = o.captured(1);
                const QString value = o.captured(2);
                if (key == QLatin1String("widths")) {
                    scene.widths.clear();
                    for (const QString& w : value.split(QLatin1Char(',')))
                        scene.widths.append(w.toInt());
                } else if (key == QLatin1String("height")) {
                    scene.height = value.toInt();
                } else if (key == QLatin1String("settle")) {
                    scene.settleMs = value.toInt();
                } else if (key == QLatin1String("params")) {
                    scene.params = QJsonDocument::fromJson(value.toUtf8()).toVariant().toMap();
                }
            }
            list.append(scene);
        }
    }
    return list;
}

// Fixture files of tests/fixtures, read by the scenes.
class Fixtures : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariant json(const QString& name) const
    {
        QFile f(QStringLiteral(SNAPSHOT_FIXTURES_DIR "/") + name);
        if (!f.open(QIODevice::ReadOnly)) {
            qWarning("fixture not found: %s", qPrintable(name));
            return {};
        }
        return QJsonDocument::fromJson(f.readAll()).toVariant();
    }
};

bool render(QQmlEngine& engine, const Scene& scene, int width, const QString& outDir, Fixtures& fixtures)
{
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.setInitialProperties({{QStringLiteral("fixtures"), QVariant::fromValue(&fixtures)},
                               {QStringLiteral("params"), scene.params}});
    view.setSource(QUrl::fromLocalFile(QStringLiteral(SNAPSHOT_SCENES_DIR "/") + scene.file));
    if (view.status() != QQuickView::Ready) {
        for (const auto& e : view.errors())
            qWarning("%s", qPrintable(e.toString()));
        return false;
    }
    view.resize(width, scene.height);
    QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
    view.show();
    // Pages build some parts once their first frame is on screen; the first frame can take long
    // on a software renderer under the sanitizers.
    if (swapped.isEmpty())
        swapped.wait(10000);
    QTest::qWait(scene.settleMs);
    // What asynchronous loaders still build is finished then: a window that draws no further
    // frames gives them no time of its own.
    if (QQmlIncubationController* incubation = engine.incubationController()) {
        for (int i = 0; i < 100 && incubation->incubatingObjectCount() > 0; ++i) {
            incubation->incubateFor(20);
            QTest::qWait(10);
        }
    }
    const QImage image = view.grabWindow();
    const QString file = QStringLiteral("%1/%2-%3.png").arg(outDir, scene.name).arg(width);
    if (!image.save(file)) {
        qWarning("could not write %s", qPrintable(file));
        return false;
    }
    printf("%s\n", qPrintable(file));
    return true;
}

bool renderLogo(QQmlEngine& engine, const QString& file, int size)
{
    QQuickView view(&engine, nullptr);
    view.setColor(Qt::transparent);
    view.setInitialProperties({{QStringLiteral("size"), size}});
    view.setSource(QUrl::fromLocalFile(QStringLiteral(SNAPSHOT_SCENES_DIR "/LogoScene.qml")));
    if (view.status() != QQuickView::Ready)
        return false;
    view.show();
    QTest::qWait(300);
    QQuickItem* logo = view.rootObject();
    if (!logo)
        return false;
    const auto grab = logo->grabToImage(QSize(int(logo->width()), int(logo->height())));
    if (!grab)
        return false;
    if (!QTest::qWaitFor([&] { return !grab->image().isNull(); }, 5000))
        return false;
    return grab->image().save(file);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoro::Qml::registerTypes();
    qmlRegisterType<FixtureStore>("Veloma.Testing", 1, 0, "FixtureStore");
    registerKitSamples();
    AppTheme::loadFonts();
    QApplication::setFont(QFont(AppTheme::fontFamily()));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir"),
                                       QStringLiteral("snapshots"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Scenes whose name contains TEXT."),
                                        QStringLiteral("text"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the scenes."));
    const QCommandLineOption logoOption(QStringLiteral("logo"), QStringLiteral("Draw the logo to FILE."),
                                        QStringLiteral("file"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Logo height."), QStringLiteral("n"),
                                       QStringLiteral("240"));
    parser.addOptions({outOption, onlyOption, listOption, logoOption, sizeOption});
    parser.process(app);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    if (parser.isSet(logoOption))
        return renderLogo(engine, parser.value(logoOption), parser.value(sizeOption).toInt()) ? 0 : 1;

    if (parser.isSet(listOption)) {
        for (const Scene& s : scenes())
            printf("%s\n", qPrintable(s.name));
        return 0;
    }

    const QString outDir = parser.value(outOption);
    QDir().mkpath(outDir);
    Fixtures fixtures;
    int failures = 0;
    for (const Scene& s : scenes()) {
        if (parser.isSet(onlyOption) && !s.name.contains(parser.value(onlyOption)))
            continue;
        for (int w : s.widths) {
            if (!render(engine, s, w, outDir, fixtures))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

#include "snapshot.moc"
