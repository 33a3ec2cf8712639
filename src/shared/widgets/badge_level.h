#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Colour level of a StatusBadge. QML needs enumerators that start with a capital letter:
// BadgeLevel.Ok, .Warning, .Danger, .Info, .Neutral (the levels ok, warning, danger, info, neutral).
namespace BadgeLevel {
Q_NAMESPACE
QML_ELEMENT
enum Level { Ok, Warning, Danger, Info, Neutral };
Q_ENUM_NS(Level)
} // namespace BadgeLevel
