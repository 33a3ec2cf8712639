#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "report_figures.h"
#include "report_pdf.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "data/device_facilities.h"

// State of "Relatorios": the period's fuel records and trips read from the server, their summary and
// spending by department, the two CSV exports into the documents folder, and the PDF report (built
// off the user-interface thread) for the preview, the copy the user saves and printing.
// A page of the PDF preview.
class PreviewPage
{
    Q_GADGET
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    Q_PROPERTY(int number MEMBER number CONSTANT)

public:
    QString source;
    int number = 0;
    QString key() const { return QString::number(number) + QLatin1Char(':') + QString::number(qHash(source)); }
    bool operator==(const PreviewPage&) const = default;
};

class ReportsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Opening the folder of a saved file; optional.
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    // A Period; the labels by Period.
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(QStringList periodLabels READ periodLabels CONSTANT)
    // "01/12/2026 a 18/12/2026"
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
    // The period's records are being read (the first time or again).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // "1000 de 20000 registros lidos" while a large period loads.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    // The last load's failure; empty after a good one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadedChanged)
    // A load has succeeded (the figures are the period's).
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

    Q_PROPERTY(QString totalFuelText READ totalFuelText NOTIFY loadedChanged)
    Q_PROPERTY(QString litersText READ litersText NOTIFY loadedChanged)
    Q_PROPERTY(QString tripCountValue READ tripCountValue NOTIFY loadedChanged)
    Q_PROPERTY(QString openTripsText READ openTripsText NOTIFY loadedChanged)
    // "2 abastecimentos rejeitados nao entram nos totais", or empty.
    Q_PROPERTY(QString rejectedText READ rejectedText NOTIFY loadedChanged)
    // Rows of "Por secretaria": DepartmentSpending's properties.
    Q_PROPERTY(RecordListModel* departments READ departments CONSTANT)
    // The fuel records: FuelRecord's roles and `title`, `line`, `badgeLevel`.
    Q_PROPERTY(RecordListModel* fuelRecords READ fuelRecords CONSTANT)
    // The trips: Trip's roles and `title`, `line`, `statusLabel`.
    Q_PROPERTY(RecordListModel* trips READ trips CONSTANT)
    // "12 registros", "3 viagens"
    Q_PROPERTY(QString fuelCountText READ fuelCountText NOTIFY loadedChanged)
    Q_PROPERTY(QString tripCountText READ tripCountText NOTIFY loadedChanged)

    // A CSV is being written.
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    // The full path of the last file saved, shown with "Abrir pasta".
    Q_PROPERTY(QString savedPath READ savedPath NOTIFY savedPathChanged)
    Q_PROPERTY(bool canOpenFolder READ canOpenFolder NOTIFY deviceChanged)

    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY landscapeChanged)
    // The PDF is being built.
    Q_PROPERTY(bool pdfBuilding READ pdfBuilding NOTIFY pdfChanged)
    // The preview: the PDF's pages drawn as pictures (rows with `source`, an inline PNG address).
    Q_PROPERTY(RecordListModel* previewPages READ previewPages CONSTANT)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY pdfChanged)
    Q_PROPERTY(QString pdfError READ pdfError NOTIFY pdfChanged)
    // A printer is installed.
    Q_PROPERTY(bool canPrint READ canPrint CONSTANT)

public:
    enum Period
    {
        ThisMonth,
        LastMonth,
        Last90Days,
        ThisYear
    };
    Q_ENUM(Period)

    explicit ReportsPageState(QObject* parent = nullptr);
    ~ReportsPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    // The first and last day of a period counted from today.
    static std::pair<QDate, QDate> rangeOf(Period period, QDate today);
    static QString rangeText(QDate from, QDate to);
    static QStringList periodLabels();
    // "R$ 1234.50" on the CSV snack bar: "Salvo em {path}".
    static QString savedText(const QString& path) { return QStringLiteral("Salvo em %1").arg(path); }
    static QString rejectedTextOf(int rejected);
    static QString progressTextOf(int read, int total);
    // Columns of the summary cards: four above 600 wide, two otherwise.
    Q_INVOKABLE static int summaryColumns(qreal width) { return width > 600 ? 4 : 2; }

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);
    int period() const { return m_period; }
    void setPeriod(int period);
    QString periodText() const;
    bool loading() const { return m_loading; }
    QString progressText() const { return m_progressText; }
    QString errorText() const { return m_errorText; }
    bool loaded() const { return m_loaded; }
    QString totalFuelText() const { return ReportFigures::money(m_summary.total); }
    QString litersText() const { return ReportFigures::liters(m_summary.liters); }
    QString tripCountValue() const { return QString::number(m_summary.tripCount); }
    QString openTripsText() const { return QString::number(m_summary.openTrips); }
    QString rejectedText() const { return rejectedTextOf(m_summary.rejectedCount); }
    const ReportFigures::Summary& summary() const { return m_summary; }
    RecordListModel* departments() { return &m_departmentModel; }
    RecordListModel* fuelRecords() { return &m_fuelModel; }
    RecordListModel* trips() { return &m_tripModel; }
    const RecordList<DepartmentSpending>& departmentList() const { return m_departments; }
    const RecordList<FuelRecord>& fuelList() const { return m_fuel; }
    const RecordList<Trip>& tripList() const { return m_trips; }
    QString fuelCountText() const { return ReportFigures::recordsText(int(m_fuel.size())); }
    QString tripCountText() const { return ReportFigures::tripsText(int(m_trips.size())); }
    bool exporting() const { return m_exporting; }
    QString savedPath() const { return m_savedPath; }
    bool canOpenFolder() const;
    bool landscape() const { return m_landscape; }
    void setLandscape(bool landscape);
    bool pdfBuilding() const { return m_pdfBuilding; }
    RecordListModel* previewPages() { return &m_previewModel; }
    bool hasPreview() const { return m_previewPages.size() > 0; }
    // The PDF the preview shows.
    const QByteArray& previewPdf() const { return m_previewPdf; }
    // Pixels across a preview page.
    static constexpr int kPreviewWidth = 1000;
    QString pdfError() const { return m_pdfError; }
    static bool canPrint();
    // What the PDF is built from now.
    ReportPdf::Input pdfInput() const;

    // ---- Actions -------------------------------------------------------------------------------
    // Reads the period's records again; a failure keeps what is shown and sets errorText.
    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    // Writes "abastecimentos.csv" / "viagens.csv" (every record of the period) into the documents
    // folder and says "Salvo em {path}"; a failure says "Erro: {reason}".
    Q_INVOKABLE void exportFuelCsv();
    Q_INVOKABLE void exportTripsCsv();
    QCoro::Task<bool> exportTask(bool fuel);
    // Opens the folder of the last saved file.
    Q_INVOKABLE void openFolder();
    // Builds the PDF for the preview (again after the orientation or the data changed).
    Q_INVOKABLE void buildPreview();
    QCoro::Task<bool> buildPreviewTask();
    // Saves a copy of the PDF where the user chose ("Salvo em {path}" or "Erro: {reason}").
    Q_INVOKABLE void savePdfAs(const QUrl& target);
    QCoro::Task<bool> savePdfTask(QUrl target);
    // The system's print dialog, then the report on the chosen printer.
    Q_INVOKABLE void print();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void periodChanged();
    void loadingChanged();
    void progressChanged();
    void loadedChanged();
    void exportingChanged();
    void savedPathChanged();
    void landscapeChanged();
    void pdfChanged();
    // An outcome for the snack bar.
    void message(const QString& text);
    // A file was saved: the snack bar offers to open its folder.
    void fileSaved(const QString& text);

private:
    QCoro::Task<QByteArray> pdfBytes();
    void setLoading(bool loading);
    void setExporting(bool exporting);
    void setSavedPath(const QString& path);
    QDate today() const;

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    int m_period = ThisMonth;
    bool m_complete = false;
    bool m_loading = false;
    bool m_loaded = false;
    QString m_progressText;
    QString m_errorText;
    quint64 m_loadGeneration = 0;
    ReportFigures::Summary m_summary;
    RecordList<DepartmentSpending> m_departments;
    RecordList<FuelRecord> m_fuel;
    RecordList<Trip> m_trips;
    RecordListModel m_departmentModel;
    RecordListModel m_fuelModel;
    RecordListModel m_tripModel;
    bool m_exporting = false;
    QString m_savedPath;
    bool m_landscape = false;
    bool m_pdfBuilding = false;
    RecordList<PreviewPage> m_previewPages;
    RecordListModel m_previewModel;
    QByteArray m_previewPdf;
    QString m_pdfError;
    quint64 m_pdfGeneration = 0;
};
