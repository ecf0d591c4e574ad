/*
 * Table-driven checks of CsvField, which turns a text into one CSV field, and VisibleControls,
 * which makes control characters readable in a terminal table; each data slot pairs an input with
 * its exact expected output.
 */
#include "model/ReadingCsv.h"
#include "model/TextTools.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Texts written where someone else reads them: CSV fields a spreadsheet
// opens, table cells a terminal shows. A tag or a name typed by anyone must
// come out as text, never as a formula or a terminal command.
class TestTextTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void csvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << u"TT-104"_s << u"TT-104"_s;
        // Commas, quotes and line breaks put the field in double quotes, with each inner quote
        // doubled.
        QTest::newRow("comma") << u"a,b"_s << u"\"a,b\""_s;
        QTest::newRow("quote") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\""_s;
        QTest::newRow("line break") << u"two\nlines"_s << u"\"two\nlines\""_s;
        QTest::newRow("empty") << QString() << QString();
        // A leading =, +, -, @ or tab gains an apostrophe so the field reads as text.
        QTest::newRow("formula") << u"=cmd|' -C calc'!A0"_s << u"'=cmd|' -C calc'!A0"_s;
        QTest::newRow("plus") << u"+1+2"_s << u"'+1+2"_s;
        QTest::newRow("minus") << u"-2+3"_s << u"'-2+3"_s;
        QTest::newRow("at") << u"@SUM(1+1)"_s << u"'@SUM(1+1)"_s;
        QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
        // A leading carriage return gets both: the apostrophe, then quoting for the line break.
        QTest::newRow("carriage return") << u"\r=1"_s << u"\"'\r=1\""_s;
        QTest::newRow("formula with a comma") << u"=SUM(A1,A2)"_s << u"\"'=SUM(A1,A2)\""_s;
        // Texts that read as a number, signed or with an exponent, keep their leading sign
        // unprefixed, as do a lone dash and an = after the first character.
        QTest::newRow("negative reading") << u"-12.5"_s << u"-12.5"_s;
        QTest::newRow("signed reading") << u"+3"_s << u"+3"_s;
        QTest::newRow("exponent") << u"-1.5e-3"_s << u"-1.5e-3"_s;
        QTest::newRow("equals inside") << u"a=b"_s << u"a=b"_s;
        QTest::newRow("lone dash, no value") << u"-"_s << u"-"_s;
    }
    void csvFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CsvField(text), field);
    }

    void terminalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain, Cyrillic") << u"TT-104 Иван"_s << u"TT-104 Иван"_s;
        // Each control character becomes its code as two upper-case hex digits in angle brackets,
        // ESC and BEL here; letters beyond ASCII pass unchanged.
        QTest::newRow("escape sequence") << u"\x1b[2J\x1b]0;owned\x07"_s << u"<1B>[2J<1B>]0;owned<07>"_s;
        QTest::newRow("fake table row") << u"TT-1\n2026-01-01 TT-2 upload ok"_s << u"TT-1<0A>2026-01-01 TT-2 upload ok"_s;
        // DEL and C1 codes such as U+009B are escaped the same way as C0 controls.
        QTest::newRow("carriage return, DEL, C1") << u"a\rb\x7f\u009b"_s << u"a<0D>b<7F><9B>"_s;
    }
    void terminalText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(VisibleControls(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestTextTools)
#include "tst_texttools.moc"
