#include "settingsfile.h"

#include <QTest>

#include <limits>

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void numbers_data();
    void numbers();
    void fields_data();
    void fields();
    void defaultsWriteTheEightLines();
    void rewrittenInFixedOrder();
};

void TestSettingsFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // "name=text" per directive
    QTest::newRow("lower-case name") << QByteArray("#window1position 120,30\n") << QStringList{"window1position=120,30"};
    QTest::newRow("name lower-cased") << QByteArray("#MyFontSize UpOne\n") << QStringList{"myfontsize=UpOne"};
    QTest::newRow("comment between directives")
        << QByteArray("#A 1\n'a comment\n#B 2\n") << QStringList{"a=1", "b=2"};
    QTest::newRow("empty line ends the reading")
        << QByteArray("#A 1\n#B 2\n#C 3\n\n#D 4\n") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("other first character ends the reading")
        << QByteArray("#A 1\nx\n#B 2\n") << QStringList{"a=1"};
    QTest::newRow("no space: skipped") << QByteArray("#AOnscreenTime\n#B 2\n") << QStringList{"b=2"};
    QTest::newRow("space right after #: empty name") << QByteArray("# 5000\n") << QStringList{"=5000"};
    QTest::newRow("two spaces: value keeps one") << QByteArray("#MyFontSize  UpOne\n") << QStringList{"myfontsize= UpOne"};
    QTest::newRow("space last: empty value") << QByteArray("#RGBcolor \n") << QStringList{"rgbcolor="};
    QTest::newRow("tab does not separate") << QByteArray("#A\t1\n") << QStringList{};
    QTest::newRow("CR LF and CR line ends") << QByteArray("#A 1\r\n#B 2\r#C 3") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestSettingsFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const directiveClass& d : parseDirectives(file))
        got << d.name + u'=' + d.text;
    QCOMPARE(got, expected);
}

void TestSettingsFile::numbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "5000" << 5000;
    QTest::newRow("trailing text") << "120abc" << 120;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("leading space is not a number") << " 12" << 0;
    QTest::newRow("negative") << "-40" << -40;
    QTest::newRow("fraction keeps its integer") << "12.7" << 12;
    QTest::newRow("overflow clamps high") << "99999999999999999999" << std::numeric_limits<int>::max();
    QTest::newRow("overflow clamps low") << "-99999999999" << std::numeric_limits<int>::min();
    QTest::newRow("largest") << "2147483647" << 2147483647;
}

void TestSettingsFile::numbers()
{
    QFETCH(QString, field);
    QFETCH(int, number);
    QCOMPARE(directiveNumber(field), number);
}

void TestSettingsFile::fields_data()
{
    QTest::addColumn<QString>("directives");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("aTime");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("color");
    QTest::newRow("lower-case name") << "#window1position 120,30" << 120 << 30 << 0 << "" << "";
    QTest::newRow("one field") << "#Window1Position 120" << 120 << 0 << 0 << "" << "";
    QTest::newRow("mode field 1 only") << "#RandomSeqMode StepThrough,x" << 0 << 0 << 0 << "StepThrough" << "";
    QTest::newRow("colour whole value") << "#RGBcolor 255,0,0" << 0 << 0 << 0 << "" << "255,0,0";
    QTest::newRow("last duplicate wins") << "#AOnscreenTime 3000\n#AOnscreenTime 7000" << 0 << 0 << 7000 << "" << "";
    QTest::newRow("unknown and empty names ignored") << "#Foo bar\n# 5000" << 0 << 0 << 0 << "" << "";
}

void TestSettingsFile::fields()
{
    QFETCH(QString, directives);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, aTime);
    QFETCH(QString, mode);
    QFETCH(QString, color);
    SettingsValues v;
    applyDirectives(parseDirectives(directives.toUtf8()), v);
    QCOMPARE(v.window1Top, top);
    QCOMPARE(v.window1Left, left);
    QCOMPARE(v.aOnscreenTime, aTime);
    QCOMPARE(v.randomSeqMode, mode);
    QCOMPARE(v.rgbColor, color);
}

void TestSettingsFile::defaultsWriteTheEightLines()
{
    QCOMPARE(serializeSettings(SettingsValues::defaults()),
             QByteArray("#Window1Position 70,10\n#AOnscreenTime 5000\n#BOnScreenTime 2000\n"
                        "#PeriodBetweenFlashes 10000\n#RandomSeqMode Random\n#RGBcolor 0,0,0\n"
                        "#MyFontBold True\n#MyFontSize Normal\n"));
}

void TestSettingsFile::rewrittenInFixedOrder()
{
    // Another order, comments and an unknown directive: every known value is
    // read, and writing gives back exactly the eight lines.
    const QByteArray handMade("'my settings\n#MyFontSize DownOne\n#Foo bar\n#rgbcolor 1,2,3\n"
                              "#PERIODBETWEENFLASHES 15000\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                              "#RandomSeqMode StepThrough\n#MyFontBold False\n#Window1Position -5,200\n");
    SettingsValues v;
    applyDirectives(parseDirectives(handMade), v);
    QCOMPARE(serializeSettings(v),
             QByteArray("#Window1Position -5,200\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                        "#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n#RGBcolor 1,2,3\n"
                        "#MyFontBold False\n#MyFontSize DownOne\n"));
    SettingsValues again;
    applyDirectives(parseDirectives(serializeSettings(v)), again);
    QCOMPARE(again, v);
}

QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
