/*
 * Builds the demonstration data set: demo accounts read from an INI file, CPF and CNPJ numbers
 * with computed check digits, and a full municipal fleet written by DemoSeeder. seedDemo opens one
 * transaction and ensures the accounts. It then only links driver accounts when a config marker
 * shows an earlier seeding, or else runs every seeding step and writes that marker last.
 * DemoSeeder keeps in memory the vehicles, drivers and trips it creates, and later steps reuse
 * them. The order of run therefore matters, and a fixed-seed generator makes the random choices
 * repeat for the same clock and starting database.
 */
#include "seed.h"

#include "domain.h"
#include "fleet_server.h"
#include "gazetteer.h"
#include "password_quality.h"

#include <QRandomGenerator>
#include <QSettings>

#include <map>

namespace veloma::server {

// The role is trimmed and upper-cased, the email trimmed and lower-cased, and the password kept as
// given. One account without an email, without a password, with a role that roleFromText does not
// accept, or with a password refused by passwordRefusal fails the whole read: the list comes back
// empty and error names that account by its 1-based index.
std::vector<DemoAccount> readDemoAccounts(const QString& iniPath, QString* error)
{
    std::vector<DemoAccount> out;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(iniPath);
        return out;
    }
    const int n = ini.beginReadArray(QStringLiteral("demo"));
    for (int i = 0; i < n; ++i) {
        ini.setArrayIndex(i);
        DemoAccount a;
        a.label = ini.value(QStringLiteral("label")).toString();
        a.role = ini.value(QStringLiteral("role")).toString().trimmed().toUpper();
        a.name = ini.value(QStringLiteral("name")).toString().trimmed();
        a.email = ini.value(QStringLiteral("email")).toString().trimmed().toLower();
        a.password = ini.value(QStringLiteral("password")).toString();
        if (a.email.isEmpty() || a.password.isEmpty() || !roleFromText(a.role)) {
            if (error)
                *error = QStringLiteral("demo account %1 in %2 lacks email, password or a valid role").arg(i + 1).arg(iniPath);
            return {};
        }
        // Demo accounts follow the same password rule as every other account.
        const PasswordOwner owner{a.role == QLatin1String("ADMIN"), a.email, a.name, QString()};
        if (const auto refusal = passwordRefusal(a.password, owner)) {
            if (error)
                *error = QStringLiteral("demo account %1 in %2: password refused: %3").arg(i + 1).arg(iniPath, *refusal);
            return {};
        }
        out.push_back(a);
    }
    ini.endArray();
    // An empty result is still returned normally, so a caller tells this case apart only through
    // error.
    if (out.empty() && error)
        *error = QStringLiteral("no [demo] accounts in %1").arg(iniPath);
    return out;
}

namespace {

// Drops every non-digit, so formatted and bare numbers compare the same: "111.444.777-35" becomes
// "11144477735".
QString digitsOnly(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c.isDigit())
            out.append(c);
    }
    return out;
}

// One CPF check digit: each digit is multiplied by a weight that falls by one from weightStart,
// and the sum times 10 is taken modulo 11, with 10 mapped to 0. For base 111444777 and weight 10
// the sum is 162, and 1620 % 11 = 3. With the 3 appended and weight 11 the sum is 204, and 2040 %
// 11 = 5, giving 111.444.777-35.
int cpfDigit(const QString& digits, int weightStart)
{
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * (weightStart - i);
    const int rest = (sum * 10) % 11;
    return rest == 10 ? 0 : rest;
}

// One CNPJ check digit, for twelve or for thirteen digits. The weights are the tail of the
// 13-entry table: twelve digits use 5, 4, 3, 2, 9 down to 2, and thirteen digits use 6, 5 and
// onward. A remainder of 0 or 1 gives 0, and any other gives 11 minus it, so a remainder of 4
// gives 7. Its only caller passes twelve or thirteen digits.
int cnpjDigit(const QString& digits)
{
    static const int weights13[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int offset = 13 - int(digits.size());
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * weights13[i + offset];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

} // namespace

QString cpfFromBase(const QString& nineDigits)
{
    // Non-digits are dropped, a longer input is cut to its first nine digits and a shorter one is
    // padded with leading zeros, so "123" becomes 000000123 before the two check digits are
    // appended.
    QString d = digitsOnly(nineDigits).left(9).rightJustified(9, QLatin1Char('0'));
    d.append(QString::number(cpfDigit(d, 10)));
    d.append(QString::number(cpfDigit(d, 11)));
    return d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') + d.mid(9, 2);
}

bool isValidCpf(const QString& cpf)
{
    const QString d = digitsOnly(cpf);
    // Strings of one repeated digit, such as 111.111.111-11, pass the check-digit arithmetic, so
    // they are refused here explicitly. The size test comes first, so at(0) is reached only on
    // eleven digits.
    if (d.size() != 11 || d == QString(11, d.at(0)))
        return false;
    // The first comparison matches a formatted input exactly. The second matches an input that
    // differs only in formatting, such as bare digits or other separators.
    return cpfFromBase(d.left(9)) == cpf || digitsOnly(cpfFromBase(d.left(9))) == d;
}

QString cnpjFromBase(const QString& twelveDigits)
{
    // Normalised to twelve digits as in cpfFromBase. The first check digit then becomes part of
    // the input to the second call, which weighs thirteen digits.
    QString d = digitsOnly(twelveDigits).left(12).rightJustified(12, QLatin1Char('0'));
    d.append(QString::number(cnpjDigit(d)));
    d.append(QString::number(cnpjDigit(d)));
    return d.left(2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') + d.mid(8, 4)
           + QLatin1Char('-') + d.mid(12, 2);
}

namespace {

// alreadySeeded tests whether this config key exists. run writes it, with the seeding moment as
// its value, after every other step.
const QString kSeedMarker = QStringLiteral("internal.seed.demo");

// kmPerLiter sets the litres of each refuelling, tank caps them, and interval is the service
// interval in km that the maintenance marks use.
struct VehicleModel
{
    const char* brand;
    const char* model;
    const char* category;
    const char* fuel;
    double kmPerLiter;
    double tank;
    int interval;
};

// seedVehicles picks from this table by (i * 7 + i / 3) % 15, so each seeding assigns the same
// models to the same vehicle indexes.
const VehicleModel kModels[] = {
    {"Fiat", "Strada Endurance", "Utilitario", "FLEX", 11.5, 55, 10000},
    {"Fiat", "Mobi Like", "Passeio", "FLEX", 13.0, 47, 10000},
    {"Volkswagen", "Gol 1.0", "Passeio", "FLEX", 12.5, 55, 10000},
    {"Volkswagen", "Saveiro Robust", "Utilitario", "FLEX", 10.8, 55, 10000},
    {"Chevrolet", "Onix LT", "Passeio", "FLEX", 12.8, 44, 10000},
    {"Chevrolet", "S10 LS Cabine Dupla", "Utilitario", "DIESEL", 9.5, 76, 10000},
    {"Toyota", "Hilux SR", "Utilitario", "DIESEL", 9.2, 80, 10000},
    {"Renault", "Master Ambulancia", "Ambulancia", "DIESEL", 8.0, 80, 10000},
    {"Fiat", "Ducato Minibus", "Van", "DIESEL", 8.5, 90, 10000},
    {"Mercedes-Benz", "Sprinter 416", "Van", "DIESEL", 8.2, 75, 15000},
    {"Volkswagen", "Delivery 11.180", "Caminhao", "DIESEL", 5.5, 150, 15000},
    {"Marcopolo", "Volare W9 Escolar", "Onibus", "DIESEL", 5.0, 150, 15000},
    {"Renault", "Kwid Zen", "Passeio", "FLEX", 14.0, 38, 10000},
    {"Ford", "Ranger XLS", "Utilitario", "DIESEL", 9.4, 80, 10000},
    {"Mercedes-Benz", "Atego 2426 Basculante", "Caminhao", "DIESEL", 4.2, 275, 15000},
};

// Vehicles and drivers take their departments by cycling through this array by index, and
// seedBudgets reads it in the same order as its amounts.
const char* kDepartments[] = {"Saude", "Educacao", "Obras", "Administracao", "Assistencia Social", "Meio Ambiente"};

// The usual starting point of each department's trips.
QString baseOf(const QString& department)
{
    // Maps a department to the gazetteer place where its trips start; simulateMonth and
    // seedOpenTrips look this name up with places.find.
    static const std::map<QString, QString> bases = {
        {QStringLiteral("Saude"), QStringLiteral("Secretaria de Saude")},
        {QStringLiteral("Educacao"), QStringLiteral("Secretaria de Educacao")},
        {QStringLiteral("Obras"), QStringLiteral("Secretaria de Obras")},
        {QStringLiteral("Administracao"), QStringLiteral("Prefeitura Municipal")},
        {QStringLiteral("Assistencia Social"), QStringLiteral("Secretaria de Assistencia Social")},
        {QStringLiteral("Meio Ambiente"), QStringLiteral("Garagem Municipal")},
    };
    const auto it = bases.find(department);
    // A department missing from the map starts from the municipal garage.
    return it == bases.end() ? QStringLiteral("Garagem Municipal") : it->second;
}

// Names for driver records. They are used after the names of driver accounts until twenty-five
// names are gathered.
const char* kDriverNames[] = {
    "Carlos Eduardo Almeida", "Jose Roberto Ferreira", "Antonio Marcos Pereira", "Luiz Fernando Costa",
    "Paulo Sergio Rodrigues", "Marcio Aparecido Santos", "Ricardo Alves Lima", "Fabio Henrique Gomes",
    "Sandra Regina Oliveira", "Rogerio Batista Silva", "Edson Luis Cardoso", "Claudio Mendes Rocha",
    "Adriana Cristina Souza", "Wagner Luiz Moreira", "Sebastiao Pires Dias", "Valdir Antunes Barbosa",
    "Reinaldo Teixeira Nunes", "Marcelo Ribeiro Araujo", "Juliana Pacheco Martins", "Benedito Carlos Ramos",
    "Gilberto Fonseca Lopes", "Renato Aguiar Campos", "Osvaldo Prado Correia", "Luciana Freitas Vieira",
    "Alexandre Moura Castro", "Fernando Tavares Reis", "Daniel Siqueira Monteiro",
};

// Writes every demo table through m_db in the order of run. It keeps the vehicles, drivers and
// trips it creates in memory, so later steps can refer to them without reading them back.
class DemoSeeder
{
public:
    // The clock is read once, and every seeded moment is measured from m_now and m_today.
    DemoSeeder(FleetServer& server, const SeedOptions& options)
        : m_server(server), m_db(server.db()), m_options(options), m_now(server.now()), m_today(m_now.date()),
          m_rng(20261215)
    {
    }

    // Accounts are matched by email, and existing ones are left untouched, password included. Only
    // missing accounts are inserted, dated 60 days back. The first ADMIN account becomes the actor
    // of review and audit rows and lends its password to the staff accounts. DRIVER accounts are
    // remembered for linking and for the first driver names.
    void ensureAccounts(const std::vector<DemoAccount>& accounts)
    {
        for (const DemoAccount& a : accounts) {
            const auto existing = m_db.one(QStringLiteral("SELECT id FROM users WHERE email = ?"), {a.email});
            qint64 id = 0;
            if (existing) {
                id = existing->i("id");
            } else {
                id = m_db.insert(QStringLiteral("INSERT INTO users (name, email, password_hash, role, driver_id, active,"
                                                " created_at) VALUES (?, ?, ?, ?, NULL, 1, ?)"),
                                 {a.name, a.email, hashPassword(a.password, m_server.config().hashCost), a.role,
                                  ts(m_now.addDays(-60))});
            }
            // Only the first administrator counts; any later one is treated like an ordinary
            // account here.
            if (a.role == QLatin1String("ADMIN") && !m_adminId) {
                m_adminId = id;
                m_adminName = a.name;
                m_adminPassword = a.password;
            }
            if (a.role == QLatin1String("DRIVER"))
                m_driverAccounts.push_back({id, a.name});
        }
    }

    // A driver account without a driver record gets the record with its name (created when missing).
    void linkDriverAccounts()
    {
        // This also runs when the marker already exists, so driver accounts added to the INI later
        // still get a driver record.
        for (const auto& [userId, name] : m_driverAccounts) {
            const auto user = m_db.one(QStringLiteral("SELECT driver_id FROM users WHERE id = ?"), {userId});
            // Skips a user row that is missing or already linked.
            if (!user || !user->isNull("driver_id"))
                continue;
            // Reuses a driver of the same name that no user holds yet, so a record already held by
            // a user is not taken again. Otherwise a new active driver in Administracao is
            // inserted.
            auto driver = m_db.one(QStringLiteral("SELECT id FROM drivers WHERE name = ? AND id NOT IN"
                                                  " (SELECT driver_id FROM users WHERE driver_id IS NOT NULL)"),
                                   {name});
            const qint64 driverId = driver ? driver->i("id") : insertDriver(name, QStringLiteral("Administracao"), true);
            m_db.exec(QStringLiteral("UPDATE users SET driver_id = ? WHERE id = ?"), {driverId, userId});
        }
    }

    // More drivers' accounts, so that the accounts page shows each case: linked, blocked and one
    // still waiting to be linked. They sign in with the administrator's demo password.
    void seedStaffAccounts()
    {
        struct Staff
        {
            const char* name;
            const char* email;
            bool linked;
            bool active;
        };
        // The first row is linked and active, the second linked but inactive, and the third active
        // but not linked.
        const Staff staff[] = {
            {"Carlos Eduardo Almeida", "carlos.almeida@veloma.demo", true, true},
            {"Sandra Regina Oliveira", "sandra.oliveira@veloma.demo", true, false},
            {"Juliana Pacheco Martins", "juliana.martins@veloma.demo", false, true},
        };
        // Without an administrator among the accounts there is no password to give, so no staff
        // accounts are made.
        if (m_adminPassword.isEmpty())
            return;
        // Hashed once with the configured cost and shared by all the staff rows.
        const QString hash = hashPassword(m_adminPassword, m_server.config().hashCost);
        for (const Staff& p : staff) {
            const QString email = QString::fromLatin1(p.email);
            // A row whose email already exists is skipped and kept as it is.
            if (m_db.one(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email}))
                continue;
            const QString name = QString::fromLatin1(p.name);
            QVariant driverId = sqlNull();
            // Linking needs a driver record of that name that no user holds; without one, the
            // account is inserted unlinked.
            if (p.linked) {
                if (const auto d = m_db.one(QStringLiteral("SELECT id FROM drivers WHERE name = ? AND id NOT IN"
                                                           " (SELECT driver_id FROM users WHERE driver_id IS NOT NULL)"),
                                            {name}))
                    driverId = d->i("id");
            }
            m_db.insert(QStringLiteral("INSERT INTO users (name, email, password_hash, role, driver_id, active, created_at)"
                                       " VALUES (?, ?, ?, 'DRIVER', ?, ?, ?)"),
                        {name, email, hash, driverId, p.active ? 1 : 0, ts(m_now.addDays(-30))});
        }
    }

    // True when the marker row exists, whatever its value.
    bool alreadySeeded()
    {
        return m_db.one(QStringLiteral("SELECT config_value FROM config WHERE config_key = ?"), {kSeedMarker}).has_value();
    }

    // linkDriverAccounts needs the driver records. seedFuelHistory reads the odometers before
    // simulateMonth advances them. seedOpenTrips leaves out drivers linked to accounts.
    // Maintenance, fines, accidents and reservations use the vehicles, workshops and trips
    // gathered earlier. The marker comes last, inside the same transaction.
    void run()
    {
        seedCatalogues();
        seedVehicles();
        seedDrivers();
        linkDriverAccounts();
        seedStaffAccounts();
        seedFuelHistory();
        simulateMonth();
        seedOpenTrips();
        seedMaintenance();
        seedFines();
        seedDocuments();
        seedAccidents();
        seedReservations();
        seedInspections();
        seedBudgets();
        seedInboxes();
        m_db.exec(QStringLiteral("INSERT INTO config (config_key, config_value) VALUES (?, ?)"), {kSeedMarker, ts(m_now)});
    }

private:
    // In-memory copy of a seeded vehicle. Each simulated trip advances km, and seedMaintenance
    // writes it back. kmSinceFuel grows until it reaches fuelThreshold, which triggers a
    // refuelling. busy marks a vehicle given to an open trip.
    struct SeedVehicle
    {
        qint64 id;
        QString plate;
        QString department;
        QString status;
        const VehicleModel* model;
        qint64 km;
        double kmSinceFuel = 0;
        double fuelThreshold = 350;
        bool busy = false;
    };
    // An active driver record. heavyFoot drivers get speeding points in their trails.
    struct SeedDriver
    {
        qint64 id;
        QString name;
        QString department;
        bool heavyFoot;
    };
    // A completed simulated trip, kept so fines and accidents can be tied to real trips.
    struct SeedTrip
    {
        qint64 id;
        qint64 vehicleId;
        qint64 driverId;
        QDateTime started;
        QDateTime finished;
    };

    QString ts(const QDateTime& dt) const { return isoDateTime(dt); }
    // Inclusive at both ends: between(4, 40) draws one of 37 values. hi must not be below lo.
    int between(int lo, int hi) { return lo + int(m_rng.bounded(hi - lo + 1)); }
    // From lo up to but not including hi, since generateDouble is in [0, 1).
    double uniform(double lo, double hi) { return lo + (hi - lo) * m_rng.generateDouble(); }
    // Picks uniformly from a fixed-size array whose length N is deduced.
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) { return items[m_rng.bounded(int(N))]; }

    // A receipt's access key: state, year and month, the station's CNPJ, model 65, series, number,
    // emission type, code and the modulo-11 check digit. Made from the record itself (not the random
    // stream), so the rest of the demo data does not move.
    QString nfceKey(const QDateTime& at, qint64 vehicleId)
    {
        // The counter rises with every key, so receipt numbers do not repeat within a run.
        ++m_receiptNumber;
        // Five station CNPJs: the base is 17 + vehicleId % 5 padded to eight digits, followed by
        // 0001. Vehicle 12, for example, gives 00000019 and then 0001, plus its check digits.
        const QString cnpj = digitsOnly(cnpjFromBase(QStringLiteral("%1").arg(17 + vehicleId % 5, 8, 10, QLatin1Char('0'))
                                                     + QStringLiteral("0001")));
        // 43 digits: 2, then 4 for year and month, 14 for the CNPJ, 5, then 9 for the receipt
        // number, 1, and an 8-digit code derived from the vehicle id and the receipt number. The
        // check digit makes 44.
        QString key = QStringLiteral("35") + at.toString(QStringLiteral("yyMM")) + cnpj + QStringLiteral("65001")
                      + QStringLiteral("%1").arg(m_receiptNumber, 9, 10, QLatin1Char('0')) + QStringLiteral("1")
                      + QStringLiteral("%1").arg((vehicleId * 7919 + m_receiptNumber * 104729) % 100000000, 8, 10,
                                                 QLatin1Char('0'));
        int sum = 0;
        int weight = 2;
        // Weights run from 2 to 9 starting at the rightmost digit and then start again at 2. A
        // remainder of 0 or 1 gives 0, and any other gives 11 minus it.
        for (qsizetype i = key.size(); i-- > 0;) {
            sum += key.at(i).digitValue() * weight;
            weight = weight == 9 ? 2 : weight + 1;
        }
        const int rest = sum % 11;
        key.append(QString::number(rest < 2 ? 0 : 11 - rest));
        return key;
    }

    // Stores the picture through storeImageFile in the server's files folder, dated now, and
    // returns its result for the photo and receipt columns.
    QString image(const QByteArray& bytes)
    {
        return storeImageFile(m_db, m_server.filesDir(), bytes, std::nullopt, ts(m_now));
    }

    // Builds a plate shaped like three letters, a digit, a letter and two digits, drawing again
    // until no vehicle has it. The last two digits come from between(10, 99), so they never start
    // with 0.
    QString plate()
    {
        while (true) {
            QString p;
            for (int i = 0; i < 3; ++i)
                p.append(QChar(u'A' + m_rng.bounded(26)));
            p.append(QChar(u'0' + m_rng.bounded(10)));
            p.append(QChar(u'A' + m_rng.bounded(26)));
            p.append(QString::number(between(10, 99)));
            if (!m_db.one(QStringLiteral("SELECT id FROM vehicles WHERE plate = ?"), {p}))
                return p;
        }
    }

    QString randomDigits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s.append(QChar(u'0' + m_rng.bounded(10)));
        return s;
    }

    // Draws the CPF again until no driver has it. Inactive drivers get status OFF, and every
    // driver is dated 200 days back.
    qint64 insertDriver(const QString& name, const QString& department, bool active)
    {
        QString cpf;
        do {
            cpf = cpfFromBase(randomDigits(9));
        } while (m_db.one(QStringLiteral("SELECT id FROM drivers WHERE document = ?"), {cpf}));
        const QString phone = QStringLiteral("(19) 9%1-%2").arg(randomDigits(4), randomDigits(4));
        return m_db.insert(QStringLiteral("INSERT INTO drivers (name, document, phone, department, active, status, created_at)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {name, cpf, phone, department, active ? 1 : 0,
                            active ? QStringLiteral("AVAILABLE") : QStringLiteral("OFF"), ts(m_now.addDays(-200))});
    }

    // Formats the time and passes everything on to auditAs. userId is empty for actions done by a
    // driver, who is then named only as the actor.
    void auditRow(const QDateTime& at, std::optional<qint64> userId, const QString& actor, const QString& action,
                  const QString& entity, std::optional<qint64> entityId, const QString& description)
    {
        auditAs(m_db, ts(at), userId, actor, action, entity, entityId, description);
    }

    // Writes fixed reference data: five stations with prices per fuel, one of them inactive;
    // twelve parts, several below their minimum stock; four maintenance templates; four workshops;
    // and three inspection templates. Station and workshop CNPJs are built from eight random
    // digits plus 0001.
    void seedCatalogues()
    {
        struct Station { const char* name; const char* brand; const char* address; double g, d, e; bool active; };
        const Station stations[] = {
            {"Auto Posto Centro", "Petrobras", "Av. Sete de Setembro, 120 - Centro", 5.89, 6.19, 3.99, true},
            {"Posto Jardim America", "Ipiranga", "Rua das Palmeiras, 845 - Jardim America", 5.85, 6.15, 3.95, true},
            {"Posto Rodovia Ipe", "Shell", "Rodovia SP-101, km 14 - Distrito Industrial", 5.95, 6.09, 4.05, true},
            {"Posto Vila Nova", "Bandeira branca", "Av. Brasil, 2300 - Vila Nova", 5.79, 6.25, 3.89, true},
            {"Posto Estrada Velha", "Ale", "Estrada do Aterro, 50 - Zona Rural", 6.05, 6.29, 4.15, false},
        };
        for (const Station& st : stations) {
            m_db.insert(QStringLiteral("INSERT INTO fuel_stations (cnpj, name, brand, address, phone, reference_gasoline_price,"
                                       " reference_diesel_price, reference_ethanol_price, active)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {cnpjFromBase(randomDigits(8) + QStringLiteral("0001")), QString::fromLatin1(st.name),
                         QString::fromLatin1(st.brand), QString::fromLatin1(st.address),
                         QStringLiteral("(19) 3%1-%2").arg(randomDigits(3), randomDigits(4)), st.g, st.d, st.e,
                         st.active ? 1 : 0});
        }
        struct Part { const char* code; const char* name; const char* maker; double price; int stock; int min; const char* fits; };
        const Part parts[] = {
            {"FO-1010", "Filtro de oleo", "Tecfil", 32.90, 24, 10, "Strada, Gol, Onix, Mobi"},
            {"FA-2040", "Filtro de ar", "Mann", 48.50, 6, 8, "Strada, Saveiro"},
            {"FC-3300", "Filtro de combustivel diesel", "Bosch", 89.00, 12, 6, "S10, Hilux, Ranger"},
            {"OL-5W30", "Oleo motor 5W30 sintetico (litro)", "Lubrax", 42.00, 80, 40, "Linha leve"},
            {"OL-15W40", "Oleo motor 15W40 diesel (litro)", "Shell Rimula", 38.50, 35, 40, "Linha diesel"},
            {"PF-7781", "Pastilha de freio dianteira", "Cobreq", 145.00, 5, 5, "Gol, Saveiro, Strada"},
            {"DF-2210", "Disco de freio ventilado", "Fremax", 210.00, 4, 2, "S10, Ranger"},
            {"PN-17570", "Pneu 175/70 R14", "Pirelli", 389.00, 8, 8, "Gol, Onix, Strada"},
            {"PN-22575", "Pneu 225/75 R16 carga", "Goodyear", 899.00, 2, 4, "Master, Sprinter, Ducato"},
            {"BT-60AH", "Bateria 60Ah", "Moura", 520.00, 3, 2, "Linha leve"},
            {"LP-H4", "Lampada H4 farol", "Philips", 35.00, 30, 10, "Todos"},
            {"CR-5PK", "Correia poly-V 5PK", "Gates", 95.00, 1, 3, "Gol, Saveiro"},
        };
        for (const Part& p : parts) {
            m_db.insert(QStringLiteral("INSERT INTO parts (code, name, manufacturer, reference_price, stock_quantity, min_stock,"
                                       " compatible_vehicles) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(p.code), QString::fromLatin1(p.name), QString::fromLatin1(p.maker), p.price,
                         p.stock, p.min, QString::fromLatin1(p.fits)});
        }
        struct Tpl { const char* name; const char* cat; const char* service; const char* items; double cost; int km; int days; };
        const Tpl templates[] = {
            {"Revisao 10.000 km", "Passeio", "Revisao preventiva",
             "[\"Troca de oleo\",\"Filtro de oleo\",\"Filtro de ar\",\"Freios\",\"Suspensao\"]", 650, 10000, 365},
            {"Troca de oleo diesel", "Utilitario", "Troca de oleo e filtros",
             "[\"Oleo 15W40\",\"Filtro de oleo\",\"Filtro de combustivel\"]", 480, 10000, 180},
            {"Revisao de freios", nullptr, "Freios", "[\"Pastilhas\",\"Discos\",\"Fluido de freio\"]", 720, 20000, 0},
            {"Revisao pesada caminhao", "Caminhao", "Revisao preventiva",
             "[\"Oleo motor\",\"Filtros\",\"Freios a ar\",\"Tacografo\",\"Pneus\"]", 2400, 15000, 180},
        };
        // A template without a category is stored with a null category, and an interval of 0 days
        // is stored as null.
        for (const Tpl& t : templates) {
            m_db.insert(QStringLiteral("INSERT INTO templates (name, vehicle_category, service_type, checklist_json,"
                                       " estimated_cost, interval_km, interval_days) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(t.name), t.cat ? QVariant(QString::fromLatin1(t.cat)) : sqlNull(),
                         QString::fromLatin1(t.service), QString::fromLatin1(t.items), t.cost, t.km,
                         t.days ? QVariant(t.days) : sqlNull()});
        }
        struct Shop { const char* name; const char* address; const char* contact; const char* specialties; double contract; };
        const Shop shops[] = {
            {"Oficina Mecanica Ipe", "Rua Joao Pessoa, 410 - Vila Operaria", "Sergio", "Mecanica geral, freios, suspensao", 180000},
            {"Auto Eletrica Santa Rita", "Av. Brasil, 1200 - Centro", "Marta", "Eletrica, baterias, ar condicionado", 60000},
            {"Diesel Center Vale", "Rodovia SP-101, km 12 - Distrito Industrial", "Roberto", "Motores diesel, caminhoes, onibus", 320000},
            {"Pneus e Cia", "Rua XV de Novembro, 77 - Centro", "Tiago", "Pneus, alinhamento, balanceamento", 90000},
        };
        for (const Shop& w : shops) {
            m_db.insert(QStringLiteral("INSERT INTO workshops (cnpj, name, address, phone, contact_name, specialties, contract_value)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {cnpjFromBase(randomDigits(8) + QStringLiteral("0001")), QString::fromLatin1(w.name),
                         QString::fromLatin1(w.address), QStringLiteral("(19) 3%1-%2").arg(randomDigits(3), randomDigits(4)),
                         QString::fromLatin1(w.contact), QString::fromLatin1(w.specialties), w.contract});
        }
        // Workshop names for seedMaintenance, the same as the rows just inserted.
        m_workshops = {QStringLiteral("Oficina Mecanica Ipe"), QStringLiteral("Auto Eletrica Santa Rita"),
                       QStringLiteral("Diesel Center Vale"), QStringLiteral("Pneus e Cia")};
        const std::pair<const char*, const char*> inspectionTemplates[] = {
            {"Checklist diario", "[\"Pneus\",\"Oleo\",\"Luzes\",\"Documentos\"]"},
            {"Vistoria pre-viagem", "[\"Pneus\",\"Freios\",\"Luzes\",\"Extintor\",\"Triangulo\"]"},
            {"Vistoria semestral", "[\"Carroceria\",\"Suspensao\",\"Eletrica\",\"Tacografo\",\"Cintos\"]"},
        };
        for (const auto& [name, items] : inspectionTemplates)
            m_db.insert(QStringLiteral("INSERT INTO inspection_templates (name, items_json) VALUES (?, ?)"),
                        {QString::fromLatin1(name), QString::fromLatin1(items)});
    }

    // Forty vehicles: indexes 0 to 35 are ACTIVE, 36 and 37 are in MAINTENANCE, and 38 and 39 are
    // INACTIVE. Later steps that index with % 36 therefore land only on active vehicles.
    void seedVehicles()
    {
        const char* colors[] = {"Branco", "Branco", "Branco", "Prata", "Cinza", "Vermelho"};
        for (int i = 0; i < 40; ++i) {
            const VehicleModel& m = kModels[(i * 7 + i / 3) % std::size(kModels)];
            const QString dept = QString::fromLatin1(kDepartments[i % std::size(kDepartments)]);
            const QString status = i == 38 || i == 39 ? QStringLiteral("INACTIVE")
                                   : i == 36 || i == 37 ? QStringLiteral("MAINTENANCE")
                                                        : QStringLiteral("ACTIVE");
            const int year = between(2013, 2025);
            // Mileage grows with age: a 2020 vehicle that draws 10 gets 10 × 7 × 1000 = 70000 km
            // plus up to 999. last_maintenance_km starts 2000 below that and is replaced later by
            // seedMaintenance.
            const qint64 km = qint64(between(4, 40)) * (2026 - year + 1) * 1000 + between(0, 999);
            const QString p = plate();
            // The day is drawn only up to 28, so the date exists in every month.
            const QDate purchase(year, between(1, 12), between(1, 28));
            const qint64 id = m_db.insert(
                QStringLiteral("INSERT INTO vehicles (plate, brand, model, year, department, current_km, last_maintenance_km,"
                               " maintenance_interval_km, status, chassis, renavam, color, category, fuel, tank_capacity_l,"
                               " purchase_date, purchase_value, acquisition_type, bid_process, warranty_until,"
                               " deactivation_date, deactivation_reason, sale_value, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {p, QString::fromLatin1(m.brand), QString::fromLatin1(m.model), year, dept, km, km - 2000, m.interval,
                 status, QStringLiteral("9BW") + randomDigits(14), randomDigits(11), QString::fromLatin1(pick(colors)),
                 QString::fromLatin1(m.category), QString::fromLatin1(m.fuel), m.tank, isoDate(purchase),
                 double(between(55, 420)) * 1000.0, i % 9 == 4 ? QStringLiteral("Locacao") : QStringLiteral("Compra"),
                 QStringLiteral("PE %1/%2").arg(between(1, 60), 3, 10, QLatin1Char('0')).arg(year - 1),
                 isoDate(purchase.addYears(3)),
                 status == QLatin1String("INACTIVE") ? QVariant(isoDate(m_today.addDays(-between(20, 200)))) : sqlNull(),
                 status == QLatin1String("INACTIVE") ? QVariant(QStringLiteral("Leilao de veiculos antigos")) : sqlNull(),
                 status == QLatin1String("INACTIVE") ? QVariant(double(between(8, 25)) * 1000.0) : sqlNull(),
                 ts(m_now.addDays(-400)), ts(m_now.addDays(-30))});
            // kmSinceFuel starts at 0, and the first refuelling follows after 150 to 300 km of
            // simulated trips.
            m_vehicles.push_back({id, p, dept, status, &m, km, 0, uniform(150, 300)});
        }
    }

    // Names of driver accounts come first, so linkDriverAccounts finds records for them.
    // kDriverNames then fills up to twenty-five names without duplicates. If there are more than
    // twenty-five accounts, all of them are kept.
    void seedDrivers()
    {
        std::vector<QString> names;
        for (const auto& acc : m_driverAccounts)
            names.push_back(acc.second);
        for (const char* n : kDriverNames) {
            if (names.size() >= 25)
                break;
            if (std::find(names.begin(), names.end(), QString::fromLatin1(n)) == names.end())
                names.push_back(QString::fromLatin1(n));
        }
        for (size_t i = 0; i < names.size(); ++i) {
            const QString dept = QString::fromLatin1(kDepartments[i % std::size(kDepartments)]);
            const bool active = i != names.size() - 1;   // one former driver stays on record, inactive
            const qint64 id = insertDriver(names[i], dept, active);
            // The inactive driver stays out of m_drivers, so no simulated work uses it. Indexes
            // with i % 8 == 5 (5, 13, 21) are the heavy-footed drivers.
            if (active)
                m_drivers.push_back({id, names[i], dept, i % 8 == 5});
        }
    }

    // A month of work ending yesterday: trips with their tracking trails, refuellings when a
    // vehicle has used its tank, reviews of those records and the audit trail of it all.
    void simulateMonth()
    {
        const Gazetteer& places = m_server.places();
        // The month runs from today-30 up to yesterday. Sundays have no work, Saturdays four trips
        // and other days 14 to 20.
        const QDate first = m_today.addDays(-30);
        for (QDate day = first; day < m_today; day = day.addDays(1)) {
            const int dow = day.dayOfWeek();
            if (dow == 7)
                continue;
            if (day == m_today.addDays(-4))
                m_pendingLeft = 3;   // the office has not reviewed the latest refuellings yet
            // The administrator's daily login falls between 07:00 and 07:30 of the service day.
            auditRow(startOfServiceDay(day).addSecs(7 * 3600 + between(0, 1800)), m_adminId, m_adminName,
                     QStringLiteral("LOGIN"), QStringLiteral("USER"), m_adminId, QStringLiteral("Entrada no sistema"));
            const int count = dow == 6 ? 4 : between(14, 20);
            std::vector<size_t> usedDrivers;
            std::vector<size_t> usedVehicles;
            // The loop ends early once every driver is used. A driver is drawn at random and moved
            // on to the next unused index if already taken.
            for (int k = 0; k < count && usedDrivers.size() < m_drivers.size(); ++k) {
                size_t di = m_rng.bounded(int(m_drivers.size()));
                while (std::find(usedDrivers.begin(), usedDrivers.end(), di) != usedDrivers.end())
                    di = (di + 1) % m_drivers.size();
                usedDrivers.push_back(di);
                const SeedDriver& driver = m_drivers[di];
                SeedVehicle* vehicle = nullptr;
                // Up to twelve draws look for an ACTIVE vehicle not yet used that day. The first
                // eight also require the driver's department; the last four accept any department.
                // A driver left without a vehicle has no trip that day but still counts as used.
                for (int attempt = 0; attempt < 12 && !vehicle; ++attempt) {
                    const size_t vi = m_rng.bounded(int(m_vehicles.size()));
                    SeedVehicle& cand = m_vehicles[vi];
                    if (cand.status != QLatin1String("ACTIVE")
                        || std::find(usedVehicles.begin(), usedVehicles.end(), vi) != usedVehicles.end())
                        continue;
                    if (attempt < 8 && cand.department != driver.department)
                        continue;
                    usedVehicles.push_back(vi);
                    vehicle = &cand;
                }
                if (!vehicle)
                    continue;
                const Place* origin = places.find(baseOf(driver.department));
                // Many trips leave town: rural districts, the regional hospital, the regional school board.
                const Place* dest = nullptr;
                // Draws again while there is no place yet, while the place is the origin, or, with
                // a 2 in 5 chance per draw, while the place is under 6 road km away. Short trips
                // still occur, but less often.
                while (!dest || dest == origin || (m_rng.bounded(5) < 2 && Gazetteer::roadKm(*origin, *dest) < 6))
                    dest = &places.places()[m_rng.bounded(int(places.places().size()))];
                // The day's trips leave between 07:00 and 15:00, so that even the longest is back the
                // same evening (and none is dated after the moment of seeding).
                const int slot = 8 * 3600 / count;
                // The slot spreads the day's trips over eight hours: with 16 trips the slot is
                // 1800 s, so trip 3 starts between 08:30 and 08:45.
                const QDateTime start = startOfServiceDay(day).addSecs(7 * 3600 + k * slot + between(0, slot / 2));
                addCompletedTrip(*vehicle, driver, *origin, *dest, start);
            }
        }
    }

    const char* purposeFor(const QString& department)
    {
        // Saude trips are Entrega half the time and Obras trips Vistoria half the time; otherwise
        // one of the four purposes is drawn uniformly.
        const char* purposes[] = {"Reuniao", "Entrega", "Vistoria", "Outro"};
        if (department == QLatin1String("Saude") && m_rng.bounded(2))
            return "Entrega";
        if (department == QLatin1String("Obras") && m_rng.bounded(2))
            return "Vistoria";
        return pick(purposes);
    }

    void addTrail(qint64 tripId, const Place& a, const Place& b, const QDateTime& start, const QDateTime& end,
                  bool heavyFoot, double upTo = 1.0)
    {
        // Five points per road km, clamped to 6 through 60: 4 km gives 20 points and 30 km gives
        // 60. An upTo below 1 stops part of the way: with 20 points and upTo 0.5, last is 9, so
        // ten points are written and the last is stamped at end.
        const double road = Gazetteer::roadKm(a, b);
        const int n = std::clamp(int(road * 5), 6, 60);
        const auto path = Gazetteer::path(a, b, n);
        const int last = std::max(1, int((n - 1) * upTo));
        // The points recorded so far span start to end: a trip under way was last heard of at `end`.
        const qint64 span = start.secsTo(end);
        for (int i = 0; i <= last && i < int(path.size()); ++i) {
            // Speed is near zero at the first and last points and 25 to 60 km/h between them. A
            // heavy-footed driver goes 82 to 98 km/h on about one point in six.
            double speed = i == 0 || i == n - 1 ? uniform(0, 10) : uniform(25, 60);
            if (heavyFoot && m_rng.bounded(6) == 0)
                speed = uniform(82, 98);
            // The compass bearing toward the next point, with x as longitude and y as latitude,
            // converted to degrees and folded into 0 to 360. The last point gets 0.
            const double bearing = i + 1 < int(path.size())
                ? std::fmod(std::atan2(path[i + 1].x() - path[i].x(), path[i + 1].y() - path[i].y()) * 180 / M_PI + 360, 360)
                : 0.0;
            // Positions are jittered by up to 0.00004 degrees. Times are spread linearly, so point
            // last falls exactly at end.
            m_db.insert(QStringLiteral("INSERT INTO tracking_points (trip_id, latitude, longitude, speed_kmh, accuracy,"
                                       " bearing, recorded_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {tripId, path[i].y() + uniform(-0.00004, 0.00004), path[i].x() + uniform(-0.00004, 0.00004),
                         round1(speed), round1(uniform(4, 15)), round1(bearing), ts(start.addSecs(span * i / last))});
        }
    }

    // The GPS distance of the next completed trip: now and then a phone lost its signal for part of
    // the way, and the trip's km and its recorded route disagree (the trip list warns about those).
    double gpsKm(double measured, qint64 driven) const
    {
        // The number of trips so far singles out one trip in thirteen (the 7th, 20th, 33rd and so
        // on) to report only 60% of the km driven.
        return m_trips.size() % 13 == 6 ? round2(double(driven) * 0.6) : measured;
    }

    // A trip leaves its department's base for a place and comes back, with errands on the way.
    void addCompletedTrip(SeedVehicle& v, const SeedDriver& d, const Place& a, const Place& b, const QDateTime& start)
    {
        // Driven km is the round trip times 1.0 to 1.4, plus 4 to 30 km of errands: a 10 km road
        // with factor 1.2 and 10 extra gives 34 km. The outbound leg covers the road at 24 to 38
        // km/h, plus a stay of 10 to 60 minutes. The return uses the same speed range plus 2 to 15
        // minutes.
        const double road = Gazetteer::roadKm(a, b);
        const qint64 driven = std::max<qint64>(1, qint64(std::lround(2 * road * uniform(1.0, 1.4))) + between(4, 30));
        const QDateTime middle = start.addSecs(qint64((road / uniform(24, 38)) * 3600) + between(600, 3600));
        const QDateTime end = middle.addSecs(qint64((road / uniform(24, 38)) * 3600) + between(120, 900));
        // The odometer continues from the vehicle's previous trip, so readings rise without gaps
        // across the month.
        const qint64 startKm = v.km;
        const qint64 endKm = startKm + driven;
        // Odometer photos for the last week of trips (older ones came from the previous system).
        const bool photos = m_options.images && start.date() >= m_today.addDays(-7);
        const QString startPhoto = photos ? image(odometerPicture(startKm)) : QString();
        const QString endPhoto = photos ? image(odometerPicture(endKm)) : QString();
        const qint64 id = m_db.insert(
            QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km,"
                           " estimated_distance_km, end_km, start_photo_url, end_photo_url, observations, started_at,"
                           " finished_at, start_latitude, start_longitude, end_latitude, end_longitude, gps_distance_km,"
                           " status, tracking_active, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'COMPLETED', 0, ?)"),
            {v.id, d.id, a.displayName(), b.displayName(), QString::fromLatin1(purposeFor(d.department)), startKm,
             round1(road), endKm, startPhoto.isEmpty() ? sqlNull() : QVariant(startPhoto),
             endPhoto.isEmpty() ? sqlNull() : QVariant(endPhoto),
             m_rng.bounded(7) == 0 ? QVariant(QStringLiteral("Transito lento na volta")) : sqlNull(), ts(start), ts(end),
             a.latitude, a.longitude, a.latitude + uniform(-0.0002, 0.0002), a.longitude + uniform(-0.0002, 0.0002),
             gpsKm(round2(double(driven) * uniform(0.9, 1.02)), driven), ts(start)});
        // The return trail starts 5 to 15 minutes after middle, within the stay added above.
        addTrail(id, a, b, start, middle, d.heavyFoot);
        addTrail(id, b, a, middle.addSecs(between(300, 900)), end, d.heavyFoot);
        // The vehicle's running state is updated only after the insert, because start_km was read
        // from v.km.
        v.km = endKm;
        v.kmSinceFuel += double(driven);
        m_trips.push_back({id, v.id, d.id, start, end});
        // The audit rows at the start and the end name the driver as the actor, with no user id.
        auditRow(start, std::nullopt, d.name, QStringLiteral("CREATE"), QStringLiteral("TRIP"), id,
                 QStringLiteral("Viagem iniciada com %1 por %2").arg(v.plate, d.name));
        auditRow(end, std::nullopt, d.name, QStringLiteral("UPDATE"), QStringLiteral("TRIP"), id,
                 QStringLiteral("Viagem finalizada com %1 km").arg(endKm));
        // Trips that ended in the last two days notify administrators; those that ended before
        // yesterday are marked read.
        if (end.date() >= m_today.addDays(-2)) {
            addNotification(end, QStringLiteral("Viagem finalizada: %1").arg(v.plate),
                            QStringLiteral("%1 voltou de %2 com %3 (%4 km rodados)").arg(d.name, b.displayName(), v.plate).arg(driven),
                            QStringLiteral("ADMIN"), std::nullopt, QStringLiteral("TRIP"), id, end.date() < m_today.addDays(-1));
        }
        // Once the km since the last refuelling reach the threshold, the vehicle refuels 5 to 20
        // minutes after returning, and addRefuel resets both values.
        if (v.kmSinceFuel >= v.fuelThreshold)
            addRefuel(v, d, end.addSecs(between(300, 1200)));
    }

    // Refuellings of the eleven months before the simulated one, as the vehicle's odometer went.
    void seedFuelHistory()
    {
        // History records are reviewed the next day by the administrator; one in 25 is REJECTED.
        auto histStatus = [this] { return m_rng.bounded(25) == 0 ? QStringLiteral("REJECTED") : QStringLiteral("APPROVED"); };
        for (SeedVehicle& v : m_vehicles) {
            if (v.status == QLatin1String("INACTIVE"))
                continue;
            const bool diesel = QLatin1String(v.model->fuel) == QLatin1String("DIESEL");
            std::vector<QDate> days;
            // Dates start 355 to 365 days back and step forward by 12 to 24 days, stopping before
            // today-31, where the simulated month begins.
            for (QDate day = m_today.addDays(-365 + between(0, 10)); day < m_today.addDays(-31); day = day.addDays(between(12, 24)))
                days.push_back(day);
            // Odometer readings walk back from the vehicle's reading at the start of the simulated month.
            std::vector<qint64> odos(days.size());
            std::vector<qint64> legs(days.size());
            // Filled from the newest backward. The last reading is 60 to 200 km below the current
            // one, and each earlier reading is a leg of 180 to 380 km lower, never below 0.
            // legs[k] is the distance from the reading before k to reading k.
            qint64 odo = v.km - between(60, 200);
            for (size_t k = days.size(); k-- > 0;) {
                odos[k] = std::max<qint64>(0, odo);
                legs[k] = between(180, 380);
                odo -= legs[k];
            }
            for (size_t k = 0; k < days.size(); ++k) {
                // The litres cover that leg at the model's economy, give or take 8%, and never
                // exceed the tank: 300 km at 12.5 km/L is about 24 L.
                const double liters = round2(std::min(v.model->tank, legs[k] / v.model->kmPerLiter * uniform(0.92, 1.08)));
                const double total = round2(liters * (diesel ? uniform(5.85, 6.25) : uniform(5.59, 5.95)));
                // The driver is drawn from all active drivers, whatever the department.
                const SeedDriver& d = m_drivers[m_rng.bounded(int(m_drivers.size()))];
                const QDateTime at = startOfServiceDay(days[k]).addSecs(between(7, 17) * 3600 + between(0, 3599));
                m_db.insert(QStringLiteral("INSERT INTO fuel_records (vehicle_id, driver_id, driver_name, odometer_km, fuel_type,"
                                           " liters, total_value, status, created_at, reviewed_at, reviewed_by)"
                                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {v.id, d.id, d.name, odos[k], diesel ? QStringLiteral("DIESEL") : QStringLiteral("GASOLINA"),
                             liters, total, histStatus(), ts(at), ts(at.addDays(1)), opt(m_adminId)});
            }
        }
    }

    void addRefuel(SeedVehicle& v, const SeedDriver& d, const QDateTime& at)
    {
        // Flex vehicles take ethanol one time in four, at 70% of the rated economy. So 250 km at
        // 12.5 km/L is 20 L of gasoline, or 28.57 L of ethanol, give or take 8% and capped at the
        // tank.
        const bool diesel = QLatin1String(v.model->fuel) == QLatin1String("DIESEL");
        const bool ethanol = !diesel && m_rng.bounded(4) == 0;
        const QString type = diesel ? QStringLiteral("DIESEL") : ethanol ? QStringLiteral("ETANOL") : QStringLiteral("GASOLINA");
        const double efficiency = v.model->kmPerLiter * (ethanol ? 0.7 : 1.0);
        double liters = round2(std::min(v.model->tank, v.kmSinceFuel / efficiency * uniform(0.92, 1.08)));
        const double price = diesel ? uniform(6.05, 6.29) : ethanol ? uniform(3.89, 4.09) : uniform(5.79, 5.99);
        // Recent means created in the last three days, or one of the m_pendingLeft older
        // refuellings. Thanks to the short-circuit, the counter is consumed only when the date
        // test fails. Once simulateMonth sets it to 3, the next three older refuellings also stay
        // PENDING.
        const bool recent = at >= m_now.addDays(-3) || m_pendingLeft-- > 0;
        // One fresh refuelling more than the tank holds, for the reviewer to question.
        if (recent && m_overTankLeft > 0) {
            --m_overTankLeft;
            liters = round2(v.model->tank * 1.15);
        }
        const double total = round2(liters * price);
        // Recent refuellings stay PENDING with no reviewer. Older ones are REJECTED one time in
        // fourteen and APPROVED otherwise, and they are reviewed 2 to 20 hours later.
        const QString status = recent ? QStringLiteral("PENDING")
                               : m_rng.bounded(14) == 0 ? QStringLiteral("REJECTED") : QStringLiteral("APPROVED");
        const QString odo = m_options.images ? image(odometerPicture(v.km)) : QString();
        // With images on, four refuellings in five get a receipt picture, and only those also get
        // an access key.
        const QString receipt = m_options.images && m_rng.bounded(5) != 0
            ? image(receiptPicture(liters, total, m_rng.generate())) : QString();
        const QDateTime reviewed = at.addSecs(between(2, 20) * 3600);
        const qint64 id = m_db.insert(
            QStringLiteral("INSERT INTO fuel_records (vehicle_id, driver_id, driver_name, odometer_km, fuel_type, liters,"
                           " total_value, invoice_file_url, odometer_photo_url, nfce_key, status, created_at, reviewed_at,"
                           " reviewed_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {v.id, d.id, d.name, v.km, type, liters, total, receipt.isEmpty() ? sqlNull() : QVariant(receipt),
             odo.isEmpty() ? sqlNull() : QVariant(odo), receipt.isEmpty() ? sqlNull() : QVariant(nfceKey(at, v.id)), status, ts(at), recent ? sqlNull() : QVariant(ts(reviewed)),
             recent ? sqlNull() : opt(m_adminId)});
        // A new threshold of 150 to 300 km decides when the vehicle refuels next.
        v.kmSinceFuel = 0;
        v.fuelThreshold = uniform(150, 300);
        auditRow(at, std::nullopt, d.name, QStringLiteral("CREATE"), QStringLiteral("FUEL_RECORD"), id,
                 QStringLiteral("Abastecimento de %1 L em %2").arg(QString::number(liters, 'f', 1), v.plate));
        if (!recent) {
            auditRow(reviewed, m_adminId, m_adminName, QStringLiteral("UPDATE"), QStringLiteral("FUEL_RECORD"), id,
                     status == QLatin1String("APPROVED") ? QStringLiteral("Abastecimento marcado como cadastrado")
                                                         : QStringLiteral("Abastecimento rejeitado"));
        }
        // Refuellings of the last four days notify administrators, and the notice is already read
        // when the refuelling has been reviewed.
        if (at.date() >= m_today.addDays(-4)) {
            addNotification(at, QStringLiteral("Novo abastecimento: %1").arg(v.plate),
                            QStringLiteral("%1 registrou %2 L (R$ %3) em %4")
                                .arg(d.name, QString::number(liters, 'f', 1), QString::number(total, 'f', 2), v.plate),
                            QStringLiteral("ADMIN"), std::nullopt, QStringLiteral("FUEL_RECORD"), id, !recent);
        }
    }

    void addNotification(const QDateTime& at, const QString& title, const QString& message, const QString& role,
                         std::optional<qint64> driverId, const QString& entity, std::optional<qint64> entityId, bool read)
    {
        // A notification marked read gets its read time one hour after it was created.
        m_db.insert(QStringLiteral("INSERT INTO notifications (title, message, target_role, target_driver_id, entity_type,"
                                   " entity_id, created_at, read_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {title, message, role, opt(driverId), entity, opt(entityId), ts(at),
                     read ? QVariant(ts(at.addSecs(3600))) : sqlNull()});
    }

    // Trips under way right now; one has not sent its first position yet.
    void seedOpenTrips()
    {
        // Drivers linked to user accounts are collected so they are left free of open trips.
        const Gazetteer& places = m_server.places();
        std::vector<qint64> linked;
        for (const Row& r : m_db.rows(QStringLiteral("SELECT driver_id FROM users WHERE driver_id IS NOT NULL")))
            linked.push_back(r.i("driver_id"));
        int opened = 0;
        // Drivers are visited in the order (i * 5 + 3) % count, and at most four trips are opened.
        // A driver without a free ACTIVE vehicle in the same department, or whose destination is
        // the base itself, is skipped.
        for (size_t i = 0; i < m_drivers.size() && opened < 4; ++i) {
            const SeedDriver& d = m_drivers[(i * 5 + 3) % m_drivers.size()];
            if (std::find(linked.begin(), linked.end(), d.id) != linked.end())
                continue;   // the demo driver starts free to begin a trip of his own
            SeedVehicle* v = nullptr;
            for (SeedVehicle& cand : m_vehicles) {
                if (cand.status == QLatin1String("ACTIVE") && cand.department == d.department && !cand.busy) {
                    v = &cand;
                    break;
                }
            }
            if (!v)
                continue;
            v->busy = true;
            const Place* a = places.find(baseOf(d.department));
            const Place& b = places.places()[(i * 7 + 4) % places.places().size()];
            if (&b == a)
                continue;
            // The trip started 35 to 140 minutes ago.
            const QDateTime start = m_now.addSecs(-60 * between(35, 140));
            const qint64 id = m_db.insert(
                QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km,"
                               " estimated_distance_km, start_photo_url, started_at, start_latitude, start_longitude,"
                               " status, tracking_active, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'IN_PROGRESS', ?, ?)"),
                {v->id, d.id, a->displayName(), b.displayName(), QString::fromLatin1(purposeFor(d.department)), v->km,
                 round1(Gazetteer::roadKm(*a, b)),
                 m_options.images ? QVariant(image(odometerPicture(v->km))) : sqlNull(), ts(start), a->latitude,
                 a->longitude, opened == 3 ? 0 : 1, ts(start)});
            // The first three open trips get a trail covering 35 to 80% of the way, last heard
            // from 1 to 4 minutes ago. The fourth has tracking off and no points.
            if (opened < 3)
                addTrail(id, *a, b, start, m_now.addSecs(-60 * between(1, 4)), d.heavyFoot, uniform(0.35, 0.8));
            // The driver is marked ON_TRIP to match the open trip, and the later on-leave update
            // touches only drivers still AVAILABLE.
            m_db.exec(QStringLiteral("UPDATE drivers SET status = 'ON_TRIP' WHERE id = ?"), {d.id});
            auditRow(start, std::nullopt, d.name, QStringLiteral("CREATE"), QStringLiteral("TRIP"), id,
                     QStringLiteral("Viagem iniciada com %1 por %2").arg(v->plate, d.name));
            addNotification(start, QStringLiteral("Viagem iniciada: %1").arg(v->plate),
                            QStringLiteral("%1 saiu com %2: %3 -> %4").arg(d.name, v->plate, a->displayName(), b.displayName()),
                            QStringLiteral("ADMIN"), std::nullopt, QStringLiteral("TRIP"), id, false);
            ++opened;
        }
        // One driver is on leave.
        if (!m_drivers.empty())
            m_db.exec(QStringLiteral("UPDATE drivers SET status = 'OFF' WHERE id = ? AND status = 'AVAILABLE'"),
                      {m_drivers[m_drivers.size() / 2].id});
    }

    // Returns a JSON object of six items, each true with a 5 in 6 chance.
    QString checklist()
    {
        const char* items[] = {"Oleo e filtros conferidos", "Freios conferidos", "Pneus e calibragem conferidos",
                               "Luzes e eletrica conferidas", "Suspensao e direcao conferidas", "Sem vazamentos aparentes"};
        QString out = QStringLiteral("{");
        for (size_t i = 0; i < std::size(items); ++i) {
            if (i)
                out += QLatin1Char(',');
            out += QStringLiteral("\"%1\":%2").arg(QLatin1String(items[i]),
                                                   m_rng.bounded(6) ? QStringLiteral("true") : QStringLiteral("false"));
        }
        return out + QLatin1Char('}');
    }

    // Odometer marks that give a realistic spread (a few overdue, some close), a year of completed
    // maintenance and the pending schedules.
    void seedMaintenance()
    {
        const char* services[] = {"Revisao preventiva", "Troca de oleo e filtros", "Freios", "Suspensao",
                                  "Alinhamento e balanceamento", "Troca de pneus", "Eletrica"};
        for (size_t i = 0; i < m_vehicles.size(); ++i) {
            SeedVehicle& v = m_vehicles[i];
            const qint64 interval = v.model->interval;
            qint64 remaining = 0;
            // i % 10 sets how far off the next service is: 0 means overdue by 50 to 1500 km, 1
            // means due within 20 to 100 km, 2 and 3 mean due in 150 to 500 km, and the rest are
            // 600 km up to interval minus 300 away.
            switch (i % 10) {
            case 0: remaining = -between(50, 1500); break;
            case 1: remaining = between(20, 100); break;
            case 2: case 3: remaining = between(150, 500); break;
            default: remaining = between(600, int(interval) - 300); break;
            }
            // The last service is placed so that last + interval equals km + remaining. Km 80000,
            // interval 10000 and remaining -500 give last 69500, so the service fell due at 79500.
            // The update also stores the odometer reached in the simulated month.
            const qint64 last = std::max<qint64>(0, v.km + remaining - interval);
            m_db.exec(QStringLiteral("UPDATE vehicles SET current_km = ?, last_maintenance_km = ? WHERE id = ?"),
                      {v.km, last, v.id});
            // Vehicles with i % 10 of 0 or 1 get a pending service dated from 10 days back to 14
            // days ahead. Every twentieth index makes it recurring by the model's interval.
            if (i % 10 <= 1 && v.status != QLatin1String("INACTIVE")) {
                m_db.insert(QStringLiteral("INSERT INTO schedules (vehicle_id, scheduled_date, workshop_name, service_type,"
                                           " description, estimated_cost, status, is_recurring, recurring_interval_km, created_at)"
                                           " VALUES (?, ?, ?, ?, ?, ?, 'PENDING', ?, ?, ?)"),
                            {v.id, isoDate(m_today.addDays(between(-10, 14))), m_workshops[i % m_workshops.size()],
                             QStringLiteral("Revisao preventiva"), QStringLiteral("Revisao do plano por km"),
                             double(between(4, 30)) * 50.0, i % 20 == 0 ? 1 : 0,
                             i % 20 == 0 ? QVariant(interval) : sqlNull(), ts(m_now.addDays(-between(3, 20)))});
            }
            // A year of history: one or two completed services per vehicle.
            const int done = v.status == QLatin1String("INACTIVE") ? 0 : between(0, 2);
            for (int k = 0; k < done; ++k) {
                const int daysAgo = between(5, 360);
                const QDateTime completed = startOfServiceDay(m_today.addDays(-daysAgo)).addSecs(between(8, 17) * 3600);
                const int rating = between(3, 5);
                const double cost = double(between(5, 90)) * 50.0;
                // The odometer at each past service goes back 20 to 60 km per day, never below 0.
                // The estimate is 90% of the actual cost.
                const qint64 km = std::max<qint64>(0, v.km - daysAgo * between(20, 60));
                const qint64 id = m_db.insert(
                    QStringLiteral("INSERT INTO schedules (vehicle_id, scheduled_date, workshop_name, service_type, description,"
                                   " estimated_cost, actual_cost, status, is_recurring, workshop_rating, checklist_json,"
                                   " mechanic_notes, completed_km, completed_at, created_at)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, 'DONE', 0, ?, ?, ?, ?, ?, ?)"),
                    {v.id, isoDate(completed.date()), m_workshops[size_t(k + int(i)) % m_workshops.size()],
                     QString::fromLatin1(pick(services)), QStringLiteral("Servico conforme plano de manutencao"),
                     cost * 0.9, cost, rating, checklist(),
                     k == 0 && i % 3 == 0 ? QVariant(QStringLiteral("Recomendada troca de pastilhas na proxima revisao"))
                                          : sqlNull(),
                     km, ts(completed), ts(completed.addDays(-7))});
                auditRow(completed, m_adminId, m_adminName, QStringLiteral("UPDATE"), QStringLiteral("SCHEDULE"), id,
                         QStringLiteral("Revisao de %1 concluida em %2 km").arg(v.plate).arg(km));
            }
            // Overdue vehicles notify the MAINTENANCE role, giving the km at which the service
            // fell due.
            if (i % 10 == 0 && v.status != QLatin1String("INACTIVE")) {
                const QString text = QStringLiteral("Veiculo %1 atingiu %2 km e passou da revisao prevista para %3 km.")
                                         .arg(v.plate).arg(v.km).arg(last + interval);
                addNotification(m_now.addSecs(-3600 * between(2, 30)), QStringLiteral("Revisao vencida: %1").arg(v.plate),
                                text, QStringLiteral("MAINTENANCE"), std::nullopt, QStringLiteral("VEHICLE"), v.id, false);
            }
        }
    }

    void seedFines()
    {
        struct Infraction { const char* text; double amount; };
        const Infraction infractions[] = {
            {"Excesso de velocidade ate 20%", 130.16}, {"Estacionar em local proibido", 195.23},
            {"Avancar sinal vermelho", 293.47}, {"Excesso de velocidade entre 20% e 50%", 195.23},
            {"Usar celular ao dirigir", 293.47}, {"Deixar de usar cinto de seguranca", 195.23},
            {"Parar sobre a faixa de pedestres", 130.16},
        };
        const char* streets[] = {"Av. Brasil, 1500", "Rua XV de Novembro, 300", "Av. Sete de Setembro, 80",
                                 "Rodovia SP-101, km 9", "Rua das Palmeiras, 410", "Av. Joao Pessoa, 920"};
        // Twelve fines. The first nine come from random simulated trips, with their vehicle,
        // driver and date. The rest fall on active vehicles 35 to 80 days back, with no driver.
        for (int i = 0; i < 12; ++i) {
            const Infraction& inf = pick(infractions);
            qint64 vehicleId = 0;
            std::optional<qint64> driverId;
            QDate date;
            if (i < 9 && !m_trips.empty()) {
                const SeedTrip& t = m_trips[m_rng.bounded(int(m_trips.size()))];
                vehicleId = t.vehicleId;
                driverId = t.driverId;
                date = t.started.date();
            } else {
                vehicleId = m_vehicles[size_t(between(0, 35))].id;
                date = m_today.addDays(-between(35, 80));
            }
            // Registered at 10:00 five days after the fine, but never later than an hour before
            // now.
            const QDateTime registered = std::min(startOfServiceDay(date.addDays(5)).addSecs(36000), m_now.addSecs(-3600));
            const QDateTime paidAt = startOfServiceDay(date.addDays(20)).addSecs(36000);
            // Fines with i % 5 == 1, and all from index 9 on, are paid, provided the payment date
            // 20 days later has already passed.
            const bool paid = (i % 5 == 1 || i >= 9) && paidAt < m_now;
            const qint64 id = m_db.insert(
                QStringLiteral("INSERT INTO fines (vehicle_id, driver_id, fine_date, amount, infraction, location, paid,"
                               " paid_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {vehicleId, opt(driverId), isoDate(date), inf.amount, QString::fromLatin1(inf.text),
                 QString::fromLatin1(pick(streets)), paid ? 1 : 0,
                 paid ? QVariant(ts(paidAt)) : sqlNull(), ts(registered)});
            auditRow(registered, m_adminId, m_adminName, QStringLiteral("CREATE"),
                     QStringLiteral("FINE"), id, QStringLiteral("Multa registrada: %1").arg(QString::fromLatin1(inf.text)));
        }
    }

    void seedDocuments()
    {
        const char* types[] = {"IPVA 2026", "Licenciamento (CRLV)", "Seguro obrigatorio", "Apolice de seguro",
                               "Afericao do tacografo"};
        // Expiry days relative to today run from 25 days past to 330 ahead, so some documents are
        // expired, some due soon and others far off. Each goes to vehicle (i * 3) % 36, which is
        // an active one.
        const int offsets[] = {-25, -12, -3, 0, 2, 6, 11, 17, 24, 29, 35, 48, 75, 120, 180, 240, 300, 330};
        for (size_t i = 0; i < std::size(offsets); ++i) {
            const SeedVehicle& v = m_vehicles[(i * 3) % 36];
            const QString plain = QString::fromLatin1(types[i % std::size(types)]);
            m_db.insert(QStringLiteral("INSERT INTO documents (vehicle_id, document_type, expiry_date, description, created_at)"
                                       " VALUES (?, ?, ?, ?, ?)"),
                        {v.id, plain, isoDate(m_today.addDays(offsets[i])),
                         i % 3 == 0 ? QVariant(QStringLiteral("Renovacao pelo setor de frota")) : sqlNull(),
                         ts(m_now.addDays(-90))});
        }
    }

    void seedAccidents()
    {
        struct Acc { const char* where; const char* what; const char* damage; bool victims; const char* report; int daysAgo; };
        const Acc accidents[] = {
            {"Av. Brasil x Rua XV de Novembro", "Colisao traseira em semaforo", "Para-choque traseiro amassado", false,
             "BO 1234/2026", 9},
            {"Estrada do Aterro, km 3", "Saida de pista em curva com cascalho", "Roda dianteira e suspensao", true,
             "BO 1302/2026", 21},
            {"Patio da Garagem Municipal", "Manobra de re contra pilar", "Lanterna traseira quebrada", false, nullptr, 27},
        };
        for (const Acc& a : accidents) {
            const SeedTrip* trip = nullptr;
            // The accident is tied to the first simulated trip that started exactly daysAgo days
            // ago. If no trip started that day, as on a Sunday, it goes to vehicle 5 with no
            // driver, that many days before now.
            for (const SeedTrip& t : m_trips) {
                if (t.started.date() == m_today.addDays(-a.daysAgo)) {
                    trip = &t;
                    break;
                }
            }
            const qint64 vehicleId = trip ? trip->vehicleId : m_vehicles[5].id;
            // Twenty minutes into the trip; the record is created two hours later.
            const QDateTime when = trip ? trip->started.addSecs(1200) : m_now.addDays(-a.daysAgo);
            const qint64 id = m_db.insert(
                QStringLiteral("INSERT INTO accidents (vehicle_id, driver_id, accident_date, location_description, description,"
                               " vehicle_damage, has_victims, police_report_number, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {vehicleId, trip ? QVariant(trip->driverId) : sqlNull(), ts(when), QString::fromLatin1(a.where),
                 QString::fromLatin1(a.what), QString::fromLatin1(a.damage), a.victims ? 1 : 0,
                 a.report ? QVariant(QString::fromLatin1(a.report)) : sqlNull(), ts(when.addSecs(7200))});
            auditRow(when.addSecs(7200), m_adminId, m_adminName, QStringLiteral("CREATE"), QStringLiteral("ACCIDENT"), id,
                     QStringLiteral("Acidente registrado: %1").arg(QString::fromLatin1(a.what)));
        }
    }

    void seedReservations()
    {
        std::optional<qint64> demoDriver;
        // Takes the driver record of the lowest-id linked DRIVER account, which receives the
        // reservations flagged demo. Without one, those reservations go to ordinary drivers.
        if (const auto r = m_db.one(QStringLiteral("SELECT driver_id FROM users WHERE role = 'DRIVER' AND driver_id IS NOT NULL"
                                                   " ORDER BY id LIMIT 1")))
            demoDriver = r->i("driver_id");
        struct Res { const char* title; int dayOffset; int hour; int hours; const char* status; bool demo; };
        const Res list[] = {
            {"Visita tecnica a obra da escola", 1, 8, 4, "APPROVED", true},
            {"Capacitacao em Campinas", 6, 7, 10, "PENDING", true},
            {"Transporte de vacinas", 0, 7, 9, "IN_USE", false},
            {"Entrega de cestas basicas", 2, 9, 5, "APPROVED", false},
            {"Reuniao regional de educacao", 3, 13, 4, "PENDING", false},
            {"Fiscalizacao ambiental na zona rural", 4, 8, 8, "PENDING", false},
            {"Evento esportivo escolar", -2, 8, 6, "CANCELLED", false},
            {"Levantamento topografico", 8, 7, 8, "PENDING", false},
        };
        for (size_t i = 0; i < std::size(list); ++i) {
            const Res& r = list[i];
            const SeedVehicle& v = m_vehicles[(i * 4 + 1) % 36];
            // Reservations not flagged demo take driver (i * 3) % count, on vehicle (i * 4 + 1) %
            // 36.
            const qint64 driverId = r.demo && demoDriver ? *demoDriver : m_drivers[(i * 3) % m_drivers.size()].id;
            const QDateTime start = startOfServiceDay(m_today.addDays(r.dayOffset)).addSecs(r.hour * 3600);
            const qint64 id = m_db.insert(
                QStringLiteral("INSERT INTO reservations (vehicle_id, driver_id, title, start_datetime, end_datetime, status,"
                               " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {v.id, driverId, QString::fromLatin1(r.title), ts(start), ts(start.addSecs(r.hours * 3600)),
                 QString::fromLatin1(r.status), ts(m_now.addDays(-between(1, 6)))});
            // Only the approved demo reservation notifies its driver.
            if (r.demo && QLatin1String(r.status) == QLatin1String("APPROVED"))
                addNotification(m_now.addSecs(-5400), QStringLiteral("Reserva aprovada"),
                                QStringLiteral("Sua reserva \"%1\" com %2 foi aprovada.").arg(QString::fromLatin1(r.title), v.plate),
                                QStringLiteral("DRIVER"), driverId, QStringLiteral("RESERVATION"), id, false);
        }
    }

    void seedInspections()
    {
        const char* statuses[] = {"COMPLETED", "COMPLETED", "PENDING", "COMPLETED", "IN_PROGRESS",
                                  "COMPLETED", "FAILED", "PENDING", "COMPLETED", "PENDING"};
        for (size_t i = 0; i < std::size(statuses); ++i) {
            const SeedVehicle& v = m_vehicles[(i * 7 + 2) % 36];
            // Created every two days, from 20 days back for the first to 2 days back for the last.
            // Completed and failed inspections close 90 minutes after creation.
            const QDateTime created = m_now.addDays(-int(std::size(statuses) - i) * 2);
            const bool done = QLatin1String(statuses[i]) == QLatin1String("COMPLETED")
                              || QLatin1String(statuses[i]) == QLatin1String("FAILED");
            // Template ids 1 to 3 are used in turn, with none when i % 4 == 3. Inspections with i
            // % 3 == 1 are PRE_TRIP.
            m_db.insert(QStringLiteral("INSERT INTO inspections (vehicle_id, template_id, inspection_type, status, inspector,"
                                       " created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {v.id, i % 4 == 3 ? sqlNull() : QVariant(qint64(i % 3 + 1)),
                         i % 3 == 1 ? QStringLiteral("PRE_TRIP") : QStringLiteral("ROUTINE"), QString::fromLatin1(statuses[i]),
                         QStringLiteral("Marcos Lima"), ts(created), done ? QVariant(ts(created.addSecs(5400))) : sqlNull()});
        }
    }

    void seedBudgets()
    {
        const double amounts[] = {14000, 9000, 18000, 6000, 5000, 4500};
        for (size_t i = 0; i < std::size(kDepartments); ++i) {
            // The previous year gets 92% of the amount: Saude's 14000 becomes 12880. amounts
            // follows kDepartments by index.
            for (int year : {m_today.year() - 1, m_today.year()}) {
                m_db.insert(QStringLiteral("INSERT INTO budgets (department, year, monthly_budget) VALUES (?, ?, ?)"),
                            {QString::fromLatin1(kDepartments[i]), year, amounts[i] * (year == m_today.year() ? 1.0 : 0.92)});
            }
        }
    }

    void seedInboxes()
    {
        // One unread notice for administrators, not tied to any document id.
        addNotification(m_now.addSecs(-7200), QStringLiteral("Documentos vencendo"),
                        QStringLiteral("Ha documentos da frota vencendo nos proximos 30 dias."), QStringLiteral("ADMIN"),
                        std::nullopt, QStringLiteral("DOCUMENT"), std::nullopt, false);
    }

    FleetServer& m_server;
    Db& m_db;
    SeedOptions m_options;
    QDateTime m_now;
    QDate m_today;
    QRandomGenerator m_rng;
    // Id of the first ADMIN account; it stays empty when no administrator was given.
    std::optional<qint64> m_adminId;
    // The actor name for review and audit rows, replaced by the administrator's name when there is
    // one.
    QString m_adminName = QStringLiteral("Sistema");
    QString m_adminPassword;
    // User id and name of each DRIVER account, in the order of the accounts given.
    std::vector<std::pair<qint64, QString>> m_driverAccounts;
    std::vector<SeedVehicle> m_vehicles;
    std::vector<SeedDriver> m_drivers;
    std::vector<SeedTrip> m_trips;
    std::vector<QString> m_workshops;
    int m_pendingLeft = 0;   // refuellings still to leave unreviewed
    // How many more refuellings will be made larger than the tank; one per run.
    int m_overTankLeft = 1;
    // The last receipt number used in an access key.
    int m_receiptNumber = 0;
};

} // namespace

// Accounts are ensured on every call. When the marker exists, only linkDriverAccounts follows;
// otherwise the full run does. The transaction commits only when no step threw. Otherwise the
// exception's text goes to error and false is returned.
bool seedDemo(FleetServer& server, const std::vector<DemoAccount>& accounts, const SeedOptions& options, QString* error)
{
    try {
        Transaction tx(server.db());
        DemoSeeder seeder(server, options);
        seeder.ensureAccounts(accounts);
        if (seeder.alreadySeeded())
            seeder.linkDriverAccounts();
        else
            seeder.run();
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace veloma::server
