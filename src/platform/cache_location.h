#pragma once

#include <QString>

// The application's cache folder (the platform's place for data that may be thrown away).
QString appCachePath();
