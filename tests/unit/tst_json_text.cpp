// Reading outside text as JSON: the same values (down to the kind of each number) as the library's
// own parser, the nesting limit, and the same refusals.

#include "models/json_text.h"

#include <QTest>

// Each value check has a row function and a test that runs once per row; the nesting and key-order
// checks build their own text.
class TestJsonText : public QObject
{
    Q_OBJECT

private slots:
    void sameValueAsTheLibrary_data();
    void sameValueAsTheLibrary();
    void sameRefusalAsTheLibrary_data();
    void sameRefusalAsTheLibrary();
    void nestingLimit();
    void manyRecordsKeepTheirKeyOrder();
};

// Rows cover each JSON kind and the corners where a reader could differ from the library: number
// kinds and ranges, repeated and empty keys, escapes, multibyte text, a leading byte-order mark,
// white space and bytes after the value.
void TestJsonText::sameValueAsTheLibrary_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("scalar string") << QByteArray(R"("plain")");
    QTest::newRow("scalar number") << QByteArray("-12.5e3");
    QTest::newRow("literals") << QByteArray("[true,false,null]");
    QTest::newRow("empty containers") << QByteArray(R"({"a":{},"b":[],"c":[{}],"d":[[]]})");
    // The row holds the largest signed, the largest unsigned and the smallest signed 64-bit
    // values, so each range edge must keep the library's integer kind.
    QTest::newRow("integers of every kind")
        << QByteArray("[0,-1,9223372036854775807,18446744073709551615,-9223372036854775808]");
    QTest::newRow("decimals") << QByteArray("[1.0,0.1,1e-300,123456789.125,-0.0,1E+2,2e-2]");
    // The first two are one step past a 64-bit range (the unsigned maximum plus one, the signed
    // minimum minus one), the third far beyond, so the library stores all three as decimals.
    QTest::newRow("integers too large become decimals")
        << QByteArray("[18446744073709551616,-9223372036854775809,99999999999999999999999]");
    QTest::newRow("negative zero, underflow") << QByteArray("[-0,1e-400]");
    // The library keeps -0 a signed integer, 0 an unsigned one.
    QTest::newRow("negative zero alone") << QByteArray("-0");
    QTest::newRow("negative zero as a member") << QByteArray(R"({"a":-0 ,"b":[0,-0],"c":-0})");
    // -0.0 and -0e1 carry a fraction or an exponent, so they are decimal negative zeros, unlike
    // the integer -0 of the rows above.
    QTest::newRow("dates beside zeros") << QByteArray(R"({"d":"2026-05-01","n":0,"m":-0.0,"e":-0e1})");
    QTest::newRow("long mantissas, extremes")
        << QByteArray("[0.1234567890123456789012345,1.7976931348623157e308,5e-324,4.9e-324,-1.5e-310]");
    QTest::newRow("key order kept") << QByteArray(R"({"z":1,"a":2,"m":{"y":1,"b":2}})");
    // The later value wins, in the first one's place.
    QTest::newRow("repeated key") << QByteArray(R"({"a":1,"b":2,"a":3})");
    // The later value replaces the first even when the kind changes from object to array, and the
    // repeated key inside that array's object resolves on its own.
    QTest::newRow("repeated key, nested value") << QByteArray(R"({"a":{"x":1},"b":2,"a":[1,{"a":1,"a":2}]})");
    // Keys that fall in one slot of the filter but differ.
    QTest::newRow("alike keys") << QByteArray(R"({"ab":1,"ba":2,"aab":3,"abb":4,"ba":5})");
    QTest::newRow("empty key") << QByteArray(R"({"":1,"x":2,"":3})");
    QTest::newRow("escapes") << QByteArray(R"({"t":"a\"b\\c\n\/\b\f\r\t"})");
    QTest::newRow("escaped code points") << QByteArray(R"(["\u0041\u00e9\u20ac\ud83d\ude00\u0000x"])");
    QTest::newRow("every length of utf-8")
        << QByteArray("[\"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\x9F\xBF\xF4\x8F\xBF\xBF\"]");
    // The library skips a leading byte-order mark, so the reader must also yield the object alone.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
    QTest::newRow("long strings")
        << QByteArray(R"({"long key of more than fifteen":"a value longer than the short string buffer"})");
    QTest::newRow("records in an envelope")
        << QByteArray(R"({"content":[{"id":1,"plate":"ABC1D23","vehicle":{"id":7,"plate":"X"},"tags":["a","b"]},)"
                      R"({"id":2,"plate":"DEF4G56","vehicle":null,"tags":[]}],"totalElements":2,"page":0})");
    QTest::newRow("white space") << QByteArray(" \n\t{ \"a\" : [ 1 , 2 ] } \r\n");
    // The library stops reading at a nul byte.
    QTest::newRow("nul byte after the value") << QByteArray("[1]\0", 4);
    QTest::newRow("repeated keys, many members")
        << QByteArray(R"({"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k1":10,"k9":{"k9":1,"k9":2}})");
}

namespace {

// The kind of every value, in document order: numbers that compare equal may still be of different
// kinds (signed, unsigned, decimal), and records read them by kind.
std::string kinds(const Json& value)
{
    // One character per value from its type, then those of its children in iteration order; an
    // array holding 0 read as unsigned in one tree and signed in the other gives strings that
    // differ in their second character, although both dump as [0].
    std::string out(1, char('0' + int(value.type())));
    if (value.is_structured()) {
        for (const Json& item : value)
            out += kinds(item);
    }
    return out;
}

} // namespace

void TestJsonText::sameValueAsTheLibrary()
{
    QFETCH(QByteArray, text);
    // The view takes the array's size instead of stopping at a nul, so the nul-byte row hands both
    // readers all four bytes.
    const std::string_view view(text.constData(), size_t(text.size()));
    const Json expected = Json::parse(view.begin(), view.end());
    const Json read = JsonText::parse(view);
    // Three checks, since each sees more than the one before: dump text, library equality (which
    // treats numbers of equal value as equal across kinds), then the kind string.
    QCOMPARE(read.dump(), expected.dump());
    QVERIFY(read == expected);
    QCOMPARE(kinds(read), kinds(expected));
    // The non-throwing variant must give the same value for every accepted text.
    QCOMPARE(JsonText::parseOrDiscarded(view).dump(), expected.dump());
}

void TestJsonText::sameRefusalAsTheLibrary_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("not json") << QByteArray("<html>");
    QTest::newRow("unclosed object") << QByteArray(R"({"a":1)");
    QTest::newRow("unclosed array in object") << QByteArray(R"({"a":[1,2})");
    QTest::newRow("trailing text") << QByteArray("{} x");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("key without value") << QByteArray(R"({"a"})");
    QTest::newRow("key not a string") << QByteArray("{1:2}");
    QTest::newRow("missing comma") << QByteArray("[1 2]");
    QTest::newRow("misspelt literal") << QByteArray("[nul]");
    QTest::newRow("number too large") << QByteArray("[1e999]");
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("bare decimal point") << QByteArray("[1.]");
    QTest::newRow("bare exponent") << QByteArray("[1e]");
    QTest::newRow("plus sign") << QByteArray("[+1]");
    QTest::newRow("bad utf-8") << QByteArray("[\"\xC3\x28\"]");
    QTest::newRow("overlong utf-8") << QByteArray("[\"\xC0\xAF\"]");
    QTest::newRow("encoded surrogate") << QByteArray("[\"\xED\xA0\x80\"]");
    QTest::newRow("past the last code point") << QByteArray("[\"\xF4\x90\x80\x80\"]");
    QTest::newRow("cut utf-8 at the end") << QByteArray("[\"\xE2\x82");
    QTest::newRow("lone low surrogate") << QByteArray(R"(["\udc00"])");
    QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud800x"])");
    QTest::newRow("control character in a string") << QByteArray("[\"a\tb\"]");
    QTest::newRow("unknown escape") << QByteArray(R"(["\x"])");
    QTest::newRow("bad utf-8 after the value") << QByteArray("[1]\xFF");
    // A vertical tab is not JSON white space, so the library refuses it.
    QTest::newRow("vertical tab as space") << QByteArray("[1,\v2]");
}

// The library must refuse the text, and its message becomes the expected one; JsonText::parse must
// then throw a Json exception with the identical message. QFAIL returns from the test, so a row
// that either reader accepts stops there.
void TestJsonText::sameRefusalAsTheLibrary()
{
    QFETCH(QByteArray, text);
    const std::string_view view(text.constData(), size_t(text.size()));
    std::string expected;
    try {
        const Json accepted = Json::parse(view.begin(), view.end());
        QFAIL(qPrintable(QStringLiteral("the library accepts the text as %1").arg(toQString(accepted.dump()))));
    } catch (const Json::exception& e) {
        expected = e.what();
    }
    try {
        const Json accepted = JsonText::parse(view);
        QFAIL(qPrintable(QStringLiteral("the text was accepted as %1").arg(toQString(accepted.dump()))));
    } catch (const Json::exception& e) {
        QCOMPARE(std::string(e.what()), expected);
    }
    // For refused text the non-throwing variant returns the discarded value instead of throwing.
    QVERIFY(JsonText::parseOrDiscarded(view).is_discarded());
}

void TestJsonText::nestingLimit()
{
    // nested(2) gives "[[1]]": depth opening brackets, the number, then as many closing ones.
    const auto nested = [](int depth) {
        return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
    };
    const std::string deepest = nested(JsonText::kMaxNesting);
    // Exactly kMaxNesting levels are accepted and dump back to the same text; one level more
    // throws parse_error from parse and gives discarded from parseOrDiscarded.
    QCOMPARE(JsonText::parse(deepest).dump(), deepest);
    const std::string tooDeep = nested(JsonText::kMaxNesting + 1);
    QVERIFY_THROWS_EXCEPTION(Json::parse_error, JsonText::parse(tooDeep));
    QVERIFY(JsonText::parseOrDiscarded(tooDeep).is_discarded());
    // Objects count toward the same limit: nestedObjects(2) gives {"a":{"a":1}}.
    const auto nestedObjects = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += R"({"a":)";
        return text + "1" + std::string(size_t(depth), '}');
    };
    QCOMPARE(JsonText::parse(nestedObjects(JsonText::kMaxNesting)).dump(), nestedObjects(JsonText::kMaxNesting));
    QVERIFY(JsonText::parseOrDiscarded(nestedObjects(JsonText::kMaxNesting + 1)).is_discarded());
    // Brackets inside strings do not count.
    const std::string quoted = "[\"" + std::string(200, '[') + "\"]";
    QCOMPARE(JsonText::parse(quoted).dump(), quoted);
}

// The buffers of each level are reused from one record to the next: nothing of one record may leak
// into the next.
void TestJsonText::manyRecordsKeepTheirKeyOrder()
{
    // Three hundred records alternate between two shapes: even ones put "a" first, odd ones put
    // "id" first and carry a nested object and array.
    std::string text = "[";
    for (int i = 0; i < 300; ++i) {
        if (i > 0)
            text += ',';
        text += i % 2 ? R"({"id":)" + std::to_string(i) + R"(,"b":{"c":[1,{"d":2}]},"a":"x"})"
                      : R"({"a":"y","id":)" + std::to_string(i) + "}";
    }
    text += "]";
    const Json read = JsonText::parse(text);
    QCOMPARE(read.dump(), Json::parse(text).dump());
    QCOMPARE(read.size(), size_t(300));
    // Record 299 is odd and 298 even, so their first keys show that each record kept its own
    // order, not the layout of the record before it.
    QCOMPARE(read[299].begin().key(), std::string("id"));
    QCOMPARE(read[298].begin().key(), std::string("a"));
}

QTEST_APPLESS_MAIN(TestJsonText)
#include "tst_json_text.moc"
