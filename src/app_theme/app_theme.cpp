/*
 * Builds the theme singleton's fonts and badge colours. The constructor registers the bundled
 * fonts, then fills each type-scale QFont through style with the Inter family, pixel size, weight
 * and absolute letter spacing. loadFonts keeps its outcome in a function-local static, so later
 * calls return the first result. prepareFonts is separate and is left to the caller, on the thread
 * that draws.
 */
#include "app_theme.h"

#include "icon_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QResource>
#include <QStringList>

AppTheme::AppTheme(QObject* parent) : QObject(parent)
{
    loadFonts();
    // The 2021 type scale (sizes and base spacing) with the product's weights and spacings.
    m_displayLarge = style(57, 800, -1.5);
    m_displayMedium = style(45, 800, -1.0);
    m_displaySmall = style(36, 700, -0.5);
    m_headlineLarge = style(32, 700, -0.5);
    m_headlineMedium = style(28, 700, -0.3);
    m_headlineSmall = style(24, 700, 0);
    m_titleLarge = style(22, 700, 0);
    m_titleMedium = style(16, 600, 0.15);
    m_titleSmall = style(14, 600, 0.1);
    m_bodyLarge = style(16, 500, 0.5);
    m_bodyMedium = style(14, 400, 0.25);
    m_bodySmall = style(12, 400, 0.4);
    m_labelLarge = style(14, 600, 0.1);
    m_labelMedium = style(12, 600, 0.5);
    m_labelSmall = style(11, 500, 0.4);
}

bool AppTheme::loadFonts()
{
    // The lambda runs once per process, so a failed registration is remembered as false and never
    // retried.
    static const bool loaded = [] {
        bool all = true;
        const QStringList files{QStringLiteral("Inter-Regular.otf"),  QStringLiteral("Inter-Medium.otf"),
                                QStringLiteral("Inter-SemiBold.otf"), QStringLiteral("Inter-Bold.otf"),
                                QStringLiteral("Inter-ExtraBold.otf"), QStringLiteral("Inter-Black.otf"),
                                QStringLiteral("MaterialIcons-Regular.ttf")};
        for (const QString& f : files) {
            const QString path = QStringLiteral(":/veloma/fonts/") + f;
            // The resource's bytes live in the binary for the whole run: registered without a copy.
            const QResource resource(path);
            int id = -1;
            // Only an uncompressed resource has raw bytes usable in place; otherwise Qt is given
            // the path and reads the file itself.
            if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
                id = QFontDatabase::addApplicationFontFromData(
                    QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
            else
                id = QFontDatabase::addApplicationFont(path);
            // One failed font makes the result false, but the remaining fonts are still
            // registered.
            if (id < 0)
                all = false;
        }
        return all;
    }();
    return loaded;
}

void AppTheme::prepareFonts(const QList<QFont>& fonts)
{
    // Each font is laid out once on a short text and measured; the results are discarded, since
    // only the loading matters.
    for (const QFont& font : fonts) {
        // Laying out a line loads the face and its size, and builds the shaper for them.
        QTextLayout layout(QStringLiteral("Aa"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        (void)QFontMetricsF(font).height();
    }
}

QString AppTheme::iconFamily()
{
    return QString::fromLatin1(IconFont::kFamily);
}

QString AppTheme::glyph(const QString& name)
{
    return IconFont::glyph(name);
}

QColor AppTheme::badgeBackground(int level)
{
    // Levels 0 to 3 each have a colour; any other value, negatives included, falls to the neutral
    // default.
    switch (level) {
    case 0:
        return QColor(0xFFD4EDDA);
    case 1:
        return QColor(0xFFFFF3CD);
    case 2:
        return QColor(0xFFFFDAD6);
    case 3:
        return QColor(kPrimaryContainer);
    default:
        return QColor(0xFFE2E2E9);
    }
}

QColor AppTheme::badgeText(int level)
{
    // Uses the same levels as badgeBackground, so text and background taken with one level stay a
    // matched pair.
    switch (level) {
    case 0:
        return QColor(0xFF1B5E20);
    case 1:
        return QColor(0xFF7B5800);
    case 2:
        return QColor(0xFF93000A);
    case 3:
        return QColor(kOnPrimaryContainer);
    default:
        return QColor(0xFF43474E);
    }
}

QFont AppTheme::style(int pixelSize, int weight, qreal letterSpacing)
{
    QFont f(fontFamily());
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    // Absolute spacing adds the given pixels between letters, so -1.5 tightens displayLarge by 1.5
    // px per character.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}
