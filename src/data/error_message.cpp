/*
 * Turns a failure into the text shown to users. The exception_ptr overload rethrows the failure
 * and delegates, so both overloads give the same text.
 */
#include "data/error_message.h"

#include "data/api_exception.h"

QString errorMessageOf(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api->message();
    return QString::fromUtf8(error.what());
}

QString errorMessageOf(const std::exception_ptr& failure)
{
    // A null pointer means there was no failure: empty text.
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return errorMessageOf(e);
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}
