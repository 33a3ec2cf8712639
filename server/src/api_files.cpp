#include "domain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <array>

namespace veloma::server {

namespace {

// The stored name never comes from the client: 128 random bits and the extension of the detected type.
QString randomFileName(const QString& extension)
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(raw.toHex()) + QLatin1Char('.') + extension;
}

} // namespace

// Image type from the first bytes, whatever name or content type the client declared.
QString detectImageExtension(const QByteArray& data)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (data.size() >= 8 && data.startsWith(png))
        return QStringLiteral("png");
    if (data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF)
        return QStringLiteral("jpg");
    return {};
}

QString storeImageFile(Db& db, const QString& filesDir, const QByteArray& data, std::optional<qint64> userId,
                       const QString& nowText)
{
    const QString ext = detectImageExtension(data);
    if (ext.isEmpty())
        fail(422, QStringLiteral("Envie uma imagem JPEG ou PNG"));
    const QString name = randomFileName(ext);
    QSaveFile file(QDir(filesDir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error("cannot write uploaded file");
    db.insert(QStringLiteral("INSERT INTO files (name, content_type, size, user_id, created_at) VALUES (?, ?, ?, ?, ?)"),
              {name, ext == QLatin1String("png") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"),
               qint64(data.size()), opt(userId), nowText});
    return QStringLiteral("/files/") + name;
}

QVariant storedFileAddress(Db& db, const Request& req, const Body& body, const char* key)
{
    const auto text = body.optText(key);
    if (!text || text->trimmed().isEmpty())
        return sqlNull();
    static const QRegularExpression stored(QStringLiteral("^/files/([0-9a-f]{32}\\.(png|jpg))$"));
    QString path = text->trimmed();
    if (!path.startsWith(QLatin1Char('/')) && path.size() <= 2000) {
        // Only this server's own host, as the client reached it; no user, query or fragment.
        const QUrl url(path, QUrl::StrictMode);
        const QByteArray host = req.header("Host").trimmed().toLower();
        const QString authority = url.authority(QUrl::FullyEncoded).toLower();
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() && !host.isEmpty()
            && authority == QString::fromLatin1(host))
            path = url.path(QUrl::FullyEncoded);
    }
    const QRegularExpressionMatch m = stored.match(path);
    if (!m.hasMatch() || !db.one(QStringLiteral("SELECT id FROM files WHERE name = ?"), {m.captured(1)}))
        fail(422, QStringLiteral("Endereco de arquivo invalido em %1: envie a imagem pelo aplicativo e use o endereco"
                                 " devolvido pelo servidor (/files/...).")
                      .arg(QLatin1String(key)));
    return path;
}

void registerFileRoutes(Router& r, Services& s)
{
    r.post(QStringLiteral("/api/upload"), Allow::All, [&s](Request& req) {
        if (req.body.size() > s.config.maxUploadBytes + 64 * 1024)
            fail(413, QStringLiteral("Arquivo maior que 10 MB"));
        const auto parts = parseMultipart(req.header("Content-Type"), req.body);
        if (!parts)
            fail(400, QStringLiteral("Envie o arquivo como formulario multipart no campo file"));
        const MultipartPart* file = nullptr;
        for (const MultipartPart& p : *parts) {
            if (p.name == "file") {
                file = &p;
                break;
            }
        }
        if (!file)
            fail(400, QStringLiteral("Campo file ausente no formulario"));
        if (file->data.isEmpty())
            fail(422, QStringLiteral("Arquivo vazio"));
        if (file->data.size() > s.config.maxUploadBytes)
            fail(413, QStringLiteral("Arquivo maior que 10 MB"));
        const QString url = storeImageFile(s.db, s.filesDir, file->data, req.user.userId, isoDateTime(req.now));
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("FILE"), std::nullopt,
              QStringLiteral("Imagem enviada (%1 bytes)").arg(file->data.size()));
        Json out = Json::object();
        out["url"] = str(url);
        out["size"] = qint64(file->data.size());
        out["contentType"] = url.endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
        return Response::json(out, 201);
    });

    // Stored images are served by their unguessable names, so image views can load them directly.
    r.get(QStringLiteral("/files/{*}"), Allow::Public, [&s](Request& req) {
        static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{32}\\.(png|jpg)$"));
        const QString name = req.args.value(0);
        if (!valid.match(name).hasMatch())
            fail(404, QStringLiteral("Arquivo nao encontrado"));
        QFile file(QDir(s.filesDir).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            fail(404, QStringLiteral("Arquivo nao encontrado"));
        Response res;
        res.contentType = name.endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
        res.body = file.readAll();
        res.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("private, max-age=86400")));
        return res;
    });
}

} // namespace veloma::server
