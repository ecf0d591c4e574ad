// Compare before writing, without any window: the transmitter's snapshot
// beside the work configuration, the write of chosen parameters judged by
// the transmitter's read-back, and the as-found copy, over an in-memory line
// with a simulated transmitter behind it.

#include "compare/ConfigurationCompare.h"
#include "support/SimulatedLine.h"
#include "support/QueryLines.h"
#include "serial/FrameExchanger.h"
#include "l10n/Resources.h"
#include "support/SimulatorProcess.h"

#include <QTemporaryDir>
#include <QtTest>

// Tests the compare functions headlessly against a TSimulatedLine: ComparedParameters,
// ReadTransmitterSnapshot, CompareRows, WriteSelected, SaveAsFoundCopy and the as-found naming
// helpers. Each transmitter test builds a TFixture, which points the global Configuration's
// TTransmitterOperations at the in-memory line. Its Runner turns a list of commands into one chain
// run to its end, and the read and write functions are handed that runner to do their requests.
// Snapshots come back as TValueSet, and most tests also check that the global Configuration keeps
// its values and its unmodified state. The metatype declaration lets a QList<TWriteResult> serve
// as a data column.
Q_DECLARE_METATYPE(TWriteResult)

namespace {

// Built fresh by each test; members are constructed in declaration order, so Module and
// Transmitter exist before Operations takes *Configuration.
struct TFixture {
    TConfigurationModule Module;
    TSimulatedLine Transmitter;
    TTransmitterOperations Operations{*Configuration};
    // Requests answered as a refused value instead of the device's answer.
    QStringList Refused;

    // The steps end with SetModified(false), so any later Modified() check sees only what the test
    // itself changed.
    TFixture()
    {
        SelectLanguage(QStringLiteral("english"));
        Configuration->UpdateResources();
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Configuration->SetModified(false);
        Operations.Connection().SetLine(&Transmitter.Line);
        // A short answer wait keeps the silent-transmitter cases fast, well inside the 20 s that
        // Runner waits.
        Operations.Connection().AnswerTimer()->setInterval(40);
        // Returning nullopt lets the simulated device answer as usual; only a request that exactly
        // matches an entry of Refused, such as "grad 0", gets the invalid-value answer.
        Transmitter.Answer = [this](const QString &ARequest) -> std::optional<QByteArray> {
            if (Refused.contains(ARequest))
                return SimulatedTransmitter::InvalidValue;
            return std::nullopt;
        };
    }

    // The device holds these settings ("f.b 20", ...) before the test.
    void SetDevice(const QList<QByteArray> &AWrites)
    {
        // Each entry is fed to the device as if it were a request, so a symbol with a value sets
        // it; a bare symbol later reads it back, as Answer("f.b") giving "f.b 20".
        for (const QByteArray &write : AWrites)
            Transmitter.Device.Answer(write);
    }

    TChainRunner Runner()
    {
        // The connection writes into completed, a local of this call, so it is disconnected before
        // returning; otherwise a later chain's end would write to a dead stack slot.
        return [this](std::initializer_list<TTransmitterCommand> ACommands) {
            bool completed = false;
            const QMetaObject::Connection c = QObject::connect(
                &Operations, &TTransmitterOperations::ChainEnded, &Operations,
                [&completed](TChainEnd AReason) { completed = AReason == ceCompleted; });
            for (TTransmitterCommand command : ACommands)
                Operations.Give(command);
            Operations.Start();
            // QVERIFY returns void on failure, which this bool-returning lambda cannot do, so it
            // is wrapped in a void lambda called at once; a timeout still records the failure.
            [&] { QVERIFY(QTest::qWaitFor([this] { return !Operations.IsActive(); }, 20000)); }();
            QObject::disconnect(c);
            // True only if the chain ended as ceCompleted and the configuration reports no
            // checksum fault; a failed or cancelled chain gives false.
            return completed && !ChecksumFault(*Configuration);
        };
    }

    // Gives nullopt when the runner fails, as readFailureChangesNothing relies on.
    std::optional<TValueSet> Read() { return ReadTransmitterSnapshot(*Configuration, Runner()); }
};

// Keeps the parameters' order, so comparing the result checks order as well as membership.
QStringList Symbols(const QList<TParameter *> &AParameters)
{
    QStringList result;
    for (const TParameter *parameter : AParameters)
        result << parameter->Symbol();
    return result;
}

// An unopenable file gives an empty array, so a missing copy only compares equal to an empty file.
QByteArray ReadFile(const QString &AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestConfigurationCompare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Data functions run before any fixture exists, so the language for their texts is set here
    // once.
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    // The options decide what is compared (and so ever written): exactly
    // what the upload writes.
    void optionsHideParameters_data()
    {
        QTest::addColumn<bool>("outputSelection");
        QTest::addColumn<bool>("inputSelection");
        QTest::addColumn<bool>("linearInput");
        QTest::addColumn<QStringList>("symbols");
        const QStringList adjustment{QStringLiteral("i.cor"), QStringLiteral("grad"), QStringLiteral("f.b"),
                                     QStringLiteral("f.t"),   QStringLiteral("o.lo"), QStringLiteral("o.hi"),
                                     QStringLiteral("o.er")};
        const QStringList point{QStringLiteral("pnt"), QStringLiteral("unit")};
        // Input selection puts "inp" ahead of the point pair, linear input adds "i.lo" and "i.hi"
        // after it, and output selection puts "out" first; the adjustment list always closes the
        // row.
        QTest::newRow("input selection only") << false << true << false << QStringList{QStringLiteral("inp")} + point + adjustment;
        QTest::newRow("nothing selectable") << false << false << false << point + adjustment;
        QTest::newRow("everything") << true << true << true
                                    << QStringList{QStringLiteral("out"), QStringLiteral("inp")} + point
                                           + QStringList{QStringLiteral("i.lo"), QStringLiteral("i.hi")} + adjustment;
    }

    void optionsHideParameters()
    {
        QFETCH(bool, outputSelection);
        QFETCH(bool, inputSelection);
        QFETCH(bool, linearInput);
        QFETCH(QStringList, symbols);
        TConfigurationModule module;
        // On means SetYes and off means ClearValue, not a "no" value.
        const auto option = [](TStringParameter *AOption, bool AnOn) {
            if (AnOn)
                AOption->SetYes();
            else
                AOption->ClearValue();
        };
        option(Configuration->AnalogOutputSelectionEnabled, outputSelection);
        option(Configuration->AnalogInputSelectionEnabled, inputSelection);
        option(Configuration->LinearAnalogInputEnabled, linearInput);
        // Switched on in every row, yet its symbol never appears in the expected lists.
        Configuration->ManualModeEnabled->SetYes(); // read by the load query, never written
        QCOMPARE(Symbols(ComparedParameters(*Configuration)), symbols);
    }

    // The snapshot holds the device's values; the work configuration keeps
    // its own and stays unmodified; the rows tell equal from different.
    void snapshotAndRows()
    {
        TFixture f;
        // Device pnt 1 and f.b 20 against work grad 5 give the three differing rows: "pnt 1 0 0",
        // "grad 0 5 0" and "f.b 20 10 10", each as device, work file, default.
        f.SetDevice({"pnt 1", "f.b 20"});
        Configuration->Gradient->SetValue(QStringLiteral("5"));
        Configuration->SetModified(false);
        const std::optional<TValueSet> device = f.Read();
        QVERIFY(device);
        // Reading sends exactly the load query's lines, nothing more.
        QCOMPARE(f.Transmitter.Requests, LoadLines());
        QCOMPARE(Configuration->FilterBand->Value(), QStringLiteral("10"));
        QCOMPARE(Configuration->PointPosition->Value(), QStringLiteral("0"));
        QVERIFY(!Configuration->Modified());
        QStringList differing;
        for (const TCompareRow &row : CompareRows(*Configuration, *device)) {
            QVERIFY(row.Device);
            // The state follows from string equality of the device and work values alone.
            QCOMPARE(row.State, *row.Device == row.WorkFile ? crEqual : crDiffers);
            if (row.State == crDiffers)
                differing << QStringLiteral("%1 %2 %3 %4").arg(row.Parameter->Symbol(), *row.Device, row.WorkFile,
                                                                row.Default);
        }
        QCOMPARE(differing, (QStringList{QStringLiteral("pnt 1 0 0"), QStringLiteral("grad 0 5 0"),
                                         QStringLiteral("f.b 20 10 10")}));
    }

    // A parameter the snapshot holds no value for is unreadable, never equal.
    void missingValueIsUnreadable()
    {
        TConfigurationModule module;
        TConfiguration other;
        // With FilterBand cleared, the snapshot taken from other holds no value for it.
        other.FilterBand->ClearValue();
        const TValueSet values = TValueSet::Take(other);
        const QList<TCompareRow> rows = CompareRows(*Configuration, values);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [](const TCompareRow &ARow) { return ARow.Parameter == Configuration->FilterBand; });
        QVERIFY(row != rows.end());
        QCOMPARE(row->State, crUnreadable);
        QVERIFY(!row->Device);
    }

    void readFailureChangesNothing()
    {
        TFixture f;
        f.Transmitter.Silent = true;
        // GetValue(true) is captured as a whole, so any value the failed read touched would show.
        const QStringList before = Configuration->GetValue(true);
        QVERIFY(!f.Read());
        QCOMPARE(Configuration->GetValue(true), before);
        QVERIFY(!Configuration->Modified());
        // Writes carry "symbol value"; a request without a space is a read.
        for (const QString &request : std::as_const(f.Transmitter.Requests))
            QVERIFY2(!request.contains(QLatin1Char(' ')), qPrintable(request)); // reads only
    }

    // Exactly the chosen lines, in the change query's order, then the same
    // parameters and the error code read back; the rest of the device stays.
    void writeSelectedSendsOnlyTheChosen()
    {
        TFixture f;
        f.SetDevice({"grad 5", "f.b 20", "f.t 10"});
        const std::optional<TValueSet> device = f.Read();
        QVERIFY(device);
        // Clearing here leaves only the write's and read-back's requests to check.
        f.Transmitter.Requests.clear();
        const QStringList before = Configuration->GetValue(true);
        // The parameters are passed as f.t then grad, yet grad goes first: the change query's
        // order wins. The values sent, grad 0 and f.t 30, are the work configuration's, replacing
        // device values 5 and 10.
        const QList<TWriteRow> rows = WriteSelected(*Configuration, f.Operations, f.Runner(),
                                                    {Configuration->FilterDepth, Configuration->Gradient}, *device);
        // The change query reads the error code last, and so does the read-back.
        QCOMPARE(WithoutRepeats(f.Transmitter.Requests), (QStringList{QStringLiteral("grad 0"), QStringLiteral("f.t 30"),
                                                          QStringLiteral("error"), QStringLiteral("grad"),
                                                          QStringLiteral("f.t")}));
        QCOMPARE(f.Transmitter.Requests.last(), QStringLiteral("error"));
        QCOMPARE(rows.size(), 2);
        for (const TWriteRow &row : rows)
            QCOMPARE(row.Result, wrWritten);
        // f.b was not chosen, so the device still holds 20.
        QCOMPARE(f.Transmitter.Device.Answer("f.b"), QByteArray("f.b 20"));
        QCOMPARE(Configuration->GetValue(true), before);
        QVERIFY(!Configuration->Modified());
    }

    // What the transmitter holds afterwards decides, never the write's
    // success: a value confirmed otherwise, a refused write half-way through.
    void readBackClassifies_data()
    {
        QTest::addColumn<QList<QByteArray>>("device");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QList<TWriteResult>>("results"); // i.cor, grad, f.b
        // Without decimals shown the device confirms 0.25 as 0.
        QTest::newRow("all taken") << QList<QByteArray>{"pnt 2", "grad 5", "f.b 20"} << QStringList()
                                   << QList<TWriteResult>{wrWritten, wrWritten, wrWritten};
        // Without a "pnt 2" line the device confirms 0.25 as 0. That equals its snapshot value, so
        // the result is wrKept; with "i.cor 2" held before, 0 matches neither value, giving
        // wrOther.
        QTest::newRow("rounded to what it held") << QList<QByteArray>{"grad 5", "f.b 20"} << QStringList()
                                                 << QList<TWriteResult>{wrKept, wrWritten, wrWritten};
        QTest::newRow("rounded to something else") << QList<QByteArray>{"i.cor 2", "grad 5", "f.b 20"} << QStringList()
                                                   << QList<TWriteResult>{wrOther, wrWritten, wrWritten};
        // The refused grad write leaves 5 in the device, so it is wrKept, while f.b after it is
        // still written: one refusal does not stop the rest.
        QTest::newRow("refused half-way") << QList<QByteArray>{"pnt 2", "grad 5", "f.b 20"}
                                          << QStringList{QStringLiteral("grad 0")}
                                          << QList<TWriteResult>{wrWritten, wrKept, wrWritten};
        QTest::newRow("pnt 2 and refused last") << QList<QByteArray>{"pnt 2", "grad 5", "f.b 20"}
                                                << QStringList{QStringLiteral("f.b 10")}
                                                << QList<TWriteResult>{wrWritten, wrWritten, wrKept};
    }

    void readBackClassifies()
    {
        QFETCH(QList<QByteArray>, device);
        QFETCH(QStringList, refused);
        QFETCH(QList<TWriteResult>, results);
        TFixture f;
        f.SetDevice(device);
        // "pnt 2".mid(4) gives "2", so the work point position matches the device's.
        Configuration->PointPosition->SetValue(QString::fromLatin1(f.Transmitter.Device.Answer("pnt").mid(4)));
        Configuration->InputCorrection->SetValue(QStringLiteral("0.25"));
        const std::optional<TValueSet> before = f.Read();
        QVERIFY(before);
        // Set only after the snapshot, so the refusals apply to the write alone.
        f.Refused = refused;
        const QList<TWriteRow> rows =
            WriteSelected(*Configuration, f.Operations, f.Runner(),
                          {Configuration->InputCorrection, Configuration->Gradient, Configuration->FilterBand}, *before);
        QList<TWriteResult> got;
        for (const TWriteRow &row : rows)
            got << row.Result;
        QCOMPARE(got, results);
        // The work value stays 0.25 whatever the device confirmed.
        QCOMPARE(Configuration->InputCorrection->Value(), QStringLiteral("0.25"));
    }

    // A read-back that fails verifies nothing.
    void failedReadBackIsUnverified()
    {
        TFixture f;
        f.SetDevice({"grad 5"});
        const std::optional<TValueSet> before = f.Read();
        QVERIFY(before);
        // Silenced after the snapshot, so only the write and its read-back go unanswered.
        f.Transmitter.Silent = true;
        const QList<TWriteRow> rows = WriteSelected(*Configuration, f.Operations, f.Runner(), {Configuration->Gradient}, *before);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().Result, wrUnverified);
        QVERIFY(!rows.first().ReadBack);
    }

    // The as-found copy is the work file a download would write, named by
    // the work file and the UTC time; a folder that takes nothing passes it
    // on to the next, and none at all raises.
    void asFoundCopy()
    {
        TFixture f;
        f.SetDevice({"pnt 1", "f.b 20", "o.er high"});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString work = dir.filePath(QStringLiteral("pump 3.trs"));
        Configuration->Gradient->SetValue(QStringLiteral("5"));
        // The saved bytes are kept to prove that making the copy never rewrites the work file.
        Configuration->SaveToFile(work);
        const QByteArray workBytes = ReadFile(work);
        // What a download into the work file makes.
        QVERIFY(f.Runner()({tcLoad}));
        const QString downloaded = dir.filePath(QStringLiteral("downloaded.trs"));
        Configuration->SaveCopyToFile(downloaded);
        Configuration->LoadFromFile(work);

        const std::optional<TValueSet> device = f.Read();
        QVERIFY(device);
        // A fixed UTC time makes the copy's name predictable.
        const QDateTime time(QDate(2026, 12, 13), QTime(9, 5, 7), Qt::UTC);
        const QString beside = AsFoundFolderBeside(work);
        QCOMPARE(beside, dir.filePath(QStringLiteral("as-found")));
        const QString copy = SaveAsFoundCopy(*Configuration, *device, {beside}, time);
        // The name is the work file's base name, a dash, the date and the time as hhmmss: 09:05:07
        // becomes "090507".
        QCOMPARE(copy, dir.filePath(QStringLiteral("as-found/pump 3-20261213-090507.trs")));
        QCOMPARE(ReadFile(copy), ReadFile(downloaded));
        QCOMPARE(ReadFile(work), workBytes);
        QCOMPARE(Configuration->Gradient->Value(), QStringLiteral("5"));
        QVERIFY(!Configuration->Modified());

        // A second and third copy within the same second never replace the
        // first: they are numbered, each with its own snapshot.
        device->Apply(*Configuration);
        Configuration->Gradient->SetValue(QStringLiteral("7"));
        const TValueSet later = TValueSet::Take(*Configuration);
        Configuration->LoadFromFile(work);
        // Same second, same base name: the second copy gets "-2" and the third "-3".
        QCOMPARE(SaveAsFoundCopy(*Configuration, later, {beside}, time),
                 dir.filePath(QStringLiteral("as-found/pump 3-20261213-090507-2.trs")));
        QCOMPARE(SaveAsFoundCopy(*Configuration, later, {beside}, time),
                 dir.filePath(QStringLiteral("as-found/pump 3-20261213-090507-3.trs")));
        QCOMPARE(ReadFile(copy), ReadFile(downloaded));
        QVERIFY(ReadFile(dir.filePath(QStringLiteral("as-found/pump 3-20261213-090507-2.trs"))) != ReadFile(copy));

        // A file in the way of the folder (permissions do not stop root).
        QTemporaryDir blocked;
        // A plain file named "as-found" keeps the folder from being made there.
        QFile blocker(blocked.filePath(QStringLiteral("as-found")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString data = dir.filePath(QStringLiteral("data"));
        // The first folder fails, so the copy goes to data, which is created for it.
        QCOMPARE(SaveAsFoundCopy(*Configuration, *device, {blocker.fileName(), data}, time),
                 data + QStringLiteral("/pump 3-20261213-090507.trs"));
        // With every folder failing, SaveAsFoundCopy throws Exception.
        QVERIFY_THROWS_EXCEPTION(Exception, SaveAsFoundCopy(*Configuration, *device, {blocker.fileName()}, time));
        // The failed attempts leave the work configuration's gradient at 5.
        QCOMPARE(Configuration->Gradient->Value(), QStringLiteral("5"));
        QVERIFY(AsFoundFolderBeside(QString()).isEmpty());
        // Without a work file name the base name is "transmitter".
        QCOMPARE(AsFoundFileName(data, QString(), time), data + QStringLiteral("/transmitter-20261213-090507.trs"));
    }
};

// Runs without a GUI application object; no window is needed here.
QTEST_GUILESS_MAIN(TestConfigurationCompare)
#include "tst_configurationcompare.moc"
