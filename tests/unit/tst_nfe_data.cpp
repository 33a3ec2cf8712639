/*
 * Runs NfeData through Qt Test's data-driven cases. Each *_data slot fills a table of rows, and
 * the slot of the same name fetches one row at a time, calls NfeData::parse or NfeData::formatCnpj
 * and compares the result. Inputs are mostly query strings built by address() on one fixed host,
 * sharing a single 44-character access key. The last slot builds values straight from the
 * constructor and reads totalValue through the gadget's meta-object.
 */
#include "models/nfe_data.h"

#include <QTest>

namespace {

// 43 (state) 2405 (issued May 2024) 12345678000195 (issuer) 65 (NFC-e) 001 000012345 9 12345678 0
const QString kKey = QStringLiteral("43240512345678000195650010000123459123456780");
// Only the query matters to the cases, so rows differ just in their parameters.
const QString kHost = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx");

// The query is appended after '?' as written, so any percent-escapes in it reach the parser still
// encoded.
QString address(const QString& query)
{
    return kHost + QLatin1Char('?') + query;
}

} // namespace

// QTest runs every private slot, and each slot ending in _data supplies the rows for the slot
// without that suffix.
class TestNfeData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void accessKeyAndCnpj_data();
    void accessKeyAndCnpj();
    void formatCnpj_data();
    void formatCnpj();
    void totalForQml();
};

void TestNfeData::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    // NaN: data without total.
    QTest::addColumn<double>("total");

    // QCOMPARE cannot match NaN against NaN, so parse() tests for it with qIsNaN instead of
    // comparing totals.
    const double none = qQNaN();
    // Eight bar-separated fields: the key, three fixed values, the total in fifth place through
    // %1, then three more. arg() inserts each row's text once without rescanning it, so escapes
    // like %20 survive.
    const QString contingency = kKey + QStringLiteral("|2|1|15|%1|6a4f2b9c0d|1|0f3e5d7c9b1a");

    // These rows expect both a comma and a point to work as the decimal separator.
    QTest::newRow("contingency form, decimal comma") << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("12,50"))) << true << 12.5;
    QTest::newRow("contingency form, decimal point") << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("87.03"))) << true << 87.03;
    QTest::newRow("contingency form, whole amount") << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("200"))) << true << 200.0;
    // A bad total still yields data, because the key and the p form are recognised; only hasTotal
    // turns false.
    QTest::newRow("contingency form, total not a number") << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("abc"))) << true << none;
    QTest::newRow("contingency form, empty total") << address(QStringLiteral("p=") + contingency.arg(QString())) << true << none;
    // A value holding both separators is rejected rather than read as 1234.56.
    QTest::newRow("contingency form, thousands separator") << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("1.234,56"))) << true << none;
    // Here the bars and the comma are encoded as %7C and %2C, so decoding must happen before the
    // text is split on bars.
    QTest::newRow("contingency form, separators percent-encoded")
        << address(QStringLiteral("p=") + kKey + QStringLiteral("%7C2%7C1%7C15%7C12%2C50%7C6a4f%7C1%7C0f3e")) << true << 12.5;
    // %20 and %09 decode to a space and a tab, which must be trimmed before the number is read.
    QTest::newRow("contingency form, blanks around the total")
        << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("%20 12,50%09"))) << true << 12.5;
    QTest::newRow("blanks around the text")
        << QStringLiteral("  \n") + address(QStringLiteral("p=") + contingency.arg(QStringLiteral("9,90"))) + QStringLiteral(" \r\n") << true << 9.9;
    // When p carries a total, a later vNF is ignored: the expected total is 12.5, not 99.
    QTest::newRow("contingency form wins over vNF")
        << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("12,50")) + QStringLiteral("&vNF=99.00")) << true << 12.5;
    // A five-field p has no total slot, and without vNF this row is expected to yield no data at
    // all.
    QTest::newRow("online form (five fields)") << address(QStringLiteral("p=") + kKey + QStringLiteral("|2|1|1|0f3e5d7c9b1a")) << false << none;
    QTest::newRow("online form with vNF")
        << address(QStringLiteral("p=") + kKey + QStringLiteral("|2|1|1|0f3e5d7c9b1a&vNF=45,90")) << true << 45.9;
    QTest::newRow("named parameters")
        << address(QStringLiteral("chNFe=") + kKey + QStringLiteral("&nVersao=100&tpAmb=1&dhEmi=323032342d30352d3135&vNF=45.90&vICMS=0.00&digVal=6a4f&cIdToken=000001&cHashQRCode=0F3E"))
        << true << 45.9;
    // chNFe keeps the row parsed even when vNF cannot be read.
    QTest::newRow("named parameters, vNF not a number") << address(QStringLiteral("chNFe=") + kKey + QStringLiteral("&vNF=R$10")) << true << none;
    QTest::newRow("named parameters, vNF empty") << address(QStringLiteral("chNFe=") + kKey + QStringLiteral("&vNF=")) << true << none;
    // A lone vNF parameter is enough to parse. NaN, infinity and negative totals are then dropped,
    // while zero is kept.
    QTest::newRow("nan") << address(QStringLiteral("vNF=nan")) << true << none;
    QTest::newRow("inf") << address(QStringLiteral("vNF=inf")) << true << none;
    QTest::newRow("infinity in the contingency form") << address(QStringLiteral("p=") + contingency.arg(QStringLiteral("Infinity"))) << true << none;
    QTest::newRow("negative") << address(QStringLiteral("vNF=-12,50")) << true << none;
    QTest::newRow("zero") << address(QStringLiteral("vNF=0,00")) << true << 0.0;
    // Other parameter names, a missing query, or text that is not an address all give no data.
    QTest::newRow("web address without p or vNF") << QStringLiteral("https://example.com/receipt?id=12&total=12.50") << false << none;
    QTest::newRow("web address without query") << QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx") << false << none;
    QTest::newRow("plain text") << QStringLiteral("Obrigado pela preferencia! Total 12,50") << false << none;
    QTest::newRow("text with a bar") << QStringLiteral("p|1|2|3|4|5|6") << false << none;
    QTest::newRow("empty") << QString() << false << none;
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << false << none;
}

void TestNfeData::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    QFETCH(double, total);

    // An empty optional means the text was not recognised.
    const std::optional<NfeData> data = NfeData::parse(text);
    QCOMPARE(data.has_value(), parsed);
    if (!parsed)
        return;
    // QCOMPARE on doubles is fuzzy, so a total read from "9,90" still matches 9.9.
    QCOMPARE(data->hasTotal(), !qIsNaN(total));
    if (data->hasTotal())
        QCOMPARE(*data->totalValue(), total);
}

void TestNfeData::accessKeyAndCnpj_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("accessKey");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("totalText");

    const QString cnpj = QStringLiteral("12.345.678/0001-95");
    // The CNPJ is the 14 characters that follow the state and date in the key, formatted.
    // totalText always shows two decimals with a point, so 123,4 becomes 123.40.
    QTest::newRow("first field of p") << address(QStringLiteral("p=") + kKey + QStringLiteral("|2|1|15|123,4|d|1|h")) << kKey << cnpj << QStringLiteral("123.40");
    QTest::newRow("chNFe") << address(QStringLiteral("chNFe=") + kKey + QStringLiteral("&vNF=7")) << kKey << cnpj << QStringLiteral("7.00");
    // A 43-character key, or one containing a letter, yields an empty key and an empty CNPJ, yet
    // the total is still read.
    QTest::newRow("key too short") << address(QStringLiteral("chNFe=") + kKey.chopped(1) + QStringLiteral("&vNF=7")) << QString() << QString() << QStringLiteral("7.00");
    QTest::newRow("key with a letter")
        << address(QStringLiteral("p=A") + kKey.mid(1) + QStringLiteral("|2|1|15|1,5|d|1|h")) << QString() << QString() << QStringLiteral("1.50");
    // Data exists here but every string is empty: there is no key, and "x" gives no total.
    QTest::newRow("no key, no total") << address(QStringLiteral("vNF=x")) << QString() << QString() << QString();
}

void TestNfeData::accessKeyAndCnpj()
{
    QFETCH(QString, text);
    QFETCH(QString, accessKey);
    QFETCH(QString, cnpj);
    QFETCH(QString, totalText);

    const std::optional<NfeData> data = NfeData::parse(text);
    QVERIFY(data);
    QCOMPARE(data->accessKey(), accessKey);
    QCOMPARE(data->cnpj(), cnpj);
    QCOMPARE(data->totalText(), totalText);
}

void TestNfeData::formatCnpj_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formatted");

    // Only input of exactly 14 characters is split into 2.3.3/4-2 groups, whatever the characters
    // are; any other length comes back unchanged.
    QTest::newRow("fourteen digits") << QStringLiteral("12345678000195") << QStringLiteral("12.345.678/0001-95");
    QTest::newRow("fourteen characters of any kind") << QStringLiteral("ABCDEFGHIJKLMN") << QStringLiteral("AB.CDE.FGH/IJKL-MN");
    QTest::newRow("thirteen") << QStringLiteral("1234567800019") << QStringLiteral("1234567800019");
    QTest::newRow("fifteen") << QStringLiteral("123456780001950") << QStringLiteral("123456780001950");
    QTest::newRow("already formatted") << QStringLiteral("12.345.678/0001-95") << QStringLiteral("12.345.678/0001-95");
    QTest::newRow("empty") << QString() << QString();
}

void TestNfeData::formatCnpj()
{
    QFETCH(QString, text);
    QFETCH(QString, formatted);
    QCOMPARE(NfeData::formatCnpj(text), formatted);
}

void TestNfeData::totalForQml()
{
    // These values are built straight from an optional total, without parse.
    const QVariant withTotal = QVariant::fromValue(NfeData(12.5));
    const QVariant withoutTotal = QVariant::fromValue(NfeData(std::nullopt));
    const QMetaObject& meta = NfeData::staticMetaObject;
    // readOnGadget reads the property through the meta-object and needs the raw pointer from
    // constData.
    const QMetaProperty total = meta.property(meta.indexOfProperty("totalValue"));
    QCOMPARE(total.readOnGadget(withTotal.constData()).toDouble(), 12.5);
    // Without a total, the property gives a null QVariant rather than 0 or NaN.
    QVERIFY(total.readOnGadget(withoutTotal.constData()).isNull());
}

// QTEST_GUILESS_MAIN starts a QCoreApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestNfeData)
#include "tst_nfe_data.moc"
