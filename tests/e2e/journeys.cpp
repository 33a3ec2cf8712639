// Each role's journey through the real application window against a real veloma-server: sign in by
// typing into the sign-in page, visit every destination and tab of the role, do the role's main job
// with the mouse and the keyboard, sign out, then check the writes through the server's API. Any
// QML warning on the way fails the journey.
//
// The same journeys run as two gates: "journey" drives them; "accessibility" drives them too and, on
// every page and dialog reached, checks that each interactive item has an accessible name and can
// take keyboard focus.

#include "app/veloma_app_state.h"
#include "data/location_service.h"
#include "e2e_client.h"
#include "fake_app_lifecycle.h"
#include "fake_image_capture.h"
#include "fake_location_source.h"
#include "fake_platform.h"
#include "fake_update_platform.h"
#include "layout/home_shell_state.h"
#include "models/fuel_record.h"
#include "platform/clock.h"
#include "platform/qt_file_system.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QCoroQml>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// In milliseconds; every QTRY wait and every retry loop in the steps uses it.
constexpr int kWait = 30000; // upper bound for a step under the sanitizers; a step ends as soon as it is done

// A helper's failed check ends the journey, not only the helper.
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// initTestCase skips the whole test case when no binary is found at this path.
QString builtServer()
{
    return ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN));
}

// ---- QML warnings ------------------------------------------------------------------------------

QStringList g_qmlWarnings;
// Saved so recordQmlWarnings can still pass each message on, and so cleanupTestCase can put it
// back.
QtMessageHandler g_previousHandler = nullptr;

// Records warnings and worse that come from QML (by logging category, source URL or a qrc: prefix
// in the text) into g_qmlWarnings. init clears that list for each row, and run checks it at the
// end. Every message, recorded or not, still reaches the previous handler.
void recordQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        // Null category or file pointers are read as empty.
        const QByteArray category(context.category ? context.category : "");
        const QByteArray file(context.file ? context.file : "");
        const bool fromQml = category == "qml" || category == "js" || category.startsWith("qt.qml")
                             || file.startsWith("qrc:") || file.startsWith("file:") || text.startsWith(QLatin1String("qrc:"));
        if (fromQml)
            g_qmlWarnings << text;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// ---- The item tree -----------------------------------------------------------------------------

// The Accessible attached object, when the item's QML sets any of its properties.
QObject* accessibleOf(const QQuickItem* item)
{
    // The attached object is one of the item's QObject children; an item whose QML never sets
    // Accessible has none.
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

// What an assistive technology reads: Accessible.name, else a button's text (Qt names buttons by it).
QString accessibleName(const QQuickItem* item)
{
    if (const QObject* attached = accessibleOf(item)) {
        const QString name = attached->property("name").toString();
        if (!name.isEmpty())
            return name;
    }
    // An empty Accessible.name does not count, so a button with only a text still has a name.
    if (item->inherits("QQuickAbstractButton"))
        return item->property("text").toString();
    return {};
}

bool accessibleIgnored(const QQuickItem* item)
{
    // Without the attached object, an item is never ignored.
    const QObject* attached = accessibleOf(item);
    return attached && attached->property("ignored").toBool();
}

// "AppButton" for "AppButton_QMLTYPE_12", "ItemDelegate" for "QQuickItemDelegate".
QString typeName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    // The + removes one or more trailing _QML_n or _QMLTYPE_n suffixes.
    name.remove(QRegularExpression(QStringLiteral("(_QML(TYPE)?_\\d+)+$")));
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

// Labels an item for failure texts: its object name, else its text, else its parent's type and
// name.
QString describe(const QQuickItem* item)
{
    QString text = item->objectName();
    if (text.isEmpty())
        text = item->property("text").toString();
    if (text.isEmpty() && item->parentItem())
        text = QStringLiteral("inside ") + typeName(item->parentItem()) + QLatin1Char(' ')
               + item->parentItem()->objectName();
    return typeName(item) + QStringLiteral(" \"") + text + QLatin1Char('"');
}

void collect(QQuickItem* item, QList<QQuickItem*>& out)
{
    // A hidden item's whole subtree is skipped, since children of an invisible item are invisible
    // too.
    if (!item->isVisible())
        return;
    // Parents come before their children, which fixes which item the searches below find first.
    out << item;
    for (QQuickItem* child : item->childItems())
        collect(child, out);
}

// The shown items under root, parents first.
QList<QQuickItem*> shownItems(QQuickItem* root)
{
    QList<QQuickItem*> out;
    if (root)
        collect(root, out);
    return out;
}

// The first match in parent-first order wins; a null type accepts any item type, and names must
// match exactly.
QQuickItem* shownNamed(QQuickItem* root, const QString& name, const char* type = nullptr)
{
    for (QQuickItem* item : shownItems(root)) {
        if ((!type || item->inherits(type)) && accessibleName(item) == name)
            return item;
    }
    return nullptr;
}

QQuickItem* shownWithObjectName(QQuickItem* root, const QString& objectName)
{
    for (QQuickItem* item : shownItems(root)) {
        if (item->objectName() == objectName)
            return item;
    }
    return nullptr;
}

// What the user acts on: a control, an editable text, or an item that answers taps.
QQuickItem* interactiveTarget(QQuickItem* item)
{
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") || item->inherits("QQuickSpinBox")
        || item->inherits("QQuickSlider"))
        return item;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
        // The text of a combo or spin box belongs to that control.
        const QQuickItem* parent = item->parentItem();
        // Read-only texts are displays, not inputs, and are not checked.
        if (item->property("readOnly").toBool()
            || (parent && (parent->inherits("QQuickComboBox") || parent->inherits("QQuickSpinBox"))))
            return nullptr;
        return item;
    }
    // A mouse area's own "enabled" says whether it takes clicks (it shadows the item's).
    if (item->inherits("QQuickMouseArea"))
        return item->property("enabled").toBool() ? item : nullptr;
    // Any other item counts as tappable only through an enabled TapHandler among its children.
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return item;
    }
    return nullptr;
}

// The first interactive item under root without an accessible name or a way to take keyboard focus,
// described; empty when there is none.
QString accessibilityFault(QQuickItem* root)
{
    // Items are checked in parent-first order and the first fault is returned, so a run reports
    // one fault at a time.
    for (QQuickItem* item : shownItems(root)) {
        QQuickItem* target = interactiveTarget(item);
        if (!target || accessibleIgnored(target))
            continue;
        // A mouse area serves the item it covers; either can carry the name and the focus.
        QQuickItem* owner = target->inherits("QQuickMouseArea") ? target->parentItem() : nullptr;
        // An ignored owner also excuses the mouse area that covers it.
        if (owner && accessibleIgnored(owner))
            continue;
        // A name of only spaces counts as none; for a mouse area, its owner's name is enough.
        if (accessibleName(target).trimmed().isEmpty() && !(owner && !accessibleName(owner).trimmed().isEmpty()))
            return describe(target) + QStringLiteral(" has no accessible name");
        // activeFocusOnTab is the test, so an item that takes focus only by a click still fails.
        if (!target->activeFocusOnTab() && !(owner && owner->activeFocusOnTab()))
            return describe(target) + QStringLiteral(" (\"") + accessibleName(target)
                   + QStringLiteral("\") cannot take keyboard focus");
    }
    return {};
}

// Scrolls every list and flickable around the item so that its middle is in view.
void bringIntoView(QQuickItem* item)
{
    // Walks every ancestor, so nested flickables each scroll their own part; other items are
    // passed over.
    for (QQuickItem* view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        auto* content = view->property("contentItem").value<QQuickItem*>();
        if (!content)
            continue;
        // The item's rectangle in content coordinates, the ones contentX and contentY are measured
        // in.
        const QRectF area = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const auto fit = [view](const char* position, qreal start, qreal size, qreal shown, const char* origin,
                                const char* extent) {
            // fit moves one axis only when the item is not fully shown, then centres it: start
            // minus half the spare room, clamped to the scrollable range. Example: an item at y
            // 900, 40 high, in a view 400 high over content from 0 to 2000, is off screen at
            // contentY 0; contentY becomes 900 - 180 = 720, inside 0 to 1600.
            const qreal now = view->property(position).toReal();
            if (start >= now && start + size <= now + shown)
                return;
            const qreal low = view->property(origin).toReal();
            // max keeps high at or above low when the content is smaller than the view, so clamp
            // gets a valid range.
            const qreal high = std::max(low, low + view->property(extent).toReal() - shown);
            // An item larger than the view gets zero spare room and is aligned to its start.
            view->setProperty(position, std::clamp(start - std::max<qreal>(0, (shown - size) / 2), low, high));
        };
        fit("contentY", area.y(), area.height(), view->height(), "originY", "contentHeight");
        fit("contentX", area.x(), area.width(), view->width(), "originX", "contentWidth");
    }
    // Lets the new positions apply before the caller measures where the item is.
    QCoreApplication::processEvents();
}

} // namespace

// Data-driven: rows gives three roles, and each gate runs all three; run builds a fresh App for
// every row, and cleanup destroys it.
class TestJourneys : public QObject
{
    Q_OBJECT

    // The application as main.cpp builds it, with the device's facilities and the keychain faked.
    struct App
    {
        // Declared before files, whose paths come from it; members are built in declaration order,
        // so each initialiser may use only the members above it.
        QTemporaryDir dir;
        QNetworkAccessManager network;
        ApiService api;
        FakePreferencesStore preferences;
        FakeCredentialStore credentials;
        QtFileSystem files{dir.path() + QStringLiteral("/docs"), dir.path() + QStringLiteral("/tmp")};
        SystemClock clock;
        FakeNetworkInterfaceReport interfaces;
        FakeHostResolver resolver;
        ConnectivityService connectivity{&interfaces, &resolver, &clock, QStringLiteral("probe.example")};
        FakeAppLifecycle lifecycle;
        FakeLocationSource locationSource;
        LocationService location{&locationSource};
        FakeImageCapture camera;
        FakeUrlOpener urlOpener;
        DeviceFacilities device{&location, &camera, &urlOpener, QStringLiteral("maps.example")};
        std::unique_ptr<VelomaAppState> state;
        std::unique_ptr<QQmlApplicationEngine> engine;
        QQuickWindow* window = nullptr;

        explicit App(const QString& baseUrl) : api(&network, baseUrl)
        {
            // Every photo the app asks the fake camera for is this picture, so the odometer photo
            // of the refuelling is real JPEG bytes.
            camera.answer = samplePhoto(7, "JPG");
            // Set globally before the state is built; the destructor clears it only after the
            // engine and the state are gone.
            ConnectivityService::setInstance(&connectivity);
            AppServices services;
            services.api = &api;
            services.preferences = &preferences;
            services.credentials = &credentials;
            services.files = &files;
            services.clock = &clock;
            services.connectivity = &connectivity;
            services.lifecycle = &lifecycle;
            services.device = &device;
            // Read from the same demo profile that demoAccount reads, so the app's accounts match
            // the ones the steps sign in with.
            services.demoAccounts =
                AppConfig::fromFile(QStringLiteral(VELOMA_SOURCE_DIR "/config/demo.ini")).demoAccounts;
            state = std::make_unique<VelomaAppState>(services);
        }
        ~App()
        {
            // The engine goes first, because its QML items refer to the state, which must outlive
            // them.
            engine.reset();
            state.reset();
            ConnectivityService::setInstance(nullptr);
        }
    };

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    // Dropping the App after each row, failed ones included, closes its window and engine before
    // the next row starts.
    void cleanup() { m_app.reset(); }
    void journey_data() { rows(); }
    void journey() { run(false); }
    void accessibility_data() { rows(); }
    void accessibility() { run(true); }

private:
    static void rows();
    void run(bool walk);

    void openWindow(int width, int height);
    void signIn(const DemoAccount& account);
    void visitDestinations(const QList<AppDestination>& destinations);
    void showDestination(const AppDestination& destination);
    void visitTabs(const QString& pageName);
    void signOut();

    void driverJob();
    void adminJob();
    void maintenanceJob();

    // Checks the window as the user sees it now, when this run walks.
    void check(const QString& where);
    void click(QQuickItem* item);
    void click(QQuickItem* root, const QString& name, const char* type = nullptr);
    void type(QQuickItem* root, const QString& name, const QString& text);
    QQuickItem* root() const { return m_app->window->contentItem(); }
    QQuickItem* overlay() const;
    QQuickItem* shell() const { return shownWithObjectName(root(), QStringLiteral("homeShell")); }
    HomeShellState* shellState() const;
    QQuickItem* currentPage() const;
    void waitForStill(QQuickItem* stackView);
    Json adminGet(const QString& path);

    // Holds the server's data and the admin client's documents for the whole test case.
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<App> m_app;
    // Made on the first adminGet and kept signed in across rows.
    std::unique_ptr<E2eClient> m_admin;
    bool m_walk = false;
    // These are set during a role's job and looked up on the server in run after sign-out.
    QString m_plateCreated;
    int m_fuelRecordApproved = 0;
    int m_tripStartKm = 0;
    int m_tripEndKm = 0;
    int m_refuelKm = 0;
};

void TestJourneys::initTestCase()
{
    // The style must be chosen before any QML engine loads.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoro::Qml::registerTypes();
    m_server = std::make_unique<ServerProcess>(builtServer(), m_dir.path());
    // Skipping here skips every row, so a build without the server reports a skip, not a failure.
    if (!m_server->binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    // Stays installed for every row; init empties the list at the start of each one.
    g_previousHandler = qInstallMessageHandler(recordQmlWarnings);
}

void TestJourneys::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void TestJourneys::init()
{
    g_qmlWarnings.clear();
}

void TestJourneys::rows()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QSize>("window");
    // Wide windows navigate with the side rail, narrow ones with the bottom bar.
    QTest::newRow("administrator") << QStringLiteral("ADMIN") << QSize(1280, 800);
    // At 400 wide, driver and maintenance navigate with the bottom bar.
    QTest::newRow("driver") << QStringLiteral("DRIVER") << QSize(400, 800);
    QTest::newRow("maintenance") << QStringLiteral("MAINTENANCE") << QSize(400, 800);
}

void TestJourneys::run(bool walk)
{
    QFETCH(QString, account);
    QFETCH(QSize, window);
    // check reads m_walk: false makes it return at once, so the journey gate only drives the app.
    m_walk = walk;
    QElapsedTimer took;
    took.start();

    // A fresh app for every row, against the one server that all rows share, so data written by an
    // earlier row stays.
    m_app = std::make_unique<App>(m_server->baseUrl());
    STEP(openWindow(window.width(), window.height()));
    STEP(signIn(demoAccount(account)));
    // The role comes from the signed-in user the shell shows, not from the row's text.
    STEP(visitDestinations(HomeShellState::destinationsFor(shellState()->user().role())));
    const UserRole role = shellState()->user().role();
    switch (role) {
    case UserRole::admin:
        STEP(adminJob());
        break;
    case UserRole::driver:
        STEP(driverJob());
        break;
    case UserRole::maintenance:
        STEP(maintenanceJob());
        break;
    }
    STEP(signOut());
    // The app is gone before the server checks, so they read only what actually reached the
    // server.
    m_app.reset();
    QCoreApplication::processEvents();
    qInfo("%s took %lld ms", QTest::currentDataTag(), static_cast<long long>(took.elapsed()));

    // The writes, as the server has them.
    if (role == UserRole::driver) {
        bool tripFound = false;
        for (const Json& trip : listItems(adminGet(QStringLiteral("/api/trips?size=1000")))) {
            // The trip is matched by the start and end km this run chose; status and origin then
            // confirm it.
            if (jsonInt(trip, "startKm") == m_tripStartKm && jsonInt(trip, "endKm") == m_tripEndKm) {
                QCOMPARE(QString::fromStdString(trip["status"].get<std::string>()), QStringLiteral("COMPLETED"));
                QCOMPARE(QString::fromStdString(trip["origin"].get<std::string>()), QStringLiteral("Garagem Central"));
                tripFound = true;
            }
        }
        QVERIFY2(tripFound, "the finished trip is not on the server");
        bool refuelFound = false;
        for (const Json& record : listItems(adminGet(QStringLiteral("/api/fuel-records?size=1000")))) {
            // Example: if the form showed 45000 after a trip that ended at 45023, the refuelling
            // was registered at 45038, the value matched here.
            if (jsonInt(record, "odometerKm") == m_refuelKm) {
                // The values typed with commas, "35,5" and "189,90", must reach the server as 35.5
                // and 189.9.
                QCOMPARE(record["liters"].get<double>(), 35.5);
                QCOMPARE(record["totalValue"].get<double>(), 189.9);
                QVERIFY(hasText(record, "odometerPhotoUrl"));
                refuelFound = true;
            }
        }
        QVERIFY2(refuelFound, "the refuelling is not on the server");
    } else if (role == UserRole::admin) {
        bool approved = false;
        for (const Json& record : listItems(adminGet(QStringLiteral("/api/fuel-records?size=1000")))) {
            // The reviewed record is found by the id read from its tile's key.
            if (jsonInt(record, "id") == m_fuelRecordApproved) {
                QCOMPARE(QString::fromStdString(record["status"].get<std::string>()), QStringLiteral("APPROVED"));
                approved = true;
            }
        }
        QVERIFY2(approved, "the reviewed fuel record is not on the server");
        bool created = false;
        for (const Json& vehicle : listItems(adminGet(QStringLiteral("/api/vehicles?size=1000")))) {
            // Vehicles without a text plate are passed over before the plate is read.
            if (hasText(vehicle, "plate") && QString::fromStdString(vehicle["plate"].get<std::string>()) == m_plateCreated) {
                QCOMPARE(QString::fromStdString(vehicle["model"].get<std::string>()), QStringLiteral("Strada"));
                QCOMPARE(jsonInt(vehicle, "currentKm"), 1200);
                created = true;
            }
        }
        QVERIFY2(created, "the new vehicle is not on the server");
    }

    // Checked last, so a QML warning anywhere in the row, sign-out and the app's destruction
    // included, fails it.
    QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(QStringLiteral("QML warnings:\n") + g_qmlWarnings.join(QLatin1Char('\n'))));
}

// ---- Steps -------------------------------------------------------------------------------------

void TestJourneys::openWindow(int width, int height)
{
    // The state starts before QML loads; the window reaches it through the initial property app.
    m_app->state->start();
    m_app->engine = std::make_unique<QQmlApplicationEngine>();
    m_app->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_app->engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(m_app->state.get())}});
    m_app->engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Veloma/App/Main.qml")));
    // Exactly one root object, the window, is expected; a load error leaves none.
    QCOMPARE(m_app->engine->rootObjects().size(), 1);
    m_app->window = qobject_cast<QQuickWindow*>(m_app->engine->rootObjects().constFirst());
    QVERIFY(m_app->window);
    m_app->window->resize(width, height);
    m_app->window->requestActivate();
    // QTest's key clicks go to the active window, so every typing step depends on this.
    QVERIFY(QTest::qWaitForWindowActive(m_app->window));
    // The sign-in page is ready once its Email field is shown.
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(root(), QStringLiteral("Email"), "QQuickTextInput"), kWait);
}

void TestJourneys::signIn(const DemoAccount& account)
{
    STEP(check(QStringLiteral("Entrar")));
    STEP(type(root(), QStringLiteral("Email"), account.email));
    STEP(type(root(), QStringLiteral("Senha"), account.password));
    STEP(click(root(), QStringLiteral("Entrar"), "QQuickAbstractButton"));
    // Signed in means the shell exists, has finished loading and shows a page.
    QTRY_VERIFY_WITH_TIMEOUT(shell() && shellState() && !shellState()->isLoading() && currentPage(), kWait);
    // Waits for the page transition to end, so the next click does not land on a page that is
    // still sliding.
    STEP(waitForStill(shownWithObjectName(shell(), QStringLiteral("shellPages"))));
}

void TestJourneys::visitDestinations(const QList<AppDestination>& destinations)
{
    // A role with no destinations would leave the loop having visited nothing, so that fails here.
    QVERIFY(!destinations.isEmpty());
    for (const AppDestination& destination : destinations) {
        STEP(showDestination(destination));
        STEP(visitTabs(destination.label()));
    }
}

void TestJourneys::showDestination(const AppDestination& destination)
{
    // The window's width decides which navigation is shown; if both are found, the rail is used.
    QQuickItem* rail = shownWithObjectName(root(), QStringLiteral("desktopRail"));
    QQuickItem* bar = shownWithObjectName(root(), QStringLiteral("bottomBar"));
    QVERIFY2(rail || bar, "no navigation shown");
    STEP(click(rail ? rail : bar, destination.label(), "QQuickAbstractButton"));
    QTRY_COMPARE_WITH_TIMEOUT(shellState()->selectedDestination(), int(destination.id()), kWait);
    STEP(waitForStill(shownWithObjectName(shell(), QStringLiteral("shellPages"))));
    QVERIFY(currentPage());
}

// The group page's tabs (from its table, since a row of tabs builds only what fits) or a page's own
// tab bar; the page itself when it has none.
void TestJourneys::visitTabs(const QString& pageName)
{
    QQuickItem* page = currentPage();
    // A group page exposes its tabs as a list of maps with a label; pages without that property
    // give an empty list.
    const QVariantList groupTabs = page->property("tabs").toList();
    if (!groupTabs.isEmpty()) {
        QQuickItem* tabList = shownWithObjectName(page, QStringLiteral("tabList"));
        QVERIFY(tabList);
        for (int i = 0; i < groupTabs.size(); ++i) {
            const QString label = groupTabs.at(i).toMap().value(QStringLiteral("label")).toString();
            // Scrolls a tab that is not shown into the list, so it can then be found and clicked
            // by name.
            if (!shownNamed(tabList, label, "QQuickAbstractButton"))
                QMetaObject::invokeMethod(tabList, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 2));
            STEP(click(tabList, label, "QQuickAbstractButton"));
            // The page's currentIndex follows the click; waiting for it lets the check see the new
            // tab.
            QTRY_COMPARE_WITH_TIMEOUT(page->property("currentIndex").toInt(), i, kWait);
            STEP(waitForStill(shownWithObjectName(page, QStringLiteral("tabPages"))));
            STEP(check(pageName + QStringLiteral(" > ") + label));
        }
        return;
    }
    QStringList barTabs;
    // All labels are gathered first, because clicking a tab can change which items are shown.
    for (QQuickItem* item : shownItems(page)) {
        if (item->inherits("QQuickTabButton"))
            barTabs << accessibleName(item);
    }
    for (const QString& label : std::as_const(barTabs)) {
        STEP(click(page, label, "QQuickTabButton"));
        // checked turns true once the tab has switched.
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed(page, label, "QQuickTabButton")->property("checked").toBool(), kWait);
        STEP(check(pageName + QStringLiteral(" > ") + label));
    }
    // A page without tabs is checked once, as it stands.
    if (barTabs.isEmpty())
        STEP(check(pageName));
}

void TestJourneys::signOut()
{
    QQuickItem* button = shownNamed(root(), QStringLiteral("Sair"), "QQuickAbstractButton");
    // A Sair button anywhere in the window means the shell's menu path; otherwise sign-out goes
    // through the profile page.
    const bool fromMenu = button != nullptr;
    if (!button) {
        // The driver signs out from the profile page.
        STEP(showDestination(AppDestination(Destination::Profile, QStringLiteral("Perfil"), {}, {})));
        button = shownNamed(currentPage(), QStringLiteral("Sair da conta"), "QQuickAbstractButton");
    }
    QVERIFY2(button, "no way to sign out");
    STEP(click(button));
    if (fromMenu) {
        // The shell's button offers the plain sign-out and the one that erases the device's data.
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed(overlay(), QStringLiteral("Sair"), "QQuickAbstractButton"), kWait);
        STEP(click(overlay(), QStringLiteral("Sair"), "QQuickAbstractButton"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(root(), QStringLiteral("Email"), "QQuickTextInput"), kWait);
    // The app state must also report the session as ended, not just the page.
    QVERIFY(!m_app->state->signedIn());
}

// Starts a trip with the odometer photo, finishes it, then registers a refuelling.
void TestJourneys::driverJob()
{
    // Index 1 of the driver's destinations must be the trips page, as the next check asserts.
    STEP(showDestination(HomeShellState::destinationsFor(UserRole::driver).at(1)));
    QCOMPARE(currentPage()->objectName(), QStringLiteral("tripsPage"));
    QQuickItem* page = currentPage();
    STEP(click(page, QStringLiteral("Nova Viagem"), "QQuickTabButton"));
    STEP(type(page, QStringLiteral("Origem"), QStringLiteral("Garagem Central")));
    STEP(type(page, QStringLiteral("Destino"), QStringLiteral("Secretaria de Saude")));
    QQuickItem* km = shownNamed(page, QStringLiteral("Km atual do odometro"), "QQuickTextInput");
    QVERIFY(km);
    // The prefilled km from the chosen vehicle is kept as the start km, so the trip can later be
    // found on the server by it.
    m_tripStartKm = km->property("text").toString().toInt();
    QVERIFY2(m_tripStartKm > 0, "the odometer is not filled in from the vehicle");
    STEP(click(page, QStringLiteral("Confirmo que fiz a vistoria do veículo"), "QQuickCheckBox"));
    // What the page tells the snack bar, to say why a start did not go through.
    QObject* trips = page->property("controller").value<QObject*>();
    QVERIFY(trips);
    // Records the controller's messages, so a start that fails puts its reason in the failure
    // text.
    QSignalSpy said(trips, SIGNAL(message(QString)));
    STEP(click(page, QStringLiteral("Iniciar viagem"), "QQuickAbstractButton"));
    // Once started, the form is cleared for the next trip.
    QTRY_VERIFY2_WITH_TIMEOUT(!shownNamed(page, QStringLiteral("Confirmo que fiz a vistoria do veículo"), "QQuickCheckBox")
                                   ->property("checked")
                                   .toBool(),
                              qPrintable(said.isEmpty() ? QStringLiteral("no message") : said.last().first().toString()),
                              kWait);
    STEP(click(page, QStringLiteral("Em Andamento"), "QQuickTabButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(page, QStringLiteral("Finalizar viagem"), "QQuickAbstractButton"), kWait);
    // Exactly one photo was taken, with the title the app gave the camera for the start odometer.
    QCOMPARE(m_app->camera.titles, QStringList{QStringLiteral("Foto do odometro (inicio)")});
    STEP(check(QStringLiteral("Viagens > Em Andamento")));

    STEP(click(page, QStringLiteral("Finalizar viagem"), "QQuickAbstractButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(overlay(), QStringLiteral("Km final do odometro"), "QQuickTextInput"), kWait);
    STEP(check(QStringLiteral("Finalizar viagem")));
    // A 23 km trip, for example from 45000 to 45023.
    m_tripEndKm = m_tripStartKm + 23;
    STEP(type(overlay(), QStringLiteral("Km final do odometro"), QString::number(m_tripEndKm)));
    STEP(type(overlay(), QStringLiteral("Observacoes (opcional)"), QStringLiteral("Sem ocorrencias")));
    STEP(click(overlay(), QStringLiteral("Finalizar viagem"), "QQuickAbstractButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(overlay(), QStringLiteral("Km final do odometro")), kWait);
    // The finish button leaves the page once no trip is running any more.
    QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(page, QStringLiteral("Finalizar viagem")), kWait);

    // Index 0 of the driver's destinations is the refuelling form.
    STEP(showDestination(HomeShellState::destinationsFor(UserRole::driver).at(0)));
    page = currentPage();
    QCOMPARE(page->objectName(), QStringLiteral("fuelFormPage"));
    km = shownNamed(page, QStringLiteral("Km atual do odometro"), "QQuickTextInput");
    QVERIFY(km);
    // The refuelling km must come after the trip's end, and the field may still show an older km,
    // so the larger of the two plus 15 is used.
    m_refuelKm = std::max(km->property("text").toString().toInt(), m_tripEndKm) + 15;
    STEP(type(page, QStringLiteral("Km atual do odometro"), QString::number(m_refuelKm)));
    // Clicking the photo field takes the fake camera's sample picture; hasPhoto confirms the form
    // received it.
    STEP(click(page, QStringLiteral("Foto do odometro")));
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(page, QStringLiteral("Foto do odometro"))->property("hasPhoto").toBool(), kWait);
    STEP(type(page, QStringLiteral("Litros abastecidos"), QStringLiteral("35,5")));
    STEP(type(page, QStringLiteral("Valor total R$"), QStringLiteral("189,90")));
    STEP(click(page, QStringLiteral("Registrar Abastecimento"), "QQuickAbstractButton"));
    // The Novo Abastecimento button appears after a successful save, so its appearance ends the
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(page, QStringLiteral("Novo Abastecimento"), "QQuickAbstractButton"), kWait);
    QCOMPARE(shownWithObjectName(page, QStringLiteral("successText"))->property("text").toString(),
             QStringLiteral("Abastecimento enviado com sucesso"));
    STEP(check(QStringLiteral("Abastecer > Registrado")));
}

// Marks a pending fuel record as entered in the municipality's system, then creates a vehicle.
void TestJourneys::adminJob()
{
    const QList<AppDestination> destinations = HomeShellState::destinationsFor(UserRole::admin);
    // Index 2 of the admin's destinations is the group that holds the Abastecimentos tab.
    STEP(showDestination(destinations.at(2)));
    QQuickItem* page = currentPage();
    STEP(click(shownWithObjectName(page, QStringLiteral("tabList")), QStringLiteral("Abastecimentos"), "QQuickAbstractButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownWithObjectName(page, QStringLiteral("fuelRecordsPage")), kWait);
    STEP(waitForStill(shownWithObjectName(page, QStringLiteral("tabPages"))));
    // A tile counts as pending when its card map marks it actionable; the first one shown, in tree
    // order, is taken.
    const auto firstPending = [page]() -> QQuickItem* {
        for (QQuickItem* item : shownItems(page)) {
            if (item->objectName().startsWith(QLatin1String("fuelRecordTile_"))
                && item->property("card").toMap().value(QStringLiteral("actionable")).toBool())
                return item;
        }
        return nullptr;
    };
    QQuickItem* pending = nullptr;
    // Retried until the list has loaded at least one pending tile.
    QTRY_VERIFY_WITH_TIMEOUT((pending = firstPending()), kWait);
    bool numbered = false;
    // The tile's key must be the record's numeric id; the ok flag fails the test otherwise.
    m_fuelRecordApproved = pending->property("key").toString().toInt(&numbered);
    QVERIFY(numbered);
    STEP(click(pending));
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(overlay(), QStringLiteral("Marcar como cadastrado"), "QQuickAbstractButton"), kWait);
    STEP(check(QStringLiteral("Operacao > Abastecimentos > detalhe")));
    STEP(click(overlay(), QStringLiteral("Marcar como cadastrado"), "QQuickAbstractButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(overlay(), QStringLiteral("Marcar como cadastrado")), kWait);
    // Escape closes the detail sheet, whose title Abastecimento then leaves the overlay.
    QTest::keyClick(m_app->window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(overlay(), QStringLiteral("Abastecimento")), kWait);

    // Index 1 of the admin's destinations is the fleet group with the Veiculos tab.
    STEP(showDestination(destinations.at(1)));
    page = currentPage();
    STEP(click(shownWithObjectName(page, QStringLiteral("tabList")), QStringLiteral("Veiculos"), "QQuickAbstractButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownWithObjectName(page, QStringLiteral("vehiclesPage")), kWait);
    STEP(waitForStill(shownWithObjectName(page, QStringLiteral("tabPages"))));
    STEP(click(page, QStringLiteral("Novo veiculo"), "QQuickAbstractButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(overlay(), QStringLiteral("Placa"), "QQuickTextInput"), kWait);
    STEP(check(QStringLiteral("Frota > Veiculos > Novo veiculo")));
    // run later looks on the server for this plate, with model Strada and km 1200.
    m_plateCreated = QStringLiteral("JRN4E21");
    STEP(type(overlay(), QStringLiteral("Placa"), m_plateCreated));
    STEP(type(overlay(), QStringLiteral("Marca"), QStringLiteral("Fiat")));
    STEP(type(overlay(), QStringLiteral("Modelo"), QStringLiteral("Strada")));
    STEP(type(overlay(), QStringLiteral("Ano"), QStringLiteral("2024")));
    STEP(type(overlay(), QStringLiteral("Secretaria"), QStringLiteral("Saude")));
    STEP(type(overlay(), QStringLiteral("Km atual"), QStringLiteral("1200")));
    STEP(click(overlay(), QStringLiteral("Criar"), "QQuickAbstractButton"));
    // The form closes only once the creation has gone through.
    QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(overlay(), QStringLiteral("Placa")), kWait);
}

// "Revisoes": the maintenance staff schedule a vehicle's maintenance and then complete a pending one
// with its checklist and rating.
void TestJourneys::maintenanceJob()
{
    // The maintenance role's first destination must be Revisoes.
    const AppDestination reviews = HomeShellState::destinationsFor(UserRole::maintenance).at(0);
    QCOMPARE(reviews.label(), QStringLiteral("Revisoes"));
    STEP(showDestination(reviews));
    QQuickItem* page = currentPage();
    QCOMPARE(page->objectName(), QStringLiteral("maintenancePage"));
    QObject* controller = page->property("controller").value<QObject*>();
    QVERIFY(controller);
    QSignalSpy said(controller, SIGNAL(message(QString)));
    // The controller's latest message, used in failure texts and in the result checks.
    const auto lastSaid = [&said] { return said.isEmpty() ? QStringLiteral("no message") : said.last().first().toString(); };
    // Read before acting, so each action can be checked as exactly one more.
    const int pendingBefore = controller->property("pendingCount").toInt();
    const int doneBefore = controller->property("doneCount").toInt();

    QQuickItem* schedule = shownWithObjectName(page, QStringLiteral("scheduleButton"));
    QVERIFY(schedule);
    STEP(click(schedule));
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(overlay(), QStringLiteral("Oficina"), "QQuickTextInput"), kWait);
    STEP(check(QStringLiteral("Agendar revisao")));
    STEP(type(overlay(), QStringLiteral("Oficina"), QStringLiteral("Oficina Jornada")));
    // Typed with a dot for thousands and a comma for decimals, the way the form expects.
    STEP(type(overlay(), QStringLiteral("Custo estimado (R$)"), QStringLiteral("1.250,00")));
    STEP(click(overlay(), QStringLiteral("Agendar"), "QQuickAbstractButton"));
    QTRY_VERIFY2_WITH_TIMEOUT(!shownNamed(overlay(), QStringLiteral("Oficina"), "QQuickTextInput"), qPrintable(lastSaid()), kWait);
    // Waits for the pending count to grow by exactly one after the dialog closes.
    QTRY_COMPARE_WITH_TIMEOUT(controller->property("pendingCount").toInt(), pendingBefore + 1, kWait);
    QCOMPARE(lastSaid(), QStringLiteral("Revisao agendada"));

    // Clicks the first Concluir revisao button shown in tree order, which belongs to some pending
    // maintenance, not necessarily the one just scheduled.
    STEP(click(page, QStringLiteral("Concluir revisao"), "QQuickAbstractButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownNamed(overlay(), QStringLiteral("Custo real (R$)"), "QQuickTextInput"), kWait);
    STEP(check(QStringLiteral("Concluir revisao")));
    STEP(type(overlay(), QStringLiteral("Custo real (R$)"), QStringLiteral("980,50")));
    STEP(click(overlay(), QStringLiteral("Freios conferidos"), "QQuickCheckBox"));
    // The rating buttons are named by their number of stars.
    STEP(click(overlay(), QStringLiteral("4 estrela(s)"), "QQuickAbstractButton"));
    STEP(click(overlay(), QStringLiteral("Concluir revisao"), "QQuickAbstractButton"));
    QTRY_VERIFY2_WITH_TIMEOUT(!shownNamed(overlay(), QStringLiteral("Custo real (R$)"), "QQuickTextInput"),
                              qPrintable(lastSaid()), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(controller->property("doneCount").toInt(), doneBefore + 1, kWait);
    QCOMPARE(lastSaid(), QStringLiteral("Revisao concluida"));
    STEP(check(QStringLiteral("Revisoes")));
}

// ---- Helpers -----------------------------------------------------------------------------------

void TestJourneys::check(const QString& where)
{
    // Only the accessibility gate checks; in the journey gate this returns at once.
    if (!m_walk)
        return;
    // A list may still be filling its rows in; a fault that stays is one.
    QString fault;
    // Retried until no fault is left or kWait runs out; the last fault found becomes the message.
    QTRY_VERIFY2_WITH_TIMEOUT((fault = accessibilityFault(root())).isEmpty(),
                              qPrintable(where + QStringLiteral(": ") + fault), kWait);
}

void TestJourneys::click(QQuickItem* item)
{
    QVERIFY(item);
    // The middle of the part the user sees: inside the window and every clipping parent, once the
    // layout has placed it.
    const auto visiblePart = [this, item]() {
        // Scrolls first, so the rectangle measured is the one after scrolling.
        bringIntoView(item);
        QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Clipped to the window, then to each clipping ancestor; an empty result means no part of
        // the item can be hit.
        shown &= QRectF(QPointF(0, 0), QSizeF(m_app->window->size()));
        for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
            if (parent->clip())
                shown &= parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
        }
        return shown;
    };
    // Clicked where it rests: while a sheet slides in or a list settles, the point computed for the
    // click can belong to a neighbour by the time the click lands. At rest means in the same place
    // across a few animation frames.
    QRectF shown;
    // Compares two measurements 40 ms apart; each retry scrolls and measures again.
    const auto atRest = [&] {
        const QRectF before = visiblePart();
        QTest::qWait(40);
        shown = visiblePart();
        // shown keeps the latest measurement, which the click then uses.
        return !shown.isEmpty() && shown == before;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(atRest(), qPrintable(describe(item) + QStringLiteral(" is out of sight or keeps moving")),
                              kWait);
    // Clicks the centre of the visible part rather than of the whole item, so a partly hidden item
    // is still hit.
    QTest::mouseClick(m_app->window, Qt::LeftButton, Qt::NoModifier, shown.center().toPoint());
}

void TestJourneys::click(QQuickItem* root, const QString& name, const char* type)
{
    QVERIFY2(root, qPrintable(QStringLiteral("nowhere to find ") + name));
    QQuickItem* item = nullptr;
    // The item may appear only later, after a load or an animation, and must then also become
    // enabled.
    QTRY_VERIFY2_WITH_TIMEOUT((item = shownNamed(root, name, type)), qPrintable(QStringLiteral("no ") + name), kWait);
    QTRY_VERIFY2_WITH_TIMEOUT(item->isEnabled(), qPrintable(name + QStringLiteral(" stays disabled")), kWait);
    STEP(click(item));
}

// Clicks into the field, selects what it holds and types over it.
void TestJourneys::type(QQuickItem* root, const QString& name, const QString& text)
{
    QQuickItem* field = nullptr;
    QTRY_VERIFY2_WITH_TIMEOUT((field = shownNamed(root, name, "QQuickTextInput")), qPrintable(QStringLiteral("no field ") + name),
                              kWait);
    STEP(click(field));
    // Keys go to the item with focus, so focus is confirmed before typing.
    QTRY_VERIFY2_WITH_TIMEOUT(field->hasActiveFocus(), qPrintable(name + QStringLiteral(" takes no focus")), kWait);
    // Ctrl+A selects the old text, so the first key replaces it.
    QTest::keyClick(m_app->window, Qt::Key_A, Qt::ControlModifier);
    // Qt 6.4 types whole strings into widgets only.
    for (const QChar c : text)
        QTest::keyClick(m_app->window, c.toLatin1());
    // The field must end up holding exactly the text, which shows no old text was left behind.
    QCOMPARE(field->property("text").toString(), text);
}

QQuickItem* TestJourneys::overlay() const
{
    // The popup overlay is a direct child of the window's content item; the result is null when
    // none is there.
    for (QQuickItem* child : root()->childItems()) {
        if (child->inherits("QQuickOverlay"))
            return child;
    }
    return nullptr;
}

HomeShellState* TestJourneys::shellState() const
{
    QQuickItem* item = shell();
    // The shell's controller property holds its HomeShellState; both are null while no shell is
    // shown, as on the sign-in page.
    return item ? item->property("controller").value<HomeShellState*>() : nullptr;
}

QQuickItem* TestJourneys::currentPage() const
{
    QQuickItem* item = shell();
    // The page the shell shows now, or null before the shell exists.
    return item ? item->property("currentPage").value<QQuickItem*>() : nullptr;
}

void TestJourneys::waitForStill(QQuickItem* stackView)
{
    QVERIFY(stackView);
    // busy is true while the stack view runs a transition.
    QTRY_VERIFY_WITH_TIMEOUT(!stackView->property("busy").toBool(), kWait);
}

Json TestJourneys::adminGet(const QString& path)
{
    // The admin client signs in once and is reused; its documents live under m_dir, apart from the
    // app's.
    if (!m_admin) {
        m_admin = std::make_unique<E2eClient>(m_server->baseUrl(), m_dir.path() + QStringLiteral("/admin"));
        const DemoAccount account = demoAccount(QStringLiteral("ADMIN"));
        runTask(m_admin->auth().login(account.email, account.password));
    }
    // Every server check in run reads through this single admin sign-in.
    return runTask(m_admin->api().get(path));
}

QTEST_MAIN(TestJourneys)
#include "journeys.moc"
