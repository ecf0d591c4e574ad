// The output calibration window offscreen: its three states and what each
// allows, the track bar's scale, stepping and clamping the set value, the
// read values offered after the output was set and the calibrate command
// they allow, fine adjustment, the permissions' layout, what Grab stores, and
// a calibration run against the simulated transmitter.

#include "windows/ShellFixture.h"
#include "support/SimulatorProcess.h"

#include "widgets/DigitalEdit.h"
#include "windows/OutputCalibrationForm.h"
#include "serial/SerialLine.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Registers the state enum with the meta-type system, so that QTest::addColumn and QFETCH can
// carry it as a column type in the data-driven state tests.
Q_DECLARE_METATYPE(TOutputCalibrationFormState)

namespace {

// Upper bound in milliseconds for each wait on the simulated transmitter; a hung exchange fails
// the wait after 30 seconds instead of stalling the run.
constexpr int GiveUpMs = 30000;

// Shell fixture with the output calibration window registered as a child form and all three
// permissions turned on, so every group of the window is shown.
struct TFixture : TShellFixture {
    TFixture()
    {
        // The factory lets the main window build the real calibration window when its command asks
        // for cfOutputCalibration.
        Form->SetChildFormFactory(cfOutputCalibration,
            [](TShellContext &AContext) { return new TOutputCalibrationForm(AContext); });
        // The window exists only while manual mode is permitted.
        Configuration->ManualModeEnabled->SetYes();
        Configuration->CalibrationEnabled->SetYes();
        Configuration->FineAdjustmentEnabled->SetYes();
        // Marks the configuration unmodified after the fixture's own settings, so the tests start
        // from an unmodified configuration.
        Configuration->SetModified(false);
    }

    // Opens the window the way a person would, through the main window's command; returns nullptr
    // if the main window never becomes active, which each test catches with QVERIFY(Window).
    TOutputCalibrationForm *Open()
    {
        Form->show();
        Form->activateWindow();
        // The main window must be active before its command fires; otherwise the command's result
        // is not relied on and Open gives up.
        if (!QTest::qWaitForWindowActive(Form.get()))
            return nullptr;
        Form->Command(ciOutputCalibrationForm)->trigger();
        return static_cast<TOutputCalibrationForm *>(Form->OutputCalibrationForm());
    }
};

// Looks up a named child of the window; gives nullptr when no child of that type and name exists,
// so callers check it or let the dereference fail.
template <class T = QLineEdit> T *Control(QWidget *AForm, const char *AName)
{
    return AForm->findChild<T *>(QLatin1String(AName));
}

// Presses the up or down arrow button of the named up-down control. A failed QVERIFY here records
// the failure and returns from Click only; the calling test keeps running.
void Click(QWidget *AForm, const char *AnUpDown, bool AnUp)
{
    auto *UpDown = Control<TUpDown>(AForm, AnUpDown);
    QVERIFY(UpDown);
    (AnUp ? UpDown->UpButton() : UpDown->DownButton())->click();
}

} // namespace

// Offscreen tests of the output calibration window, each starting from a fresh TFixture; the last
// one drives the window against a simulated transmitter over a serial path.
class TestOutputCalibrationForm : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void storedRangeUnusable();
    void burstLocksTheRange();
    void trackBar();
    void setValueSteppedAndClamped();
    void unitsFollowFocus();
    void readValuesAfterSetOutput();
    void calibrationState_data();
    void calibrationState();
    void readValueStepping_data();
    void readValueStepping();
    void stepIntoExponentShowsError();
    void fineAdjustment();
    void fineAdjustmentTakesNoTyping();
    void setValueKeys();
    void heights_data();
    void heights();
    void grab();
    void texts();
    void calibrationAgainstSimulator();
};

// A range is usable only when both ends are numbers and high lies strictly above low; equal ends,
// a reversed range, a lone minus sign or an empty end leave the window in fsInitial.
void TestOutputCalibrationForm::states_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<TOutputCalibrationFormState>("state");

    QTest::newRow("4 to 20") << "4" << "20" << fsNormal;
    QTest::newRow("negative to zero") << "-10" << "0" << fsNormal;
    QTest::newRow("high below low") << "20" << "4" << fsInitial;
    QTest::newRow("equal") << "5" << "5" << fsInitial;
    QTest::newRow("low not a number") << "-" << "20" << fsInitial;
    QTest::newRow("high empty") << "4" << "" << fsInitial;
}

// Starts from the default 4 to 20 range, then types a new range and checks which controls and
// main-window commands each resulting state allows.
void TestOutputCalibrationForm::states()
{
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(TOutputCalibrationFormState, state);
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QCOMPARE(Window->State(), fsNormal);
    QCOMPARE(Control(Window, "SetValueEdit")->text(), QStringLiteral("4 mA"));
    // A read value left from before goes with an unusable range.
    Control(Window, "ReadValueLowEdit")->setText(QStringLiteral("3.9 mA"));

    Control(Window, "OutputLowEdit")->setText(low);
    Control(Window, "OutputHighEdit")->setText(high);
    // In fsNormal the set value, its up-down and the track bar with its slider are usable; in
    // fsInitial they are off and the set value shows no text.
    QCOMPARE(Window->State(), state);
    const bool Normal = state == fsNormal;
    QVERIFY(Control(Window, "OutputLowEdit")->isEnabled());
    QCOMPARE(Control(Window, "SetValueEdit")->isEnabled(), Normal);
    QCOMPARE(Control(Window, "SetValueEdit")->text().isEmpty(), !Normal);
    QCOMPARE(Control<TUpDown>(Window, "SetValueUpDown")->isEnabled(), Normal);
    QCOMPARE(Control<TTrackBar>(Window, "SetValueTrackBar")->isEnabled(), Normal);
    QCOMPARE(Control<TTrackBar>(Window, "SetValueTrackBar")->SliderVisible(), Normal);
    // The stale "3.9 mA" reading is kept only for a usable range and cleared otherwise; the read
    // edits stay disabled either way, because no output has been set yet.
    QCOMPARE(Control(Window, "ReadValueLowEdit")->text().isEmpty(), !Normal);
    QVERIFY(!Control(Window, "ReadValueLowEdit")->isEnabled());
    QVERIFY(!Control(Window, "ReadValueHighEdit")->isEnabled());
    // The main window's commands follow the state.
    QCOMPARE(F.Form->Command(ciOutputSet)->isEnabled(), Normal);
    QCOMPARE(F.Form->Command(ciOutputBurstMode)->isEnabled(), Normal);
    // Calibrate stays off in every row, because no pair of read values exists yet.
    QVERIFY(!F.Form->Command(ciOutputCalibrate)->isEnabled());
}

// A stored high end of 2 against the low end of 4 gives an unusable range at opening, so the
// stored set value of 30 is not shown.
void TestOutputCalibrationForm::storedRangeUnusable()
{
    TFixture F;
    Configuration->AnalogOutputHigh->SetValue(QStringLiteral("2"));
    Configuration->AnalogOutputSetValue->SetValue(QStringLiteral("30"));
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QCOMPARE(Window->State(), fsInitial);
    QVERIFY(Control(Window, "OutputLowEdit")->isEnabled());
    QVERIFY(!Control(Window, "SetValueEdit")->isEnabled());
    QCOMPARE(Control(Window, "SetValueEdit")->text(), QString());
    QVERIFY(!Control<TUpDown>(Window, "SetValueUpDown")->isEnabled());
    QVERIFY(!Control<TTrackBar>(Window, "SetValueTrackBar")->isEnabled());
    QVERIFY(!Control<TTrackBar>(Window, "SetValueTrackBar")->SliderVisible());
    QVERIFY(!Control(Window, "ReadValueLowEdit")->isEnabled());
    QVERIFY(!Control<TUpDown>(Window, "ReadValueHighUpDown")->isEnabled());
    QVERIFY(!F.Form->Command(ciOutputSet)->isEnabled());

    // A usable range typed in brings the stored set value, limited to it.
    Control(Window, "OutputHighEdit")->setText(QStringLiteral("20"));
    QCOMPARE(Window->State(), fsNormal);
    // With the range now 4 to 20, the stored 30 is limited to the high end: 20 mA, and the track
    // bar at 100.
    QCOMPARE(Control(Window, "SetValueEdit")->text(), QStringLiteral("20 mA"));
    QCOMPARE(Control<TTrackBar>(Window, "SetValueTrackBar")->value(), 100);
    Control(Window, "OutputLowEdit")->setText(QStringLiteral("35"));
    Control(Window, "OutputHighEdit")->setText(QStringLiteral("40"));
    // For a range of 35 to 40 the 20 lies below the range, so it is raised to the low end, 35 mA.
    QCOMPARE(Control(Window, "SetValueEdit")->text(), QStringLiteral("35 mA"));
    QVERIFY(F.Form->Command(ciOutputSet)->isEnabled());
}

// Burst mode checks the main window's burst command and locks the range and the typed set value,
// while the up-down and track bar can still drive the output.
void TestOutputCalibrationForm::burstLocksTheRange()
{
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    Window->SetState(fsBurst);
    QCOMPARE(Window->State(), fsBurst);
    QVERIFY(F.Form->Command(ciOutputBurstMode)->isChecked());
    QVERIFY(!Control(Window, "OutputLowEdit")->isEnabled());
    QVERIFY(!Control(Window, "OutputHighEdit")->isEnabled());
    QVERIFY(!Control(Window, "SetValueEdit")->isEnabled());
    QVERIFY(Control<TUpDown>(Window, "SetValueUpDown")->isEnabled());
    QVERIFY(Control<TTrackBar>(Window, "SetValueTrackBar")->isEnabled());

    // A refresh leaves the set value being driven alone.
    Control<TTrackBar>(Window, "SetValueTrackBar")->setValue(50);
    Window->UpdateContent();
    QCOMPARE(Control(Window, "SetValueEdit")->text(), QStringLiteral("12 mA"));
    QCOMPARE(Window->State(), fsBurst);

    try {
        // Going from burst straight to fsInitial throws and keeps fsBurst; only fsNormal leaves
        // burst, which unlocks the range and unchecks the command.
        Window->SetState(fsInitial);
        QFAIL("no error");
    } catch (const Exception &Error) {
        QCOMPARE(Error.Message(), QStringLiteral("Illegal value for argument AState"));
    }
    QCOMPARE(Window->State(), fsBurst);
    Window->SetState(fsNormal);
    QVERIFY(Control(Window, "OutputLowEdit")->isEnabled());
    QVERIFY(!F.Form->Command(ciOutputBurstMode)->isChecked());
}

// The track bar maps the range linearly onto 0 to 100: a stored 12 in 4 to 20 gives (12 − 4) / 16
// × 100 = 50, and position 25 gives 4 + 0.25 × 16 = 8 mA.
void TestOutputCalibrationForm::trackBar()
{
    TFixture F;
    Configuration->AnalogOutputSetValue->SetValue(QStringLiteral("12"));
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    auto *TrackBar = Control<TTrackBar>(Window, "SetValueTrackBar");
    QLineEdit *SetValue = Control(Window, "SetValueEdit");
    QCOMPARE(TrackBar->value(), 50);
    TrackBar->setValue(25);
    QCOMPARE(SetValue->text(), QStringLiteral("8 mA"));
    // Typing follows on the bar, limited to its ends.
    SetValue->setFocus();
    SetValue->setText(QStringLiteral("19.2"));
    // Typed text moves the bar as it is typed: 19.2 gives (19.2 − 4) / 16 × 100 = 95, while 30 and
    // −3 stop at the ends, 100 and 0.
    QCOMPARE(TrackBar->value(), 95);
    SetValue->setText(QStringLiteral("30"));
    QCOMPARE(TrackBar->value(), 100);
    SetValue->setText(QStringLiteral("-3"));
    QCOMPARE(TrackBar->value(), 0);
    // The focused edit gets the bare number.
    TrackBar->setValue(10);
    // Position 10 gives 4 + 0.1 × 16 = 5.6, shown without the unit because the edit has focus.
    QCOMPARE(SetValue->text(), QStringLiteral("5.6"));
}

// The set value steps by whole units and stays inside the range. Up from 20.00 keeps 20, down
// gives 19, and the bar shows (19 − 4) / 16 × 100 = 93.75, rounded to 94. Down from 4 keeps 4.
void TestOutputCalibrationForm::setValueSteppedAndClamped()
{
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *SetValue = Control(Window, "SetValueEdit");
    SetValue->setText(QStringLiteral("20.00 mA"));
    Click(Window, "SetValueUpDown", true);
    QCOMPARE(SetValue->text(), QStringLiteral("20 mA"));
    Click(Window, "SetValueUpDown", false);
    QCOMPARE(SetValue->text(), QStringLiteral("19 mA"));
    QCOMPARE(Control<TTrackBar>(Window, "SetValueTrackBar")->value(), 94);
    SetValue->setText(QStringLiteral("4 mA"));
    Click(Window, "SetValueUpDown", false);
    QCOMPARE(SetValue->text(), QStringLiteral("4 mA"));
    // Outside manual mode nothing was sent.
    QVERIFY(!F.Form->Command(ciOutputSet)->isChecked());
    QVERIFY(F.Dialogs->Errors.isEmpty());
}

// Value edits show the unit only while they lack focus; a new unit text updates the suffix of the
// range and set value edits at once, and empty read edits get no suffix.
void TestOutputCalibrationForm::unitsFollowFocus()
{
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *Low = Control(Window, "OutputLowEdit");
    QCOMPARE(Low->text(), QStringLiteral("4 mA"));
    Low->setFocus();
    QCOMPARE(Low->text(), QStringLiteral("4"));
    QLineEdit *Unit = Control(Window, "MeasureUnitEdit");
    Unit->setFocus();
    QCOMPARE(Low->text(), QStringLiteral("4 mA"));
    Unit->setText(QStringLiteral("V"));
    for (const char *Name : {"OutputLowEdit", "OutputHighEdit", "SetValueEdit"})
        QVERIFY2(Control(Window, Name)->text().endsWith(QStringLiteral(" V")), Name);
    // Empty read values stay empty.
    QCOMPARE(Control(Window, "ReadValueLowEdit")->text(), QString());
}

// UpdateReadEdits(false) and then true stand for the start and end of a set-output operation.
// Afterwards only the read edit for the end the set value sits on is offered, filled with that set
// value.
void TestOutputCalibrationForm::readValuesAfterSetOutput()
{
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *SetValue = Control(Window, "SetValueEdit");
    QLineEdit *ReadLow = Control(Window, "ReadValueLowEdit");
    QLineEdit *ReadHigh = Control(Window, "ReadValueHighEdit");

    // What the main window does around a set-output operation.
    Window->UpdateReadEdits(false);
    Window->UpdateReadEdits(true);
    QCOMPARE(ReadLow->text(), QStringLiteral("4 mA"));
    QVERIFY(ReadLow->isEnabled());
    QVERIFY(Control<TUpDown>(Window, "ReadValueLowUpDown")->isEnabled());
    QVERIFY(!ReadHigh->isEnabled());
    ReadLow->setText(QStringLiteral("3.9 mA"));

    // The set value changed: the read values wait for the next set output.
    SetValue->setText(QStringLiteral("20 mA"));
    QVERIFY(!ReadLow->isEnabled());
    Window->UpdateReadEdits(true);
    QCOMPARE(ReadHigh->text(), QStringLiteral("20 mA"));
    QVERIFY(ReadHigh->isEnabled());
    QVERIFY(!ReadLow->isEnabled());
    QCOMPARE(ReadLow->text(), QStringLiteral("3.9 mA"));
    QVERIFY(F.Form->Command(ciOutputCalibrate)->isEnabled());

    // Between the ends no read value is offered.
    SetValue->setText(QStringLiteral("12 mA"));
    Window->UpdateReadEdits(true);
    QVERIFY(!ReadLow->isEnabled());
    QVERIFY(!ReadHigh->isEnabled());

    // After a calibration the read values are cleared.
    Window->ClearReadEdits();
    QCOMPARE(ReadLow->text(), QString());
    QVERIFY(!F.Form->Command(ciOutputCalibrate)->isEnabled());
}

// Calibrate needs two numbers with high above low, and at least one must differ from its end by
// more than 0.0001. In row four both are 0.00005 off, so nothing is worth calibrating.
void TestOutputCalibrationForm::calibrationState_data()
{
    QTest::addColumn<QString>("readLow");
    QTest::addColumn<QString>("readHigh");
    QTest::addColumn<bool>("calibrate");

    QTest::newRow("measured off the ends") << "3.9" << "19.9" << true;
    QTest::newRow("one end off") << "4" << "20.05" << true;
    QTest::newRow("exactly the ends") << "4" << "20" << false;
    QTest::newRow("within 0.0001 of the ends") << "4.00005" << "19.99995" << false;
    QTest::newRow("high below low") << "12" << "8" << false;
    QTest::newRow("equal") << "10" << "10" << false;
    QTest::newRow("low missing") << "" << "19.9" << false;
    QTest::newRow("high not a number") << "3.9" << "-" << false;
}

void TestOutputCalibrationForm::calibrationState()
{
    QFETCH(QString, readLow);
    QFETCH(QString, readHigh);
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    Control(Window, "ReadValueLowEdit")->setText(readLow);
    Control(Window, "ReadValueHighEdit")->setText(readHigh);
    QTEST(F.Form->Command(ciOutputCalibrate)->isEnabled(), "calibrate");
}

// A read value steps by one unit of its last written digit and keeps that many decimals: 1.0 down
// gives 0.9, 9.99 up gives 10.00, 0 down gives −1, and −0.00 up gives 0.01.
void TestOutputCalibrationForm::readValueStepping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("stepped");

    QTest::newRow("1.0 down") << "1.0" << false << "0.9 mA";
    QTest::newRow("-1.0 up") << "-1.0" << true << "-0.9 mA";
    QTest::newRow("-0.00 up") << "-0.00" << true << "0.01 mA";
    QTest::newRow("0 down") << "0" << false << "-1 mA";
    QTest::newRow("9.99 up") << "9.99" << true << "10.00 mA";
    // No clamping: read values may lie outside the range.
    QTest::newRow("beyond the range") << "20.00 mA" << true << "20.01 mA";
}

void TestOutputCalibrationForm::readValueStepping()
{
    QFETCH(QString, text);
    QFETCH(bool, up);
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    Window->UpdateReadEdits(true);
    QLineEdit *ReadLow = Control(Window, "ReadValueLowEdit");
    ReadLow->setText(text);
    Click(Window, "ReadValueLowUpDown", up);
    QTEST(ReadLow->text(), "stepped");
}

// The stepper works digit by digit, so an exponent such as "1E0" makes it stop with the error "E
// not a digit" and leave the text as it was.
void TestOutputCalibrationForm::stepIntoExponentShowsError()
{
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    Window->UpdateReadEdits(true);
    QLineEdit *ReadLow = Control(Window, "ReadValueLowEdit");
    ReadLow->setText(QStringLiteral("1E0 mA"));
    Click(Window, "ReadValueLowUpDown", false);
    QCOMPARE(F.Dialogs->Errors, QStringList{QStringLiteral("E not a digit")});
    QCOMPARE(ReadLow->text(), QStringLiteral("1E0 mA"));
}

// Fine adjustment steps the stored control values by one code within 0 to 4095. Each click stores
// the result and triggers the save command, even when clamping leaves the value unchanged: two up
// clicks from 4094 send twice and end at 4095.
void TestOutputCalibrationForm::fineAdjustment()
{
    TFixture F;
    Configuration->AnalogOutputMin->SetValue(QStringLiteral("0"));
    Configuration->AnalogOutputMax->SetValue(QStringLiteral("4094"));
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QSignalSpy MinSent(F.Form->Command(ciSaveAnalogOutputMin), &QAction::triggered);
    QSignalSpy MaxSent(F.Form->Command(ciSaveAnalogOutputMax), &QAction::triggered);
    QLineEdit *Max = Control(Window, "FineAdjustMaxEdit");
    QVERIFY(Max->isEnabled());
    Click(Window, "FineAdjustMaxUpDown", true);
    QCOMPARE(Max->text(), QStringLiteral("4095"));
    Click(Window, "FineAdjustMaxUpDown", true);
    QCOMPARE(Max->text(), QStringLiteral("4095"));
    QCOMPARE(Configuration->AnalogOutputMax->Value(), QStringLiteral("4095"));
    QCOMPARE(MaxSent.count(), 2);
    Click(Window, "FineAdjustMinUpDown", false);
    QCOMPARE(Control(Window, "FineAdjustMinEdit")->text(), QStringLiteral("0"));
    QCOMPARE(Configuration->AnalogOutputMin->Value(), QStringLiteral("0"));
    QCOMPARE(MinSent.count(), 1);

    // A control value not read yet cannot be stepped.
    Configuration->AnalogOutputMax->ClearValue();
    Window->UpdateContent();
    QVERIFY(!Max->isEnabled());
    QVERIFY(Max->text().isEmpty());
    QVERIFY(!Control<TUpDown>(Window, "FineAdjustMaxUpDown")->isEnabled());
}

// A control value is never typed: what the edit shows was read or sent, so
// the next step starts from it. The arrow keys step like the buttons.
void TestOutputCalibrationForm::fineAdjustmentTakesNoTyping()
{
    // Starts from 791 so that each typed, minus, shortcut-pasted or directly pasted change would
    // show in the text; none of them changes the text or sends anything.
    TFixture F;
    Configuration->AnalogOutputMin->SetValue(QStringLiteral("791"));
    Configuration->AnalogOutputMax->SetValue(QStringLiteral("4000"));
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QSignalSpy MinSent(F.Form->Command(ciSaveAnalogOutputMin), &QAction::triggered);
    auto *Min = Control<TDigitalEdit>(Window, "FineAdjustMinEdit");
    Min->setFocus();
    Min->selectAll();
    QTest::keyClicks(Min, QStringLiteral("1000"));
    QTest::keyClick(Min, Qt::Key_Minus);
    QGuiApplication::clipboard()->setText(QStringLiteral("5000"));
    QTest::keyClick(Min, Qt::Key_V, Qt::ControlModifier);
    Min->PasteText(QStringLiteral("5000"));
    QCOMPARE(Min->text(), QStringLiteral("791"));
    QCOMPARE(MinSent.count(), 0);
    // One button step and three arrow keys (up, up, down) give 791 + 1 + 1 + 1 − 1 = 793, each
    // stored at once and sent, four sends in all.
    Click(Window, "FineAdjustMinUpDown", true);
    QCOMPARE(Min->text(), QStringLiteral("792"));
    QCOMPARE(Configuration->AnalogOutputMin->Value(), QStringLiteral("792"));
    QTest::keyClick(Min, Qt::Key_Up);
    QTest::keyClick(Min, Qt::Key_Up);
    QTest::keyClick(Min, Qt::Key_Down);
    QCOMPARE(Min->text(), QStringLiteral("793"));
    QCOMPARE(Configuration->AnalogOutputMin->Value(), QStringLiteral("793"));
    QCOMPARE(MinSent.count(), 4);
    // The value can still be selected and copied.
    Min->selectAll();
    QTest::keyClick(Min, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("793"));
}

// Up and Down in the set value step it as the arrow buttons do, and Enter
// sets the output to it, limited to the range first.
void TestOutputCalibrationForm::setValueKeys()
{
    // With focus the edit shows the bare 12. Up gives 13, and down twice gives 11, at bar position
    // (11 − 4) / 16 × 100 = 43.75, rounded to 44.
    TFixture F;
    Configuration->AnalogOutputSetValue->SetValue(QStringLiteral("12"));
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *SetValue = Control(Window, "SetValueEdit");
    SetValue->setFocus();
    QCOMPARE(SetValue->text(), QStringLiteral("12"));
    QTest::keyClick(SetValue, Qt::Key_Up);
    QCOMPARE(SetValue->text(), QStringLiteral("13"));
    QTest::keyClick(SetValue, Qt::Key_Down);
    QTest::keyClick(SetValue, Qt::Key_Down);
    QCOMPARE(SetValue->text(), QStringLiteral("11"));
    QCOMPARE(Control<TTrackBar>(Window, "SetValueTrackBar")->value(), 44);

    QVERIFY(F.Form->Command(ciOutputSet)->isEnabled());
    QSignalSpy Set(F.Form->Command(ciOutputSet), &QAction::triggered);
    SetValue->selectAll();
    QTest::keyClicks(SetValue, QStringLiteral("25"));
    // Enter triggers ciOutputSet exactly once, after first limiting the typed 25 to the high end
    // 20; QTRY_COMPARE lets events run until the stored set value also reads 20.
    QTest::keyClick(SetValue, Qt::Key_Return);
    QCOMPARE(Set.count(), 1);
    QCOMPARE(SetValue->text(), QStringLiteral("20"));
    QTRY_COMPARE(Configuration->AnalogOutputSetValue->Value(), QStringLiteral("20"));
}

void TestOutputCalibrationForm::heights_data()
{
    QTest::addColumn<bool>("readValues");
    QTest::addColumn<bool>("fineAdjustment");
    QTest::newRow("neither") << false << false;
    QTest::newRow("read values") << true << false;
    QTest::newRow("fine adjustment") << false << true;
    QTest::newRow("both") << true << true;
}

// Hiding a group closes its space: the window shrinks by the group's height plus the 7-pixel gap,
// and fine adjustment moves up into the read values' place when those are hidden.
void TestOutputCalibrationForm::heights()
{
    QFETCH(bool, readValues);
    QFETCH(bool, fineAdjustment);
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    auto *ReadGroup = Control<QGroupBox>(Window, "ReadValueGroupBox");
    auto *FineGroup = Control<QGroupBox>(Window, "FineAdjustGroupBox");
    auto *SetGroup = Control<QGroupBox>(Window, "SetValueGroupBox");
    const int FullHeight = Window->height();
    const int R = ReadGroup->height();
    const int FH = FineGroup->height();
    // The gap is measured from the set value group's last pixel row to the next group's top, hence
    // the −1; bottom() is top + height − 1.
    const int Gap = ReadGroup->y() - SetGroup->geometry().bottom() - 1;
    QCOMPARE(Gap, 7);
    const int ReadTop = ReadGroup->y();

    // Clearing a permission and refreshing stands for the person turning it off while the window
    // is open.
    if (!readValues)
        Configuration->CalibrationEnabled->ClearValue();
    if (!fineAdjustment)
        Configuration->FineAdjustmentEnabled->ClearValue();
    Window->UpdateContent();
    QCOMPARE(ReadGroup->isVisible(), readValues);
    QCOMPARE(FineGroup->isVisible(), fineAdjustment);
    QCOMPARE(Window->height(), FullHeight - (readValues ? 0 : R + Gap) - (fineAdjustment ? 0 : FH + Gap));
    if (fineAdjustment)
        QCOMPARE(FineGroup->y(), readValues ? ReadTop + R + Gap : ReadTop);
}

// Grab stores the unit and the numbers without their unit text. The empty read low value is left
// unset rather than stored empty, and the window's position is stored as well.
void TestOutputCalibrationForm::grab()
{
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    Control(Window, "MeasureUnitEdit")->setText(QStringLiteral("V"));
    Control(Window, "OutputLowEdit")->setText(QStringLiteral("0 V"));
    Control(Window, "OutputHighEdit")->setText(QStringLiteral("10 V"));
    Control(Window, "SetValueEdit")->setText(QStringLiteral("2.5 V"));
    Control(Window, "ReadValueHighEdit")->setText(QStringLiteral("9.97 V"));
    F.Form->GrabChildForm(Window);
    QCOMPARE(Configuration->AnalogOutputMeasureUnit->Value(), QStringLiteral("V"));
    QCOMPARE(Configuration->AnalogOutputLow->Value(), QStringLiteral("0"));
    QCOMPARE(Configuration->AnalogOutputHigh->Value(), QStringLiteral("10"));
    QCOMPARE(Configuration->AnalogOutputSetValue->Value(), QStringLiteral("2.5"));
    QVERIFY(!Configuration->AnalogOutputReadValueLow->IsSetValue());
    QCOMPARE(Configuration->AnalogOutputReadValueHigh->Value(), QStringLiteral("9.97"));
    QCOMPARE(Configuration->OutputCalibrationFormLeft->Value(), QString::number(Window->x()));

    // An unusable range stores nothing of the window's values.
    Control(Window, "OutputHighEdit")->setText(QStringLiteral("-1 V"));
    QCOMPARE(Window->State(), fsInitial);
    F.Form->GrabChildForm(Window);
    QCOMPARE(Configuration->AnalogOutputHigh->Value(), QStringLiteral("10"));
}

// Checks titles, tooltips, buddies and screen-reader names in English and Bulgarian; the up-down
// buttons take their group's name with a step suffix.
void TestOutputCalibrationForm::texts()
{
    TFixture F;
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    QCOMPARE(Window->windowTitle(), QStringLiteral("Output Calibration"));
    QCOMPARE(Control<QLabel>(Window, "SetValueLabel")->buddy(), Control(Window, "SetValueEdit"));
    QCOMPARE(Control<QLineEdit>(Window, "SetValueEdit")->toolTip(),
             QStringLiteral("Defines the Output signal set value"));
    QCOMPARE(Control<TUpDown>(Window, "SetValueUpDown")->UpButton()->accessibleName(),
             QStringLiteral("Set Value: one step up"));
    // The measured values and the fine adjustment both have a minimum and
    // a maximum; a screen reader tells them apart.
    const struct {
        const char *Edit, *English, *Bulgarian;
    } Names[] = {{"ReadValueLowEdit", "Actual Value: Minimum", "Измерена стойност: Минимум"},
                 {"ReadValueHighEdit", "Actual Value: Maximum", "Измерена стойност: Максимум"},
                 {"FineAdjustMinEdit", "Fine Adjustment: Minimum", "Фина настройка: Минимум"},
                 {"FineAdjustMaxEdit", "Fine Adjustment: Maximum", "Фина настройка: Максимум"}};
    for (const auto &Name : Names)
        QCOMPARE(Control(Window, Name.Edit)->accessibleName(), QString::fromUtf8(Name.English));
    QCOMPARE(Control<TUpDown>(Window, "FineAdjustMinUpDown")->UpButton()->accessibleName(),
             QStringLiteral("Fine Adjustment: Minimum: one step up"));
    // "&Set Value"
    QTest::keyClick(Window, Qt::Key_S, Qt::AltModifier);
    QVERIFY(Control(Window, "SetValueEdit")->hasFocus());
    const QList<QAction *> Actions = Control<QToolBar>(Window, "ToolBar")->actions();
    QVERIFY(Actions.contains(F.Form->Command(ciOutputCalibrate)));
    QVERIFY(Actions.contains(F.Form->Command(ciOutputBurstMode)));

    // The language is switched through the configuration and the main window's UpdateLanguage,
    // which relabels the open window in place.
    Configuration->Language->SetValue(QStringLiteral("bulgarian"));
    F.Form->UpdateLanguage();
    QCOMPARE(Window->windowTitle(), QStringLiteral("Калибровка на изхода"));
    QCOMPARE(Control<QGroupBox>(Window, "FineAdjustGroupBox")->title(), QStringLiteral("Фина настройка"));
    QCOMPARE(Control<TUpDown>(Window, "SetValueUpDown")->DownButton()->accessibleName(),
             QStringLiteral("Зададена стойност: една стъпка надолу"));
    for (const auto &Name : Names)
        QCOMPARE(Control(Window, Name.Edit)->accessibleName(), QString::fromUtf8(Name.Bulgarian));
    // The language selection outlasts this test's fixture, so English is selected again for the
    // tests that compare English texts.
    SelectLanguage(QStringLiteral("english"));
}

void TestOutputCalibrationForm::calibrationAgainstSimulator()
{
    // Runs the transmitter simulator and points the configuration at its serial path; confirmation
    // of the calibration is suppressed so that no dialog stops the run.
    TSimulatorProcess Simulator;
    QVERIFY(!Simulator.Path().isEmpty());
    TFixture F;
    Configuration->ComPort->SetValue(Simulator.Path());
    Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
    Configuration->SuppressCalibrationConfirmation->SetYes();
    Configuration->SetModified(false);
    TOutputCalibrationForm *Window = F.Open();
    QVERIFY(Window);
    // Each operation takes the port and releases it when done; the next step waits until the port
    // is both closed and unlocked, or the wait gives up.
    const auto WaitIdle = [&] {
        return QTest::qWaitFor([&] { return !F.Form->ComPort()->Connected() && !F.Form->ComPortLocked(); },
                               GiveUpMs);
    };

    // The control values as the transmitter holds them.
    F.Form->Command(ciLoadOutputCalibrationFromTransmitter)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return Control(Window, "FineAdjustMinEdit")->text() == QLatin1String("800"); },
                            GiveUpMs));
    QCOMPARE(Control(Window, "FineAdjustMaxEdit")->text(), QStringLiteral("4000"));
    QVERIFY(WaitIdle());

    // The low end: set, then the meter's reading typed over the offer.
    QLineEdit *ReadLow = Control(Window, "ReadValueLowEdit");
    QLineEdit *ReadHigh = Control(Window, "ReadValueHighEdit");
    QCOMPARE(Control(Window, "SetValueEdit")->text(), QStringLiteral("4 mA"));
    F.Form->Command(ciOutputSet)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return ReadLow->isEnabled(); }, GiveUpMs));
    QCOMPARE(ReadLow->text(), QStringLiteral("4 mA"));
    ReadLow->setFocus();
    ReadLow->selectAll();
    // The meter's reading is typed over the offered 4 mA, as a person would do after measuring.
    QTest::keyClicks(ReadLow, QStringLiteral("3.9"));
    QVERIFY(WaitIdle());

    // The high end, by the track bar.
    Control<TTrackBar>(Window, "SetValueTrackBar")->setValue(100);
    QCOMPARE(Control(Window, "SetValueEdit")->text(), QStringLiteral("20 mA"));
    QVERIFY(!ReadLow->isEnabled());
    F.Form->Command(ciOutputSet)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return ReadHigh->isEnabled(); }, GiveUpMs));
    QCOMPARE(ReadHigh->text(), QStringLiteral("20 mA"));
    ReadHigh->setFocus();
    ReadHigh->selectAll();
    QTest::keyClicks(ReadHigh, QStringLiteral("19.9"));
    QVERIFY(WaitIdle());
    QVERIFY(F.Form->Command(ciOutputCalibrate)->isEnabled());

    // Gain 200 and offset 20 make the new codes 820 and 4020.
    F.Form->Command(ciOutputCalibrate)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return Simulator.Requests().contains(QStringLiteral("max 4020")); }, GiveUpMs));
    QVERIFY(WaitIdle());
    QVERIFY(Simulator.Requests().contains(QStringLiteral("min 820")));
    QVERIFY2(F.Dialogs->Errors.isEmpty(), qPrintable(F.Dialogs->Errors.join(QLatin1Char('\n'))));
    // The read values start again; the output still stands at the high end,
    // whose reading is offered for a check of the new calibration.
    QCOMPARE(ReadLow->text(), QString());
    QCOMPARE(ReadHigh->text(), QStringLiteral("20 mA"));
    QVERIFY(ReadHigh->isEnabled());
    QVERIFY(!F.Form->Command(ciOutputCalibrate)->isEnabled());
    QCOMPARE(Control(Window, "FineAdjustMinEdit")->text(), QStringLiteral("820"));
    QCOMPARE(Control(Window, "FineAdjustMaxEdit")->text(), QStringLiteral("4020"));

    // Fine adjustment sends each step at once.
    Click(Window, "FineAdjustMaxUpDown", true);
    QVERIFY(QTest::qWaitFor([&] { return Simulator.Requests().contains(QStringLiteral("max 4021")); }, GiveUpMs));
    QVERIFY(WaitIdle());
    QVERIFY(F.Dialogs->Errors.isEmpty());
}

QTEST_MAIN(TestOutputCalibrationForm)
#include "tst_outputcalibrationform.moc"
