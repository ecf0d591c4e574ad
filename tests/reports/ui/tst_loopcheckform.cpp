// The loop check window offscreen against the simulated transmitter: the
// request lines of each point, the readings judged in the table, the return
// to automatic mode when the run ends, is cancelled, the window closes or a
// request fails (with the status-bar warning meanwhile), readings refused at
// the field, the points and tolerance typed, the certificate saved as PDF
// with the ambient conditions typed, as recorded in the register.

#include "windows/ShellFixture.h"
#include "support/SimulatorProcess.h"

#include "reports/CertificateRecord.h"
#include "reports/LoopCheckDriver.h"
#include "reports/ui/LoopCheckForm.h"
#include "reports/PdfText.h"
#include "register/RegisterRecorder.h"
#include "register/RegisterStore.h"
#include "reports/ui/ReportWindows.h"
#include "settings/ProgramSettings.h"
#include "shell/BatchCommunicationProcess.h"
#include "model/TextTools.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound for every wait on the simulator or the driver. QTest::qWaitFor returns false once it
// elapses, so the QVERIFY around it fails instead of the test waiting forever.
constexpr int GiveUpMs = 60000;

// Looks a child up by object name, typed as T (a line edit unless given). findChild yields null
// when no child of that type has the name, so the names used below must match the window's own.
template <class T = QLineEdit> T *Control(QWidget *AForm, const char *AName)
{
    return AForm->findChild<T *>(QLatin1String(AName));
}

// The output's requests (the line's echo probe left out), a line sent again
// at once (its answer came late on a loaded machine) counted once; the
// points' own repetitions stay.
QStringList OutputRequests(const QStringList &ARequests)
{
    QStringList result;
    // Only "manual " and "mc " lines are kept, and one is dropped when it equals the last line
    // kept rather than the last line seen. So "mc 0", "p.v", "mc 0" gives one "mc 0", while
    // "manual yes", "mc 0", "manual yes" keeps all three.
    for (const QString &request : ARequests)
        if ((request.startsWith(QLatin1String("manual ")) || request.startsWith(QLatin1String("mc ")))
            && (result.isEmpty() || result.last() != request))
            result.append(request);
    return result;
}

// Shell fixture with a simulated transmitter beside it. Every test builds its own, so the
// configuration starts from the same port, output range and manual-mode setting each time.
struct TFixture : TShellFixture {
    TSimulatorProcess Simulator;

    TFixture()
    {
        // Registers the loop check with the form's context; Action() and Open() then find its
        // action by object name.
        RegisterLoopCheck(Form->Context());
        // The work file's port is the simulator's, so every request the window sends is logged by
        // the simulator and read back through Requests().
        Configuration->ComPort->SetValue(Simulator.Path());
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        // A 4 to 20 mA output with 0 and 100 as its ends. So a point of 50 % is expected at 12 mA,
        // and a span of 16 mA turns an error in mA into percent.
        Configuration->AnalogOutputConfiguration->SetValue(QStringLiteral("i.4.20"));
        Configuration->OutputLowEq->SetValue(QStringLiteral("0"));
        Configuration->OutputHighEq->SetValue(QStringLiteral("100"));
        Configuration->ManualModeEnabled->SetYes();
        // Refreshes the form so the loop check action's enabled state follows the manual-mode
        // setting just made.
        Form->UpdateContent();
        // Cleared last, so a later check of Modified() sees only what the run itself changed.
        Configuration->SetModified(false);
    }

    QAction *Action() const { return Form->findChild<QAction *>(QStringLiteral("LoopCheckFormAction")); }

    // Shows the main form, triggers the loop check action and returns the window it made. The
    // result is null if none was made, which each test checks with QVERIFY.
    TLoopCheckForm *Open()
    {
        Form->show();
        Action()->trigger();
        return Form->findChild<TLoopCheckForm *>();
    }

    // Polls the window's driver until it reaches the given state; false after GiveUpMs.
    bool WaitFor(TLoopCheckForm *AWindow, TLoopCheckSequence::TState AState)
    {
        return QTest::qWaitFor([&] { return AWindow->Driver().State() == AState; }, GiveUpMs);
    }

    // Waits until the form's batch communication is no longer active. A test waits here before
    // reading the simulator's log, so the last request, such as "manual no", is already in it.
    bool WaitIdle()
    {
        return QTest::qWaitFor([&] { return !Form->BatchCommunicationProcess()->IsActive(); }, GiveUpMs);
    }

    QStringList Requests() const { return OutputRequests(Simulator.Requests()); }
};

// A cell that has no item gives an empty string, so an untouched cell compares equal to QString().
QString Cell(QTableWidget *ATable, int ARow, int AColumn)
{
    const QTableWidgetItem *item = ATable->item(ARow, AColumn);
    return item ? item->text() : QString();
}

} // namespace

class TestLoopCheckForm : public QObject {
    Q_OBJECT
private slots:
    void commandNeedsManualMode();
    void runDrivesEachPoint();
    void returnsToAutomatic_data();
    void returnsToAutomatic();
    void failedPointReturnsToAutomatic();
    void failedRequestWarnsUntilConfirmed();
    void portThatDoesNotOpen();
    void readingRefusedAtTheField_data();
    void readingRefusedAtTheField();
    void pointsAndTolerance_data();
    void pointsAndTolerance();
    void inputCheck();
    void certificatePdf_data();
    void certificatePdf();
    void bothLanguages_data();
    void bothLanguages();
};

// The action is enabled only while manual mode is enabled in the configuration; clearing it and
// refreshing the form disables the action.
void TestLoopCheckForm::commandNeedsManualMode()
{
    TFixture F;
    QVERIFY(F.Action()->isEnabled());
    Configuration->ManualModeEnabled->ClearValue();
    F.Form->UpdateContent();
    QVERIFY(!F.Action()->isEnabled());
}

void TestLoopCheckForm::runDrivesEachPoint()
{
    TFixture F;
    // The points are the run's own: the work file's set value stays.
    Configuration->AnalogOutputSetValue->SetValue(QStringLiteral("7"));
    Configuration->SetModified(false);
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    // Three points in percent of the output range, each driven in turn.
    Control(Window, "PointsEdit")->setText(QStringLiteral("0, 50, 100"));
    Control<QPushButton>(Window, "StartButton")->click();
    auto *Table = Control<QTableWidget>(Window, "PointsTable");
    QLineEdit *Reading = Control(Window, "ReadingEdit");

    // One reading per point. "4" matches 0 %, "12.06" is off at 50 %, and the empty text leaves
    // 100 % without a reading.
    const QStringList Typed{QStringLiteral("4"), QStringLiteral("12.06"), QString()};
    for (const QString &Text : Typed) {
        // Each point is driven before the reading field accepts input, so the loop waits for
        // Reading before typing.
        QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Reading));
        // The status bar warns while the output is forced.
        QVERIFY(F.Form->OutputManual());
        QVERIFY(Reading->isEnabled());
        Reading->setText(Text);
        // Return in the field enters the reading and moves on, like the Next button.
        QTest::keyClick(Reading, Qt::Key_Return);
    }
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Idle));
    QVERIFY(F.WaitIdle());
    // Every point sends "manual yes" again before its "mc" line, and automatic mode is requested
    // once, after the last point.
    QCOMPARE(F.Requests(), QStringList({QStringLiteral("manual yes"), QStringLiteral("mc 0"),
                                        QStringLiteral("manual yes"), QStringLiteral("mc 50"),
                                        QStringLiteral("manual yes"), QStringLiteral("mc 100"),
                                        QStringLiteral("manual no")}));
    QVERIFY(!F.Form->OutputManual());
    QVERIFY(!Window->Driver().OutputForced());
    QCOMPARE(Control<QLabel>(Window, "StatusLabel")->text(), LoopCheck_BackToAutomaticStr);
    // The run's points did not touch the stored set value, and the work file stays unmodified.
    QCOMPARE(Configuration->AnalogOutputSetValue->Value(), QStringLiteral("7"));
    QVERIFY(!Configuration->Modified());

    // Set Output afterwards drives to the set value again (7 mA of 4 to 20).
    F.Form->Command(ciOutputSet)->trigger();
    // The "mc" value is a percent of the output range. 7 mA is (7 - 4) / 16 = 18.75 % of the range
    // and is sent as "mc 18.8".
    QVERIFY(QTest::qWaitFor([&] { return F.Requests().contains(QStringLiteral("mc 18.8")); }, GiveUpMs));
    QVERIFY(F.WaitIdle());

    // Expected, reading, error in mA and in % of span, verdict.
    QCOMPARE(Cell(Table, 0, 1), QStringLiteral("4.000"));
    QCOMPARE(Cell(Table, 0, 5), Report_PassStr);
    QCOMPARE(Cell(Table, 1, 2), QStringLiteral("12.060"));
    // 12.06 read where 12 mA is expected gives an error of 0.060 mA.
    QCOMPARE(Cell(Table, 1, 3), QStringLiteral("0.060"));
    // 0.060 mA of a 16 mA span is 0.375 %. That is above the default tolerance of 0.25 %, hence
    // the Fail verdict below.
    QCOMPARE(Cell(Table, 1, 4), QStringLiteral("0.375"));
    QCOMPARE(Cell(Table, 1, 5), Report_FailStr);
    // The empty reading left the last point open.
    QCOMPARE(Cell(Table, 2, 2), QString());
    QCOMPARE(Cell(Table, 2, 5), QString());
    QVERIFY(F.Dialogs->Errors.isEmpty());
}

void TestLoopCheckForm::returnsToAutomatic_data()
{
    // Whether the run is stopped by closing the window (true) or by its Cancel button (false).
    QTest::addColumn<bool>("Close");
    QTest::newRow("cancel") << false;
    QTest::newRow("window closed") << true;
}

void TestLoopCheckForm::returnsToAutomatic()
{
    QFETCH(bool, Close);
    TFixture F;
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    Control<QPushButton>(Window, "StartButton")->click();
    // Start with the default points; the first one is driven before the run is stopped.
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Reading));
    // Becomes null once the window is deleted, so the close branch can check that without touching
    // a dangling pointer.
    QPointer<TLoopCheckForm> Guard(Window);
    if (Close)
        Window->close();
    else
        Control<QPushButton>(Window, "CancelButton")->click();
    // value() gives an empty string for the index -1 of an empty list, so this poll is safe before
    // any request is logged.
    QVERIFY(QTest::qWaitFor([&] { return F.Requests().value(F.Requests().size() - 1) == QLatin1String("manual no"); },
                            GiveUpMs));
    QVERIFY(F.WaitIdle());
    QVERIFY(!F.Form->OutputManual());
    // Only the first point, 0 %, was driven before the stop, and automatic mode followed it.
    QCOMPARE(F.Requests(), QStringList({QStringLiteral("manual yes"), QStringLiteral("mc 0"),
                                        QStringLiteral("manual no")}));
    if (Close) {
        // Closing deletes the window, though possibly later; QTRY_VERIFY retries until the guard
        // is null.
        QTRY_VERIFY(Guard.isNull());
    } else {
        // Cancel keeps the window open, reports the return to automatic mode and allows a new run.
        QCOMPARE(Control<QLabel>(Window, "StatusLabel")->text(), LoopCheck_BackToAutomaticStr);
        QVERIFY(Control<QPushButton>(Window, "StartButton")->isEnabled());
    }
}

void TestLoopCheckForm::failedPointReturnsToAutomatic()
{
    TFixture F;
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    // The transmitter misses every try of the point's first line.
    QCOMPARE(F.Simulator.Command("silent 3"), QByteArray("ok"));
    Control<QPushButton>(Window, "StartButton")->click();
    // The run passes through Driving before the failed point ends it in Idle.
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Driving));
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Idle));
    QVERIFY(F.WaitIdle());
    QCOMPARE(F.Requests().value(F.Requests().size() - 1), QStringLiteral("manual no"));
    // The point's "manual yes" went unanswered, so the run never went on to its "mc" line.
    QVERIFY(!F.Requests().contains(QStringLiteral("mc 0")));
    QVERIFY(!Window->Driver().OutputForced());
    QVERIFY(!F.Form->OutputManual());
    QVERIFY(!Window->Driver().Failure().isEmpty());
    const QString Status = Control<QLabel>(Window, "StatusLabel")->text();
    // The status joins the failure text and the back-to-automatic text with one space.
    QCOMPARE(Status, FormatText(LoopCheck_FailedStr, {Window->Driver().Failure()}) + QLatin1Char(' ')
                         + LoopCheck_BackToAutomaticStr);
    // Exactly one error dialog for the failed point.
    QCOMPARE(F.Dialogs->Errors.size(), 1);
}

void TestLoopCheckForm::failedRequestWarnsUntilConfirmed()
{
    TFixture F;
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    // With the simulator silent, the point fails and so does the "manual no" sent after it.
    QCOMPARE(F.Simulator.Command("silent always"), QByteArray("ok"));
    Control<QPushButton>(Window, "StartButton")->click();
    // The point failed, "manual no" was tried and was not confirmed either.
    QVERIFY(QTest::qWaitFor([&] { return Window->Driver().RestoreFailed(); }, GiveUpMs));
    QVERIFY(F.WaitIdle());
    // An unconfirmed restore leaves both the driver and the form treating the output as forced,
    // and the status bar warning stays.
    QVERIFY(Window->Driver().OutputForced());
    QVERIFY(F.Form->OutputManual());
    const QString Status = Control<QLabel>(Window, "StatusLabel")->text();
    QVERIFY2(Status.contains(LoopCheck_StillForcedStr), qPrintable(Status));
    // Cancel is the way left to retry the restore; Start stays disabled while the output may still
    // be forced.
    QVERIFY(Control<QPushButton>(Window, "CancelButton")->isEnabled());
    QVERIFY(!Control<QPushButton>(Window, "StartButton")->isEnabled());

    // The transmitter answers again: Cancel returns it to automatic mode.
    QCOMPARE(F.Simulator.Command("silent off"), QByteArray("ok"));
    Control<QPushButton>(Window, "CancelButton")->click();
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Idle));
    QVERIFY(F.WaitIdle());
    QVERIFY(!Window->Driver().OutputForced());
    QVERIFY(!F.Form->OutputManual());
    // The whole list is the one restore request; nothing logged from the silent phase appears.
    QCOMPARE(F.Requests(), QStringList({QStringLiteral("manual no")}));
    QVERIFY(Control<QLabel>(Window, "StatusLabel")->text().endsWith(LoopCheck_BackToAutomaticStr));
}

// Nothing can be sent, not even "manual no": the run stops at once with the
// reason and the warning stays, since an earlier run may have left the output
// forced; the window is not left waiting for an answer.
void TestLoopCheckForm::portThatDoesNotOpen()
{
    TFixture F;
    Configuration->ComPort->SetValue(QStringLiteral("/dev/no-such-port"));
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    Control<QPushButton>(Window, "StartButton")->click();
    // Checked right after the click with no wait: opening the port fails at once and the driver is
    // left in Restoring with the restore failed.
    QCOMPARE(Window->Driver().State(), TLoopCheckSequence::TState::Restoring);
    QVERIFY(Window->Driver().RestoreFailed());
    QVERIFY(!Window->Driver().Failure().isEmpty());
    // The warning stays on, since the output's state cannot be confirmed.
    QVERIFY(F.Form->OutputManual());
    QVERIFY(!F.Dialogs->Errors.isEmpty());
    QVERIFY(Control<QPushButton>(Window, "CancelButton")->isEnabled());

    // The input check is not left waiting either.
    Control(Window, "AppliedEdit")->setText(QStringLiteral("25"));
    Control<QPushButton>(Window, "ReadPVButton")->click();
    // The input check reports its failure at once and leaves its button usable.
    QCOMPARE(Control<QLabel>(Window, "InputError")->text(), LoopCheck_PVFailedStr);
    QVERIFY(Control<QPushButton>(Window, "ReadPVButton")->isEnabled());
}

void TestLoopCheckForm::readingRefusedAtTheField_data()
{
    // Text typed in the reading field, whether the field refuses it, and what the table then shows
    // as the reading.
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<bool>("Refused");
    QTest::addColumn<QString>("Reading");
    QTest::newRow("number") << QStringLiteral("12.004") << false << QStringLiteral("12.004");
    // Blanks around a number are accepted, and the reading is shown with three decimals.
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << false << QStringLiteral("12.000");
    QTest::newRow("empty leaves it open") << QString() << false << QString();
    QTest::newRow("comma separator") << QStringLiteral("12,004") << true << QString();
    QTest::newRow("word") << QStringLiteral("twelve") << true << QString();
    QTest::newRow("with unit") << QStringLiteral("12 mA") << true << QString();
    QTest::newRow("two points") << QStringLiteral("1.2.3") << true << QString();
    // 1e999 does not fit a double, so it is refused as not finite.
    QTest::newRow("not finite") << QStringLiteral("1e999") << true << QString();
}

void TestLoopCheckForm::readingRefusedAtTheField()
{
    QFETCH(QString, Typed);
    QFETCH(bool, Refused);
    QFETCH(QString, Reading);
    TFixture F;
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    Control(Window, "PointsEdit")->setText(QStringLiteral("50"));
    Control<QPushButton>(Window, "StartButton")->click();
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Reading));
    QLineEdit *Edit = Control(Window, "ReadingEdit");
    Edit->setText(Typed);
    Control<QPushButton>(Window, "NextButton")->click();
    auto *Error = Control<QLabel>(Window, "ReadingError");
    if (Refused) {
        // The reason is at the field, the text stays to be corrected, the
        // output stays at the point.
        QVERIFY(!Error->isHidden());
        // The reason starts with the typed text and a space, so the user sees which input was
        // refused.
        QVERIFY2(Error->text().startsWith(Typed + QLatin1Char(' ')), qPrintable(Error->text()));
        QCOMPARE(Edit->text(), Typed);
        QCOMPARE(Window->Driver().State(), TLoopCheckSequence::TState::Reading);
        // No reading is stored for the point while the field refuses the text.
        QVERIFY(!Window->Driver().Run()->Point(0).Reading);
        // Cancel ends the run so the shared waits below reach Idle.
        Control<QPushButton>(Window, "CancelButton")->click();
    } else {
        QVERIFY(Error->isHidden());
        // The accepted reading appears in the reading column, formatted with three decimals.
        QCOMPARE(Cell(Control<QTableWidget>(Window, "PointsTable"), 0, 2), Reading);
    }
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Idle));
    QVERIFY(F.WaitIdle());
}

void TestLoopCheckForm::pointsAndTolerance_data()
{
    // Points text, tolerance text, and the error expected at the field, or none when the run
    // should start.
    QTest::addColumn<QString>("Points");
    QTest::addColumn<QString>("Tolerance");
    QTest::addColumn<QString>("Error");
    // Blanks, commas and semicolons all separate points. This row gives 0, 10, 90 and 100, so four
    // points with 10 second.
    QTest::newRow("blanks and commas") << QStringLiteral("0 10,  90;100") << QStringLiteral("0.5") << QString();
    QTest::newRow("above 100") << QStringLiteral("0, 101") << QStringLiteral("0.25")
                               << FormatText(LoopCheck_BadPointStr, {QStringLiteral("101")});
    QTest::newRow("below 0") << QStringLiteral("-5") << QStringLiteral("0.25")
                             << FormatText(LoopCheck_BadPointStr, {QStringLiteral("-5")});
    // Text with no points is reported with the typed text quoted.
    QTest::newRow("no points") << QStringLiteral(" ") << QStringLiteral("0.25")
                               << FormatText(LoopCheck_BadPointStr, {QuotedValue(QStringLiteral(" "))});
    QTest::newRow("zero tolerance") << QStringLiteral("50") << QStringLiteral("0")
                                    << FormatText(LoopCheck_BadToleranceStr, {QStringLiteral("0")});
    // A comma is not taken as a decimal separator for the tolerance.
    QTest::newRow("tolerance with comma") << QStringLiteral("50") << QStringLiteral("0,5")
                                          << FormatText(LoopCheck_BadToleranceStr, {QStringLiteral("0,5")});
}

void TestLoopCheckForm::pointsAndTolerance()
{
    QFETCH(QString, Points);
    QFETCH(QString, Tolerance);
    QFETCH(QString, Error);
    TFixture F;
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    // The tolerance comes from the program settings, 0.25 % unless set.
    QCOMPARE(Control(Window, "ToleranceEdit")->text(), QStringLiteral("0.25"));
    Control(Window, "PointsEdit")->setText(Points);
    Control(Window, "ToleranceEdit")->setText(Tolerance);
    Control<QPushButton>(Window, "StartButton")->click();
    auto *Label = Control<QLabel>(Window, "ReadingError");
    // A refused entry stops the run before it starts: the reason is shown, the driver stays Idle
    // and the simulator logged nothing at all.
    if (!Error.isEmpty()) {
        QCOMPARE(Label->text(), Error);
        QVERIFY(!Label->isHidden());
        QCOMPARE(Window->Driver().State(), TLoopCheckSequence::TState::Idle);
        QVERIFY(F.Simulator.Requests().isEmpty());
        return;
    }
    // The run holds the parsed points and tolerance as numbers.
    QCOMPARE(Window->Driver().Run()->Count(), 4);
    QCOMPARE(Window->Driver().Run()->Percent(1), 10.0);
    QCOMPARE(Window->Driver().Run()->Tolerance(), 0.5);
    // Cancel through the window's method to end the run before any reading.
    Window->CancelRun();
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Idle));
    QVERIFY(F.WaitIdle());
    // The tolerance typed stays in the program settings.
    QCOMPARE(LoopCheckSettings::Tolerance.Load(), 0.5);
    // Saves default report settings, so the next data row finds 0.25 again at its first check.
    SaveReportSettings(TReportSettings());
}

void TestLoopCheckForm::inputCheck()
{
    TFixture F;
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *Applied = Control(Window, "AppliedEdit");
    // Text with a unit is refused at the field; nothing is sent to the transmitter.
    Applied->setText(QStringLiteral("25 C"));
    Control<QPushButton>(Window, "ReadPVButton")->click();
    QVERIFY(Control<QLabel>(Window, "InputError")->text().startsWith(QStringLiteral("25 C ")));
    QVERIFY(F.Simulator.Requests().isEmpty());

    // The first reading reads the configuration too, as polling does: the
    // unsaved changes are not saved.
    F.Dialogs->Answers = {TShellDialogs::daNo};
    Applied->setText(QStringLiteral("25"));
    Control<QPushButton>(Window, "ReadPVButton")->click();
    auto *Table = Control<QTableWidget>(Window, "InputTable");
    // Waits until the reading fills column 1 of the input table.
    QVERIFY(QTest::qWaitFor([&] { return !Cell(Table, 0, 1).isEmpty(); }, GiveUpMs));
    QVERIFY(F.WaitIdle());
    // The reading was taken with the "p.v" request.
    QVERIFY(F.Simulator.Requests().contains(QStringLiteral("p.v")));
    // The reading is judged against the span the transmitter converts.
    QCOMPARE(Cell(Table, 0, 2), FixedText(Window->Certificate().InputCheck->Point(0).Error().value(), ValueDecimals));
    // The applied value is shown with three decimals.
    QCOMPARE(Cell(Table, 0, 0), QStringLiteral("25.000"));
    QVERIFY(!Cell(Table, 0, 4).isEmpty());
    QVERIFY(F.Dialogs->Errors.isEmpty());
}

void TestLoopCheckForm::certificatePdf_data()
{
    // Ambient text typed after the run, and what the certificate shows; an empty shown value means
    // no ambient conditions.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // none: no ambient conditions on the certificate
    QTest::newRow("no ambient conditions") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral("   ") << QString();
    QTest::newRow("ambient conditions") << QStringLiteral(" 23 °C, 45 % RH ") << QStringLiteral("23 °C, 45 % RH");
}

void TestLoopCheckForm::certificatePdf()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TFixture F;
    QTemporaryDir Dir;
    const QString RegisterPath = Dir.filePath(QStringLiteral("register.sqlite"));
    // A register in the temporary folder, made the process-wide recorder so the run and the
    // certificate are recorded there.
    TRegisterRecorder Recorder(RegisterPath, QString());
    SetRegisterRecorder(&Recorder);
    // The scope guard unsets the recorder on every exit, including a failed check that returns
    // early.
    const auto Unset = qScopeGuard([] { SetRegisterRecorder(nullptr); });
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    // There is nothing to save before a run has ended.
    QVERIFY(!Control<QPushButton>(Window, "SavePdfButton")->isEnabled());
    Control(Window, "PointsEdit")->setText(QStringLiteral("50"));
    Control<QPushButton>(Window, "StartButton")->click();
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Reading));
    Control(Window, "ReadingEdit")->setText(QStringLiteral("12.01"));
    // Enters the 12.01 reading through the window's method rather than by keys.
    Window->EnterReading();
    QVERIFY(F.WaitFor(Window, TLoopCheckSequence::TState::Idle));
    QVERIFY(F.WaitIdle());
    QVERIFY(Control<QPushButton>(Window, "SavePdfButton")->isEnabled());
    // A single run fills the as-found result and leaves as-left empty.
    QVERIFY(Window->Certificate().AsFound);
    QVERIFY(!Window->Certificate().AsLeft);
    // Typed after the run was recorded: the certificate's record is made
    // again with them.
    QTest::keyClicks(Control(Window, "AmbientEdit"), typed);
    // Blanks around the typed text are dropped, and an all-blank text counts as none.
    QCOMPARE(Window->Certificate().Ambient, shown);

    // A folder that does not exist: the reason, and no file.
    const QString Missing = Dir.filePath(QStringLiteral("none/certificate.pdf"));
    const QString Good = Dir.filePath(QStringLiteral("certificate.pdf"));
    // The file dialog answers in order: the missing folder first, then the good path.
    F.Dialogs->Files = QStringList{Missing, Good};
    Window->SaveCertificate();
    // The failed save reports one error and writes no file.
    QCOMPARE(F.Dialogs->Errors.size(), 1);
    QVERIFY(!QFile::exists(Missing));
    Window->SaveCertificate();
    // The second save adds no error, and its file is written.
    QCOMPARE(F.Dialogs->Errors.size(), 1);
    // More than 1000 bytes, a real PDF rather than an empty file.
    QVERIFY(QFile(Good).size() > 1000);
    QCOMPARE(F.Dialogs->Informations.value(0), FormatText(LoopCheck_PdfSavedStr, {Good}));

    // The newest record is the certificate's, with what it shows.
    Recorder.WaitForIdle();
    // No filter, so every event; the first is the newest.
    const QList<TRegisterEvent> Events = TRegisterStore::OpenLocal(RegisterPath)->Events({});
    QVERIFY(!Events.isEmpty());
    QCOMPARE(Events.first().Ambient, shown);
    const QString Text = PdfText(Good);
    // The PDF carries the certificate number made from the newest event's time and identifier.
    QVERIFY2(Text.contains(RecordedCertificateNumber(Events.first().Time, Events.first().Uuid)), qPrintable(Text));
    // The ambient heading is printed only when there is ambient text to show.
    QCOMPARE(Text.contains(Report_AmbientStr), !shown.isEmpty());
    if (!shown.isEmpty())
        QVERIFY2(Text.contains(shown), qPrintable(Text));
}

void TestLoopCheckForm::bothLanguages_data()
{
    QTest::addColumn<QString>("LanguageId");
    QTest::newRow("English") << QStringLiteral("english");
    QTest::newRow("Bulgarian") << QStringLiteral("bulgarian");
}

// Every control named for assistive technology, every accelerator letter of
// the window given once, in either language.
void TestLoopCheckForm::bothLanguages()
{
    QFETCH(QString, LanguageId);
    TFixture F;
    // The language is set and applied before the window is opened, so the window is built in it.
    Configuration->Language->SetValue(LanguageId);
    F.Form->UpdateLanguage();
    TLoopCheckForm *Window = F.Open();
    QVERIFY(Window);
    QCOMPARE(Window->windowTitle(), LoopCheck_Caption);
    for (const char *Name : {"RunCombo", "PointsEdit", "ToleranceEdit", "PointsTable", "ReadingEdit", "AppliedEdit",
                             "InputTable", "AmbientEdit"})
        QVERIFY2(!Window->findChild<QWidget *>(QLatin1String(Name))->accessibleName().isEmpty(), Name);
    QMap<QKeySequence, QString> Keys;
    // QKeySequence::mnemonic gives the accelerator marked in the text, or an empty sequence when
    // there is none. A repeated key fails and names both texts.
    const auto Add = [&](const QString &AText) {
        const QKeySequence Key = QKeySequence::mnemonic(AText);
        if (Key.isEmpty())
            return;
        QVERIFY2(!Keys.contains(Key), qPrintable(AText + QStringLiteral(" and ") + Keys.value(Key)));
        Keys.insert(Key, AText);
    };
    for (const QLabel *Label : Window->findChildren<QLabel *>())
        Add(Label->text());
    for (const QAbstractButton *Button : Window->findChildren<QAbstractButton *>())
        Add(Button->text());
    // At least ten distinct accelerators among the window's labels and buttons.
    QVERIFY(Keys.size() >= 10);
    // Back to English, so tests that run after this one find the English texts.
    SelectLanguage(QStringLiteral("english"));
}

QTEST_MAIN(TestLoopCheckForm)
#include "tst_loopcheckform.moc"
