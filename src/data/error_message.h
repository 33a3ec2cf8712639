#pragma once

#include <QString>
#include <exception>

// The text a user is shown for a failure: an ApiException's message, another exception's what(),
// and a fixed text for anything else. Every page and form that reports a failure goes through it.
QString errorMessageOf(const std::exception& error);
QString errorMessageOf(const std::exception_ptr& failure);
