/*
 * Tests the tool's ports command as a separate process. A pseudo-terminal is linked as COM9 in the
 * port link folder for the whole run and removed in cleanupTestCase. The plain listing must show
 * the device with its COM name in ascending port order, --dos-names must print bare COM names, and
 * an unknown argument must fail with status 2.
 */
#include "serial/PortLinks.h"
#include "support/Pty.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// velmorctl ports, run as a user would, with a pseudo-terminal linked as COM9.
class TestPortsCommand : public QObject {
    Q_OBJECT

    TPty FPty;

    struct TRun {
        int Status;
        QStringList Lines;
        QString Errors;
    };
    // Status is taken from the exit code without checking whether the tool crashed; it is -1 when
    // the tool did not finish in time.
    static TRun Run(const QStringList &AArgs)
    {
        QProcess process;
        process.start(QStringLiteral(VELMORCTL_PATH), QStringList{QStringLiteral("ports")} + AArgs);
        if (!process.waitForFinished())
            return {-1, {}, process.errorString()};
        return {process.exitCode(),
                QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A line without a trailing COM name yields an empty capture, which toInt turns into 0.
    // listsFriendlyNamesInPortOrder relies on this to reject such lines.
    static QList<int> PortNumbers(const QStringList &ALines)
    {
        static const QRegularExpression name(QStringLiteral("COM([0-9]+)\\)?$"));
        QList<int> numbers;
        for (const QString &line : ALines)
            numbers << name.match(line).captured(1).toInt();
        return numbers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!FPty.Slave().isEmpty());
        // mkpath succeeds whether or not the folder already exists, so the link below has a place
        // to go.
        QVERIFY(QDir().mkpath(PortLinkFolder()));
        QVERIFY(QFile::link(FPty.Slave(), PortLinkFolder() + QStringLiteral("/COM9")));
    }
    void cleanupTestCase()
    {
        QFile::remove(PortLinkFolder() + QStringLiteral("/COM9"));
    }

    void listsFriendlyNamesInPortOrder()
    {
        const TRun run = Run({});
        QCOMPARE(run.Status, 0);
        QVERIFY2(run.Lines.contains(FPty.Slave() + QStringLiteral(" (COM9)")), qPrintable(run.Lines.join(u'|')));
        QList<int> numbers = PortNumbers(run.Lines);
        QVERIFY(!numbers.contains(0));
        QList<int> sorted = numbers;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(numbers, sorted);
    }

    void dosNamesAreBare()
    {
        const TRun run = Run({QStringLiteral("--dos-names")});
        QCOMPARE(run.Status, 0);
        QVERIFY(run.Lines.contains(QStringLiteral("COM9")));
        for (const QString &line : run.Lines)
            QVERIFY2(QRegularExpression(QStringLiteral("^COM[0-9]+$")).match(line).hasMatch(), qPrintable(line));
    }

    void unknownArgumentIsAUsageError()
    {
        // --dos is a prefix of --dos-names and must not be taken as it. The run must end with
        // status 2 and no output, and the error must quote the argument.
        const TRun run = Run({QStringLiteral("--dos")});
        QCOMPARE(run.Status, 2);
        QVERIFY(run.Lines.isEmpty());
        QVERIFY(run.Errors.contains(QStringLiteral("'--dos'")));
    }
};

QTEST_GUILESS_MAIN(TestPortsCommand)
#include "tst_portscommand.moc"
