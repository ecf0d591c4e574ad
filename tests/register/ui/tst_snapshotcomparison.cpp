#include "l10n/Resources.h"
#include "register/ui/SnapshotComparison.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Two snapshots as the register window lays them side by side: a row per
// parameter in the work file's order, the rows that differ marked.
class TestSnapshotComparison : public QObject {
    Q_OBJECT

    // "Name: left | right", and why the row is marked.
    static QStringList Shown(const QList<TCompareViewRow> &ARows)
    {
        QStringList Lines;
        for (const TCompareViewRow &Row : ARows) {
            QString Line = Row.Name + u": "_s + Row.Values.join(u" | "_s);
            if (Row.Differs)
                Line += Row.Hint == CompareForm_DiffersStr ? u" (differs)"_s
                        : Row.Hint == RegisterForm_OneSideOnlyHint ? u" (one side)"_s
                                                                   : u" (unexplained)"_s;
            Lines.append(Line);
        }
        return Lines;
    }

private Q_SLOTS:
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    void rows_data()
    {
        QTest::addColumn<QString>("Left");
        QTest::addColumn<QString>("Right");
        QTest::addColumn<QStringList>("Expected");
        const QString Pt100 = u"Output Type = i.4.20\r\nInput Type = pt100\r\nGradient = 0\r\n"_s;
        QTest::newRow("equal") << Pt100 << Pt100
                               << QStringList{u"Output Type: i.4.20 | i.4.20"_s, u"Input Type: pt100 | pt100"_s,
                                              u"Gradient: 0 | 0"_s};
        QTest::newRow("changed value")
            << Pt100 << u"Output Type = i.4.20\r\nInput Type = pt500\r\nGradient = 0\r\n"_s
            << QStringList{u"Output Type: i.4.20 | i.4.20"_s, u"Input Type: pt100 | pt500 (differs)"_s,
                           u"Gradient: 0 | 0"_s};
        QTest::newRow("on one side only, in the work file's order")
            << u"Output Type = i.4.20\r\nGradient = 0"_s << u"Input Type = pt100\r\nGradient = 0\r\nLanguage = bg"_s
            << QStringList{u"Output Type: i.4.20 |  (one side)"_s, u"Input Type:  | pt100 (one side)"_s,
                           u"Language:  | bg (one side)"_s, u"Gradient: 0 | 0"_s};
        QTest::newRow("an empty value is a value")
            << u"Linear Input Measure Unit = "_s << u"Linear Input Measure Unit = bar"_s
            << QStringList{u"Linear Input Measure Unit:  | bar (differs)"_s};
        QTest::newRow("empty snapshot")
            << QString() << Pt100
            << QStringList{u"Output Type:  | i.4.20 (one side)"_s, u"Input Type:  | pt100 (one side)"_s,
                           u"Gradient:  | 0 (one side)"_s};
        QTest::newRow("both empty") << QString() << u"\r\n\r\n"_s << QStringList();
        // As when a work file is read: a line without " = " names nothing,
        // the first line naming a parameter counts, any line break ends a line.
        QTest::newRow("lines without a value, repeated names")
            << u"[transmitter]\nGradient = 1\nGradient = 2\rnot a line of a work file\r\n"_s
            << u"Gradient = 1\r\nGradient=3"_s << QStringList{u"Gradient: 1 | 1"_s};
        // A name the work file does not know (an older or newer program's)
        // comes after the known ones, as it comes.
        QTest::newRow("unknown names last")
            << u"Zeta = 1\r\nGradient = 0\r\nAlpha = 2"_s << u"Gradient = 0\r\nBeta = 3\r\nAlpha = 2"_s
            << QStringList{u"Gradient: 0 | 0"_s, u"Zeta: 1 |  (one side)"_s, u"Alpha: 2 | 2"_s,
                           u"Beta:  | 3 (one side)"_s};
    }
    void rows()
    {
        QFETCH(QString, Left);
        QFETCH(QString, Right);
        QFETCH(QStringList, Expected);
        QCOMPARE(Shown(SnapshotRows(Left, Right)), Expected);
    }
};

QTEST_GUILESS_MAIN(TestSnapshotComparison)
#include "tst_snapshotcomparison.moc"
