/*
 * Builds the reports' CSV bytes. fuelRows and tripRows make a header plus one row per record and
 * pass each text cell through textCell; document then joins the rows, quoting fields only where
 * needed. Numeric cells skip textCell, so numbers are written exactly as formatted.
 */
#include "report_csv.h"

#include "report_figures.h"

QString ReportCsv::textCell(const QString& text)
{
    // Only the first character is checked, and an empty cell stays empty. For example, "-5 L"
    // becomes "'-5 L".
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

QString ReportCsv::field(const QString& cell)
{
    const bool quote = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
                       || cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'));
    if (!quote)
        return cell;
    // A cell a"b,c is written as "a""b,c".
    QString out = cell;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray ReportCsv::document(const QList<QStringList>& rows)
{
    QString text;
    // Reserves about 64 characters per row to cut down on reallocation.
    text.reserve(rows.size() * 64);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text += QStringLiteral("\r\n");
        const QStringList& row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            text += field(row.at(c));
        }
    }
    // An empty row list yields only the byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QList<QStringList> ReportCsv::fuelRows(const QList<FuelRecord>& records)
{
    QList<QStringList> rows;
    rows.reserve(records.size() + 1);
    rows.append({QStringLiteral("Placa"), QStringLiteral("Motorista"), QStringLiteral("Km"), QStringLiteral("Litros"),
                 QStringLiteral("Valor"), QStringLiteral("Status")});
    for (const FuelRecord& r : records) {
        rows.append({textCell(r.plate()), textCell(r.driver()), QString::number(r.odometerKm()),
                     QString::number(r.liters(), 'f', 2), QString::number(r.total(), 'f', 2), textCell(r.status())});
    }
    return rows;
}

QList<QStringList> ReportCsv::tripRows(const QList<Trip>& trips)
{
    QList<QStringList> rows;
    rows.reserve(trips.size() + 1);
    rows.append({QStringLiteral("Placa"), QStringLiteral("Motorista"), QStringLiteral("Origem"), QStringLiteral("Destino"),
                 QStringLiteral("Km inicial"), QStringLiteral("Km final"), QStringLiteral("Status")});
    for (const Trip& t : trips) {
        rows.append({textCell(t.plate()), textCell(t.driver()), textCell(t.origin()), textCell(t.destination()),
                     QString::number(t.startKm()), t.endKm() ? QString::number(*t.endKm()) : QString(),
                     ReportFigures::tripStatusLabel(t)});
    }
    return rows;
}
