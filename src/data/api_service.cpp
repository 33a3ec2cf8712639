/*
 * Sends every server request of the application through one path: get, post, put, del and
 * uploadFile each wrap a request factory, send adds the refresh-and-repeat step for 401/403, and
 * sendWithFallback tries each candidate base under a time limit and turns an unreached server into
 * ApiException. check then turns any status from 400 up into ApiException, and parseUtf8 reads the
 * body as JSON. The token, the base URL and the unauthorized handler are instance state read each
 * time a request is built, so a refresh between attempts changes the headers of the repeat.
 */
#include "data/api_service.h"

#include "data/app_config.h"
#include "models/json_text.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const QString kRefreshPath = QStringLiteral("/api/auth/refresh");
const QString kUploadPath = QStringLiteral("/api/upload");

// A function-local static, so it is initialised from the compiled-in defaults on first use and
// setDefaultBase can replace it later for every caller of resolveFileUrl.
QString& defaultBaseStorage()
{
    static QString base = AppConfig::defaults().baseUrl;
    return base;
}

// A bearer token may only travel in clear text to this very machine (the local demo server).
bool isSafeBase(const QString& base)
{
    const QUrl url(base);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Json parseUtf8(const QByteArray& body)
{
    // The declared charset is ignored on purpose: the server always speaks UTF-8.
    const std::string_view text(body.constData(), size_t(body.size()));
    try {
        return JsonText::parse(text);
    } catch (const Json::parse_error&) {
        // Malformed UTF-8 inside a string is read with replacement characters rather than refused.
        const std::string repaired = toStdString(QString::fromUtf8(body));
        // If the lenient conversion changed nothing, the failure was not bad UTF-8, so the
        // original parse error goes on to the caller.
        if (repaired == text)
            throw;
        return JsonText::parse(repaired);
    }
}

bool isBlank(const QByteArray& body)
{
    // A body of only whitespace counts as empty, so post, put and del return nullopt instead of
    // failing to parse it.
    return body.trimmed().isEmpty();
}

QString quotedFileName(QString name)
{
    // The name ends up inside a quoted header parameter.
    name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    name.replace(QLatin1Char('"'), QLatin1Char('_'));
    return name;
}

} // namespace

ApiService::ApiService(QNetworkAccessManager* network, QString baseUrl, QObject* parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_network(network)
{
}

ApiService::~ApiService() = default;

void ApiService::setBaseUrl(const QString& baseUrl)
{
    if (baseUrl == m_baseUrl)
        return;
    m_baseUrl = baseUrl;
    Q_EMIT baseUrlChanged();
}

QString ApiService::defaultBase()
{
    return defaultBaseStorage();
}

void ApiService::setDefaultBase(const QString& base)
{
    defaultBaseStorage() = base;
}

bool ApiService::usesAuth(const QString& path)
{
    // Only post consults this, so sign-in style calls under /api/auth/ go without the bearer
    // header; get, put and del always send it when a token is set.
    return !path.startsWith(QLatin1String("/api/auth/"));
}

QList<QPair<QByteArray, QByteArray>> ApiService::headers(bool auth, bool json) const
{
    QList<QPair<QByteArray, QByteArray>> h;
    // Content-Type is added only for requests that carry a JSON body; Accept is added for every
    // request.
    if (json)
        h.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    h.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    if (auth && m_token)
        h.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_token->toUtf8()});
    return h;
}

QNetworkRequest ApiService::buildRequest(const QString& base, const QString& path, bool auth, bool json,
                                         const RequestOptions& options) const
{
    // Plain concatenation, so the base must not end with a slash; the configuration strips
    // trailing slashes before it gets here.
    QNetworkRequest request(QUrl(base + path));
    // Only redirects to the same scheme, host and port are followed, so the bearer header is not
    // carried to another server; a refused redirect is treated as no answer below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : headers(auth, json))
        request.setRawHeader(name, value);
    if (!options.idempotencyKey.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Idempotency-Key"), options.idempotencyKey.toUtf8());
    return request;
}

QCoro::Task<ApiService::Response> ApiService::send(QString path, RequestFactory request)
{
    // The coroutine can outlive the service; every step after a wait checks this pointer before
    // touching members.
    QPointer<ApiService> self(this);
    // The request is built before the first wait, so it carries the token of this moment.
    const std::optional<QString> sentToken = m_token;
    Response response = co_await sendWithFallback(request);
    if (!self)
        co_return response;
    // The refresh call itself is excluded, so a refused refresh cannot start another refresh.
    // Without a handler a 401/403 answer is returned as it is and check turns it into
    // ApiException.
    if ((response.status == 401 || response.status == 403) && path != kRefreshPath && m_onUnauthorized) {
        // A refresh that ended while this answer was on its way has already renewed the token:
        // repeat with it instead of spending the refresh token once more.
        bool repeat = m_token.has_value() && m_token != sentToken;
        if (!repeat) {
            // Copy: the handler may be replaced while we wait.
            UnauthorizedHandler handler = m_onUnauthorized;
            repeat = co_await handler();
        }
        // The repeat happens at most once; its answer, even another 401, is what the caller gets.
        // The factory rebuilds the request, so the repeat reads the current token.
        if (repeat && self)
            response = co_await sendWithFallback(request);
    }
    co_return response;
}

QCoro::Task<ApiService::Response> ApiService::sendWithFallback(RequestFactory request)
{
    QPointer<ApiService> self(this);
    // Tried in order; the first base that gives any HTTP status wins and the loop ends there.
    const QStringList bases = candidateBases();
    QString lastError;
    for (const QString& base : bases) {
        // An unsafe base ends the whole call at once instead of falling through to the next base.
        if (!isSafeBase(base)) {
            throw ApiException(0, QStringLiteral("Conexao insegura recusada: o servidor %1 precisa usar https.")
                                      .arg(base));
        }
        if (!m_network)
            throw ApiException(0, QStringLiteral("Nao foi possivel conectar ao servidor em %1.").arg(base));

        // The deleter uses deleteLater so the reply is freed on every exit, including the throws
        // below, without being deleted while Qt may still be delivering its signals.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(request(base),
                                                                        [](QNetworkReply* r) { r->deleteLater(); });
        // The limit covers the whole exchange (sending, waiting, reading), not just silence.
        QTimer limit;
        limit.setSingleShot(true);
        bool timedOut = false;
        QNetworkReply* raw = reply.get();
        // The reply is the connection's context object, so the lambda cannot run once the reply is
        // gone; timedOut lives in this coroutine frame, which outlives the timer.
        QObject::connect(&limit, &QTimer::timeout, raw, [raw, &timedOut] {
            timedOut = true;
            raw->abort();
        });
        limit.start(m_timeout);
        // A reply that has already finished is not awaited, since its finished signal has already
        // been emitted.
        if (!raw->isFinished())
            co_await qCoro(raw).waitForFinished();
        // Stopped at once so a late timeout cannot abort a reply that is already being read.
        limit.stop();

        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = raw->error();
        const bool redirectRefused = error == QNetworkReply::InsecureRedirectError
                                     || error == QNetworkReply::TooManyRedirectsError;
        // Any HTTP status, including 4xx and 5xx, counts as an answer here; mapping those to
        // errors is left to check. Only a timeout, no status at all, or a refused redirect moves
        // on to the next base.
        if (!timedOut && status.isValid() && !redirectRefused) {
            Response response{status.toInt(), raw->readAll()};
            // The base that answered becomes the current base, which emits baseUrlChanged only
            // when it actually differs.
            if (self)
                setBaseUrl(base);
            co_return response;
        }
        // Only the error of the last base tried is kept and becomes the exception's cause.
        lastError = timedOut ? QStringLiteral("tempo limite de %1 ms esgotado").arg(m_timeout.count())
                             : raw->errorString();
    }
    // The message lists every base tried, joined with " ou ", and carries status 0 because no
    // server answered.
    throw ApiException(0,
                       QStringLiteral("Nao foi possivel conectar ao servidor em %1.")
                           .arg(bases.join(QStringLiteral(" ou "))),
                       lastError);
}

void ApiService::check(const Response& response)
{
    // Statuses below 400, 3xx included, pass without looking at the body.
    if (response.status < 400)
        return;
    // Example: a 404 whose body is not JSON keeps "Erro 404"; a body of
    // {"message":null,"error":"x"} falls back to "error" and gives "x"; a non-string message keeps
    // the default text.
    QString message = QStringLiteral("Erro %1").arg(response.status);
    try {
        const Json body = parseUtf8(response.body);
        if (body.is_object()) {
            auto found = body.find("message");
            if (found == body.end() || found->is_null())
                found = body.find("error");
            if (found != body.end() && found->is_string())
                message = toQString(found->get<std::string>());
        }
    } catch (const Json::exception&) {
        // Not JSON: the default text stays.
    }
    throw ApiException(response.status, message);
}

QCoro::Task<Json> ApiService::get(QString path)
{
    QPointer<ApiService> self(this);
    // The factory runs once per attempt, so every attempt, the repeat after a refresh included,
    // builds fresh headers with the token of that moment.
    auto request = [self, path](const QString& base) -> QNetworkReply* {
        return self->m_network->get(self->buildRequest(base, path, true, false, {}));
    };
    const Response response = co_await send(path, request);
    check(response);
    // An empty body reaches the parser and fails as a JSON error, unlike post, put and del.
    co_return parseUtf8(response.body);
}

QCoro::Task<std::optional<Json>> ApiService::post(QString path, Json body, RequestOptions options)
{
    QPointer<ApiService> self(this);
    // Serialised once; every attempt sends the same bytes.
    const QByteArray data = QByteArray::fromStdString(body.dump());
    const bool auth = usesAuth(path);
    // The options are captured by value, so a repeat after a refresh sends the same
    // Idempotency-Key as the first attempt.
    auto request = [self, path, data, auth, options](const QString& base) -> QNetworkReply* {
        return self->m_network->post(self->buildRequest(base, path, auth, true, options), data);
    };
    const Response response = co_await send(path, request);
    check(response);
    if (isBlank(response.body))
        co_return std::nullopt;
    co_return parseUtf8(response.body);
}

QCoro::Task<std::optional<Json>> ApiService::put(QString path, Json body)
{
    QPointer<ApiService> self(this);
    const QByteArray data = QByteArray::fromStdString(body.dump());
    auto request = [self, path, data](const QString& base) -> QNetworkReply* {
        return self->m_network->put(self->buildRequest(base, path, true, true, {}), data);
    };
    const Response response = co_await send(path, request);
    check(response);
    if (isBlank(response.body))
        co_return std::nullopt;
    co_return parseUtf8(response.body);
}

QCoro::Task<std::optional<Json>> ApiService::del(QString path)
{
    QPointer<ApiService> self(this);
    auto request = [self, path](const QString& base) -> QNetworkReply* {
        return self->m_network->deleteResource(self->buildRequest(base, path, true, false, {}));
    };
    const Response response = co_await send(path, request);
    check(response);
    if (isBlank(response.body))
        co_return std::nullopt;
    co_return parseUtf8(response.body);
}

QCoro::Task<QString> ApiService::uploadFile(QByteArray bytes, QString fileName, RequestOptions options)
{
    QPointer<ApiService> self(this);
    // Cleaned once, outside the factory, so every attempt sends the same file name.
    const QString name = quotedFileName(fileName);
    auto request = [self, bytes, name, options](const QString& base) -> QNetworkReply* {
        QNetworkRequest req(QUrl(base + kUploadPath));
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        // Built by hand rather than through buildRequest: no JSON headers, because the multipart
        // body sets its own content type.
        if (self->m_token)
            req.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + self->m_token->toUtf8());
        if (!options.idempotencyKey.isEmpty())
            req.setRawHeader(QByteArrayLiteral("Idempotency-Key"), options.idempotencyKey.toUtf8());

        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(name));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        part.setBody(bytes);
        multi->append(part);
        QNetworkReply* reply = self->m_network->post(req, multi);
        // The multipart object is parented to the reply, so it lives as long as the upload and is
        // freed with the reply.
        multi->setParent(reply);
        return reply;
    };
    const Response response = co_await send(kUploadPath, request);
    check(response);
    const Json answer = parseUtf8(response.body);
    // The answer must be an object holding a string url; anything else is a RecordFormatError
    // rather than an ApiException.
    if (!answer.is_object())
        throw RecordFormatError("upload answer is not an object");
    const auto url = answer.find("url");
    if (url == answer.end() || !url->is_string())
        throw RecordFormatError("upload answer has no text url");
    co_return toQString(url->get<std::string>());
}

QString ApiService::resolveFileUrl(const QString& reference, const std::optional<QString>& baseUrl)
{
    // The http prefix also covers https; absolute and inline references are returned unchanged.
    if (reference.startsWith(QLatin1String("http")) || reference.startsWith(QLatin1String("data:"))
        || reference.startsWith(QLatin1String("blob:")) || reference.startsWith(QLatin1String("file:")))
        return reference;
    // Example: "/files/a.jpg" with no base becomes defaultBase() followed by "/files/a.jpg"; a
    // bare "a.jpg" comes back as it is.
    if (reference.startsWith(QLatin1Char('/')))
        return baseUrl.value_or(defaultBase()) + reference;
    return reference;
}
