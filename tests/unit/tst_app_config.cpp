/*
 * Writes an INI text into a temporary file, loads it with AppConfig::fromFile and compares the
 * demo account e-mails read, in order. The rows check the [demo] array rules: size bounds how many
 * numbered entries are read, an entry without an email is left out, and a size far above the
 * entries present yields only those entries.
 */
#include "data/app_config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstAppConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoAccounts_data();
    void demoAccounts();
};

void TstAppConfig::demoAccounts_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("emails");
    // Two numbered entries in QSettings array form (index\key), shared by several rows.
    const QByteArray two = "1\\email=a@veloma.demo\n1\\role=admin\n2\\email=b@veloma.demo\n2\\role=driver\n";
    QTest::newRow("in the file's order") << QByteArray("[demo]\nsize=2\n" + two)
                                         << QStringList{QStringLiteral("a@veloma.demo"), QStringLiteral("b@veloma.demo")};
    QTest::newRow("entries past the size are not read")
        << QByteArray("[demo]\nsize=1\n" + two) << QStringList{QStringLiteral("a@veloma.demo")};
    QTest::newRow("an entry without e-mail is left out")
        << QByteArray("[demo]\nsize=2\n1\\role=admin\n2\\email=b@veloma.demo\n")
        << QStringList{QStringLiteral("b@veloma.demo")};
    QTest::newRow("a size far beyond the entries")
        << QByteArray("[demo]\nsize=2000000000\n" + two)
        << QStringList{QStringLiteral("a@veloma.demo"), QStringLiteral("b@veloma.demo")};
}

void TstAppConfig::demoAccounts()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, emails);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file lives inside the temporary directory, which is removed when dir goes out of scope.
    const QString path = dir.filePath(QStringLiteral("veloma.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    QStringList read;
    for (const DemoAccount& account : AppConfig::fromFile(path).demoAccounts)
        read << account.email;
    QCOMPARE(read, emails);
}

QTEST_MAIN(TstAppConfig)
#include "tst_app_config.moc"
