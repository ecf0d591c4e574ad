/*
 * Exercises TConfiguration with Qt Test. Each test gets a new configuration from init, whose
 * handlers count the modified, file name and file load notifications, and checks results through
 * GetValue, Modified, State and those counters. The catalogue order, creation defaults and
 * temporary flags fix the position of each GetValue line, so tests that count lines depend on the
 * catalogue table. UpdateBegin and UpdateEnd must alternate strictly, they hold back the modified
 * notification until the end, and SetValue must be called outside such a bracket. A few tests
 * change state shared beyond the fixture (the selected language, the AnalogInputs list and the
 * global Configuration), and the tests that change it put it back.
 */
#include "model/Configuration.h"
#include "support/ExceptionText.h"
#include "l10n/Resources.h"

#include <QtTest>
#include <memory>

// The configuration: its catalogue, the creation defaults, the name/value
// lines, the snapshot behind "modified", the update brackets and the events.
class TestConfiguration : public QObject {
    Q_OBJECT

    std::unique_ptr<TConfiguration> FConfiguration;
    // Counts calls of the modified-change handler. Tests read it before and after a step to tell
    // whether that step fired the notification, not only whether Modified changed.
    int FModifiedEvents = 0;
    // Counts file name notifications; fileName uses it to show which SetFileName and NewFile calls
    // actually change the name.
    int FFileNameEvents = 0;
    // Counts file load notifications; no test here loads a file, so fileName expects it to stay 0.
    int FFileLoadEvents = 0;

    // Dereferences the fixture pointer without a check, so it is usable only between init and
    // cleanup.
    TConfiguration &C() { return *FConfiguration; }


private Q_SLOTS:
    // Messages and value names are compared as English text, so English is selected before any
    // test; updateResources switches away and has to switch back.
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void init()
    {
        // A new configuration per test keeps values, snapshots and open brackets from leaking
        // between tests; its creation defaults are what defaultLines checks.
        FConfiguration = std::make_unique<TConfiguration>();
        // The counters are reset together with the new object, so every test counts its events
        // from zero.
        FModifiedEvents = FFileNameEvents = FFileLoadEvents = 0;
        C().SetOnModifiedChange([this](TConfiguration *ASender) {
            // Checks that the handler receives the configuration that raised it. On failure
            // QCOMPARE returns only from the lambda, but the failure is still recorded for the
            // running test.
            QCOMPARE(ASender, FConfiguration.get());
            ++FModifiedEvents;
        });
        C().SetOnFileNameChange([this](TConfiguration *) { ++FFileNameEvents; });
        C().SetOnFileLoad([this](TConfiguration *) { ++FFileLoadEvents; });
    }
    // Destroying the configuration here also drops the handlers, which capture this fixture.
    void cleanup() { FConfiguration.reset(); }

    // Pins the whole catalogue, positions included, because GetValue lists its lines in this order
    // and other tests count on those positions.
    void catalogue()
    {
        // Name, symbol and whether temporary, in catalogue order.
        struct TEntry {
            const char *Name;
            const char *Symbol;
            bool Temporary;
        };
        static const TEntry entries[] = {
            {"Output Type", "out", false},
            {"Input Type", "inp", false},
            {"Point Position", "pnt", false},
            {"Analog Input Measure Unit", "unit", false},
            {"Output On Error", "o.er", false},
            {"Manual Mode", "manual", true},
            {"Language", "", false},
            {"Error State", "error", false},
            {"Input Low Equivalent", "i.lo", false},
            {"Input High Equivalent", "i.hi", false},
            {"Input Correction", "i.cor", false},
            {"Gradient", "grad", false},
            {"Filter Band", "f.b", false},
            {"Filter Depth", "f.t", false},
            {"Analog Output Min", "min", true},
            {"Analog Output Max", "max", true},
            {"Output Low Equivalent", "o.lo", false},
            {"Output High Equivalent", "o.hi", false},
            {"Manual Control", "mc", true},
            {"Process Value", "p.v", true},
            {"Analog Output Low", "", false},
            {"Analog Output High", "", false},
            {"Analog Output Set Value", "", false},
            {"Analog Output Low Read Value", "", true},
            {"Analog Output High Read Value", "", true},
            {"Reset", "reset", false},
            {"Linear Input Measure Unit", "", false},
            {"Analog Output Measure Unit", "", false},
            {"Communication Port", "", false},
            {"Baud Rate", "", false},
            {"MainForm Maximized", "", false},
            {"MainForm Left", "", false},
            {"MainForm Top", "", false},
            {"MainForm Width", "", false},
            {"MainForm Height", "", false},
            {"ConfigurationForm Open", "", false},
            {"ConfigurationForm Left", "", false},
            {"ConfigurationForm Top", "", false},
            {"OutputCalibrationForm Open", "", false},
            {"OutputCalibrationForm Left", "", false},
            {"OutputCalibrationForm Top", "", false},
            {"OptionsForm Open", "", false},
            {"OptionsForm Left", "", false},
            {"OptionsForm Top", "", false},
            {"MonitorForm Open", "", false},
            {"MonitorForm Left", "", false},
            {"MonitorForm Top", "", false},
            {"HelpForm Open", "", false},
            {"HelpForm Left", "", false},
            {"HelpForm Top", "", false},
            {"HelpForm Width", "", false},
            {"HelpForm Height", "", false},
            {"HelpForm BrowserLocation", "", false},
            {"Analog Output Selection Enabled", "", false},
            {"Analog Input Selection Enabled", "", false},
            {"Linear Analog Input Enabled", "", false},
            {"Manual Mode Enabled", "", false},
            {"Calibration Enabled", "", false},
            {"FineAdjustment Enabled", "", false},
            {"CheckNewerVersion Enabled", "", false},
            {"Suppress Calibration Confirmation", "", false},
            {"Suppress FileLoad Change Confirmation", "", false},
            {"Suppress TransmitterLoad Change Confirmation", "", false},
            {"Suppress Defaults Confirmation", "", false},
            {"Suppress In Data Acquisition", "", false},
            {"Use DOS Names", "", false},
            {"Keep Work File", "", false},
            {"Keep Changes", "", false},
            {"Work Folder", "", false},
        };
        const QList<TParameter *> &parameters = C().Parameters();
        // Both counts are checked: the first catches a table row without a matching parameter or
        // the reverse, and the literal 69 keeps the table itself from drifting.
        QCOMPARE(parameters.size(), qsizetype(std::size(entries)));
        QCOMPARE(parameters.size(), 69);
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            // Names compare exactly, case included; the case-insensitive lookup that SetValue does
            // is covered separately by setValueMatching.
            QCOMPARE(parameters[i]->Name(), QLatin1String(entries[i].Name));
            QCOMPARE(parameters[i]->Symbol(), QLatin1String(entries[i].Symbol));
            QCOMPARE(parameters[i]->IsTemporary(), entries[i].Temporary);
        }
        // The members point at their entries.
        QCOMPARE(parameters.first(), C().AnalogOutputConfiguration);
        // Counting from 0 at Output Type, Manual Control is 18 and Process Value 19; Reset is 25,
        // after the five Analog Output entries at 20 to 24.
        QCOMPARE(parameters[19], C().ProcessValue);
        QCOMPARE(parameters[25], C().Reset);
        // Entry 52 is HelpForm BrowserLocation, whose member name differs from its catalogue name,
        // so this check ties the two together.
        QCOMPARE(parameters[52], C().HelpFormWebBrowserLocation);
        QCOMPARE(parameters.last(), C().WorkFolder);
    }

    // Symbols are joined with spaces into one string, so the comparison checks both the symbols
    // and their order, which is the order Index and SetIndex use.
    void symbolicValues()
    {
        auto symbols = [](const TSymbolicParameter *AParameter) {
            QStringList list;
            for (int i = 0; i < AParameter->ValueCount(); ++i)
                list << AParameter->SymbolicValue(i)->Symbol();
            return list.join(QLatin1Char(' '));
        };
        QCOMPARE(symbols(C().AnalogOutputConfiguration), QStringLiteral("u.0.10 i.0.20 i.4.20"));
        QCOMPARE(symbols(C().AnalogInputConfiguration),
                 QStringLiteral("pt100 pt1000 ptc1 ptc2 t.c.b t.c.e t.c.j t.c.k t.c.n t.c.r t.c.s t.c.t u u.0.10 "
                                "u.450 i.0.20 i.4.20 i.0.1 i.0.5 i.1.5 r.0.1k ch1.0 ch1.1 ch2.0 ch2.1"));
        QCOMPARE(symbols(C().PointPosition), QStringLiteral("0 1 2 3"));
        QCOMPARE(symbols(C().AnalogInputMeasureUnit), QStringLiteral("c f"));
        QCOMPARE(symbols(C().OutputOnError), QStringLiteral("low high"));
        QCOMPARE(symbols(C().ManualMode), QStringLiteral("yes no"));
        QCOMPARE(symbols(C().Language), QStringLiteral("english bulgarian"));

        // Index 7 of the input list is t.c.k (pt100 is 0), with a fixed range of -20 to 1300;
        // index 11, t.c.t, starts at -40; index 12, the plain u, has no fixed range.
        QVERIFY(AnalogInputs[7]->FixedRange());
        QCOMPARE(AnalogInputs[7]->Min(), -20.0);
        QCOMPARE(AnalogInputs[7]->Max(), 1300.0);
        QCOMPARE(AnalogInputs[11]->Min(), -40.0);
        QVERIFY(!AnalogInputs[12]->FixedRange());
        // This compares pointers: output 2 and input 16, both i.4.20, are the same object, so a
        // change made through one list shows through the other.
        QCOMPARE(AnalogOutputs[2], AnalogInputs[16]);
    }

    // Only parameters holding a value at creation produce a line, in catalogue order; those
    // without one, such as the window positions, are absent.
    void defaultLines()
    {
        // A new configuration starts unmodified and outside any bracket, so its snapshot equals
        // these defaults.
        QVERIFY(!C().Modified());
        QCOMPARE(C().State(), csNormal);
        // An empty value still yields a line, as Linear Input Measure Unit shows: a parameter is
        // written when it is set, even if its text is empty.
        const QStringList expected = {
            QStringLiteral("Output Type = i.4.20"),
            QStringLiteral("Input Type = pt100"),
            QStringLiteral("Point Position = 0"),
            QStringLiteral("Analog Input Measure Unit = c"),
            QStringLiteral("Output On Error = low"),
            QStringLiteral("Language = english"),
            QStringLiteral("Input Low Equivalent = 0"),
            QStringLiteral("Input High Equivalent = 100"),
            QStringLiteral("Input Correction = 0"),
            QStringLiteral("Gradient = 0"),
            QStringLiteral("Filter Band = 10"),
            QStringLiteral("Filter Depth = 30"),
            QStringLiteral("Output Low Equivalent = 0"),
            QStringLiteral("Output High Equivalent = 400"),
            QStringLiteral("Analog Output Low = 4"),
            QStringLiteral("Analog Output High = 20"),
            QStringLiteral("Analog Output Set Value = 4"),
            QStringLiteral("Linear Input Measure Unit = "),
            QStringLiteral("Analog Output Measure Unit = mA"),
            QStringLiteral("Analog Input Selection Enabled = yes"),
            QStringLiteral("CheckNewerVersion Enabled = yes"),
            QStringLiteral("Suppress In Data Acquisition = yes"),
        };
        QCOMPARE(C().GetValue(false), expected);
        QCOMPARE(C().GetValue(true), expected); // no temporary value at creation
        // These have no creation default, which is why they are missing from the expected lines.
        QVERIFY(!C().AnalogOutputSelectionEnabled->IsSetValue());
        QVERIFY(!C().BaudRate->IsSetValue());
        QVERIFY(!C().ComPort->IsSetValue());
        QVERIFY(!C().ErrorState->IsSetValue());
    }

    // Temporary parameters are written only by GetValue(true), at their catalogue positions among
    // the others.
    void temporaryLinesOnlyWhenAsked()
    {
        C().ProcessValue->SetValue(QStringLiteral("21.5"));
        C().ManualControl->SetValue(QStringLiteral("50"));
        QVERIFY(!C().GetValue(false).contains(QStringLiteral("Process Value = 21.5")));
        const QStringList all = C().GetValue(true);
        // The 22 default lines plus the two temporary ones give 24.
        QCOMPARE(all.size(), 24);
        // Manual Control lands at 14 because the fourteen lines from Output Type to Output High
        // Equivalent come before it; the unset temporary Analog Output Min and Max add nothing.
        QCOMPARE(all.indexOf(QStringLiteral("Manual Control = 50")), 14);
        QCOMPARE(all.indexOf(QStringLiteral("Process Value = 21.5")), 15);
    }

    // Modified comes from comparing the current values with the snapshot and is not a sticky flag,
    // so returning Input Low Equivalent to its default 0 clears it.
    void changeUndoneIsNotModified()
    {
        C().InputLowEq->SetValue(QStringLiteral("5"));
        // The first change fires one notification as Modified turns true.
        QCOMPARE(FModifiedEvents, 1);
        QVERIFY(C().Modified());
        C().InputLowEq->SetValue(QStringLiteral("0"));
        QCOMPARE(FModifiedEvents, 1); // not modified any more: no event
        QVERIFY(!C().Modified());
    }

    // Changes to temporary parameters never count towards Modified, so neither the process value
    // nor the manual mode switch fires the handler.
    void temporaryChangeIsNotModified()
    {
        C().ProcessValue->SetValue(QStringLiteral("12.3"));
        C().ManualMode->SetValue(QStringLiteral("yes"));
        QVERIFY(!C().Modified());
        QCOMPARE(FModifiedEvents, 0);
    }

    // SetModified(false) records the current values as the new snapshot and notifies only when
    // Modified actually changes.
    void setModifiedTakesSnapshot()
    {
        C().SetModified(false); // nothing changed: no event
        QCOMPARE(FModifiedEvents, 0);
        C().Gradient->SetValue(QStringLiteral("3"));
        QCOMPARE(FModifiedEvents, 1);
        C().SetModified(false);
        // This time Modified goes from true to false, so the call fires the second notification.
        QCOMPARE(FModifiedEvents, 2);
        QVERIFY(!C().Modified());
        C().Gradient->SetValue(QStringLiteral("0")); // now a change from the new snapshot
        QVERIFY(C().Modified());
        // Modified can only be cleared by hand; asking for true raises and leaves the state as it
        // was.
        QCOMPARE(ExceptionText([this] { C().SetModified(true); }), QStringLiteral("Could not set modified to true"));
        QVERIFY(C().Modified());
    }

    // Inside a bracket the notification is held back, and UpdateEnd fires a single one for the
    // whole batch.
    void bracketDefersEvent()
    {
        C().UpdateBegin();
        QCOMPARE(C().State(), csUpdating);
        C().Gradient->SetValue(QStringLiteral("1"));
        C().FilterBand->SetValue(QStringLiteral("2"));
        QCOMPARE(FModifiedEvents, 0);
        C().UpdateEnd();
        QCOMPARE(FModifiedEvents, 1);
        QVERIFY(C().Modified());

        C().UpdateBegin(); // an empty bracket fires all the same
        C().UpdateEnd();
        QCOMPARE(FModifiedEvents, 2);
    }

    // The bracket state is a plain two-way switch: UpdateBegin needs csNormal and UpdateEnd needs
    // csUpdating, with no nesting count.
    void bracketsDoNotNest()
    {
        C().UpdateBegin();
        QCOMPARE(ExceptionText([this] { C().UpdateBegin(); }),
                 QStringLiteral("Configuration State must be \"Normal\""));
        QCOMPARE(C().State(), csUpdating); // the outer bracket stays
        C().UpdateEnd();
        QCOMPARE(ExceptionText([this] { C().UpdateEnd(); }),
                 QStringLiteral("Configuration State must be \"Updating\""));
        QCOMPARE(C().State(), csNormal);
        // Only the one successful UpdateEnd notified; the refused calls fired nothing.
        QCOMPARE(FModifiedEvents, 1);
    }

    // A line matches when it starts with the parameter name, in any case, followed by exactly one
    // blank and '='. The text after '=' is trimmed to give the value, so "Input Type =t.c.k"
    // matches but "Input Type= t.c.k" does not.
    void setValueMatching_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact") << "Input Type = t.c.k" << true;
        QTest::newRow("name in any case") << "INPUT type = t.c.k" << true;
        QTest::newRow("blanks around the value") << "Input Type =   t.c.k \t" << true;
        QTest::newRow("no blank after =") << "Input Type =t.c.k" << true;
        QTest::newRow("no blank before =") << "Input Type= t.c.k" << false;
        QTest::newRow("no blanks at all") << "Input Type=t.c.k" << false;
        QTest::newRow("two blanks before =") << "Input Type  = t.c.k" << false;
        QTest::newRow("blank before the name") << " Input Type = t.c.k" << false;
        // After the name the matcher expects " =", so extra text there makes the line match
        // nothing.
        QTest::newRow("other name first") << "Input Type X = t.c.k" << false;
    }
    void setValueMatching()
    {
        QFETCH(QString, line);
        QFETCH(bool, found);
        // The first matching line counts; a line that does not match leaves
        // the parameter to the next one.
        C().SetValue({line, QStringLiteral("Input Type = t.c.j")});
        // When the test line fails to match, the second line still names Input Type and supplies
        // t.c.j, so a line that does not match does not use up the parameter.
        QCOMPARE(C().AnalogInputConfiguration->Value(), found ? QStringLiteral("t.c.k") : QStringLiteral("t.c.j"));
        // With only the test line given, any parameter no line names is cleared, so IsSetValue
        // shows whether the line matched.
        C().SetValue({line});
        QCOMPARE(C().AnalogInputConfiguration->IsSetValue(), found);
        QVERIFY(!C().OutputOnError->IsSetValue()); // unnamed: cleared
    }

    void setValueClearsUnnamedAndCollectsErrors()
    {
        // Names match without case, so the line reaches Output Type, but pt100 is an input symbol
        // and is refused; every other parameter, named by no line, is cleared.
        const QString text = ExceptionText([this] { C().SetValue({QStringLiteral("output type = pt100")}); });
        QCOMPARE(text, QStringLiteral("pt100 is out of range for parameter Output Type"));
        for (const TParameter *parameter : C().Parameters())
            if (parameter != C().AnalogOutputConfiguration)
                QVERIFY2(!parameter->IsSetValue(), qPrintable(parameter->Name()));
        // The rejected line left the old value in place.
        QCOMPARE(C().AnalogOutputConfiguration->Value(), QStringLiteral("i.4.20"));
        // The configuration is back in csNormal even though SetValue raised, so a failed load
        // leaves no open bracket.
        QCOMPARE(C().State(), csNormal);
        // All the clearings together give one notification, as Modified turns true once.
        QCOMPARE(FModifiedEvents, 1);
    }

    void setValueJoinsErrors()
    {
        const QStringList lines = {
            QStringLiteral("Gradient = x"),
            QStringLiteral("Filter Band = ten"),
            QStringLiteral("Filter Depth = 12"),
            QStringLiteral("Gradient = 4"), // a later duplicate is ignored
            QStringLiteral("No Such Parameter = 1"),
        };
        // Errors are collected in line order and joined with a semicolon and CR LF into one
        // exception, raised after every line is handled; the unknown name adds no error.
        QCOMPARE(ExceptionText([&] { C().SetValue(lines); }),
                 QStringLiteral("x is out of range for parameter Gradient;\r\n"
                                "ten is out of range for parameter Filter Band"));
        // Filter Depth comes after two rejected lines and is still applied.
        QCOMPARE(C().FilterDepth->Value(), QStringLiteral("12")); // the good ones are taken
        // Gradient keeps its default 0. The rejected first Gradient line is the one that counts
        // for it, so the later Gradient = 4 is never used.
        QCOMPARE(C().Gradient->Value(), QStringLiteral("0"));
    }

    // SetValue needs csNormal; inside a bracket it raises before clearing anything, so Gradient
    // keeps its value.
    void setValueInsideBracketRaises()
    {
        C().UpdateBegin();
        QCOMPARE(ExceptionText([this] { C().SetValue({}); }), QStringLiteral("Configuration State must be \"Normal\""));
        QVERIFY(C().Gradient->IsSetValue());
        // UpdateEnd is still needed because the refused SetValue left the bracket open.
        C().UpdateEnd();
    }

    // Lines written by GetValue(false) and read back by SetValue into a new configuration must
    // reproduce the same lines, non-ASCII text and very small or large numbers included.
    void setValueRoundTrip()
    {
        C().ComPort->SetValue(QStringLiteral("COM3"));
        C().WorkFolder->SetValue(QStringLiteral("/home/technician/Работа"));
        C().LinearAnalogInputEnabled->SetYes();
        C().ProcessValue->SetValue(QStringLiteral("5"));
        C().Gradient->SetNumber(1.0 / 3);
        C().InputCorrection->SetNumber(-1.5e-7);
        C().OutputHighEq->SetNumber(1e20);
        const QStringList lines = C().GetValue(false);
        // Numbers are written with 15 significant digits: 1/3 gives 0.333333333333333.
        QVERIFY(lines.contains(QStringLiteral("Gradient = 0.333333333333333")));
        // Exponents use an upper-case E with no plus sign or leading zeros: -1.5e-7 gives -1.5E-7
        // and 1e20 gives 1E20.
        QVERIFY(lines.contains(QStringLiteral("Input Correction = -1.5E-7")));
        QVERIFY(lines.contains(QStringLiteral("Output High Equivalent = 1E20")));
        auto other = std::make_unique<TConfiguration>();
        other->SetValue(lines);
        // The second configuration starts from its defaults, so equal lines also show that every
        // changed value survived the round trip.
        QCOMPARE(other->GetValue(false), lines);
        QVERIFY(!other->ProcessValue->IsSetValue());
        // Temporary values never come from lines, even from lines naming them.
        other->ProcessValue->SetValue(QStringLiteral("5"));
        // GetValue(true) includes Process Value = 5, yet the other configuration ends with no
        // process value: that line is skipped and the value set earlier is cleared as well.
        other->SetValue(C().GetValue(true));
        QCOMPARE(other->GetValue(true), lines);
    }

    // With the default pt100 input, InputMeasureUnit gives the display name of the chosen Analog
    // Input Measure Unit; with i.4.20 it gives the Linear Input Measure Unit text instead.
    void inputMeasureUnit()
    {
        C().AnalogInputMeasureUnit->SetValue(QStringLiteral("f"));
        QCOMPARE(C().InputMeasureUnit(), QStringLiteral("°F"));
        C().AnalogInputConfiguration->SetValue(QStringLiteral("i.4.20"));
        C().LinearInputMeasureUnit->SetValue(QStringLiteral("bar"));
        QCOMPARE(C().InputMeasureUnit(), QStringLiteral("bar"));
        C().LinearInputMeasureUnit->ClearValue();
        // With a linear input the unit text is required; an unset one raises instead of falling
        // back to the other unit.
        QVERIFY_THROWS_EXCEPTION(EParameterValueIsNotSet, C().InputMeasureUnit());
    }

    // UpdateResources reloads display names from the language selected at the time of the call;
    // switching language afterwards leaves them unchanged until the next call.
    void updateResources()
    {
        C().UpdateResources();
        QCOMPARE(C().AnalogInputConfiguration->SymbolicValue(7)->Name(), QStringLiteral("T/C Type K"));
        QCOMPARE(C().AnalogOutputConfiguration->SymbolicValue(0)->Name(), QStringLiteral("Linear 0...10 V"));
        C().Language->SetValue(QStringLiteral("bulgarian"));
        // Taking a snapshot after the language change lets the checks below show that reloading
        // names does not count as a change.
        C().SetModified(false);
        const int events = FModifiedEvents;

        SelectLanguage(QStringLiteral("bulgarian"));
        C().UpdateResources();
        // English is selected again at once, yet the names below stay as loaded, showing they are
        // fixed when UpdateResources runs.
        SelectLanguage(QStringLiteral("english"));
        // AnalogInputs is shared beyond this configuration, so its entries change too.
        QCOMPARE(AnalogInputs[7]->Name(), QStringLiteral("Термодвойка тип K"));
        QCOMPARE(C().AnalogInputConfiguration->SymbolicValue(7)->Name(), QStringLiteral("Термодвойка тип K"));
        QCOMPARE(C().OutputOnError->SymbolicValue(0)->Name(), QStringLiteral("Под"));
        QCOMPARE(C().Language->SymbolicValueName(), QStringLiteral("Български"));
        // Code texts, such as the one for code -1 of Error State, are reloaded as well.
        QCOMPARE(C().ErrorState->CodeValue(-1)->Briefing(), QStringLiteral("Контролна сума"));
        // Fixed names stay.
        QCOMPARE(C().PointPosition->SymbolicValue(1)->Name(), QStringLiteral("x 0.1"));
        QCOMPARE(C().AnalogInputMeasureUnit->SymbolicValue(0)->Name(), QStringLiteral("°C"));
        QCOMPARE(C().ManualMode->SymbolicValue(0)->Name(), QStringLiteral("Yes"));
        // Values and events untouched.
        QCOMPARE(C().Language->Value(), QStringLiteral("bulgarian"));
        QCOMPARE(FModifiedEvents, events);
        QVERIFY(!C().Modified());
        // Reloading with English selected restores the shared AnalogInputs names for the tests
        // that follow.
        C().UpdateResources();
    }

    // File name notifications fire only when the name text actually changes.
    void fileName()
    {
        C().NewFile(); // no name yet: nothing happens
        QCOMPARE(FFileNameEvents, 0);
        C().SetFileName(QStringLiteral("a.trs"));
        C().SetFileName(QStringLiteral("a.trs"));
        QCOMPARE(FFileNameEvents, 1);
        // Names compare with case, so a change of case alone counts as a new name.
        C().SetFileName(QStringLiteral("A.trs")); // names compare exactly
        QCOMPARE(FFileNameEvents, 2);
        C().Gradient->SetValue(QStringLiteral("9"));
        // NewFile clears a non-empty name and notifies, but resets no value.
        C().NewFile();
        QCOMPARE(FFileNameEvents, 3);
        QVERIFY(C().FileName().isEmpty());
        QVERIFY(C().Modified()); // the values stay
        QCOMPARE(FFileLoadEvents, 0);
    }

    // Names are trimmed before the duplicate check, so " Gradient " clashes with the existing
    // Gradient and the constructor raises.
    void registrationErrors()
    {
        try {
            new TStringParameter(FConfiguration.get(), QStringLiteral(" Gradient "), QString());
            QFAIL("a second parameter with the same name must be refused");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Name Conflict: Gradient"));
        }
        // The refused parameter is not left in the catalogue.
        QCOMPARE(C().Parameters().size(), 69);

        // A parameter released by its owner leaves the catalogue and the
        // others keep their order.
        auto *extra = new TStringParameter(FConfiguration.get(), QStringLiteral("Extra"), QString());
        QCOMPARE(C().Parameters().size(), 70);
        // Deleting a parameter unregisters it, so the list drops it at once and the remaining
        // entries keep their order.
        delete extra;
        QCOMPARE(C().Parameters().size(), 69);
        QCOMPARE(C().Parameters().last(), C().WorkFolder);
    }

    // The program's one configuration lives as long as its module object.
    void globalConfiguration()
    {
        // The global pointer is null while no TConfigurationModule exists; it is unrelated to the
        // fixture's own configuration.
        QVERIFY(!Configuration);
        {
            TConfigurationModule module;
            QVERIFY(Configuration);
            QVERIFY(!Configuration->Modified());
            // Only one module may exist at a time; creating a second raises while the first is
            // alive.
            QVERIFY_THROWS_EXCEPTION(Exception, TConfigurationModule());
        }
        // Leaving the scope destroys the module and resets the global pointer.
        QVERIFY(!Configuration);
    }

    // The bracket closes on every way out of its scope. An exception already
    // leaving it wins over one of the modified-change handler.
    void updateBracketClosesOnEveryExit()
    {
        // A local configuration is used so that the throwing handler never touches the fixture.
        TConfiguration configuration;
        int events = 0;
        configuration.SetOnModifiedChange([&](TConfiguration *) {
            ++events;
            throw Exception(QStringLiteral("handler failed"));
        });
        // The bracket's destructor closes it while "inside" is propagating. The handler still runs
        // and throws, but its exception is dropped and "inside" reaches the caller.
        QCOMPARE(ExceptionText([&] {
                     TUpdateBracket bracket(configuration);
                     throw Exception(QStringLiteral("inside"));
                 }),
                 QStringLiteral("inside"));
        QCOMPARE(events, 1);
        // With no other exception in flight, the handler's exception leaves the destructor and
        // reaches the caller.
        QCOMPARE(ExceptionText([&] { TUpdateBracket bracket(configuration); }), QStringLiteral("handler failed"));
        QCOMPARE(events, 2);
        // A null handler is accepted, and the bracket then closes without raising.
        configuration.SetOnModifiedChange(nullptr);
        QCOMPARE(ExceptionText([&] { TUpdateBracket bracket(configuration); }), QStringLiteral("(nothing raised)"));
    }
};

QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
