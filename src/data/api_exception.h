#pragma once

#include <QString>
#include <exception>
#include <string>

// The one error of server calls. statusCode is 0 when no server answered and for failures
// raised by the application itself.
class ApiException : public std::exception
{
public:
    ApiException(int statusCode, QString message, QString cause = {})
        : m_statusCode(statusCode), m_message(std::move(message)), m_cause(std::move(cause)),
          m_what(toString().toStdString())
    {
    }

    int statusCode() const { return m_statusCode; }
    const QString& message() const { return m_message; }
    // The last transport error when no server could be reached; empty otherwise.
    const QString& cause() const { return m_cause; }

    QString toString() const { return QStringLiteral("ApiException(%1): %2").arg(m_statusCode).arg(m_message); }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_statusCode;
    QString m_message;
    QString m_cause;
    std::string m_what;
};
