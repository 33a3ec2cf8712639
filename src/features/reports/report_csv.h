#pragma once

#include "models/fuel_record.h"
#include "models/trip.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The CSV files of the reports: RFC 4180 (comma, fields quoted when they hold a comma, a quote or a
// line break, quotes doubled, CRLF between rows) in UTF-8 with a byte-order mark, so that spreadsheet
// programs show accents and "R$" as they are. Text cells that a spreadsheet would read as a formula
// (beginning with =, +, -, @, tab or carriage return) get a leading apostrophe.
class ReportCsv
{
public:
    static inline const QString kFuelFileName = QStringLiteral("abastecimentos.csv");
    static inline const QString kTripsFileName = QStringLiteral("viagens.csv");

    // A text cell made safe to open in a spreadsheet.
    static QString textCell(const QString& text);
    // One field as written: quoted only when needed.
    static QString field(const QString& cell);
    // Rows joined by CRLF (none after the last), with the byte-order mark, as UTF-8.
    static QByteArray document(const QList<QStringList>& rows);

    // Header and one row per record, in order.
    static QList<QStringList> fuelRows(const QList<FuelRecord>& records);
    static QList<QStringList> tripRows(const QList<Trip>& trips);
    static QByteArray fuelCsv(const QList<FuelRecord>& records) { return document(fuelRows(records)); }
    static QByteArray tripsCsv(const QList<Trip>& trips) { return document(tripRows(trips)); }
};
