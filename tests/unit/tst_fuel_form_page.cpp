/*
 * Tests the fuel entry form in two layers. Tables check the static parsers and checks of
 * FuelFormPageState. Behavioural tests run the state over a FixtureStore started as a driver with
 * a fixed clock, covering vehicle choice, photo capture, receipt reading, receipt code scanning
 * and submission. Online submission sends two uploads and then one fuel-record POST. Offline
 * submission writes both photos to the device's files and queues the record in the store. Page
 * sets the clock before start and attaches the store, device and user; fill gives a complete entry
 * that tests then alter.
 */
#include "features/fuel/fuel_form_page_state.h"
#include "fixture_store.h"
#include "receipt_pictures.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The state receives this name and driver id 5 as the signed-in user, and the id must appear as
// driverId in the record POST.
const QString kDriverName = QStringLiteral("Joao Carlos Souza");
// These bytes are compared verbatim against upload bodies and stored files; they never pass
// through image decoding because fill sets them directly.
const QByteArray kOdometerJpeg = QByteArrayLiteral("odometer-jpeg");
const QByteArray kReceiptJpeg = QByteArrayLiteral("receipt-jpeg");
// A receipt already registered in the fixture's fuel records.
const QString kRegisteredKey = QStringLiteral("35261112345678000190650010000004001123456780");
// This key is absent from the fixture's records, so submissions carrying it are accepted.
const QString kNewKey = QStringLiteral("35261112345678000190650010000004002123456785");

// Puts the key and a total, written with a comma, into a fixed scan text. The scan tests show the
// form reads both back.
QString contingencyCode(const QString& key, const QString& total)
{
    return QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=%1|2|1|15|%2|6a6b|1|abcdef").arg(key, total);
}

// A body that is not a JSON object gives an empty map.
QVariantMap bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).toVariant().toMap();
}

// The form of the signed-in driver over a real store answering from tests/fixtures/fuel_form.json.
struct Page
{
    FixtureStore fx{QStringLiteral("fuel_form.json")};
    FuelFormPageState state;

    Page()
    {
        // The clock is fixed before start because upload file names embed its milliseconds, as
        // submitOnline checks.
        fx.clock().current = QDateTime::fromString(QStringLiteral("2026-12-15T10:20:00-03:00"), Qt::ISODate);
        fx.start(UserRole::driver);
        state.setStore(fx.store());
        state.setDevice(fx.device());
        state.setUserName(kDriverName);
        state.setUserDriverId(5);
    }

    // A complete entry: both photos, 10 120 km, 35,5 L, R$ 210,90.
    void fill()
    {
        // Setting the photos directly bypasses image capture. The km goes to the vehicle choice,
        // not to the state.
        state.odometerPhoto()->setBytes(kOdometerJpeg);
        state.invoicePhoto()->setBytes(kReceiptJpeg);
        state.vehicles()->setKmText(u"10120"_s);
        state.setLitersText(u"35,5"_s);
        state.setTotalText(u"210,90"_s);
    }
    // runTask returns whether the submission succeeded.
    bool submit() { return runTask(state.submitTask()); }
    int sent(const char* method, const QString& path) { return fx.server().count(method, path); }
};

} // namespace

class TestFuelFormPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseDecimal_data();
    void parseDecimal();
    void checkEntries_data();
    void checkEntries();
    void vehicles();
    void photosTakenOneAfterTheOther();
    void receiptPhotoOffersItsTotal();
    void submitOnline();
    void submitOffline();
    void offlinePhotoNotSaved();
    void refusedEntriesSendNothing();
    void submitFailures_data();
    void submitFailures();
    void scan_data();
    void scan();
    void registeredReceiptRefused();
    void resetKeepsVehicleAndKm();
    void offeredTotal_data();
    void offeredTotal();
};

// Either a comma or a point may mark decimals, but not both in one text, so "1.234,5" is refused.
// Negatives parse here and are refused later by checkEntries. The table requires rejecting nan,
// inf and exponent notation.
void TestFuelFormPage::parseDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value"); // invalid: not a number
    QTest::newRow("comma") << "35,5" << QVariant(35.5);
    QTest::newRow("point") << "35.5" << QVariant(35.5);
    QTest::newRow("blanks") << "  12 " << QVariant(12.0);
    QTest::newRow("negative") << "-3" << QVariant(-3.0);
    QTest::newRow("nan") << "nan" << QVariant();
    QTest::newRow("inf") << "inf" << QVariant();
    QTest::newRow("exponent") << "1e3" << QVariant();
    QTest::newRow("two separators") << "1.234,5" << QVariant();
    QTest::newRow("empty") << "" << QVariant();
    QTest::newRow("letters") << "doze" << QVariant();
}

void TestFuelFormPage::parseDecimal()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const std::optional<double> parsed = FuelFormPageState::parseDecimal(text);
    QCOMPARE(parsed.has_value(), value.isValid());
    if (parsed)
        QCOMPARE(*parsed, value.toDouble());
}

// checkEntries returns the failure message or nothing, and each row breaks one rule. With current
// km 10000 the reading may be at most 500 below (9500 passes, 9499 fails) and 2000 above (12000
// passes, 12001 fails). A current km of 0 disables the lower bound. Messages print km with dotted
// thousands. Litres must be above zero and below some upper bound, since 2500 is refused. A total
// of zero is accepted.
void TestFuelFormPage::checkEntries_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<QString>("km");
    QTest::addColumn<QString>("liters");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("currentKm");
    QTest::addColumn<QString>("failure"); // empty: accepted

    // An empty failure means the entry is accepted.
    const QString ok;
    QTest::newRow("complete") << "ABC1D23" << true << "10120" << "35,5" << "210,90" << 10000 << ok;
    QTest::newRow("no vehicle") << "" << true << "10120" << "35" << "200" << 10000 << "Selecione um veiculo";
    QTest::newRow("no odometer photo") << "ABC1D23" << false << "10120" << "35" << "200" << 10000
                                       << "A foto do odometro e obrigatoria";
    QTest::newRow("empty litres") << "ABC1D23" << true << "10120" << " " << "200" << 10000
                                  << "Preencha todos os campos";
    QTest::newRow("km with decimals") << "ABC1D23" << true << "10120.5" << "35" << "200" << 10000
                                      << "Km invalido. Digite apenas numeros.";
    QTest::newRow("negative km") << "ABC1D23" << true << "-5" << "35" << "200" << 0
                                 << "Km invalido. Digite apenas numeros.";
    QTest::newRow("500 below passes") << "ABC1D23" << true << "9500" << "35" << "200" << 10000 << ok;
    QTest::newRow("501 below refused") << "ABC1D23" << true << "9499" << "35" << "200" << 10000
                                       << "Km informado (9499) muito abaixo do atual (10000). Confira a foto.";
    QTest::newRow("no current km") << "ABC1D23" << true << "3" << "35" << "200" << 0 << ok;
    // A reading far above the vehicle's would raise it for good: refused where it is typed.
    QTest::newRow("2,000 above passes") << "ABC1D23" << true << "12000" << "35" << "200" << 10000 << ok;
    QTest::newRow("2,001 above refused") << "ABC1D23" << true << "12001" << "35" << "200" << 10000
                                         << "Km do odometro 12.001 nao e plausivel: o veiculo esta com 10.000 km e um"
                                            " abastecimento aceita no maximo 2.000 km a mais (ate 12.000 km).";
    QTest::newRow("one digit too many") << "ABC1D23" << true << "100120" << "35" << "200" << 10000
                                        << "Km do odometro 100.120 nao e plausivel: o veiculo esta com 10.000 km e um"
                                           " abastecimento aceita no maximo 2.000 km a mais (ate 12.000 km).";
    QTest::newRow("litres nan") << "ABC1D23" << true << "10120" << "nan" << "200" << 10000
                                << "Litros invalidos. Digite um numero maior que zero, como 35,5.";
    QTest::newRow("litres zero") << "ABC1D23" << true << "10120" << "0" << "200" << 10000
                                 << "Litros invalidos. Digite um numero maior que zero, como 35,5.";
    QTest::newRow("litres beyond any tank") << "ABC1D23" << true << "10120" << "2500" << "200" << 10000
                                            << "Litros invalidos. Digite um numero maior que zero, como 35,5.";
    QTest::newRow("total inf") << "ABC1D23" << true << "10120" << "35" << "inf" << 10000
                               << "Valor total invalido. Digite um numero, como 189,90.";
    QTest::newRow("total negative") << "ABC1D23" << true << "10120" << "35" << "-1" << 10000
                                    << "Valor total invalido. Digite um numero, como 189,90.";
    QTest::newRow("total zero") << "ABC1D23" << true << "10120" << "35" << "0" << 10000 << ok;
}

void TestFuelFormPage::checkEntries()
{
    QFETCH(QString, plate);
    QFETCH(bool, photo);
    QFETCH(QString, km);
    QFETCH(QString, liters);
    QFETCH(QString, total);
    QFETCH(int, currentKm);
    QFETCH(QString, failure);
    // The aggregate order is plate, photo present, km, litres, total and the vehicle's current km.
    FuelFormPageState::Entries entries{plate, photo, km, liters, total, currentKm};
    // value_or with an empty string lets an accepted entry match the empty failure.
    QCOMPARE(FuelFormPageState::checkEntries(entries).value_or(QString()), failure);
}

void TestFuelFormPage::vehicles()
{
    // The first active vehicle is preselected, and its km is shown as text. Labels join plate and
    // model with a dash.
    Page page;
    // Only "Ativo" vehicles: neither the inactive nor the one under maintenance.
    VehicleChoice& vehicles = *page.state.vehicles();
    QCOMPARE(vehicles.labels().size(), 2);
    QCOMPARE(vehicles.labels().first(), u"ABC1D23 - Fiat Strada"_s);
    QCOMPARE(vehicles.plate(), u"ABC1D23"_s);
    QCOMPARE(vehicles.kmText(), u"10000"_s);
    vehicles.setCurrentIndex(1);
    QCOMPARE(vehicles.plate(), u"JKL0M12"_s);
}

void TestFuelFormPage::photosTakenOneAfterTheOther()
{
    Page page;
    page.fx.setPhotoAvailable(true);
    runTask(page.state.odometerPhoto()->pickTask());
    runTask(page.state.pickInvoicePhotoTask());
    QVERIFY(page.state.odometerPhoto()->hasPhoto());
    QVERIFY(page.state.invoicePhoto()->hasPhoto());
    QCOMPARE(page.state.errorText(), QString());
    // The titles are recorded in call order, so this also proves the odometer chooser ran before
    // the invoice chooser.
    QCOMPARE(page.fx.imageCapture().titles, QStringList({u"Foto do odometro"_s, u"Foto da Nota Fiscal"_s}));

    // A cancelled chooser keeps the photo taken before; a picture that is not an image is refused
    // in the form's banner.
    page.fx.setPhotoAvailable(false);
    runTask(page.state.odometerPhoto()->pickTask());
    QVERIFY(page.state.odometerPhoto()->hasPhoto());
    // The chooser now returns bytes that are not an image. The previous invoice photo must
    // survive, and the refusal appears in the banner.
    page.fx.imageCapture().answer = QByteArrayLiteral("not an image");
    runTask(page.state.pickInvoicePhotoTask());
    QVERIFY(page.state.invoicePhoto()->hasPhoto());
    QCOMPARE(page.state.errorText(), u"A imagem escolhida nao pode ser lida. Tente outra foto."_s);
}

void TestFuelFormPage::receiptPhotoOffersItsTotal()
{
    using namespace ReceiptPictures;
    Page page;
    // The picture carries a readable receipt code at its centre. Picking it through the state, not
    // through invoicePhoto, is what also reads the receipt.
    const QImage picture = photo(QSize(1600, 1200), {{receiptAddress(u"64,37"_s), {0.5, 0.5}, 520.0, 4.0}});
    page.fx.imageCapture().answer = fileBytes(picture, "JPEG", 85);
    page.state.setTotalText(u"60"_s);
    runTask(page.state.pickInvoicePhotoTask());
    QVERIFY(!page.state.receipt()->reading());
    QCOMPARE(page.state.receipt()->text(), u"NFC-e lida | CNPJ do emitente: 12.345.678/0001-95"_s);
    // Offered, not imposed: the typed total stays until the driver takes the offer.
    QCOMPARE(page.state.offeredTotalText(), u"Total da nota: R$ 64.37"_s);
    QCOMPARE(page.state.totalText(), u"60"_s);
    page.state.useOfferedTotal();
    // Taking the offer writes the receipt total with a point and clears the offer text.
    QCOMPARE(page.state.totalText(), u"64.37"_s);
    QCOMPARE(page.state.offeredTotalText(), QString());
    QCOMPARE(page.state.receipt()->accessKey(), u"43240512345678000195650010000123459123456780"_s);
}

void TestFuelFormPage::submitOnline()
{
    Page page;
    page.fill();
    // Fuel index 2 maps to ETANOL in the record body.
    page.state.setFuelIndex(2); // ETANOL
    QVERIFY(page.submit());

    QVERIFY(page.state.success());
    QCOMPARE(page.state.successText(), u"Abastecimento enviado com sucesso"_s);
    const QList<RecordedRequest> uploads = page.fx.server().requests("POST", u"/api/upload"_s);
    QCOMPARE(uploads.size(), 2);
    const qint64 ms = page.fx.clock().current.toMSecsSinceEpoch();
    // The receipt photo is uploaded first and the odometer photo second, each named after the
    // clock's milliseconds.
    QVERIFY(uploads.at(0).body.contains(u"nfe_%1.jpg"_s.arg(ms).toUtf8()));
    QVERIFY(uploads.at(1).body.contains(u"km_%1.jpg"_s.arg(ms).toUtf8()));
    QVERIFY(uploads.at(1).body.contains(kOdometerJpeg));

    const QList<RecordedRequest> posts = page.fx.server().requests("POST", u"/api/fuel-records"_s);
    QCOMPARE(posts.size(), 1);
    const QVariantMap body = bodyOf(posts.first());
    QCOMPARE(body.value(u"vehicleId"_s).toInt(), 1);
    QCOMPARE(body.value(u"driverId"_s).toInt(), 5);
    QCOMPARE(body.value(u"odometerKm"_s).toInt(), 10120);
    QCOMPARE(body.value(u"fuelType"_s).toString(), u"ETANOL"_s);
    // "35,5" and "210,90" go out as the numbers 35.5 and 210.9.
    QCOMPARE(body.value(u"liters"_s).toDouble(), 35.5);
    QCOMPARE(body.value(u"totalValue"_s).toDouble(), 210.9);
    // The invoice URL comes from the upload answer, not from local data.
    QVERIFY(body.value(u"invoiceFileUrl"_s).toString().endsWith(u"/files/uploads/foto.jpg"_s));
    QVERIFY(!body.contains(u"nfceKey"_s)); // no receipt code was read
}

void TestFuelFormPage::submitOffline()
{
    Page page;
    page.fx.setOnline(false);
    page.fill();
    // Scanning a receipt before an offline submit lets the queued record keep its key.
    page.state.applyScan(contingencyCode(kNewKey, u"210,90"_s));
    QVERIFY(page.submit());

    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/fuel-records"_s), 0);
    QVERIFY(page.state.success());
    QCOMPARE(page.state.successText(), u"Abastecimento salvo para envio"_s);
    QCOMPARE(page.fx.store()->offlineQueue().size(), 1);
    const OfflineFuelRecord queued = page.fx.store()->offlineQueue().first();
    QCOMPARE(queued.liters(), 35.5);
    QCOMPARE(queued.total(), 210.9);
    QCOMPARE(queued.odometerKm(), 10120);
    QCOMPARE(queued.nfceKey().value_or(QString()), kNewKey);
    QVERIFY(queued.localInvoicePath().has_value());
    QVERIFY(queued.localOdometerPath().has_value());
    // Each queued path must lead to the bytes of the matching photo in the device's files.
    QCOMPARE(page.fx.files().files.value(*queued.localOdometerPath()), kOdometerJpeg);
    QCOMPARE(page.fx.files().files.value(*queued.localInvoicePath()), kReceiptJpeg);
}

void TestFuelFormPage::offlinePhotoNotSaved()
{
    Page page;
    page.fx.setOnline(false);
    // When no file path can be made, the photo cannot be stored, so nothing is queued and the
    // entries stay as typed.
    page.fx.files().failMakePath = true;
    page.fill();
    QVERIFY(!page.submit());
    QVERIFY(!page.state.success());
    QVERIFY(page.fx.store()->offlineQueue().isEmpty());
    QCOMPARE(page.state.errorText(), u"Nao foi possivel salvar a foto no aparelho. O abastecimento nao foi salvo."_s);
    QCOMPARE(page.state.litersText(), u"35,5"_s);
    QVERIFY(page.state.odometerPhoto()->hasPhoto());
}

void TestFuelFormPage::refusedEntriesSendNothing()
{
    Page page;
    page.fill();
    // Invalid litres must stop the online submit before any upload.
    page.state.setLitersText(u"inf"_s);
    QVERIFY(!page.submit());
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/fuel-records"_s), 0);

    page.fx.setOnline(false);
    QVERIFY(!page.submit());
    QVERIFY(page.fx.store()->offlineQueue().isEmpty());
    const QStringList stored = page.fx.files().files.keys();
    // Offline, the same refusal must leave no photo file behind; the stored keys are printed when
    // the check fails.
    QVERIFY2(!stored.join(u' ').contains(u".jpg"_s), qPrintable(stored.join(u' ')));
}

void TestFuelFormPage::submitFailures_data()
{
    // Each route is written as method and path joined by one space, and submitFailures splits it
    // at the first space.
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("failure");
    // An upload answer without a file address fails at the photo stage, so no record is posted.
    QTest::newRow("receipt photo without address") << "POST /api/upload" << 200 << QVariant(QVariantMap{})
                                                   << "Nao foi possivel enviar a foto da nota fiscal.";
    // A 403 shows a fixed session message and ignores the server's own text, while other refusals
    // show the server's message as it is.
    QTest::newRow("forbidden") << "POST /api/fuel-records" << 403 << QVariant(QVariantMap{{u"message"_s, u"Negado"_s}})
                               << "Sessao expirada. Faca logout e entre novamente.";
    QTest::newRow("server refusal") << "POST /api/fuel-records" << 409
                                    << QVariant(QVariantMap{{u"message"_s, u"Esta nota fiscal ja foi registrada"_s}})
                                    << "Esta nota fiscal ja foi registrada";
}

void TestFuelFormPage::submitFailures()
{
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QVariant, answer);
    QFETCH(QString, failure);
    Page page;
    page.fill();
    const qsizetype space = route.indexOf(u' ');
    page.fx.answer(route.left(space), route.mid(space + 1), status, answer);
    QVERIFY(!page.submit());
    QCOMPARE(page.state.errorText(), failure);
    // After a failure the sending flag is cleared, and every field and both photos are kept.
    QVERIFY(!page.state.sending());
    QVERIFY(!page.state.success());
    // Everything is kept for another try.
    QCOMPARE(page.state.vehicles()->kmText(), u"10120"_s);
    QCOMPARE(page.state.totalText(), u"210,90"_s);
    QVERIFY(page.state.odometerPhoto()->hasPhoto() && page.state.invoicePhoto()->hasPhoto());
}

void TestFuelFormPage::scan_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("receipt");
    // A readable code replaces the typed 99 with its total, printed with two decimals after a
    // point ("12,5" gives "12.50"). An unreadable total rejects the whole code, leaving 99 and no
    // receipt text even when the key is valid.
    QTest::newRow("contingency, decimal comma") << contingencyCode(kNewKey, u"12,5"_s) << "12.50"
                                                << "NFC-e lida | CNPJ do emitente: 12.345.678/0001-90";
    QTest::newRow("older layout") << u"https://nfce.sefaz.rs.gov.br/qrcode?chNFe=%1&vNF=123.4"_s.arg(kNewKey) << "123.40"
                                  << "NFC-e lida | CNPJ do emitente: 12.345.678/0001-90";
    QTest::newRow("total not a number") << u"https://nfce.sefaz.rs.gov.br/qrcode?chNFe=%1&vNF=abc"_s.arg(kNewKey)
                                        << "99" << "";
    QTest::newRow("plain text") << "Obrigado pela preferencia" << "99" << "";
}

void TestFuelFormPage::scan()
{
    QFETCH(QString, code);
    QFETCH(QString, total);
    QFETCH(QString, receipt);
    Page page;
    page.state.setTotalText(u"99"_s);
    page.state.applyScan(code);
    QCOMPARE(page.state.totalText(), total);
    QCOMPARE(page.state.receipt()->text(), receipt);
}

void TestFuelFormPage::registeredReceiptRefused()
{
    Page page;
    page.fill();
    // This key is already among the fixture's records, so the submission is refused before any
    // upload.
    page.state.applyScan(contingencyCode(kRegisteredKey, u"221,18"_s));
    QVERIFY(!page.submit());
    QCOMPARE(page.state.errorText(), u"Esta nota fiscal ja foi registrada"_s);
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);

    // A new receipt goes with its key.
    page.state.applyScan(contingencyCode(kNewKey, u"210,90"_s));
    // After rescanning a new key, the submission succeeds and the key is sent as nfceKey.
    QVERIFY(page.submit());
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/fuel-records"_s).first());
    QCOMPARE(body.value(u"nfceKey"_s).toString(), kNewKey);
}

void TestFuelFormPage::resetKeepsVehicleAndKm()
{
    Page page;
    page.state.vehicles()->choose(u"JKL0M12"_s);
    page.fill();
    page.state.setFuelIndex(1); // DIESEL
    QVERIFY(page.submit());
    // Reset after success keeps the chosen vehicle, the last typed km (10120, not the vehicle's
    // 10000) and the fuel type. It clears litres, total, both photos and the receipt.
    page.state.resetForm();
    QVERIFY(!page.state.success());
    QCOMPARE(page.state.vehicles()->plate(), u"JKL0M12"_s);
    QCOMPARE(page.state.vehicles()->kmText(), u"10120"_s);
    QCOMPARE(page.state.fuelType(), u"DIESEL"_s);
    QVERIFY(page.state.litersText().isEmpty() && page.state.totalText().isEmpty());
    QVERIFY(!page.state.odometerPhoto()->hasPhoto() && !page.state.invoicePhoto()->hasPhoto());
    QVERIFY(page.state.receipt()->text().isEmpty());
}

// A total is offered only when it differs from the typed one. The comparison is numeric, so
// "12,50" equals 12.5. Empty typed text always gets the offer.
void TestFuelFormPage::offeredTotal_data()
{
    QTest::addColumn<QString>("code"); // empty: no receipt read
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("offer");
    QTest::newRow("no receipt") << "" << "10" << "";
    QTest::newRow("differs from the typed total") << contingencyCode(kNewKey, u"12,5"_s) << "10"
                                                  << "Total da nota: R$ 12.50";
    QTest::newRow("nothing typed") << contingencyCode(kNewKey, u"12,5"_s) << "" << "Total da nota: R$ 12.50";
    QTest::newRow("same total, typed with a comma") << contingencyCode(kNewKey, u"12,5"_s) << "12,50" << "";
}

void TestFuelFormPage::offeredTotal()
{
    QFETCH(QString, code);
    QFETCH(QString, typed);
    QFETCH(QString, offer);
    // An empty code stands for no receipt read, and no offer comes of it, so the offer text is
    // empty.
    const std::optional<NfeData> receipt = code.isEmpty() ? std::nullopt : NfeData::parse(code);
    QCOMPARE(FuelFormPageState::offerTextOf(FuelFormPageState::offeredTotal(receipt, typed)), offer);
}

QTEST_MAIN(TestFuelFormPage)
#include "tst_fuel_form_page.moc"
