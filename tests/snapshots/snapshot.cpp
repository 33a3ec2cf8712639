// Renders pages with fixture data to PNG files, for looking at them (not a pass/fail test).
//
//   veloma_snapshot [--out DIR] [--only TEXT] [--list]
//   veloma_snapshot --logo FILE [--size N]     (draws the logo mark and word-mark to FILE)
//
// To add a page: write scenes/<Name>Scene.qml (its root is an Item; it may declare
// `property var fixtures` and `property var params`) and add a row to kScenes below.
#include "app_theme/app_theme.h"
#include "veloma_qml_plugins.h"

#include <QCoroQml>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

namespace {

struct Scene
{
    const char* name;
    const char* file;       // in scenes/
    QList<int> widths;      // one image per width
    int height;
    int settleMs;           // time for animations and loads before the grab
    QVariantMap params;     // handed to the scene as `params`
};

const QList<Scene>& scenes()
{
    static const QList<Scene> table = {
        {"splash", "SplashScene.qml", {400, 1280}, 800, 1800, {}},
        {"login", "LoginScene.qml", {400, 1280}, 800, 400, {}},
        {"login-error", "LoginScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("submitEmpty"), true}}},
        {"login-no-demo", "LoginScene.qml", {400}, 800, 400, {{QStringLiteral("noDemo"), true}}},
        {"widgets", "WidgetsScene.qml", {400, 1280}, 1000, 500, {}},
        {"photo-refused", "PhotoScene.qml", {400, 1280}, 700, 900, {{QStringLiteral("reference"), QStringLiteral("file:///etc/hostname")}}},
        {"banners", "BannersScene.qml", {400, 1280}, 320, 700, {}},
        {"shell-admin", "ShellScene.qml", {400, 1280}, 800, 700, {{QStringLiteral("role"), QStringLiteral("admin")}}},
        {"shell-driver", "ShellScene.qml", {400, 1280}, 800, 700, {{QStringLiteral("role"), QStringLiteral("driver")}}},
        {"shell-maintenance", "ShellScene.qml", {400, 1280}, 800, 700, {{QStringLiteral("role"), QStringLiteral("maintenance")}}},
        {"shell-notifications", "ShellScene.qml", {400, 1280}, 800, 2500, {{QStringLiteral("role"), QStringLiteral("admin")}, {QStringLiteral("sheet"), true}}},
        {"update-checking", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("checking")}}},
        {"update-downloading", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("downloading")}}},
        {"update-floor", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("floor")}}},
        {"update-retry", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("retry")}}},
        {"update-verifying", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("verifying")}}},
        {"update-installing", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("installing")}}},
        {"update-error", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("error")}}},
        {"update-integrity", "UpdateScene.qml", {400, 1280}, 800, 400, {{QStringLiteral("phase"), QStringLiteral("integrity")}}},
    };
    return table;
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
    view.setSource(QUrl::fromLocalFile(QStringLiteral(SNAPSHOT_SCENES_DIR "/") + QString::fromLatin1(scene.file)));
    if (view.status() != QQuickView::Ready) {
        for (const auto& e : view.errors())
            qWarning("%s", qPrintable(e.toString()));
        return false;
    }
    view.resize(width, scene.height);
    view.show();
    QTest::qWait(scene.settleMs);
    const QImage image = view.grabWindow();
    const QString file = QStringLiteral("%1/%2-%3.png").arg(outDir, QString::fromLatin1(scene.name)).arg(width);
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
            printf("%s\n", s.name);
        return 0;
    }

    const QString outDir = parser.value(outOption);
    QDir().mkpath(outDir);
    Fixtures fixtures;
    int failures = 0;
    for (const Scene& s : scenes()) {
        if (parser.isSet(onlyOption) && !QString::fromLatin1(s.name).contains(parser.value(onlyOption)))
            continue;
        for (int w : s.widths) {
            if (!render(engine, s, w, outDir, fixtures))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

#include "snapshot.moc"
