#pragma once

#include "models/fuel_record.h"
#include "models/trip.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class AppStore;
class FileSystem;

// The reports' data: every fuel record and trip of a period, read from the server page by page
// (not only what the store holds), and the files the reports write on the device.
class ReportsArea : public QObject
{
    Q_OBJECT

public:
    // Records asked for per request; the server caps it by its own maximum.
    static constexpr int kReportPageSize = 1000;

    struct PeriodRecords
    {
        QList<FuelRecord> fuelRecords;
        QList<Trip> trips;
    };

    // files: the documents folder and the file writes (not owned; may be null: saving then fails).
    ReportsArea(AppStore* store, FileSystem* files, QObject* parent = nullptr);

    // The fuel records created and the trips started between the two days (both included), in the
    // server's order (newest first). Failures are ApiException (a wrong answer shape has status 0).
    QCoro::Task<PeriodRecords> loadPeriod(QDate from, QDate to);

    // The fuel records created between the two days (both included), every page.
    QCoro::Task<QList<FuelRecord>> loadFuelRecords(QDate from, QDate to);

    // A department's monthly fuel budget for a year.
    struct Budget
    {
        std::optional<int> id;
        QString department;
        int year = 0;
        double monthlyBudget = 0.0;
        bool operator==(const Budget&) const = default;
    };
    // GET /api/budgets?year=Y, in the server's order. Failures are ApiException.
    QCoro::Task<QList<Budget>> loadBudgets(int year);
    // POST /api/budgets (the server keeps one budget per department and year: saving again replaces it).
    QCoro::Task<void> saveBudget(QString department, int year, double monthlyBudget);

    // The folder exported files go to (absolute, no trailing slash); empty when there is none.
    QString documentsPath() const;
    // Writes the bytes as the file "name" of the documents folder, replacing it as a whole (readers see
    // the old file or the new one). Answers the full path; throws ApiException(0, reason) on failure.
    QString saveDocument(const QString& fileName, const QByteArray& bytes);
    // The same for a path the user chose.
    void saveFile(const QString& path, const QByteArray& bytes);

Q_SIGNALS:
    // Records read so far while a period loads, and how many the server has in all (0 until known).
    void loadProgress(int read, int total);

private:
    QCoro::Task<Json> allPages(QString path, int* read, int* total);

    QPointer<AppStore> m_store;
    FileSystem* m_files;
};
