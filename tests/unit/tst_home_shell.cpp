// Tests spell texts as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "data/sound_service.h"
#include "fake_audio_player.h"
#include "fixture_store.h"
#include "layout/home_shell_state.h"
#include "layout/groups/operations_page_state.h"
#include "badge_level.h"
#include "layout/outbox_state.h"
#include "layout/status_banner_state.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>

using namespace std::chrono_literals;

// Qt Test cases for the home shell, the status banner, the outbox sheet and the operations page.
// Each `_data` slot fills rows that the slot of the same name reads with QFETCH. The helpers below
// build users, trips and notifications with fixed ids, so each row only states the fields it
// varies.
class TestHomeShellState : public QObject
{
    Q_OBJECT

    QPointer<FakeAudioPlayer> m_player;
    // Counts calls to the sound player factory since the last init(). init() resets it to 0.
    int m_playersMade = 0;

    // Builds a user with id 1 and the given role. The driver id defaults to none, so such a user
    // can only match a trip by name.
    static AppUser user(UserRole role, const QString& name = QStringLiteral("Ana Souza"),
                        std::optional<int> driverId = std::nullopt)
    {
        return AppUser(1, name, QStringLiteral("ana@example.org"), role, driverId);
    }
    // Builds trip 7 with a fixed origin and destination. An active trip leaves endKm unset; a
    // finished one gets an end odometer.
    static Trip trip(const QString& driver, std::optional<int> driverId, bool active)
    {
        Trip::Data d;
        d.id = 7;
        d.driver = driver;
        d.driverId = driverId;
        d.origin = QStringLiteral("Garagem");
        d.destination = QStringLiteral("Prefeitura");
        // Setting endKm is what marks the trip as finished. The "finished trip" row relies on it
        // never matching, even when the driver id agrees.
        if (!active)
            d.endKm = 1200;
        return Trip(d);
    }
    // Builds a notification whose entity type and id may each be absent. routing() uses it to
    // check the static routeFor() rule on its own, before the shell applies it.
    static AppNotification notification(std::optional<QString> type, std::optional<int> id)
    {
        AppNotification::Data d;
        d.id = 1;
        d.title = QStringLiteral("Novo abastecimento");
        d.entityType = type;
        d.entityId = id;
        return AppNotification(d);
    }
    // A notification as the server sends it; type and entity id are left out when invalid.
    static QVariantMap notificationJson(int id, const QVariant& type, const QVariant& entityId)
    {
        // readAt is an invalid QVariant, the same null shape used for every entry in the unread
        // lists below.
        QVariantMap n{{"id", id}, {"title", "Novo abastecimento"}, {"message", ""}, {"readAt", QVariant()}};
        if (type.isValid())
            n.insert("entityType", type);
        if (entityId.isValid())
            n.insert("entityId", entityId);
        return n;
    }
    // Builds `count` notifications with ids 1..count and no entity, so none of them routes
    // anywhere. A count of 0 gives an empty list, and the list length is the unread count the
    // store reports.
    static QVariantList unread(int count)
    {
        QVariantList list;
        for (int i = 1; i <= count; ++i)
            list.append(notificationJson(i, QVariant(), QVariant()));
        return list;
    }
    // Keeps the destinations' order, so a QCOMPARE against a QStringList checks the order as well
    // as the labels.
    static QStringList labels(const QList<AppDestination>& list)
    {
        QStringList out;
        for (const auto& d : list)
            out << d.label();
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. The factory hands
    // SoundService a fresh FakeAudioPlayer and keeps a QPointer to it, which goes null once that
    // player is destroyed.
    void init()
    {
        m_playersMade = 0;
        SoundService::setPlayerFactory([this] {
            ++m_playersMade;
            m_player = new FakeAudioPlayer();
            return m_player.data();
        });
        // m_player is only set again when a sound is built. A row that plays nothing therefore
        // sees null, and the sound checks read that as zero wavs and zero files.
        m_player = nullptr; // the previous row's player is on its way out
    }

    // For each role: the navigation labels in order, and the role label that the subtitle ends
    // with.
    void destinationsPerRole_data()
    {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("roleLabel");
        QTest::newRow("admin") << UserRole::admin
                               << QStringList{"Painel", "Frota", "Operacao", "Manutencao", "Pessoas", "Mais"}
                               << "Administrador";
        QTest::newRow("driver") << UserRole::driver
                                << QStringList{"Abastecer", "Viagens", "Historico", "Reservas", "Perfil"}
                                << "Motorista";
        QTest::newRow("maintenance") << UserRole::maintenance << QStringList{"Revisoes", "Veiculos"}
                                     << "Manutencao";
    }
    void destinationsPerRole()
    {
        QFETCH(UserRole, role);
        QFETCH(QStringList, labels);
        QFETCH(QString, roleLabel);
        // Checks the static list first, then the same count through a state that has a user, so
        // both paths must agree.
        QCOMPARE(this->labels(HomeShellState::destinationsFor(role)), labels);
        HomeShellState state;
        state.setUser(user(role));
        QCOMPARE(state.destinationsForQml().size(), labels.size());
        // The subtitle is the first destination's label, then a middle dot (U+00B7) with a space
        // on each side, then the role label. For a driver this gives "Abastecer · Motorista".
        QCOMPARE(state.subtitle(), labels.first() + QStringLiteral(" \u00b7 ") + roleLabel);
    }

    // Admin has six destinations, so index 5 is kept. Maintenance has two, so switching user
    // resets the selection to 0.
    void selectionOutOfRangeResetsToFirst()
    {
        HomeShellState state;
        state.setUser(user(UserRole::admin));
        state.setSelectedIndex(5);
        QCOMPARE(state.selectedIndex(), 5);
        state.setUser(user(UserRole::maintenance)); // two destinations only
        QCOMPARE(state.selectedIndex(), 0);
        // Index 9 is past the two maintenance destinations, so the selection stays at 0.
        state.setSelectedIndex(9);
        QCOMPARE(state.selectedIndex(), 0);
    }

    // The role may be the lowercase member name or the server's uppercase text. An unknown role
    // falls back to admin. A missing driverId gives an invalid QVariant rather than 0.
    void userFromMap_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QVariant>("driverId");
        QTest::newRow("member name") << QVariantMap{{"name", "Rui"}, {"role", "driver"}, {"driverId", 4}}
                                     << UserRole::driver << QVariant(4);
        QTest::newRow("server text") << QVariantMap{{"name", "Rui"}, {"role", "MAINTENANCE"}}
                                     << UserRole::maintenance << QVariant();
        QTest::newRow("unknown reads as admin") << QVariantMap{{"name", "Rui"}, {"role", "boss"}}
                                                << UserRole::admin << QVariant();
    }
    void userFromMap()
    {
        QFETCH(QVariantMap, map);
        QFETCH(UserRole, role);
        QFETCH(QVariant, driverId);
        const AppUser u = HomeShellState::userFrom(map);
        QCOMPARE(u.role(), role);
        QCOMPARE(u.driverIdVariant(), driverId);
        // userFrom also accepts a QVariant that holds an AppUser, and it must give back an equal
        // user.
        QCOMPARE(HomeShellState::userFrom(QVariant::fromValue(u)), u);
    }

    // Width 920 is where wide() starts, checked on both sides by the admin rows. The header logout
    // shows for admin and maintenance only when narrow, and in none of these rows for a driver.
    void headerLogoutByRoleAndWidth_data()
    {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("headerLogout");
        QTest::newRow("admin 919") << UserRole::admin << 919 << false << true;
        QTest::newRow("admin 920") << UserRole::admin << 920 << true << false;
        QTest::newRow("maintenance 400") << UserRole::maintenance << 400 << false << true;
        QTest::newRow("driver 919") << UserRole::driver << 919 << false << false;
        QTest::newRow("driver 1280") << UserRole::driver << 1280 << true << false;
    }
    void headerLogoutByRoleAndWidth()
    {
        QFETCH(UserRole, role);
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(bool, headerLogout);
        HomeShellState state;
        state.setUser(user(role));
        state.setWindowWidth(width);
        QCOMPARE(state.wide(), wide);
        QCOMPARE(state.headerLogoutVisible(), headerLogout);
    }

    // The initial is the first non-blank character in upper case. An empty or all-blank name gives
    // "U".
    void initial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("name") << "ana souza" << "A";
        QTest::newRow("leading blanks") << "  joao" << "J";
        QTest::newRow("empty") << "" << "U";
        QTest::newRow("blank") << "   " << "U";
    }
    void initial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(AppUser::initialOf(name), initial);
    }

    void activeTripMatch_data()
    {
        QTest::addColumn<Trip>("trip");
        QTest::addColumn<AppUser>("user");
        QTest::addColumn<bool>("matches");
        const AppUser withId = user(UserRole::driver, QStringLiteral("Ana Souza"), 12);
        const AppUser withoutId = user(UserRole::driver, QStringLiteral("Ana Souza"));
        // The ids agree, so the trip matches even though the names differ.
        QTest::newRow("same driver id") << trip(QStringLiteral("Outra Pessoa"), 12, true) << withId << true;
        // With no trip id, the names are compared after trimming and ignoring case.
        QTest::newRow("name, other case and blanks")
            << trip(QStringLiteral("  ANA souza "), std::nullopt, true) << withoutId << true;
        // Two driver ids decide alone: a namesake's trip is not the user's.
        QTest::newRow("name when the ids differ") << trip(QStringLiteral("ana souza"), 99, true) << withId << false;
        // A trip without an id falls back to the name, even when the user has a driver id.
        QTest::newRow("id-less trip by name") << trip(QStringLiteral("Ana Souza"), std::nullopt, true) << withId << true;
        // A blank trip name and an empty user name must not count as a match, even though both are
        // empty once trimmed.
        QTest::newRow("blank names are nobody's")
            << trip(QStringLiteral(" "), std::nullopt, true) << user(UserRole::driver, QString()) << false;
        QTest::newRow("other driver") << trip(QStringLiteral("Bruno Lima"), 99, true) << withId << false;
        QTest::newRow("finished trip") << trip(QStringLiteral("Ana Souza"), 12, false) << withId << false;
        // Only the outer blanks are trimmed. A double space inside the name makes it a different
        // name.
        QTest::newRow("inner blanks still count") << trip(QStringLiteral("Ana  Souza"), std::nullopt, true)
                                                  << withoutId << false;
    }
    void activeTripMatch()
    {
        QFETCH(Trip, trip);
        QFETCH(AppUser, user);
        QFETCH(bool, matches);
        QCOMPARE(HomeShellState::isCurrentDriverActiveTrip(trip, user), matches);
    }

    // The first trip belongs to someone else. The second matches by name despite its trailing
    // blank and case, because this user has no driver id.
    void activeTripOnlyForDrivers()
    {
        const QList<Trip> trips{trip(QStringLiteral("Bruno"), 3, true), trip(QStringLiteral("ana souza "), 4, true)};
        const auto found = HomeShellState::activeTripFor(trips, user(UserRole::driver));
        QVERIFY(found);
        QCOMPARE(found->driverId(), 4);
        // The text has the form "Viagem em andamento: <origin> -> <destination>".
        QCOMPARE(HomeShellState::activeTripTextFor(*found),
                 QStringLiteral("Viagem em andamento: Garagem -> Prefeitura"));
        // A non-driver gets no active trip, even though the same list holds a matching trip.
        QVERIFY(!HomeShellState::activeTripFor(trips, user(UserRole::admin)));
    }

    // Only an admin routes, and only when the type is FUEL_RECORD or TRIP and an id is present.
    // Every other combination gives None.
    void routing_data()
    {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<int>("kind");
        const int none = int(HomeShellState::RouteKind::None);
        const int fuel = int(HomeShellState::RouteKind::FuelRecord);
        const int trip = int(HomeShellState::RouteKind::Trip);
        QTest::newRow("admin fuel record") << UserRole::admin << QVariant("FUEL_RECORD") << QVariant(31) << fuel;
        QTest::newRow("admin trip") << UserRole::admin << QVariant("TRIP") << QVariant(8) << trip;
        QTest::newRow("admin fuel without id") << UserRole::admin << QVariant("FUEL_RECORD") << QVariant() << none;
        QTest::newRow("admin other type") << UserRole::admin << QVariant("VEHICLE") << QVariant(3) << none;
        QTest::newRow("admin no type") << UserRole::admin << QVariant() << QVariant(3) << none;
        QTest::newRow("driver fuel") << UserRole::driver << QVariant("FUEL_RECORD") << QVariant(31) << none;
        QTest::newRow("maintenance trip") << UserRole::maintenance << QVariant("TRIP") << QVariant(8) << none;
    }
    void routing()
    {
        QFETCH(UserRole, role);
        QFETCH(QVariant, type);
        QFETCH(QVariant, id);
        QFETCH(int, kind);
        // An invalid QVariant becomes nullopt, so the "no type" and "without id" rows build a
        // notification without that field.
        const auto n = notification(type.isValid() ? std::optional<QString>(type.toString()) : std::nullopt,
                                    id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt);
        const auto route = HomeShellState::routeFor(role, n);
        QCOMPARE(int(route.kind), kind);

        // Applied by the shell: routed taps mark all read and open the operations page afresh.
        FixtureStore fx;
        // The store's unread list holds the same notification as JSON, so tap index 0 hits it.
        fx.answer("GET", "/api/notifications/unread", 200, QVariantList{notificationJson(1, type, id)});
        fx.start(role);
        HomeShellState state;
        state.setUser(user(role));
        state.setStore(fx.store());
        // Starting on destination 1 lets the test tell an ignored tap, which stays at 1, from a
        // routed one, which moves to Operations at admin index 2.
        state.setSelectedIndex(1);
        QSignalSpy pageKeys(&state, &HomeShellState::pageKeyChanged);
        // Opening the sheet takes the copy that the taps index into (see
        // sheetShowsTheCopyTakenAtOpening).
        state.openNotifications();
        state.handleNotificationTap(0);
        // A routed tap marks everything read in both store and shell, selects Operations, emits
        // pageKeyChanged once and stores only the id of its kind. An unrouted tap changes none of
        // these.
        const bool routed = kind != int(HomeShellState::RouteKind::None);
        QCOMPARE(fx.store()->unreadCount(), routed ? 0 : 1);
        QCOMPARE(state.selectedIndex(), routed ? 2 : 1);
        QCOMPARE(state.selectedDestination(), routed ? int(Destination::Operations) : int(HomeShellState::destinationsFor(role)[1].id()));
        QCOMPARE(pageKeys.count(), routed ? 1 : 0);
        QCOMPARE(state.lastUnreadCount(), routed ? 0 : 1);
        QCOMPARE(state.pendingFuelRecordId(), kind == int(HomeShellState::RouteKind::FuelRecord) ? QVariant(31) : QVariant());
        QCOMPARE(state.pendingTripId(), kind == int(HomeShellState::RouteKind::Trip) ? QVariant(8) : QVariant());
    }

    void routingAgainRebuildsTheOperationsPage()
    {
        // A "TRIP" tap while the operations page is already shown still gives a new page identity,
        // and the new pending id replaces the other one.
        FixtureStore fx;
        fx.answer("GET", "/api/notifications/unread", 200,
                  QVariantList{notificationJson(1, "FUEL_RECORD", 5), notificationJson(2, "TRIP", 6)});
        fx.start(UserRole::admin);
        HomeShellState state;
        state.setUser(user(UserRole::admin));
        state.setStore(fx.store());
        state.openNotifications();
        state.handleNotificationTap(0);
        // Kept so the second routing can be shown to give a different page key.
        const QString first = state.pageKey();
        QSignalSpy pageKeys(&state, &HomeShellState::pageKeyChanged);
        state.handleNotificationTap(1);
        QCOMPARE(pageKeys.count(), 1);
        QVERIFY(state.pageKey() != first);
        QCOMPARE(state.pendingTripId(), QVariant(6));
        QCOMPARE(state.pendingFuelRecordId(), QVariant());
        // Clearing changes the stored value without a redraw.
        QSignalSpy routed(&state, &HomeShellState::routed);
        // clearPendingTripId must not emit routed, or the page would be rebuilt again.
        state.clearPendingTripId();
        QCOMPARE(state.pendingTripId(), QVariant());
        QCOMPARE(routed.count(), 0);
    }

    // The sheet lists what was unread when it opened. A later refresh that empties the store's
    // list must not shrink it.
    void sheetShowsTheCopyTakenAtOpening()
    {
        FixtureStore fx;
        fx.answer("GET", "/api/notifications/unread", 200, QVariantList{notificationJson(1, "TRIP", 6)});
        fx.start(UserRole::admin);
        HomeShellState state;
        state.setUser(user(UserRole::admin));
        state.setStore(fx.store());
        state.openNotifications();
        fx.answer("GET", "/api/notifications/unread", 200, QVariantList());
        // Runs a refresh with the new empty answer, so the store's list drops to zero while the
        // sheet's copy keeps its one entry.
        runTask(fx.store()->refreshOperations(UserRole::admin));
        QCOMPARE(fx.store()->notifications().size(), 0);
        QCOMPARE(state.sheetNotifications().size(), 1);
        // The tap reads from the sheet's copy, so the trip id still arrives even though the store
        // no longer has the notification.
        state.handleNotificationTap(0);
        QCOMPARE(state.pendingTripId(), QVariant(6));
        state.handleNotificationTap(7); // out of range: nothing
    }

    // No user is set, yet setStore alone picks up the store's count of 4. markAllRead must zero
    // both the store and the shell's remembered count.
    void markAllReadForgetsTheCount()
    {
        FixtureStore fx;
        fx.answer("GET", "/api/notifications/unread", 200, unread(4));
        fx.start(UserRole::admin);
        HomeShellState state;
        state.setStore(fx.store());
        QCOMPARE(state.lastUnreadCount(), 4);
        state.markAllRead();
        QCOMPARE(fx.store()->unreadCount(), 0);
        QCOMPARE(state.lastUnreadCount(), 0);
    }

    // Each vehicle's next service is at lastMaintenanceKm + interval = 40000 + d, so d is the km
    // left. Example: d = 1500 puts the service at 41500, which is 1500 km away, and the warning
    // cue plays. When the count rises, one cue plays: an overdue vehicle gives a file, a vehicle
    // inside kWarningKm gives the warning wav, and otherwise the fuel wav plays. A falling or
    // unchanged count plays nothing.
    void newUnreadPlaysOneSound_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QList<int>>("distances");
        QTest::addColumn<int>("wavs");
        QTest::addColumn<int>("files");
        QTest::newRow("two arrive together: one fuel cue") << 0 << 2 << QList<int>{9000} << 1 << 0;
        QTest::newRow("overdue beats warning") << 1 << 2 << QList<int>{800, 0} << 0 << 1;
        QTest::newRow("1500 km warns") << 0 << 1 << QList<int>{1500} << 1 << 0;
        QTest::newRow("count went down: silent") << 3 << 1 << QList<int>{0} << 0 << 0;
        QTest::newRow("unchanged: silent") << 2 << 2 << QList<int>{0} << 0 << 0;
    }
    void newUnreadPlaysOneSound()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QList<int>, distances);
        QFETCH(int, wavs);
        QFETCH(int, files);
        FixtureStore fx;
        QVariantList vehicles;
        for (int d : distances)
            vehicles.append(QVariantMap{{"id", vehicles.size() + 1}, {"plate", QStringLiteral("ABC%1D23").arg(vehicles.size())},
                                        {"currentKm", 40000}, {"lastMaintenanceKm", 30000 + d},
                                        {"maintenanceIntervalKm", 10000}});
        fx.answer("GET", "/api/vehicles", 200, vehicles);
        // This first answer is loaded by start() before the shell attaches, so `before` is the
        // baseline. Only the later `after` answer is compared against it.
        fx.answer("GET", "/api/notifications/unread", 200, unread(before));
        fx.start(UserRole::driver);
        HomeShellState state;
        state.setUser(user(UserRole::driver));
        state.setStore(fx.store());
        fx.answer("GET", "/api/notifications/unread", 200, unread(after));
        runTask(fx.store()->refreshOperations(UserRole::driver));
        runTask(fx.store()->refreshOperations(UserRole::driver)); // the same answer again plays nothing more
        QCOMPARE(state.lastUnreadCount(), after);
        QCOMPARE(state.unreadCount(), after);
        // A null player means the factory was never called, which counts as no sound.
        QCOMPARE(m_player ? m_player->wavs.size() : 0, wavs);
        QCOMPARE(m_player ? m_player->files.size() : 0, files);
        if (wavs) {
            const QByteArray first = m_player->wavs.first();
            // In a canonical 44-byte WAV header, bytes 40 to 43 hold the little-endian data
            // length. That length tells the two tones apart.
            const quint32 dataBytes = qFromLittleEndian<quint32>(first.constData() + 40);
            // 880 Hz / 80 ms opens the fuel cue, 660 Hz / 150 ms the warning.
            QCOMPARE(dataBytes, distances.first() > SoundService::kWarningKm ? 3528u : 6616u);
        }
    }

    // The three ways a new unread batch can reach the shell.
    void alertCueWaitsForTheVehicles_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::newRow("sign-in") << "sign-in";
        QTest::newRow("poll") << "poll";
        QTest::newRow("refresh") << "refresh";
    }
    void alertCueWaitsForTheVehicles()
    {
        // The notifications answer before the vehicles, whose new answer is past its maintenance
        // mark: the cue must come from that answer.
        QFETCH(QString, batch);
        // One vehicle last serviced at 39000 with a 10000 interval, so its service is due at
        // 49000. At 40000 it is 9000 km short; at 50000 it is 1000 km past.
        const auto fleet = [](int currentKm) {
            return QVariantList{QVariantMap{{"id", 1}, {"plate", "ABC1D23"}, {"currentKm", currentKm},
                                            {"lastMaintenanceKm", 39000}, {"maintenanceIntervalKm", 10000}}};
        };
        FixtureStore fx;
        // Delaying the vehicles makes the notifications land first. A cue chosen at that moment
        // would use stale mileage.
        fx.server().setDelay("GET", "/api/vehicles", 150ms);
        // A 20 ms poll makes the store fetch again by itself in the "poll" row. One hour keeps
        // polling out of the other rows.
        fx.store()->setPollInterval(batch == "poll" ? 20ms : 1h);
        HomeShellState state;
        state.setUser(user(UserRole::admin));
        // For sign-in the shell attaches before start(), so the first load is itself the new
        // batch. The other rows first load a fleet that is not yet due, then queue the overdue
        // answer.
        if (batch == "sign-in") {
            fx.answer("GET", "/api/vehicles", 200, fleet(50000));
            fx.answer("GET", "/api/notifications/unread", 200, unread(1));
            state.setStore(fx.store());
            fx.start(UserRole::admin);
        } else {
            fx.answer("GET", "/api/vehicles", 200, fleet(40000)); // 9000 km to go
            fx.start(UserRole::admin);
            state.setStore(fx.store());
            fx.answer("GET", "/api/vehicles", 200, fleet(50000));
            fx.answer("GET", "/api/notifications/unread", 200, unread(1));
            if (batch == "refresh")
                runTask(fx.store()->refreshOperations(UserRole::admin));
        }
        // QTRY waits out the delayed vehicles. Exactly one overdue file and no wav proves the cue
        // came from the new mileage, not the stale 9000 km reading.
        QTRY_VERIFY(m_player && m_player->wavs.size() + m_player->files.size() > 0);
        QCOMPARE(m_player->files.size(), 1);
        QCOMPARE(m_player->wavs.size(), 0);
        // Confirms that the delayed vehicle answer was applied before the cue was judged.
        QCOMPARE(fx.store()->vehicles().first().currentKm(), 50000);
        QCOMPARE(state.lastUnreadCount(), 1);
    }

    void firstConnectivityDecisionShows_data()
    {
        QTest::addColumn<bool>("hasInterface");
        QTest::newRow("probe fails") << true;
        QTest::newRow("no interface") << false;
    }
    void firstConnectivityDecisionShows()
    {
        // The shell is built before the monitor's first decision, which comes without `changed`.
        QFETCH(bool, hasInterface);
        FakeNetworkInterfaceReport report;
        if (!hasInterface)
            report.kinds = {};
        FakeHostResolver resolver;
        // With no addresses to return, the reachability probe fails, so both rows expect offline.
        resolver.answer = std::nullopt;
        FakeClock clock;
        ConnectivityService connectivity(&report, &resolver, &clock, QStringLiteral("probe.test"));
        HomeShellState state;
        state.setConnectivity(&connectivity);
        // Before the monitor's first decision the shell reports online.
        QVERIFY(state.online());
        QSignalSpy online(&state, &HomeShellState::onlineChanged);
        // The first decision must still reach the shell, flipping it to offline with exactly one
        // onlineChanged.
        runTask(connectivity.init());
        QVERIFY(!state.online());
        QCOMPARE(online.count(), 1);

        // A later change arrives by both signals and is taken once.
        clock.advance(60000);
        resolver.answer = QList<QHostAddress>{QHostAddress(QStringLiteral("192.0.2.1"))};
        report.report({InterfaceKind::WiFi});
        QTRY_VERIFY(state.online());
        // A count of 2 means the later change produced one more emission, not two.
        QCOMPARE(online.count(), 2);
    }

    // The trip list arrives with the driver nested as an object with a name. Read into records, it
    // matches the signed-in driver by trimmed, case-folded name, and IN_PROGRESS counts as active.
    void serverTripsReadAsRecords()
    {
        FixtureStore fx;
        // The server's shape: the driver as a nested object.
        fx.answer("GET", "/api/trips", 200,
                  QVariantList{QVariantMap{{"id", 3}, {"driver", QVariantMap{{"name", " ana SOUZA"}}}, {"origin", "Centro"},
                                           {"destination", "Hospital"}, {"startKm", 100}, {"status", "IN_PROGRESS"}}});
        fx.start(UserRole::driver);
        HomeShellState state;
        state.setUser(user(UserRole::driver));
        state.setStore(fx.store());
        QVERIFY(state.hasActiveTrip());
        QCOMPARE(state.activeTripText(), QStringLiteral("Viagem em andamento: Centro -> Hospital"));
    }

    // ---- status banner ---------------------------------------------------------------------

    void banner_data()
    {
        // steps: "online,pending[,failed]" applied in order, starting from online with nothing pending
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = StatusBannerState::Kind;
        // Offline outranks everything. Refused records outrank waiting ones. Waiting records show
        // while online. Connected appears after a return online with nothing waiting. With no
        // steps the banner stays None with empty text.
        QTest::newRow("online, nothing") << QStringList{} << int(K::None) << "";
        QTest::newRow("offline") << QStringList{"0,0"} << int(K::Offline) << "Sem conexao com a internet";
        QTest::newRow("offline with pending") << QStringList{"0,2"} << int(K::Offline) << "Sem conexao com a internet";
        QTest::newRow("back online, nothing pending") << QStringList{"0,0", "1,0"} << int(K::Connected) << "Conectado";
        QTest::newRow("back online with 3 pending") << QStringList{"0,3", "1,3"} << int(K::Pending)
                                                    << "3 registro(s) para sincronizar";
        // After an offline spell, reaching 0 waiting while online shows Connected again. The
        // "refused one discarded" row never went offline and ends at None.
        QTest::newRow("synchronised to 0") << QStringList{"0,3", "1,3", "1,0"} << int(K::Connected) << "Conectado";
        QTest::newRow("pending appears online") << QStringList{"1,1"} << int(K::Pending)
                                                << "1 registro(s) para sincronizar";
        QTest::newRow("pending drops but not to 0") << QStringList{"1,3", "1,1"} << int(K::Pending)
                                                    << "1 registro(s) para sincronizar";
        // Emptying the queue while still offline keeps the Offline banner.
        QTest::newRow("offline queue emptied while offline") << QStringList{"0,2", "0,0"} << int(K::Offline)
                                                             << "Sem conexao com a internet";
        QTest::newRow("refused records") << QStringList{"1,0,2"} << int(K::Failed)
                                         << "2 registro(s) com falha no envio";
        QTest::newRow("refused come before waiting") << QStringList{"1,3,1"} << int(K::Failed)
                                                     << "1 registro(s) com falha no envio";
        // Once the last waiting record becomes refused, the banner moves from Pending to Failed.
        QTest::newRow("last waiting one refused") << QStringList{"1,1,0", "1,0,1"} << int(K::Failed)
                                                  << "1 registro(s) com falha no envio";
        QTest::newRow("offline with refused") << QStringList{"0,0,1"} << int(K::Offline) << "Sem conexao com a internet";
        QTest::newRow("refused one discarded") << QStringList{"1,0,1", "1,0,0"} << int(K::None) << "";
    }
    // Each step sets online, then pending, then failed. A step with only two parts sets failed to
    // 0.
    void banner()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, kind);
        QFETCH(QString, text);
        StatusBannerState banner;
        for (const QString& step : steps) {
            const auto parts = step.split(QLatin1Char(','));
            banner.setOnline(parts[0] == QLatin1String("1"));
            banner.setPendingCount(parts[1].toInt());
            banner.setFailedCount(parts.size() > 2 ? parts[2].toInt() : 0);
        }
        QCOMPARE(int(banner.kind()), kind);
        QCOMPARE(banner.text(), text);
    }

    // The banner opens the outbox only when the user has waiting or refused records of their own.
    // The sync action shows only while online with waiting records. Other users' records alone
    // open nothing.
    void bannerLeadsToTheOutbox_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("syncAction");
        QTest::newRow("nothing") << true << 0 << 0 << 0 << false << false;
        QTest::newRow("waiting") << true << 2 << 0 << 0 << true << true;
        QTest::newRow("waiting, offline") << false << 2 << 0 << 0 << true << false;
        QTest::newRow("refused only") << true << 0 << 1 << 0 << true << false;
        QTest::newRow("refused and waiting") << true << 1 << 1 << 0 << true << true;
        QTest::newRow("other users' only") << true << 0 << 0 << 3 << false << false;
    }
    void bannerLeadsToTheOutbox()
    {
        QFETCH(bool, online);
        QFETCH(int, pending);
        QFETCH(int, failed);
        QFETCH(int, others);
        QFETCH(bool, opens);
        QFETCH(bool, syncAction);
        StatusBannerState banner;
        banner.setOnline(online);
        banner.setPendingCount(pending);
        banner.setFailedCount(failed);
        banner.setOtherUsersCount(others);
        QCOMPARE(banner.opensOutbox(), opens);
        QCOMPARE(banner.syncActionVisible(), syncAction);
    }

    // ---- outbox sheet ------------------------------------------------------------------------

    static QVariantMap queuedFuel(const QString& clientId, const QString& plate, double liters,
                                  const QVariant& failure = {})
    {
        // clientId is the key that retry and discard use. A failure message also adds failedAt,
        // which makes the row a refused one.
        QVariantMap item{{"plate", plate},          {"driverId", 3},       {"driverName", "Ana"},
                         {"liters", liters},        {"total", 250.0},      {"odometerKm", 12000},
                         {"fuelType", "GASOLINA"},  {"savedAt", "2026-12-15T10:20:00"},
                         {"invoiceFileUrl", QVariant()}, {"odometerPhotoUrl", QVariant()},
                         {"localInvoicePath", QVariant()}, {"localOdometerPath", QVariant()},
                         {"clientId", clientId}};
        if (failure.isValid()) {
            item.insert("failedAt", "2026-12-15T11:00:00");
            item.insert("failure", failure);
        }
        return item;
    }

    // The stored queue is seeded with two fuel records: "a" still waiting, "b" refused by the
    // server.
    void outboxRows()
    {
        FixtureStore fx;
        fx.setPreferenceValues({{"veloma_offline_fuel",
                                 QVariantList{queuedFuel("a", "ABC1D23", 35.5),
                                              queuedFuel("b", "QWE4R56", 40.0, "Esta nota fiscal ja foi registrada")}}});
        fx.start(UserRole::driver);
        OutboxState outbox;
        outbox.setStore(fx.store());
        QCOMPARE(outbox.count(), 2);
        RecordListModel* rows = outbox.rows();
        // Looks a role up by its name. An unknown name gives key -1, and so an invalid QVariant.
        const auto value = [&](int row, const QByteArray& role) {
            return rows->data(rows->index(row), rows->roleNames().key(role, -1));
        };
        // Liters print without trailing zeros: 35.5 stays "35.5" and 40.0 becomes "40".
        QCOMPARE(value(0, "description").toString(), QStringLiteral("Abastecimento ABC1D23 - 35.5 L"));
        QCOMPARE(value(0, "stateLabel").toString(), QStringLiteral("aguardando"));
        QCOMPARE(value(0, "madeAtText").toString(), QStringLiteral("15/12 10:20"));
        QCOMPARE(value(0, "failure").toString(), QString());
        // A waiting record offers no retry. Only the refused row below does.
        QCOMPARE(value(0, "canRetry").toBool(), false);
        QCOMPARE(value(1, "description").toString(), QStringLiteral("Abastecimento QWE4R56 - 40 L"));
        QCOMPARE(value(1, "stateLabel").toString(), QStringLiteral("falhou"));
        QCOMPARE(value(1, "badgeLevel").toInt(), int(BadgeLevel::Danger));
        QCOMPARE(value(1, "failure").toString(), QStringLiteral("Esta nota fiscal ja foi registrada"));
        QCOMPARE(value(1, "canRetry").toBool(), true);
        QCOMPARE(value(1, "canDiscard").toBool(), true);

        // The shell counts the refused one apart.
        HomeShellState state;
        state.setUser(user(UserRole::driver));
        state.setStore(fx.store());
        // The refused record is counted apart from the waiting one, so each count is 1.
        QCOMPARE(state.pendingSyncCount(), 1);
        QCOMPARE(state.failedSyncCount(), 1);

        // Discarding removes its row; the other row is the same row, not a new list.
        QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        // Discard finishes asynchronously, so the count is polled with QTRY.
        outbox.discard("b");
        QTRY_COMPARE(outbox.count(), 1);
        QVERIFY(!outbox.busy());
        QCOMPARE(value(0, "clientId").toString(), QStringLiteral("a"));
        QCOMPARE(outbox.errorText(), QString());
        QCOMPARE(state.failedSyncCount(), 0);

        // "b" is already gone, so retrying it fails with the error text below, and no further row
        // changes happen.
        outbox.retry("b");
        QTRY_VERIFY(!outbox.busy());
        QCOMPARE(outbox.errorText(), QStringLiteral("Erro ao reenviar: Este registro nao esta mais na fila de envio."));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removed.count(), 1);
    }

    // Other users' records alone give OtherUsers. The user's own waiting records take over the
    // text, and going offline outranks both.
    void bannerNamesOtherUsersWork()
    {
        StatusBannerState banner;
        banner.setOtherUsersCount(2);
        QCOMPARE(banner.kind(), StatusBannerState::Kind::OtherUsers);
        QCOMPARE(banner.text(), QStringLiteral("2 registro(s) de outro usuario aguardando"));
        // The user's own work and the connection come first.
        banner.setPendingCount(1);
        QCOMPARE(banner.text(), QStringLiteral("1 registro(s) para sincronizar"));
        banner.setOnline(false);
        QCOMPARE(banner.kind(), StatusBannerState::Kind::Offline);
    }

    // After a return online the banner shows Connected for the flash duration (20 here), then goes
    // back to None with empty text.
    void connectedFlashEnds()
    {
        StatusBannerState banner;
        banner.setFlashDuration(20);
        banner.setOnline(false);
        banner.setOnline(true);
        QCOMPARE(banner.kind(), StatusBannerState::Kind::Connected);
        QTRY_COMPARE(banner.kind(), StatusBannerState::Kind::None);
        QCOMPARE(banner.text(), QString());
    }

    // The banner is deleted while its flash switch-off is still pending. The wait lets that moment
    // pass.
    void flashTimerDiesWithTheBanner()
    {
        auto* banner = new StatusBannerState;
        banner->setFlashDuration(10);
        banner->setOnline(false);
        banner->setOnline(true);
        delete banner;
        QTest::qWait(30); // the switch-off must not touch the deleted banner (caught by ASan)
    }

    // ---- operations page ---------------------------------------------------------------------

    void operationsInitialTab_data()
    {
        QTest::addColumn<QVariant>("fuel");
        QTest::addColumn<QVariant>("trip");
        QTest::addColumn<int>("tab");
        QTest::newRow("nothing pending") << QVariant() << QVariant() << int(GroupTab::FuelRecords);
        QTest::newRow("fuel record") << QVariant(4) << QVariant() << int(GroupTab::FuelRecords);
        QTest::newRow("trip") << QVariant() << QVariant(9) << int(GroupTab::Trips);
        QTest::newRow("both: fuel records") << QVariant(4) << QVariant(9) << int(GroupTab::FuelRecords);
        QTest::newRow("trip id 0 is an id") << QVariant() << QVariant(0) << int(GroupTab::Trips);
    }
    // classBegin and componentComplete follow the QML creation order. The pending ids are set
    // between them, and the tab is chosen from them at completion. A fuel record wins over a trip,
    // and trip id 0 counts as set, because validity decides, not the value.
    void operationsInitialTab()
    {
        QFETCH(QVariant, fuel);
        QFETCH(QVariant, trip);
        QFETCH(int, tab);
        OperationsPageState state;
        state.classBegin();
        state.setPendingFuelRecordId(fuel);
        state.setPendingTripId(trip);
        state.componentComplete();
        QCOMPARE(state.currentTab(), tab);
        // Chosen once: clearing the pending id afterwards keeps the tab.
        state.setPendingTripId(QVariant());
        QCOMPARE(state.currentTab(), tab);
    }
};

// Generates main(), which runs every private slot. The .moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestHomeShellState)
#include "tst_home_shell.moc"
