#pragma once

#include "models/app_user.h"

#include <QVariant>

// The signed-in user as the shell hands it down: an AppUser, or a map with its fields (tests,
// scenes). The role is the member name ("driver") or the server's text ("DRIVER").
AppUser signedInUserFrom(const QVariant& value);
