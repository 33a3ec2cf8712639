/*
 * Accepts image uploads, stores them under random names in the files directory with a row in the
 * files table, and serves them back by name. Uploads first pass the per-user limits in
 * uploadLimitRefusal, are typed by their first bytes, then written by storeImageFile and audited.
 * Other records refer to images by their /files/ address, which storedFileAddress checks against
 * the files table. removeOrphanFiles later deletes rows and disk files that no file column refers
 * to, once they are old enough.
 */
#include "domain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <array>

namespace veloma::server {

namespace {

// The stored name never comes from the client: 128 random bits and the extension of the detected type.
QString randomFileName(const QString& extension)
{
    // Four 32-bit words give 16 bytes, which toHex turns into 32 lowercase hex digits: the exact
    // form the /files/ patterns accept.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(raw.toHex()) + QLatin1Char('.') + extension;
}

} // namespace

// Image type from the first bytes, whatever name or content type the client declared.
QString detectImageExtension(const QByteArray& data)
{
    // Checks the fixed eight-byte PNG signature, then the three-byte JPEG start; anything else
    // yields an empty extension.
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
    // The extension, and later the content type, come only from the detected bytes.
    const QString ext = detectImageExtension(data);
    if (ext.isEmpty())
        fail(422, QStringLiteral("Envie uma imagem JPEG ou PNG"));
    const QString name = randomFileName(ext);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial image under the final name.
    QSaveFile file(QDir(filesDir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error("cannot write uploaded file");
    // The row is inserted only after the file is on disk; a failed write throws before any row
    // exists.
    db.insert(QStringLiteral("INSERT INTO files (name, content_type, size, user_id, created_at) VALUES (?, ?, ?, ?, ?)"),
              {name, ext == QLatin1String("png") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"),
               qint64(data.size()), opt(userId), nowText});
    // Returns the address form that storedFileAddress accepts.
    return QStringLiteral("/files/") + name;
}

// Returns SQL null for an absent or blank field. Otherwise it returns the /files/ address of an
// image already stored, and fails with 422 for anything else.
QVariant storedFileAddress(Db& db, const Request& req, const Body& body, const char* key)
{
    const auto text = body.optText(key);
    if (!text || text->trimmed().isEmpty())
        return sqlNull();
    static const QRegularExpression stored(QStringLiteral("^/files/([0-9a-f]{32}\\.(png|jpg))$"));
    QString path = text->trimmed();
    // Text that isn't a bare path and has at most 2000 characters is tried as a URL. Longer text
    // is left unchanged and then fails the pattern.
    if (!path.startsWith(QLatin1Char('/')) && path.size() <= 2000) {
        // Only this server's own host, as the client reached it; no user, query or fragment.
        const QUrl url(path, QUrl::StrictMode);
        const QByteArray host = req.header("Host").trimmed().toLower();
        const QString authority = url.authority(QUrl::FullyEncoded).toLower();
        // Taken only if its authority, compared in lowercase, equals the Host header exactly. A
        // different host or port leaves the text unchanged, so the pattern rejects it.
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() && !host.isEmpty()
            && authority == QString::fromLatin1(host))
            path = url.path(QUrl::FullyEncoded);
    }
    const QRegularExpressionMatch m = stored.match(path);
    // The name must also have a row in files, so a well-formed name that was never uploaded is
    // refused.
    if (!m.hasMatch() || !db.one(QStringLiteral("SELECT id FROM files WHERE name = ?"), {m.captured(1)}))
        fail(422, QStringLiteral("Endereco de arquivo invalido em %1: envie a imagem pelo aplicativo e use o endereco"
                                 " devolvido pelo servidor (/files/...).")
                      .arg(QLatin1String(key)));
    return path;
}

// Returns a ready 429 response when a limit is hit, or nothing otherwise; a limit of 0 or less
// turns that check off.
std::optional<Response> uploadLimitRefusal(Db& db, const ServerConfig& config, qint64 userId, const QDateTime& now,
                                           qint64 bytes)
{
    if (config.uploadsPerMinute > 0) {
        const qint64 lastMinute = db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM files WHERE user_id = ? AND created_at > ?"),
                                               {userId, isoDateTime(now.addSecs(-60))});
        // Counts this user's uploads created within the last 60 seconds; reaching the limit
        // refuses the upload.
        if (lastMinute >= config.uploadsPerMinute) {
            Response r = Response::error(429, QStringLiteral("Muitos envios de arquivos em pouco tempo. Aguarde um minuto e"
                                                             " tente de novo."));
            r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("60")));
            return r;
        }
    }
    if (config.uploadBytesPerDay > 0) {
        const qint64 lastDay = db.scalarInt(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM files WHERE user_id = ?"
                                                           " AND created_at > ?"),
                                            {userId, isoDateTime(now.addSecs(-24 * 3600))});
        // Bytes stored in the last 24 hours plus this upload must not exceed the limit. Called
        // with 0 bytes, this refuses only a user already over it.
        if (lastDay + bytes > config.uploadBytesPerDay) {
            // Shown in whole MiB, at least 1; for example, 52428800 bytes shows as 50.
            const qint64 mib = std::max<qint64>(1, config.uploadBytesPerDay / (1024 * 1024));
            Response r = Response::error(429, QStringLiteral("Limite diario de envio de arquivos atingido (%1 MB em 24 horas)."
                                                             " Tente de novo mais tarde.")
                                                  .arg(mib));
            r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3600")));
            return r;
        }
    }
    return std::nullopt;
}

// Deletes file rows older than minAgeSeconds that no file column refers to, together with their
// files on disk, and returns how many it removed. The age limit spares recent uploads not yet
// saved into a record.
qint64 removeOrphanFiles(Db& db, const QString& filesDir, const QDateTime& now, qint64 minAgeSeconds)
{
    // Every column that keeps a "/files/<name>" address of an uploaded file.
    static const char* const kFileColumns[][2] = {
        {"vehicles", "photo_url"},          {"drivers", "photo_url"},
        {"drivers", "cnh_photo_url"},       {"trips", "start_photo_url"},
        {"trips", "end_photo_url"},         {"fuel_records", "invoice_file_url"},
        {"fuel_records", "odometer_photo_url"}, {"schedules", "invoice_photo_url"},
        {"documents", "file_url"},
    };
    QString referenced;
    for (const auto& column : kFileColumns) {
        // Each clause excludes files whose address appears in one column; the table and column
        // names come from the fixed list above.
        referenced += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 WHERE %1.%2 = '/files/' || files.name)")
                          .arg(QLatin1String(column[0]), QLatin1String(column[1]));
    }
    const QString cutoff = isoDateTime(now.addSecs(-minAgeSeconds));
    qint64 removed = 0;
    for (const Row& row : db.rows(QStringLiteral("SELECT id, name FROM files WHERE created_at < ?") + referenced, {cutoff})) {
        Transaction tx(db);
        // Checked again inside the transaction: a record may have named the file meanwhile.
        if (!db.one(QStringLiteral("SELECT id FROM files WHERE id = ?") + referenced, {row.i("id")}))
            continue;
        db.exec(QStringLiteral("DELETE FROM files WHERE id = ?"), {row.i("id")});
        tx.commit();
        // The disk file is removed only after the row's deletion is committed.
        QFile::remove(QDir(filesDir).filePath(row.s("name")));
        ++removed;
    }
    return removed;
}

void registerFileRoutes(Router& r, Services& s)
{
    r.post(QStringLiteral("/api/upload"), Allow::All, [&s](Request& req) {
        // Checked first with 0 bytes, so a user already at a limit is refused before the body is
        // parsed, and checked again below with the real size.
        if (const auto refused = uploadLimitRefusal(s.db, s.config, req.user.userId, req.now, 0))
            return *refused;
        // The raw body may exceed the file limit by 64 KiB, leaving room for the multipart
        // framing.
        if (req.body.size() > s.config.maxUploadBytes + 64 * 1024)
            fail(413, QStringLiteral("Arquivo maior que 10 MB"));
        const auto parts = parseMultipart(req.header("Content-Type"), req.body);
        if (!parts)
            fail(400, QStringLiteral("Envie o arquivo como formulario multipart no campo file"));
        const MultipartPart* file = nullptr;
        // The first part named file is used, and any other parts are ignored.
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
        if (const auto refused = uploadLimitRefusal(s.db, s.config, req.user.userId, req.now, file->data.size()))
            return *refused;
        const QString url = storeImageFile(s.db, s.filesDir, file->data, req.user.userId, isoDateTime(req.now));
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("FILE"), std::nullopt,
              QStringLiteral("Imagem enviada (%1 bytes)").arg(file->data.size()));
        Json out = Json::object();
        out["url"] = str(url);
        out["size"] = qint64(file->data.size());
        // The content type follows the extension chosen from the detected bytes.
        out["contentType"] = url.endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
        return Response::json(out, 201);
    });

    // Stored images are served by their unguessable names, so image views can load them directly.
    r.get(QStringLiteral("/files/{*}"), Allow::Public, [&s](Request& req) {
        // Only names in the stored form reach the file system, so a name with separators or any
        // other path is answered with 404.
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
        // Marked private and cacheable for one day (86400 seconds).
        res.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("private, max-age=86400")));
        return res;
    });
}

} // namespace veloma::server
