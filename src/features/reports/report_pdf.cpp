/*
 * Turns the report input into a QTextDocument (a heading with a rule under it, the period, the
 * summary line, then the fuel and trip tables), prints that document into an in-memory A4 PDF, and
 * reads a PDF back to draw each page as a PNG. Data moves one way: document() feeds pdf(), and
 * pdf()'s bytes feed pageImages(). The helpers addBlock and addTable append at the cursor and
 * leave it after what they inserted, so the order of the calls is the order on the page.
 */
#include "report_pdf.h"

#include "report_figures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPageSize>
#include <QPdfDocument>
#include <QTemporaryFile>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// Every run of text takes its format from here: points sets the font size and bold chooses between
// the Bold and Normal weights.
QTextCharFormat textFormat(qreal points, bool bold)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// Opens a new paragraph with spaceBefore as its top margin and writes text into it. The cursor
// ends up at the end of that paragraph, so the next call appends after it. Called with empty text,
// it makes a spacer whose height comes from points and spaceBefore.
void addBlock(QTextCursor& cursor, const QString& text, qreal points, bool bold, qreal spaceBefore)
{
    QTextBlockFormat block;
    block.setTopMargin(spaceBefore);
    cursor.insertBlock(block, textFormat(points, bold));
    cursor.insertText(text);
}

// Builds a full-width table with one header row plus one row for each entry in rows; the column
// count comes from header. For example, 3 rows under 6 headers give a 4 by 6 table. Marking one
// header row lets the layout repeat it on every page the table crosses.
void addTable(QTextCursor& cursor, const QStringList& header, const QList<QStringList>& rows)
{
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setBorder(1);
    format.setBorderBrush(Qt::black);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(5);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable* table = cursor.insertTable(int(rows.size()) + 1, int(header.size()), format);

    QTextCharFormat headerText = textFormat(9, true);
    headerText.setBackground(QColor(0xEE, 0xEE, 0xEE));
    const QTextCharFormat bodyText = textFormat(9, false);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    for (int c = 0; c < header.size(); ++c) {
        QTextTableCell cell = table->cellAt(0, c);
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        // The grey goes on the cell format so the whole cell is shaded, not just the glyphs behind
        // the text.
        cellFormat.setBackground(QColor(0xEE, 0xEE, 0xEE));
        cell.setFormat(cellFormat);
        QTextCursor at = cell.firstCursorPosition();
        at.setBlockFormat(centred);
        at.insertText(header.at(c), headerText);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        // A row fills only as many cells as it has strings, so a short row leaves its last cells
        // empty.
        for (int c = 0; c < row.size(); ++c)
            table->cellAt(r + 1, c).firstCursorPosition().insertText(row.at(c), bodyText);
    }
    // After insertTable the cursor sits inside the first cell. Moving it to End puts the next
    // block after the table instead of into a cell.
    cursor.movePosition(QTextCursor::End);
}

} // namespace

std::unique_ptr<QTextDocument> ReportPdf::document(const Input& input)
{
    auto doc = std::make_unique<QTextDocument>();
    // Zero margin because the printer's or writer's page layout already supplies the 20 mm
    // margins.
    doc->setDocumentMargin(0);
    QTextCursor cursor(doc.get());

    // A new document already holds one empty block, so the heading is formatted in place rather
    // than inserted.
    QTextBlockFormat heading;
    heading.setBottomMargin(4);
    cursor.setBlockFormat(heading);
    cursor.setBlockCharFormat(textFormat(20, true));
    cursor.insertText(QStringLiteral("Veloma - Relatorio Geral"), textFormat(20, true));
    // The rule under the heading is a block of its own so that its line sits below the text.
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    rule.setBottomMargin(14);
    // The 1-point character format keeps the rule's own block low, so the line sits just below the
    // heading.
    cursor.insertBlock(rule, textFormat(1, false));

    // The summary counts every record, not only the rows that fit in the capped tables.
    const ReportFigures::Summary s = ReportFigures::summarize(input.fuelRecords, input.trips);
    if (!input.periodText.isEmpty())
        addBlock(cursor, QStringLiteral("Periodo: %1").arg(input.periodText), 10, false, 8);
    QString fuelLine = QStringLiteral("Abastecimentos: %1   Litros: %2   Valor total: R$ %3")
                           .arg(s.fuelCount)
                           .arg(QString::number(s.liters, 'f', 2), QString::number(s.total, 'f', 2));
    if (s.rejectedCount > 0)
        fuelLine += QStringLiteral("   Rejeitados: %1").arg(s.rejectedCount);
    addBlock(cursor, fuelLine, 10, false, 4);
    addBlock(cursor, QStringLiteral("Viagens: %1   Em andamento: %2").arg(s.tripCount).arg(s.openTrips), 10, false, 2);

    addBlock(cursor, QStringLiteral("Abastecimentos"), 13, true, 16);
    // With 120 fuel records this gives 50 table rows and a note line above the table; with 30
    // records there is no note.
    const int fuelShown = int(std::min<qsizetype>(input.fuelRecords.size(), kTableRows));
    if (fuelShown < input.fuelRecords.size())
        addBlock(cursor, ReportFigures::cappedText(fuelShown, int(input.fuelRecords.size())), 9, false, 2);
    QList<QStringList> fuelRows;
    fuelRows.reserve(fuelShown);
    for (int i = 0; i < fuelShown; ++i) {
        const FuelRecord& r = input.fuelRecords.at(i);
        fuelRows.append({r.plate(), r.driver(), QString::number(r.odometerKm()), QString::number(r.liters(), 'f', 1),
                         ReportFigures::money(r.total()), r.status()});
    }
    // A small empty block spaces the table away from its title.
    addBlock(cursor, QString(), 2, false, 4);
    addTable(cursor,
             {QStringLiteral("Placa"), QStringLiteral("Motorista"), QStringLiteral("Km"), QStringLiteral("Litros"),
              QStringLiteral("Valor"), QStringLiteral("Status")},
             fuelRows);

    addBlock(cursor, QStringLiteral("Viagens"), 13, true, 16);
    const int tripShown = int(std::min<qsizetype>(input.trips.size(), kTableRows));
    if (tripShown < input.trips.size())
        addBlock(cursor, ReportFigures::cappedText(tripShown, int(input.trips.size())), 9, false, 2);
    QList<QStringList> tripRows;
    tripRows.reserve(tripShown);
    for (int i = 0; i < tripShown; ++i) {
        const Trip& t = input.trips.at(i);
        const std::optional<int> km = ReportFigures::drivenKm(t);
        // "-" stands for a trip with no end odometer.
        tripRows.append({t.plate(), t.driver(), t.origin(), t.destination(), km ? QString::number(*km) : QStringLiteral("-"),
                         ReportFigures::tripStatusLabel(t)});
    }
    addBlock(cursor, QString(), 2, false, 4);
    addTable(cursor,
             {QStringLiteral("Placa"), QStringLiteral("Motorista"), QStringLiteral("Origem"), QStringLiteral("Destino"),
              QStringLiteral("Km"), QStringLiteral("Status")},
             tripRows);
    return doc;
}

QByteArray ReportPdf::pdf(const Input& input, QPageLayout::Orientation orientation)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Veloma"));
        writer.setTitle(QStringLiteral("Veloma - Relatorio Geral"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Millimeter));
        const std::unique_ptr<QTextDocument> doc = document(input);
        doc->print(&writer);
    }
    return bytes;
}

QList<QByteArray> ReportPdf::pageImages(const QByteArray& pdf, int width)
{
    // Qt PDF reads a file synchronously; a device would be read in the background.
    QTemporaryFile file;
    // A failed open, a short write or a failed flush all give an empty list, just like an
    // unreadable PDF.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return {};
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None)
        return {};
    QList<QByteArray> pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF points = document.pagePointSize(i);
        // Skipping pages with no width avoids dividing by zero below.
        if (points.width() <= 0)
            continue;
        // Height follows the page's aspect ratio: an A4 portrait page of 595 by 842 points at
        // width 1000 gives 1000 by 1415 pixels.
        const QSize size(width, int(width * points.height() / points.width()));
        QImage image = document.render(i, size);
        // A page that fails to render is skipped, so the list can hold fewer images than the PDF
        // has pages.
        if (image.isNull())
            continue;
        // Pages come with a transparent background: lay them on paper.
        QImage paper(image.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            painter.drawImage(0, 0, image);
        }
        image = paper;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pages.append(png);
    }
    return pages;
}
