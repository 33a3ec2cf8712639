#pragma once

#include "models/fuel_record.h"
#include "models/trip.h"

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <memory>

class QTextDocument;

// The general report: a heading, the period, the summary of every record, and the fuel and trip
// tables (header row repeated on every page, each cut to its first kTableRows rows with a line saying
// so). Pure: safe to build off the user-interface thread.
class ReportPdf
{
public:
    static constexpr int kTableRows = 50;

    struct Input
    {
        QList<FuelRecord> fuelRecords;
        QList<Trip> trips;
        // "01/12/2026 a 18/12/2026"
        QString periodText;
    };

    static std::unique_ptr<QTextDocument> document(const Input& input);
    // The document written as A4 with margins of 2 cm in the given orientation.
    static QByteArray pdf(const Input& input, QPageLayout::Orientation orientation);
    // Each page of a PDF drawn `width` pixels wide, as PNG bytes (empty when it cannot be read).
    static QList<QByteArray> pageImages(const QByteArray& pdf, int width);
};
