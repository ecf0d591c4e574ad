/*
 * Tests the tool's new and show commands by running it as a separate process and comparing its
 * exit status, standard output bytes, standard error and the files in a temporary folder. new must
 * write the creation defaults with CRLF line ends and must refuse to overwrite without --force.
 * show must print a work file's known lines in catalogue order with LF ends, and must reject bad
 * files without touching them. DefaultLines is the shared reference: the file new writes is
 * DefaultLines with CRLF, and show of that file prints DefaultLines unchanged.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// velmorctl new and show, run as a user would.
class TestFileCommands : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    // Standard output is kept as raw bytes, so line ends and exact text can be compared byte for
    // byte.
    struct TRun {
        int Status;
        QByteArray Out;
        QString Errors;
    };
    // Status is -1 when the tool does not finish within the default 30 s wait of waitForFinished,
    // and -2 when it crashed; otherwise it is the exit code.
    static TRun Run(const QStringList &AArgs)
    {
        QProcess process;
        process.start(QStringLiteral(VELMORCTL_PATH), AArgs);
        if (!process.waitForFinished())
            return {-1, {}, process.errorString()};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
                process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    }

    QString Path(const QString &AName) const { return FFolder.filePath(AName); }

    // Returns a marker text instead of empty bytes when the file cannot be opened, so a comparison
    // against expected content fails visibly instead of matching an empty file.
    static QByteArray ReadBytes(const QString &AFileName)
    {
        QFile file(AFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
    }
    // True only when the file opened and every byte was written.
    static bool WriteBytes(const QString &AFileName, const QByteArray &ABytes)
    {
        QFile file(AFileName);
        return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
    }

    // Defined near the end of the file; the order of its lines is the catalogue order that show
    // prints in.
    static const QByteArray DefaultLines; // as shown: LF line ends

private Q_SLOTS:
    void initTestCase() { QVERIFY(FFolder.isValid()); }

    // The file new writes must equal DefaultLines with each LF turned into CRLF. It must also be
    // the only file in the folder, so no temporary or backup file may be left behind.
    void newWritesCreationDefaults()
    {
        const QString name = Path(QStringLiteral("x.trs"));
        const TRun run = Run({QStringLiteral("new"), name});
        QCOMPARE(run.Errors, QString());
        QCOMPARE(run.Status, 0);
        QByteArray expected = DefaultLines;
        expected.replace("\n", "\r\n");
        QCOMPARE(ReadBytes(name), expected);
        QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.trs")});
    }

    // Without --force, an existing file makes new fail with status 2, names --force, and leaves
    // the bytes as they were. With --force, the file is replaced by the defaults, whose first line
    // is checked.
    void newRefusesToOverwrite()
    {
        const QString name = Path(QStringLiteral("kept.trs"));
        QVERIFY(WriteBytes(name, "Gradient = 5\r\n"));
        const TRun refused = Run({QStringLiteral("new"), name});
        QCOMPARE(refused.Status, 2);
        QVERIFY2(refused.Errors.contains(QStringLiteral("--force")), qPrintable(refused.Errors));
        QCOMPARE(ReadBytes(name), QByteArray("Gradient = 5\r\n"));

        const TRun forced = Run({QStringLiteral("new"), QStringLiteral("--force"), name});
        QCOMPARE(forced.Status, 0);
        QVERIFY(ReadBytes(name).startsWith("Output Type = i.4.20\r\n"));
    }

    void showPrintsLinesInCatalogueOrder()
    {
        const QString name = Path(QStringLiteral("shown.trs"));
        // Any order, any letter case, LF line ends, a line for an unknown
        // name and one for a temporary value.
        QVERIFY(WriteBytes(name, "baud rate = 9600 bps\nProcess Value = 5\nGradient = 2.50\nColour = red\n"
                                 "Input Type = t.c.k\n"));
        // show normalises what it prints. Names take the catalogue's letter case (baud rate
        // becomes Baud Rate), 2.50 becomes 2.5, the unknown Colour line and the Process Value line
        // are dropped, and the rest follows catalogue order, so Input Type comes before Gradient.
        const TRun run = Run({QStringLiteral("show"), name});
        QCOMPARE(run.Errors, QString());
        QCOMPARE(run.Status, 0);
        QCOMPARE(run.Out, QByteArray("Input Type = t.c.k\nGradient = 2.5\nBaud Rate = 9600 bps\n"));

        // A file made by new, shown again, gives back DefaultLines exactly, with LF line ends.
        const TRun created = Run({QStringLiteral("new"), Path(QStringLiteral("fresh.trs"))});
        QCOMPARE(created.Status, 0);
        QCOMPARE(Run({QStringLiteral("show"), Path(QStringLiteral("fresh.trs"))}).Out, DefaultLines);
    }

    // Each row pairs file content with the exact standard error. Two bad values are reported in
    // one message joined by a semicolon and CRLF. A Language line switches the message to that
    // language. Content holding none of the work file's names gets the whole-file refusal, which
    // quotes the path.
    void showRejectsBadFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("one bad value") << QByteArray("Filter Band = ten\r\n")
                                       << "velmorctl: ten is out of range for parameter Filter Band\n";
        QTest::newRow("two bad values")
            << QByteArray("Gradient = x\r\nFilter Band = ten\r\n")
            << "velmorctl: x is out of range for parameter Gradient;\r\nten is out of range for parameter Filter Band\n";
        QTest::newRow("in the file's language")
            << QByteArray("Language = bulgarian\r\nFilter Band = ten\r\n")
            << QStringLiteral("velmorctl: ten е извън обхвата за параметър Filter Band\n");
        QTest::newRow("no work file") << QByteArray("[Settings]\r\nport=COM3\r\n")
                                      << QStringLiteral("velmorctl: \"%1\" is not a work file: it holds none of the work "
                                                        "file's names. The configuration and the work file stay as "
                                                        "they were.\n")
                                             .arg(Path(QStringLiteral("bad.trs")));
    }
    // Any rejection must end with status 2, print nothing on standard output and leave the file's
    // bytes unchanged.
    void showRejectsBadFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString name = Path(QStringLiteral("bad.trs"));
        QVERIFY(WriteBytes(name, content));
        const TRun run = Run({QStringLiteral("show"), name});
        QCOMPARE(run.Status, 2);
        QCOMPARE(run.Errors, message);
        QCOMPARE(run.Out, QByteArray());
        QCOMPARE(ReadBytes(name), content);
    }

    // For the missing file and the missing folder, only the file name is required in the message;
    // the rest of the wording is left open.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("new without file") << QStringList{u"new"_s} << "a work file is needed";
        QTest::newRow("show without file") << QStringList{u"show"_s} << "a work file is needed";
        QTest::newRow("two files") << QStringList{u"show"_s, u"a.trs"_s, u"b.trs"_s} << "only one work file";
        QTest::newRow("unknown option")
            << QStringList{u"new"_s, u"--quick"_s, u"a.trs"_s} << "unknown option '--quick'";
        QTest::newRow("show knows no --force")
            << QStringList{u"show"_s, u"--force"_s, u"a.trs"_s} << "unknown option '--force'";
        QTest::newRow("missing file") << QStringList{u"show"_s, u"no-such.trs"_s} << "no-such.trs";
        QTest::newRow("folder missing") << QStringList{u"new"_s, u"no/such/folder/x.trs"_s} << "x.trs";
        QTest::newRow("new in a folder's place") << QStringList{u"new"_s, u"--force"_s, u"."_s} << ". is a folder";
    }
    // Runs in the temporary folder so relative names such as a.trs and . resolve there. Every row
    // must end normally with status 2, start its message with the tool's name, print nothing on
    // standard output and never create a.trs.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, errorPart);
        QProcess process;
        process.setWorkingDirectory(FFolder.path());
        process.start(QStringLiteral(VELMORCTL_PATH), args);
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(errors.startsWith(QStringLiteral("velmorctl: ")) && errors.contains(errorPart), qPrintable(errors));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFileInfo::exists(FFolder.filePath(QStringLiteral("a.trs"))));
    }

    void help_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("new") << "new";
        QTest::newRow("show") << "show";
    }
    // A command's own --help exits 0 and starts with its usage line. The general --help must list
    // the command on a line indented by two spaces and followed by a space.
    void help()
    {
        QFETCH(QString, command);
        const TRun run = Run({command, QStringLiteral("--help")});
        QCOMPARE(run.Status, 0);
        QVERIFY(run.Out.startsWith(QByteArray("Usage: velmorctl " + command.toLatin1())));
        const TRun overview = Run({QStringLiteral("--help")});
        QVERIFY(overview.Out.contains(QByteArray("\n  " + command.toLatin1() + ' ')));
    }
};

// Creation defaults in catalogue order. Linear Input Measure Unit has an empty value and still
// appears, so both new and show must keep lines with empty values.
const QByteArray TestFileCommands::DefaultLines = "Output Type = i.4.20\n"
                                                  "Input Type = pt100\n"
                                                  "Point Position = 0\n"
                                                  "Analog Input Measure Unit = c\n"
                                                  "Output On Error = low\n"
                                                  "Language = english\n"
                                                  "Input Low Equivalent = 0\n"
                                                  "Input High Equivalent = 100\n"
                                                  "Input Correction = 0\n"
                                                  "Gradient = 0\n"
                                                  "Filter Band = 10\n"
                                                  "Filter Depth = 30\n"
                                                  "Output Low Equivalent = 0\n"
                                                  "Output High Equivalent = 400\n"
                                                  "Analog Output Low = 4\n"
                                                  "Analog Output High = 20\n"
                                                  "Analog Output Set Value = 4\n"
                                                  "Linear Input Measure Unit = \n"
                                                  "Analog Output Measure Unit = mA\n"
                                                  "Analog Input Selection Enabled = yes\n"
                                                  "CheckNewerVersion Enabled = yes\n"
                                                  "Suppress In Data Acquisition = yes\n";

QTEST_GUILESS_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
