#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace veloma::server {

class FleetServer;

// An account of the demonstration profile, read from the installation's settings file.
struct DemoAccount
{
    QString label;
    QString role;
    QString name;
    QString email;
    QString password;
};

// Reads the [demo] array (label, role, name, email, password) of an INI file.
std::vector<DemoAccount> readDemoAccounts(const QString& iniPath, QString* error);

struct SeedOptions
{
    bool images = true;   // generate receipt and odometer pictures under the files folder
};

// Fills a believable municipal fleet around "today" of the server clock. Running it again keeps
// what is there: the accounts are ensured, the rest is added only once.
bool seedDemo(FleetServer& server, const std::vector<DemoAccount>& accounts, const SeedOptions& options, QString* error);

// Sizes of a bulk seed: vehicles and drivers to add, and trips and fuel records spread over five
// years of history (made with the fleet's vehicles and, when none are added, its drivers).
struct BulkSizes
{
    int vehicles = 0;
    int drivers = 0;
    int trips = 0;
    int fuel = 0;
};
// "N" (N drivers, trips and fuel records) or "vehicles=1000,drivers=2000,trips=200000,fuel=100000".
std::optional<BulkSizes> parseBulkSizes(const QString& text, QString* error);

// Adds a history for load measurements and long lists, in one transaction.
bool seedBulk(FleetServer& server, const BulkSizes& sizes, QString* error);
// n drivers, n trips and n fuel records.
bool seedBulk(FleetServer& server, int n, QString* error);

// Valid CPF (check digits computed) from nine base digits, formatted 000.000.000-00.
QString cpfFromBase(const QString& nineDigits);
bool isValidCpf(const QString& cpf);
// Valid CNPJ from twelve base digits, formatted 00.000.000/0000-00.
QString cnpjFromBase(const QString& twelveDigits);

// Small generated pictures (PNG) for seeded records.
QByteArray odometerPicture(qint64 km);
QByteArray receiptPicture(double liters, double total, quint32 seed);

} // namespace veloma::server
