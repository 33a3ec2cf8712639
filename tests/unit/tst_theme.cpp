/*
 * Checks theme-mode text conversion, how ThemeState restores and saves the chosen mode through a
 * fake preferences store, icon-name lookup in the icon font, and the bundled fonts and colours of
 * AppTheme. The preferences fake records written values and can refuse writes. That refusal shows
 * the chosen mode still holds for the run even when it cannot be saved.
 */
#include "app_theme/app_theme.h"
#include "app_theme/icon_font.h"
#include "app_theme/theme_mode.h"
#include "app_theme/theme_state.h"
#include "fake_platform.h"

#include <QSignalSpy>
#include <QTest>

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only exact lowercase names match. Empty, differently cased, unknown or padded text falls
    // back to system.
    void modeFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << "light" << ThemeMode::light;
        QTest::newRow("dark") << "dark" << ThemeMode::dark;
        QTest::newRow("system") << "system" << ThemeMode::system;
        QTest::newRow("empty") << "" << ThemeMode::system;
        QTest::newRow("other case") << "Dark" << ThemeMode::system;
        QTest::newRow("unknown") << "blue" << ThemeMode::system;
        QTest::newRow("padded") << " light" << ThemeMode::system;
    }
    void modeFromText()
    {
        QFETCH(QString, text);
        QFETCH(ThemeMode, mode);
        QCOMPARE(themeModeFromText(text), mode);
    }

    void modeToTextRoundTrips_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("light") << ThemeMode::light << "light";
        QTest::newRow("dark") << ThemeMode::dark << "dark";
        QTest::newRow("system") << ThemeMode::system << "system";
    }
    // Converting each mode to text and back must give the same mode, so stored text always
    // restores.
    void modeToTextRoundTrips()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, text);
        QCOMPARE(themeModeToText(mode), text);
        QCOMPARE(themeModeFromText(themeModeToText(mode)), mode);
    }

    void restoreReadsTheStoredChoice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("mode");
        QTest::newRow("absent") << QVariant() << "system";
        QTest::newRow("dark") << QVariant(QStringLiteral("dark")) << "dark";
        QTest::newRow("light") << QVariant(QStringLiteral("light")) << "light";
        QTest::newRow("garbage") << QVariant(QStringLiteral("neon")) << "system";
    }
    // Absent or unrecognised stored values restore as system.
    void restoreReadsTheStoredChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, mode);
        FakePreferencesStore prefs;
        if (stored.isValid())
            prefs.values.insert(ThemeState::kThemeModeKey, stored);
        ThemeState state(&prefs);
        state.restore();
        QCOMPARE(state.modeText(), mode);
    }

    // Setting by text applies the mode, emits modeChanged once and writes the mode's text under
    // kThemeModeKey. Setting system writes "system" rather than clearing the key.
    void settingAModeAppliesAndStoresIt()
    {
        FakePreferencesStore prefs;
        ThemeState state(&prefs);
        QSignalSpy changed(&state, &ThemeState::modeChanged);
        state.setMode(QStringLiteral("dark"));
        QCOMPARE(state.mode(), ThemeMode::dark);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(prefs.values.value(ThemeState::kThemeModeKey).toString(), QStringLiteral("dark"));
        state.setMode(ThemeMode::system);
        QCOMPARE(prefs.values.value(ThemeState::kThemeModeKey).toString(), QStringLiteral("system"));
    }

    // With writes refused the state still switches modes, and nothing lands in the store.
    void aFailedWriteKeepsTheChoiceForTheRun()
    {
        FakePreferencesStore prefs;
        prefs.failWrites = true;
        ThemeState state(&prefs);
        state.setMode(ThemeMode::light);
        QCOMPARE(state.mode(), ThemeMode::light);
        QVERIFY(!prefs.values.contains(ThemeState::kThemeModeKey));
    }

    void iconNamesMapToTheirCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("code");
        QTest::newRow("car") << "directions_car" << 0xe531u;
        QTest::newRow("wrench") << "build" << 0xe869u;
        QTest::newRow("fuel pump") << "local_gas_station" << 0xe546u;
        QTest::newRow("first line") << "10k" << 0xe951u;
        QTest::newRow("last line") << "zoom_out_map" << 0xe56bu;
        QTest::newRow("unknown") << "no_such_icon" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    // A known name yields exactly one code point, compared through toUcs4 so that a character
    // outside the BMP would still count as one. Unknown or empty names give an empty string.
    void iconNamesMapToTheirCharacters()
    {
        QFETCH(QString, name);
        QFETCH(uint, code);
        const QString glyph = IconFont::glyph(name);
        if (code == 0) {
            QVERIFY(glyph.isEmpty());
        } else {
            QCOMPARE(glyph.toUcs4().size(), 1);
            QCOMPARE(uint(glyph.toUcs4().first()), code);
        }
    }

    // loadFonts runs first so the bundled fonts are registered before the theme is built. Colours
    // and fonts are then read by name through the meta-object property system.
    void bundledFontsLoad()
    {
        QVERIFY(AppTheme::loadFonts());
        AppTheme theme;
        QCOMPARE(theme.property("primary").value<QColor>(), QColor(0x0F4C81));
        QCOMPARE(theme.property("error").value<QColor>(), QColor(0xD32F2F));
        QCOMPARE(theme.property("surface").value<QColor>(), QColor(Qt::white));
        QCOMPARE(theme.property("onSurface").value<QColor>(), QColor(0x0D1B2E));
        QCOMPARE(theme.property("titleLarge").value<QFont>().family(), QStringLiteral("Inter"));
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
