// The configuration window offscreen: the units behind the values, the
// sensor's fixed range against the linear range kept aside, the key filter in
// the edits, the error code that turns "(unknown)" while the window differs
// from the configuration, what Grab stores, the permissions' layout, and an
// edit uploaded to and read back from the simulated transmitter.

#include "windows/ShellFixture.h"
#include "support/SimulatorProcess.h"

#include "windows/ConfigurationForm.h"
#include "base/NumberText.h"
#include "serial/SerialLine.h"
#include "widgets/ToolWindow.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

namespace {

// Upper bound, in milliseconds, for each QTest::qWaitFor in the simulator test. Each wait polls
// its condition and gives up after 30 s, so a transmitter exchange that never ends fails the test
// instead of hanging it.
constexpr int GiveUpMs = 30000;

// Adds the configuration window to the shared shell fixture. It also stores an error state, which
// the label checks below expect to read "Gradient" while the window matches the configuration.
struct TFixture : TShellFixture {
    TFixture()
    {
        Form->SetChildFormFactory(cfConfiguration,
            [](TShellContext &AContext) { return new TConfigurationForm(AContext); });
        Configuration->ErrorState->SetValue(QStringLiteral("1"));
        // Cleared after the stored error state so that every test starts from an unmodified
        // configuration. The IsModified and grab checks compare against exactly these values.
        Configuration->SetModified(false);
    }

    // The window shown and active, so that the keyboard focus works.
    TConfigurationForm *Open()
    {
        // The main window must be shown and active before the child opens, otherwise setFocus and
        // hasFocus in the helpers have no effect.
        Form->show();
        Form->activateWindow();
        // Returns null when the window never becomes active; every test checks the result with
        // QVERIFY before using it.
        if (!QTest::qWaitForWindowActive(Form.get()))
            return nullptr;
        Form->Command(ciConfigurationForm)->trigger();
        // The static_cast relies on the factory registered in the constructor, which creates a
        // TConfigurationForm for cfConfiguration.
        return static_cast<TConfigurationForm *>(Form->ConfigurationForm());
    }
};

// Finds a child by object name, as a line edit unless another type is given. It yields null when
// no child of that type carries the name.
template <class T = QLineEdit> T *Control(QWidget *AForm, const char *AName)
{
    return AForm->findChild<T *>(QLatin1String(AName));
}

// Chooses an item of a list as the technician does.
void Choose(QComboBox *ACombo, const QString &AText)
{
    // findText gives -1 for a missing item. The QVERIFY then marks the test failed but returns
    // only from Choose, so the caller carries on.
    const int Index = ACombo->findText(AText);
    QVERIFY2(Index >= 0, qPrintable(AText));
    ACombo->setCurrentIndex(Index);
    // setCurrentIndex alone does not emit activated, the signal Qt sends for a user's choice. It
    // is emitted by hand so the window reacts as it would to a click.
    emit ACombo->activated(Index);
}

void Focus(QWidget *AWidget)
{
    // A tab reason makes the window handle focus-in as the keyboard would, which strips the unit
    // from the entered edit (see unitFollowsFocus). The check only succeeds while the window is
    // active.
    AWidget->setFocus(Qt::TabFocusReason);
    QVERIFY(AWidget->hasFocus());
}

// The seven edits whose text carries the measure unit as a suffix. FilterDepthEdit is left out
// because it always shows a bare number such as "30".
const char *const UnitEdits[] = {"InputCorrectionEdit", "InputLowEqEdit",   "InputHighEqEdit", "FilterBandEdit",
                                 "GradientEdit",        "OutputLowEqEdit", "OutputHighEqEdit"};

} // namespace

// Each slot builds its own TFixture, so no configuration or window state carries over from one
// test to the next.
class TestConfigurationForm : public QObject {
    Q_OBJECT
private slots:
    void fixedRange_data();
    void fixedRange();
    void linearRangeSurvivesTypeSwitch();
    void linearUnitIsTyped();
    void unitFollowsFocus();
    void unitChangeReplacesSuffix();
    void keyFilter();
    void pasteFollowsTheKeyFilter();
    void longUnitNotCut();
    void acceleratorFocusesControl();
    void errorCodeUnknownWhileEdited();
    void grabStoresWhatIsShown();
    void grabRefusesBadValue();
    void outputTypeGroupPermission();
    void refreshLeavesOtherWindowActive();
    void languageSwitchKeepsEdits();
    void widenedWindowStaysInside();
    void uploadAndDownloadAgainstSimulator();
};

void TestConfigurationForm::fixedRange_data()
{
    // "input" and "unit" are stored configuration values; "low" and "high" are the texts the range
    // edits must show for that sensor.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");

    QTest::newRow("Pt100 °C") << "pt100" << "c" << "-200 °C" << "850 °C";
    // The Celsius range converted by F = C × 9/5 + 32: -200 °C gives -328 °F and 850 °C gives 1562
    // °F.
    QTest::newRow("Pt100 °F") << "pt100" << "f" << "-328 °F" << "1562 °F";
    // -4 °F and 2372 °F are -20 °C and 1300 °C by the same formula; the PTC row's -58 °F and 302
    // °F are -50 °C and 150 °C.
    QTest::newRow("thermocouple K °F") << "t.c.k" << "f" << "-4 °F" << "2372 °F";
    QTest::newRow("thermocouple B °C") << "t.c.b" << "c" << "200 °C" << "1800 °C";
    QTest::newRow("PTC °F") << "ptc1" << "f" << "-58 °F" << "302 °F";
}

void TestConfigurationForm::fixedRange()
{
    QFETCH(QString, input);
    QFETCH(QString, unit);
    TFixture F;
    Configuration->AnalogInputConfiguration->SetValue(input);
    Configuration->AnalogInputMeasureUnit->SetValue(unit);
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    // QTEST compares against the current row's data column named in its second argument.
    QTEST(Control(Window, "InputLowEqEdit")->text(), "low");
    QTEST(Control(Window, "InputHighEqEdit")->text(), "high");
    // A sensor's range is fixed, so both edits are disabled and the unit list cannot be typed
    // into.
    QVERIFY(!Control(Window, "InputLowEqEdit")->isEnabled());
    QVERIFY(!Control(Window, "InputHighEqEdit")->isEnabled());
    QVERIFY(!Control<QComboBox>(Window, "MeasureUnitComboBox")->isEditable());
    // The configured range is untouched by what the sensor shows.
    QVERIFY(!Window->IsModified());
    // The label still names the stored error because showing the sensor range did not make the
    // window differ from the configuration.
    QCOMPARE(Control<QLabel>(Window, "ErrorCodeLabel")->text(), QStringLiteral("Gradient"));
}

void TestConfigurationForm::linearRangeSurvivesTypeSwitch()
{
    TFixture F;
    Configuration->AnalogInputConfiguration->SetValue(QStringLiteral("i.4.20"));
    Configuration->LinearInputMeasureUnit->SetValue(QStringLiteral("bar"));
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    auto *Input = Control<QComboBox>(Window, "AnalogInputConfigurationComboBox");
    QLineEdit *Low = Control(Window, "InputLowEqEdit");
    QLineEdit *High = Control(Window, "InputHighEqEdit");
    QVERIFY(Low->isEnabled());
    // Each edit is entered by focus, its text selected and overwritten. Moving the focus to the
    // group box afterwards makes both edits show their " bar" suffix.
    Focus(Low);
    Low->selectAll();
    QTest::keyClicks(Low, QStringLiteral("0"));
    Focus(High);
    High->selectAll();
    QTest::keyClicks(High, QStringLiteral("250"));
    Focus(Control<QGroupBox>(Window, "ErrorCodeGroupBox"));
    QCOMPARE(Low->text(), QStringLiteral("0 bar"));
    QCOMPARE(High->text(), QStringLiteral("250 bar"));

    // Switching to a sensor replaces the shown range with the sensor's fixed one and locks the
    // edits.
    Choose(Input, AnalogInputs[0]->Name());
    QCOMPARE(Low->text(), QStringLiteral("-200 °C"));
    QCOMPARE(High->text(), QStringLiteral("850 °C"));
    QVERIFY(!Low->isEnabled());
    QVERIFY(!High->isEnabled());

    // Back on a linear type, the range typed earlier returns in place of the sensor's, showing it
    // was kept aside rather than overwritten.
    Choose(Input, AnalogInputs[16]->Name());
    QCOMPARE(Low->text(), QStringLiteral("0 bar"));
    QCOMPARE(High->text(), QStringLiteral("250 bar"));
    QVERIFY(Low->isEnabled());

    // Grabbed while a sensor is chosen, the linear range is stored all the same.
    Choose(Input, AnalogInputs[7]->Name());
    // Grab stores the kept linear range and its unit even though the chosen type is a sensor whose
    // shown range is different.
    F.Form->GrabChildForm(Window);
    QCOMPARE(Configuration->AnalogInputConfiguration->Value(), QStringLiteral("t.c.k"));
    QCOMPARE(Configuration->InputLowEq->Value(), QStringLiteral("0"));
    QCOMPARE(Configuration->InputHighEq->Value(), QStringLiteral("250"));
    QCOMPARE(Configuration->LinearInputMeasureUnit->Value(), QStringLiteral("bar"));
}

void TestConfigurationForm::linearUnitIsTyped()
{
    TFixture F;
    // "u" is a linear input, so the unit list becomes editable and starts empty because no linear
    // unit is stored yet.
    Configuration->AnalogInputConfiguration->SetValue(QStringLiteral("u"));
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    auto *Unit = Control<QComboBox>(Window, "MeasureUnitComboBox");
    QVERIFY(Unit->isEditable());
    QCOMPARE(Unit->currentText(), QString());
    // Its list leaves room around the units (the degree sign was clipped).
    QVERIFY(Unit->count() > 0);
    // The first row must be at least 8 pixels taller than the font's line height.
    QVERIFY(Unit->view()->sizeHintForRow(0) >= Unit->view()->fontMetrics().height() + 8);
    Focus(Unit);
    // Typed characters reach the editable combo box's line edit; each keystroke updates the suffix
    // of every unit edit at once.
    QTest::keyClicks(Unit, QStringLiteral("kPa"));
    for (const char *Name : UnitEdits)
        QVERIFY2(Control(Window, Name)->text().endsWith(QStringLiteral(" kPa")), Name);
    QCOMPARE(Control(Window, "FilterDepthEdit")->text(), QStringLiteral("30"));
    // The typed unit makes the window differ from the configuration, so the error code can no
    // longer be vouched for.
    QCOMPARE(Control<QLabel>(Window, "ErrorCodeLabel")->text(), QStringLiteral("(unknown)"));
    F.Form->GrabChildForm(Window);
    QCOMPARE(Configuration->LinearInputMeasureUnit->Value(), QStringLiteral("kPa"));
    // The fixed-range unit is left as it was.
    QCOMPARE(Configuration->AnalogInputMeasureUnit->Value(), QStringLiteral("c"));
}

// The focused edit holds the bare number for typing, and every other unit edit shows the unit. The
// suffix moves with the focus.
void TestConfigurationForm::unitFollowsFocus()
{
    TFixture F;
    Configuration->InputCorrection->SetValue(QStringLiteral("0.5"));
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *Correction = Control(Window, "InputCorrectionEdit");
    QLineEdit *Gradient = Control(Window, "GradientEdit");
    QCOMPARE(Correction->text(), QStringLiteral("0.5 °C"));
    QCOMPARE(Control(Window, "FilterDepthEdit")->text(), QStringLiteral("30"));

    Focus(Correction);
    QCOMPARE(Correction->text(), QStringLiteral("0.5"));
    // Entering Correction strips only its own suffix; Gradient, not focused, keeps its suffix.
    QCOMPARE(Gradient->text(), QStringLiteral("0 °C"));
    Focus(Gradient);
    QCOMPARE(Correction->text(), QStringLiteral("0.5 °C"));
    QCOMPARE(Gradient->text(), QStringLiteral("0"));

    // An emptied edit shows 0 when left.
    Gradient->clear();
    // Leaving the emptied edit writes "0" into it before the suffix is added back.
    Focus(Control(Window, "FilterDepthEdit"));
    QCOMPARE(Gradient->text(), QStringLiteral("0 °C"));
    QCOMPARE(Control(Window, "FilterDepthEdit")->text(), QStringLiteral("30"));
}

void TestConfigurationForm::unitChangeReplacesSuffix()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    // Choosing °F changes only the suffix of every unit edit. InputHighEq shows 1562 °F because
    // its sensor range is fixed per unit.
    Choose(Control<QComboBox>(Window, "MeasureUnitComboBox"), QStringLiteral("°F"));
    for (const char *Name : UnitEdits) {
        const QString Text = Control(Window, Name)->text();
        QVERIFY2(Text.endsWith(QStringLiteral(" °F")) && !Text.contains(QStringLiteral("°C")), qPrintable(Text));
    }
    QCOMPARE(Control(Window, "InputHighEqEdit")->text(), QStringLiteral("1562 °F"));
    QCOMPARE(Control<QLabel>(Window, "ErrorCodeLabel")->text(), QStringLiteral("(unknown)"));
    F.Form->GrabChildForm(Window);
    QCOMPARE(Configuration->AnalogInputMeasureUnit->Value(), QStringLiteral("f"));
    // The stored band is not converted when the unit changes: it stays "10", and only the unit
    // value becomes "f".
    QCOMPARE(Configuration->FilterBand->Value(), QStringLiteral("10"));
}

void TestConfigurationForm::keyFilter()
{
    TFixture F;
    Configuration->Gradient->SetValue(QStringLiteral("12"));
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *Gradient = Control(Window, "GradientEdit");
    Focus(Gradient);
    // The cursor is put at the end to show that Minus toggles the sign at the front wherever it is
    // typed: "12" becomes "-12", then "12" again.
    Gradient->end(false);
    QTest::keyClick(Gradient, Qt::Key_Minus);
    QCOMPARE(Gradient->text(), QStringLiteral("-12"));
    QTest::keyClick(Gradient, Qt::Key_Minus);
    QCOMPARE(Gradient->text(), QStringLiteral("12"));
    Gradient->home(false);
    // A point typed before the first digit is refused, so "12" stays as it was.
    QTest::keyClick(Gradient, Qt::Key_Period);
    QCOMPARE(Gradient->text(), QStringLiteral("12"));
    Gradient->end(false);
    // Typed at the end of "12": "a" is refused, ".", "3" and "4" are taken, the comma after a
    // point already present is refused, and the final "5" is not taken either, giving "12.34".
    QTest::keyClicks(Gradient, QStringLiteral("a.3,45"));
    QCOMPARE(Gradient->text(), QStringLiteral("12.34"));
    // The keypad's decimal key writes "." whatever it types.
    Gradient->setText(QStringLiteral("7"));
    // A keypad Comma still enters ".", so "7" becomes "7.".
    QTest::keyClick(Gradient, Qt::Key_Comma, Qt::KeypadModifier);
    QCOMPARE(Gradient->text(), QStringLiteral("7."));
    // So does the comma key of the main keyboard.
    Gradient->clear();
    // With no point yet, the main keyboard's comma enters "." as well: "1,5" becomes "1.5".
    QTest::keyClicks(Gradient, QStringLiteral("1,5"));
    QCOMPARE(Gradient->text(), QStringLiteral("1.5"));
    Gradient->setText(QStringLiteral("7."));
    // Editing keys still work.
    QTest::keyClick(Gradient, Qt::Key_Backspace);
    QCOMPARE(Gradient->text(), QStringLiteral("7"));
}

// Ctrl+V puts in only what could have been typed, as a whole.
void TestConfigurationForm::pasteFollowsTheKeyFilter()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *Gradient = Control(Window, "GradientEdit");
    Focus(Gradient);
    Gradient->selectAll();
    // "12345x" could not be typed as a whole, so the paste is refused and the selected "0" stays.
    QGuiApplication::clipboard()->setText(QStringLiteral("12345x"));
    QTest::keyClick(Gradient, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Gradient->text(), QStringLiteral("0"));
    // The pasted unit suffix is dropped and the number "-2.5" replaces the selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("-2.5 °C"));
    QTest::keyClick(Gradient, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Gradient->text(), QStringLiteral("-2.5"));
    // Nothing is selected now, so Shift+Insert would append a second "-2.5". That could not be
    // typed, so the text is unchanged.
    QTest::keyClick(Gradient, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(Gradient->text(), QStringLiteral("-2.5"));
    // The context menu's Paste by the same rules.
    const auto PasteFromMenu = [Gradient] {
        // Sending the event opens QLineEdit's standard context menu, whose Paste action Qt names
        // "edit-paste". The menu is then found as the active popup.
        QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(2, 2), Gradient->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(Gradient, &Event);
        auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failed QVERIFY here returns from the lambda only; the test is still marked failed.
        QVERIFY(Menu);
        auto *Paste = Menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(Paste);
        Paste->trigger();
        Menu->close();
    };
    Gradient->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("7x"));
    // The same rule through the menu: "7x" is refused and "-2.5" stays, while "7" next replaces
    // the selection.
    PasteFromMenu();
    QCOMPARE(Gradient->text(), QStringLiteral("-2.5"));
    Gradient->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    PasteFromMenu();
    QCOMPARE(Gradient->text(), QStringLiteral("7"));
}

// A long unit is shown whole in every value edit and in the unit list.
void TestConfigurationForm::longUnitNotCut()
{
    TFixture F;
    Configuration->AnalogInputConfiguration->SetValue(QStringLiteral("u"));
    // A wide stored value, so that the longest number and the long unit are checked together.
    Configuration->InputLowEq->SetValue(QStringLiteral("-999.9"));
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    auto *Unit = Control<QComboBox>(Window, "MeasureUnitComboBox");
    Focus(Unit);
    const QString Long = QStringLiteral("кгс/см² изб.");
    // setEditText bypasses key typing; moving the focus to FilterDepthEdit afterwards lets the
    // window take up the new unit.
    Unit->setEditText(Long);
    QCOMPARE(Unit->currentText(), Long);
    Focus(Control(Window, "FilterDepthEdit"));
    // QTRY polls until the layout has widened the list to leave more than 8 pixels beyond the
    // text. For each edit, the margin is 6 pixels.
    QTRY_VERIFY(Unit->width() > Unit->fontMetrics().horizontalAdvance(Long) + 8);
    for (const char *Name : UnitEdits) {
        QLineEdit *Edit = Control(Window, Name);
        QVERIFY2(Edit->text().endsWith(Long), Name);
        QTRY_VERIFY2(Edit->width() > Edit->fontMetrics().horizontalAdvance(Edit->text()) + 6, qPrintable(Edit->text()));
    }
}

void TestConfigurationForm::acceleratorFocusesControl()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    // A screen reader names each list by its label, not by its choice.
    for (QLabel *Label : Window->findChildren<QLabel *>())
        if (auto *List = qobject_cast<QComboBox *>(Label->buddy())) {
            QAccessibleInterface *Accessible = QAccessible::queryAccessibleInterface(List);
            QVERIFY(Accessible);
            QCOMPARE(Accessible->text(QAccessible::Name), QString(Label->text()).remove(QLatin1Char('&')));
        }
    Focus(Control(Window, "GradientEdit"));
    // "Input &Offset"
    QTest::keyClick(Window, Qt::Key_O, Qt::AltModifier);
    QVERIFY(Control(Window, "InputCorrectionEdit")->hasFocus());
    // "Filter &Depth"
    QTest::keyClick(Window, Qt::Key_D, Qt::AltModifier);
    QVERIFY(Control(Window, "FilterDepthEdit")->hasFocus());
}

void TestConfigurationForm::errorCodeUnknownWhileEdited()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    auto *ErrorCode = Control<QLabel>(Window, "ErrorCodeLabel");
    // The tooltip names the same error in full words.
    QCOMPARE(ErrorCode->text(), QStringLiteral("Gradient"));
    QCOMPARE(ErrorCode->toolTip(), QStringLiteral("The transient filter gradient is out of range"));

    QLineEdit *Band = Control(Window, "FilterBandEdit");
    Focus(Band);
    Band->end(false);
    // Typing "5" at the end of the stored "10" gives "105", which differs from the configuration.
    QTest::keyClick(Band, Qt::Key_5);
    QCOMPARE(Band->text(), QStringLiteral("105"));
    QCOMPARE(ErrorCode->text(), QStringLiteral("(unknown)"));
    QTest::keyClick(Band, Qt::Key_Backspace);
    // Backspace restores "10" and the error name returns, so the label follows the comparison at
    // each edit rather than latching.
    QCOMPARE(ErrorCode->text(), QStringLiteral("Gradient"));
    // Compared as text: 10.0 is not the stored 10.
    QTest::keyClicks(Band, QStringLiteral(".0"));
    QCOMPARE(ErrorCode->text(), QStringLiteral("(unknown)"));
    // Set back to the stored "10" so that only the list choice below decides the label.
    Band->setText(QStringLiteral("10"));

    Choose(Control<QComboBox>(Window, "OutputOnErrorComboBox"), QStringLiteral("Over"));
    QCOMPARE(ErrorCode->text(), QStringLiteral("(unknown)"));
    // "Under" is the stored choice in this fixture: with it, the window equals the configuration
    // again.
    Choose(Control<QComboBox>(Window, "OutputOnErrorComboBox"), QStringLiteral("Under"));
    QCOMPARE(ErrorCode->text(), QStringLiteral("Gradient"));
}

void TestConfigurationForm::grabStoresWhatIsShown()
{
    TFixture F;
    // Makes the output type list visible so that its choice can be grabbed.
    Configuration->AnalogOutputSelectionEnabled->SetYes();
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    const struct {
        const char *Edit;
        const char *Typed;
        TNumberParameter *Parameter;
    } Typings[] = {{"InputCorrectionEdit", "-1.5", Configuration->InputCorrection},
                   {"GradientEdit", "25", Configuration->Gradient},
                   {"FilterDepthEdit", "45", Configuration->FilterDepth},
                   {"FilterBandEdit", "2.5", Configuration->FilterBand},
                   {"OutputLowEqEdit", "-50", Configuration->OutputLowEq},
                   {"OutputHighEqEdit", "1500", Configuration->OutputHighEq}};
    for (const auto &Typing : Typings) {
        QLineEdit *Edit = Control(Window, Typing.Edit);
        Focus(Edit);
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
        // A negative number is typed as its digits followed by Minus, since Minus toggles the sign
        // rather than inserting a character. "-50" is entered as "50" and then Minus.
        QTest::keyClicks(Edit, QLatin1String(Typing.Typed).mid(Typing.Typed[0] == '-' ? 1 : 0));
        if (Typing.Typed[0] == '-')
            QTest::keyClick(Edit, Qt::Key_Minus);
    }
    Choose(Control<QComboBox>(Window, "AnalogOutputConfigurationComboBox"), AnalogOutputs[0]->Name());
    Choose(Control<QComboBox>(Window, "PointPositionComboBox"), QStringLiteral("x 0.1"));
    Choose(Control<QComboBox>(Window, "OutputOnErrorComboBox"), QStringLiteral("Over"));
    // The edit being typed in holds the bare number; the others show units.
    QCOMPARE(Control(Window, "OutputHighEqEdit")->text(), QStringLiteral("1500"));
    QCOMPARE(Control(Window, "InputCorrectionEdit")->text(), QStringLiteral("-1.5 °C"));

    // Grab copies every shown value into the configuration, together with the window's current
    // position.
    F.Form->GrabChildForm(Window);
    for (const auto &Typing : Typings)
        QCOMPARE(Typing.Parameter->Value(), QLatin1String(Typing.Typed));
    QCOMPARE(Configuration->AnalogOutputConfiguration->Value(), QStringLiteral("u.0.10"));
    // The list items map to stored codes: "x 0.1" is stored as "1" and "Over" as "high".
    QCOMPARE(Configuration->PointPosition->Value(), QStringLiteral("1"));
    QCOMPARE(Configuration->OutputOnError->Value(), QStringLiteral("high"));
    QCOMPARE(Configuration->ConfigurationFormLeft->Value(), QString::number(Window->x()));
    QCOMPARE(Configuration->ConfigurationFormTop->Value(), QString::number(Window->y()));
    // Nothing else moved: the window now equals the configuration.
    QVERIFY(!Window->IsModified());
}

void TestConfigurationForm::grabRefusesBadValue()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    // A sign alone passes the key filter but is no number.
    QLineEdit *Depth = Control(Window, "FilterDepthEdit");
    // The edit is cleared and a lone Minus typed, giving text the key filter allows but Grab
    // cannot read as a number.
    Focus(Depth);
    Depth->clear();
    QTest::keyClick(Depth, Qt::Key_Minus);
    QCOMPARE(Depth->text(), QStringLiteral("-"));
    bool Raised = false;
    try {
        // Grab must throw EParameter naming the field's label. The test fails if nothing is
        // thrown.
        F.Form->GrabChildForm(Window);
    } catch (const EParameter &Error) {
        Raised = true;
        QVERIFY2(Error.Message().contains(QStringLiteral("Filter Depth")), qPrintable(Error.Message()));
    }
    QVERIFY(Raised);
    // The refused grab leaves the stored depth at 30 and the configuration in csNormal.
    QCOMPARE(Configuration->FilterDepth->Value(), QStringLiteral("30"));
    QCOMPARE(Configuration->State(), csNormal);
}

// The output and input type lists start in one column, clear of their
// labels.
void CheckTypeListsAligned(QWidget *AWindow)
{
    // Left edges are mapped into window coordinates so that controls in different groups can be
    // compared.
    const auto Left = [AWindow](const char *AName) {
        auto *Widget = Control<QWidget>(AWindow, AName);
        return Widget->mapTo(AWindow, QPoint()).x();
    };
    QCOMPARE(Left("AnalogOutputConfigurationComboBox"), Left("AnalogInputConfigurationComboBox"));
    QCOMPARE(Left("MeasureUnitComboBox"), Left("AnalogInputConfigurationComboBox"));
    for (const char *Label : {"AnalogOutputConfigurationLabel", "AnalogInputConfigurationLabel", "MeasureUnitLabel"}) {
        // Each label's preferred width plus a 10 pixel gap must end at or before the lists' common
        // left edge.
        QVERIFY2(Left(Label) + Control<QLabel>(AWindow, Label)->sizeHint().width() + 10
                     <= Left("AnalogInputConfigurationComboBox"),
                 Label);
    }
}

void TestConfigurationForm::outputTypeGroupPermission()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    auto *OutputGroup = Control<QGroupBox>(Window, "AnalogOutputConfigurationGroupBox");
    // The output group stays hidden until its selection is permitted, and its height is left out
    // of the window.
    QVERIFY(!OutputGroup->isVisible());
    const int Shorter = Window->height();

    Configuration->AnalogOutputSelectionEnabled->SetYes();
    Window->UpdateContent();
    QVERIFY(OutputGroup->isVisible());
    // Showing the group grows the window by the group's height plus 8 pixels of spacing.
    QCOMPARE(Window->height(), Shorter + OutputGroup->height() + 8);
    auto *Panel = Control<QWidget>(Window, "Panel1");
    // QRect::bottom is inclusive, hence the +1: Panel1 starts 8 pixels below the group, and the
    // content ends 4 pixels below Panel1.
    QCOMPARE(Panel->y(), OutputGroup->geometry().bottom() + 1 + 8);
    QCOMPARE(Window->widget()->height(), Panel->geometry().bottom() + 1 + 4);
    CheckTypeListsAligned(Window);
    // CheckTypeListsAligned's QVERIFY returns only from the helper, so the test stops here once it
    // has failed.
    if (QTest::currentTestFailed())
        return;
    Configuration->Language->SetValue(QStringLiteral("bulgarian"));
    F.Form->OptionsFormLanguageChange();
    CheckTypeListsAligned(Window);
    // Restores the global language before the failure check, so that a failed alignment still
    // leaves later tests in English.
    SelectLanguage(QStringLiteral("english"));
    if (QTest::currentTestFailed())
        return;

    // The input type is chosen only when permitted.
    QVERIFY(Control<QComboBox>(Window, "AnalogInputConfigurationComboBox")->isEnabled());
    // Clearing the permission disables the input type list on the next UpdateContent.
    Configuration->AnalogInputSelectionEnabled->ClearValue();
    Window->UpdateContent();
    QVERIFY(!Control<QComboBox>(Window, "AnalogInputConfigurationComboBox")->isEnabled());

    // The tool bar carries the main window's commands.
    const QList<QAction *> Actions = Control<QToolBar>(Window, "ToolBar")->actions();
    QVERIFY(Actions.contains(F.Form->Command(ciSaveToTransmitter)));
    QVERIFY(Actions.contains(F.Form->Command(ciLoadFromTransmitter)));
    // The tool bar reuses the main window's own QAction objects, so they share one enabled state;
    // the window's exit command comes last.
    QCOMPARE(Actions.last(), F.Form->Command(ciFormExit));
}

void TestConfigurationForm::refreshLeavesOtherWindowActive()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    QLineEdit *Gradient = Control(Window, "GradientEdit");
    Focus(Gradient);
    // A refresh takes the focus out of the edit, which therefore shows its unit again.
    Window->UpdateContent();
    QVERIFY(!Gradient->hasFocus());
    QCOMPARE(Gradient->text(), QStringLiteral("0 °C"));

    // Options changed in the options window refresh this one.
    Focus(Gradient);
    // Opening the options window activates it. QTRY waits because MDI activation completes
    // asynchronously.
    F.Form->Command(ciOptionsForm)->trigger();
    QVERIFY(F.Options());
    QTRY_COMPARE(F.Form->MdiArea()->activeSubWindow(), F.Options());
    QCOMPARE(Gradient->text(), QStringLiteral("0 °C"));
    // A refresh of the configuration window must not take activation back from the options window.
    Window->UpdateContent();
    QCOMPARE(F.Form->MdiArea()->activeSubWindow(), F.Options());
}

void TestConfigurationForm::languageSwitchKeepsEdits()
{
    TFixture F;
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    // As the options window would have stored it (a change outside an
    // update bracket refreshes the windows).
    Configuration->Language->SetValue(QStringLiteral("bulgarian"));
    QLineEdit *Gradient = Control(Window, "GradientEdit");
    Focus(Gradient);
    Gradient->setText(QStringLiteral("7"));
    // The typed "7" survives the retranslation, and the edit then shows it with its unit suffix.
    F.Form->OptionsFormLanguageChange();
    QCOMPARE(Window->windowTitle(), QStringLiteral("Конфигурация на трансмитер"));
    QCOMPARE(Control<QGroupBox>(Window, "RangeGroupBox")->title(), QStringLiteral("Обхват на входа"));
    QCOMPARE(Control<QComboBox>(Window, "AnalogInputConfigurationComboBox")->currentText(),
             AnalogInputs[0]->Name());
    QCOMPARE(Gradient->text(), QStringLiteral("7 °C"));
    // Puts the global language back so that later tests run in English.
    SelectLanguage(QStringLiteral("english"));
}

// A window that a longer language widens across the work area's edge comes
// back inside; one the technician placed across the edge stays there.
void TestConfigurationForm::widenedWindowStaysInside()
{
    TFixture F;
    // A fixed 1000 × 700 main window gives a work area of known size for placing the child flush
    // right.
    F.Form->resize(1000, 700);
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);
    QWidget *Area = Window->parentWidget();
    QVERIFY(Area);
    // Placed so that its right edge touches the work area's edge before the wider translation is
    // applied.
    Window->move(Area->width() - Window->width(), 0);
    const int EnglishWidth = Window->width();
    Configuration->Language->SetValue(QStringLiteral("bulgarian"));
    F.Form->OptionsFormLanguageChange();
    QTRY_VERIFY(Window->width() > EnglishWidth);
    // After widening, the right edge is pulled back to the area's last pixel, Area->width() - 1,
    // because QRect::right is inclusive.
    QCOMPARE(Window->geometry().right(), Area->width() - 1);
    SelectLanguage(QStringLiteral("english"));

    // Widened to 200 at x 900, the window ends at 1099. At its earlier width of 100 it ended at
    // 999, inside the area, so it is moved left to 800.
    QCOMPARE(WorkAreaPosition(QRect(900, 10, 200, 100), QSize(100, 100), QSize(1000, 700)), QPoint(800, 10));
    // At x 950 the earlier width of 100 already crossed the edge, so the technician's placement at
    // 950 is kept.
    QCOMPARE(WorkAreaPosition(QRect(950, 10, 200, 100), QSize(100, 100), QSize(1000, 700)), QPoint(950, 10));
    // The same rule vertically: the earlier bottom was 690 and the new one is 750, so y moves from
    // 650 to 600, ending at 700.
    QCOMPARE(WorkAreaPosition(QRect(0, 650, 200, 100), QSize(200, 40), QSize(1000, 700)), QPoint(0, 600));
    // Wider than the whole area while its earlier width fitted, the window is put at the left
    // edge, x 0.
    QCOMPARE(WorkAreaPosition(QRect(10, 10, 1200, 100), QSize(900, 100), QSize(1000, 700)), QPoint(0, 10));
}

void TestConfigurationForm::uploadAndDownloadAgainstSimulator()
{
    TSimulatorProcess Simulator;
    // The simulator's serial path is empty when it failed to start, and nothing can be exchanged.
    QVERIFY(!Simulator.Path().isEmpty());
    TFixture F;
    Configuration->ComPort->SetValue(Simulator.Path());
    Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
    // Suppresses the confirmation for the transmitter load, so that the load below does not wait
    // on a dialog. SetModified then resets the flag after these settings.
    Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
    Configuration->SetModified(false);
    TConfigurationForm *Window = F.Open();
    QVERIFY(Window);

    QLineEdit *Correction = Control(Window, "InputCorrectionEdit");
    Focus(Correction);
    Correction->selectAll();
    QTest::keyClicks(Correction, QStringLiteral("2.5"));
    Choose(Control<QComboBox>(Window, "PointPositionComboBox"), QStringLiteral("x 0.1"));
    F.Form->Command(ciSaveToTransmitter)->trigger();
    // The save must send the typed correction as "i.cor 2.5", then close the port when the
    // exchange ends.
    QVERIFY(QTest::qWaitFor([&] { return Simulator.Requests().contains(QStringLiteral("i.cor 2.5")); }, GiveUpMs));
    QVERIFY(QTest::qWaitFor([&] { return !F.Form->ComPort()->Connected(); }, GiveUpMs));
    // Any error reported through a dialog during the exchange is collected by the scripted dialogs
    // and printed on failure.
    QVERIFY2(F.Dialogs->Errors.isEmpty(), qPrintable(F.Dialogs->Errors.join(QLatin1Char('\n'))));

    // Something else typed meanwhile is replaced by what the transmitter holds.
    Focus(Correction);
    Correction->setText(QStringLiteral("9"));
    F.Form->Command(ciLoadFromTransmitter)->trigger();
    // A load is finished only when the port is disconnected and unlocked. Checking the connection
    // alone can pass before the values reach the window.
    QVERIFY(QTest::qWaitFor([&] { return !F.Form->ComPort()->Connected() && !F.Form->ComPortLocked(); }, GiveUpMs));
    QVERIFY2(F.Dialogs->Errors.isEmpty(), qPrintable(F.Dialogs->Errors.join(QLatin1Char('\n'))));
    // The transmitter shows its values with the point position's decimals.
    QCOMPARE(Correction->text(), QStringLiteral("2.5 °C"));
    QCOMPARE(Control<QComboBox>(Window, "PointPositionComboBox")->currentText(), QStringLiteral("x 0.1"));
    QCOMPARE(Control<QLabel>(Window, "ErrorCodeLabel")->text(), QString());
    // After the load the window equals the configuration again, so it reports no modification.
    QVERIFY(!Window->IsModified());
}

QTEST_MAIN(TestConfigurationForm)
#include "tst_configurationform.moc"
