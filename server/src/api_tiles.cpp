#include "domain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace veloma::server {

// Map tiles of a closed network: /tiles/{z}/{x}/{y}.png from the folder given with --tiles
// (laid out as z/x/y.png). The file's path is made from the three numbers alone, and the file found
// must lie inside the folder (no link leads out of it).
void registerTileRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/tiles/{*}"), Allow::Public, [&s](Request& req) {
        static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
        const auto notFound = [] { fail(404, QStringLiteral("Tile nao encontrado")); };
        if (s.config.tilesDir.isEmpty())
            notFound();
        const QRegularExpressionMatch m = shape.match(req.args.value(0));
        if (!m.hasMatch())
            notFound();
        const int z = m.captured(1).toInt();
        const qint64 x = m.captured(2).toLongLong();
        const qint64 y = m.captured(3).toLongLong();
        if (z > 22 || x >= (qint64(1) << z) || y >= (qint64(1) << z))
            notFound();
        const QString root = QFileInfo(s.config.tilesDir).canonicalFilePath();
        const QString file = QFileInfo(QDir(root).filePath(QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y)))
                                 .canonicalFilePath();
        if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
            notFound();
        QFile in(file);
        if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
            notFound();
        Response res;
        res.body = in.readAll();
        if (detectImageExtension(res.body) != QLatin1String("png"))
            notFound();
        res.contentType = "image/png";
        // Tiles change rarely: clients keep them a week.
        res.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=604800")));
        return res;
    });
}

} // namespace veloma::server
