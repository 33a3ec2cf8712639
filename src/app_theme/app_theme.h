#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The one visual theme of the application: named colours, the colour roles derived from the brand
// blue, the Inter type scale and the defaults of the standard components. The same theme serves the
// light, dark and system modes. QML reads it as the singleton Theme; C++ uses the constants.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    // Named colours
    Q_PROPERTY(QColor brandBlue MEMBER m_brandBlue CONSTANT)
    Q_PROPERTY(QColor brightBlue MEMBER m_brightBlue CONSTANT)
    Q_PROPERTY(QColor green MEMBER m_green CONSTANT)
    Q_PROPERTY(QColor ink MEMBER m_ink CONSTANT)
    Q_PROPERTY(QColor muted MEMBER m_muted CONSTANT)
    Q_PROPERTY(QColor faint MEMBER m_faint CONSTANT)
    Q_PROPERTY(QColor red MEMBER m_red CONSTANT)
    Q_PROPERTY(QColor line MEMBER m_line CONSTANT)
    Q_PROPERTY(QColor fieldLine MEMBER m_fieldLine CONSTANT)
    Q_PROPERTY(QColor outline MEMBER m_outline CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER m_fieldFill CONSTANT)
    Q_PROPERTY(QColor page MEMBER m_page CONSTANT)
    Q_PROPERTY(QColor selection MEMBER m_selection CONSTANT)
    Q_PROPERTY(QColor chip MEMBER m_chip CONSTANT)
    Q_PROPERTY(QColor white MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor brandGreen MEMBER m_brandGreen CONSTANT)
    Q_PROPERTY(QColor darkGreen MEMBER m_darkGreen CONSTANT)
    Q_PROPERTY(QColor lightGreen MEMBER m_lightGreen CONSTANT)

    // Colour roles
    Q_PROPERTY(QColor primary MEMBER m_brandBlue CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER m_primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER m_onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER m_brightBlue CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER m_secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER m_onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER m_green CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER m_tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER m_onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER m_red CONSTANT)
    Q_PROPERTY(QColor onError MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER m_errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER m_onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER m_ink CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER m_onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER m_outlineVariant CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER m_surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER m_surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER m_surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER m_surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER m_surfaceContainerHighest CONSTANT)

    // Type scale (colour per style: ink, except bodyMedium and bodySmall in muted)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QFont displayLarge MEMBER m_displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium MEMBER m_displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall MEMBER m_displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineLarge MEMBER m_headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium MEMBER m_headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall MEMBER m_headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge MEMBER m_titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium MEMBER m_titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall MEMBER m_titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge MEMBER m_bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium MEMBER m_bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall MEMBER m_bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge MEMBER m_labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium MEMBER m_labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall MEMBER m_labelSmall CONSTANT)

    // Component defaults
    Q_PROPERTY(int buttonHeight MEMBER m_buttonHeight CONSTANT)
    Q_PROPERTY(int buttonMinWidth MEMBER m_buttonMinWidth CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER m_buttonRadius CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER m_cardRadius CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER m_fieldRadius CONSTANT)
    Q_PROPERTY(int fieldPadding MEMBER m_fieldPadding CONSTANT)
    Q_PROPERTY(int chipRadius MEMBER m_chipRadius CONSTANT)
    Q_PROPERTY(int listRowRadius MEMBER m_listRowRadius CONSTANT)
    Q_PROPERTY(int navigationBarHeight MEMBER m_navigationBarHeight CONSTANT)
    Q_PROPERTY(int navigationRadius MEMBER m_navigationRadius CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER m_dialogRadius CONSTANT)
    Q_PROPERTY(int snackBarRadius MEMBER m_snackBarRadius CONSTANT)
    Q_PROPERTY(int tooltipRadius MEMBER m_tooltipRadius CONSTANT)
    Q_PROPERTY(int fabRadius MEMBER m_fabRadius CONSTANT)
    Q_PROPERTY(int sheetRadius MEMBER m_sheetRadius CONSTANT)
    // From this window width a sheet is a centred dialog, and an add button shows its label.
    Q_PROPERTY(int sheetBreakpoint MEMBER m_sheetBreakpoint CONSTANT)
    Q_PROPERTY(int badgeFontSize MEMBER m_badgeFontSize CONSTANT)

public:
    // Named colours, for C++ drawing code.
    static constexpr QRgb kBrandBlue = 0xFF0F4C81;
    static constexpr QRgb kBrightBlue = 0xFF1F6FEB;
    static constexpr QRgb kGreen = 0xFF5BA43A;
    static constexpr QRgb kInk = 0xFF0D1B2E;
    static constexpr QRgb kMuted = 0xFF5B7088;
    static constexpr QRgb kFaint = 0xFF8DA0B5;
    static constexpr QRgb kRed = 0xFFD32F2F;
    static constexpr QRgb kLine = 0xFFE8EDF3;
    static constexpr QRgb kFieldLine = 0xFFD7E0EC;
    static constexpr QRgb kOutline = 0xFFCED8E6;
    static constexpr QRgb kFieldFill = 0xFFF8FAFD;
    static constexpr QRgb kPage = 0xFFF6F8FB;
    static constexpr QRgb kSelection = 0xFFE3EEFB;
    static constexpr QRgb kChip = 0xFFEDF3FB;
    static constexpr QRgb kWhite = 0xFFFFFFFF;
    // Logo and splash greens.
    static constexpr QRgb kBrandGreen = 0xFF0D6B4C;
    static constexpr QRgb kDarkGreen = 0xFF0D1F17;
    static constexpr QRgb kLightGreen = 0xFF4ADE80;
    // Derived roles (tones of the brand blue seed and its neighbours).
    static constexpr QRgb kPrimaryContainer = 0xFFD3E4FF;
    static constexpr QRgb kOnPrimaryContainer = 0xFF001C38;

    static constexpr const char* kFontFamily = "Inter";

    explicit AppTheme(QObject* parent = nullptr);

    // Registers the bundled Inter and Material Icons fonts once per process; safe to call again.
    // False when a font could not be registered (the platform's fonts are used instead).
    static bool loadFonts();
    // Opens each font's face, size and shaping tables on the calling thread, so that the first
    // texts drawn in them find everything ready. Font data is kept per thread: call it on the thread
    // that builds the window, while it would otherwise wait.
    static void prepareFonts(const QList<QFont>& fonts);

    static QString fontFamily() { return QString::fromLatin1(kFontFamily); }
    static QString iconFamily();

    // The character drawing the named Material icon; empty for an unknown name.
    Q_INVOKABLE static QString glyph(const QString& name);
    // Label colours of StatusBadge, indexed by BadgeLevel (ok, warning, danger, info, neutral).
    Q_INVOKABLE static QColor badgeBackground(int level);
    Q_INVOKABLE static QColor badgeText(int level);

private:
    static QFont style(int pixelSize, int weight, qreal letterSpacing);

    QColor m_brandBlue{kBrandBlue}, m_brightBlue{kBrightBlue}, m_green{kGreen}, m_ink{kInk}, m_muted{kMuted},
        m_faint{kFaint}, m_red{kRed}, m_line{kLine}, m_fieldLine{kFieldLine}, m_outline{kOutline},
        m_fieldFill{kFieldFill}, m_page{kPage}, m_selection{kSelection}, m_chip{kChip}, m_white{kWhite},
        m_brandGreen{kBrandGreen}, m_darkGreen{kDarkGreen}, m_lightGreen{kLightGreen};
    QColor m_primaryContainer{kPrimaryContainer}, m_onPrimaryContainer{kOnPrimaryContainer},
        m_secondaryContainer{0xFFDAE2F9}, m_onSecondaryContainer{0xFF131C2B}, m_tertiaryContainer{0xFFD8F3C8},
        m_onTertiaryContainer{0xFF0E2100}, m_errorContainer{0xFFFFDAD6}, m_onErrorContainer{0xFF410002},
        m_onSurfaceVariant{0xFF43474E}, m_outlineVariant{0xFFC3C6CF}, m_surfaceContainerLowest{0xFFFFFFFF},
        m_surfaceContainerLow{0xFFF3F3FA}, m_surfaceContainer{0xFFEDEDF4}, m_surfaceContainerHigh{0xFFE7E8EE},
        m_surfaceContainerHighest{0xFFE2E2E9};

    QFont m_displayLarge, m_displayMedium, m_displaySmall, m_headlineLarge, m_headlineMedium, m_headlineSmall,
        m_titleLarge, m_titleMedium, m_titleSmall, m_bodyLarge, m_bodyMedium, m_bodySmall, m_labelLarge,
        m_labelMedium, m_labelSmall;

    int m_buttonHeight = 52;
    int m_buttonMinWidth = 48;
    int m_buttonRadius = 12;
    int m_cardRadius = 16;
    int m_fieldRadius = 12;
    int m_fieldPadding = 16;
    int m_chipRadius = 8;
    int m_listRowRadius = 10;
    int m_navigationBarHeight = 70;
    int m_navigationRadius = 12;
    int m_dialogRadius = 20;
    int m_snackBarRadius = 12;
    int m_tooltipRadius = 8;
    int m_fabRadius = 16;
    int m_sheetRadius = 24;
    int m_sheetBreakpoint = 600;
    int m_badgeFontSize = 10;
};
