/*
 * Tests each parameter kind (string, number, symbolic, code and process value) on a new
 * TConfiguration per test. The checks cover how SetValue, SetNumber, SetIndex and the other
 * setters turn input into stored values, and how Value and the other getters read them back. A
 * refused input raises an exception carrying the offending text or index, and leaves the stored
 * value, the set flag and the modified notification count as they were. Parameters created inside
 * a test register with the configuration and are appended to its list. English is selected first
 * because messages are compared as text.
 */
#include "model/Configuration.h"
#include "l10n/Resources.h"

#include <QtTest>

#include <limits>
#include <memory>

// The parameter kinds: how each turns its value text into its own storage and
// back, and that a rejected text changes nothing and notifies nobody.
class TestParameters : public QObject {
    Q_OBJECT

    std::unique_ptr<TConfiguration> FConfiguration;
    // Counts modified notifications so that each test can show a refused value fired none.
    int FModifiedEvents = 0;

    TConfiguration &C() { return *FConfiguration; }

private Q_SLOTS:
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void init()
    {
        FConfiguration = std::make_unique<TConfiguration>();
        FModifiedEvents = 0;
        C().SetOnModifiedChange([this](TConfiguration *) { ++FModifiedEvents; });
    }
    void cleanup() { FConfiguration.reset(); }

    // The name is trimmed but the symbol is kept as given, blanks included; the new parameter
    // starts unset and not temporary, and goes to the end of the list.
    void nameIsTrimmedSymbolKept()
    {
        auto *parameter = new TStringParameter(FConfiguration.get(), QStringLiteral("  Extra Option "),
                                               QStringLiteral(" x "));
        QCOMPARE(parameter->Name(), QStringLiteral("Extra Option"));
        QCOMPARE(parameter->Symbol(), QStringLiteral(" x "));
        QVERIFY(!parameter->IsSetValue());
        QVERIFY(!parameter->IsTemporary());
        QCOMPARE(C().Parameters().last(), parameter);
    }

    void numberWithoutValueRaisesWithItsName()
    {
        // Error State has no creation default, so reading its Value must raise.
        TNumberParameter *number = C().ErrorState; // no value at creation
        QVERIFY(!number->IsSetValue());
        try {
            number->Value();
            QFAIL("reading a parameter without a value must raise");
        } catch (const EParameterValueIsNotSet &e) {
            QCOMPARE(e.Message(), QStringLiteral("No value has been set for parameter Error State"));
            // The exception carries the parameter itself, so a caller can tell which one lacked a
            // value.
            QCOMPARE(e.Parameter(), number);
        }
        number->SetValue(QStringLiteral("10"));
        QCOMPARE(number->Value(), QStringLiteral("10"));
        QCOMPARE(number->Number(), 10.0);
        // The first value makes the configuration modified, giving exactly one notification.
        QCOMPARE(FModifiedEvents, 1);
    }

    // A number's Value is formatted from the stored double, not taken from the text given: "12.50"
    // reads back as 12.5, "1e2" as 100, and surrounding blanks are dropped.
    void numberTextReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("trailing zero") << "12.50" << "12.5";
        QTest::newRow("exponent") << "1e2" << "100";
        QTest::newRow("blanks and sign") << " -3.25 " << "-3.25";
    }
    void numberTextReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        C().Gradient->SetValue(text);
        QCOMPARE(C().Gradient->Value(), readBack);
    }

    void rejectedNumberChangesNothing()
    {
        TNumberParameter *number = C().ErrorState;
        try {
            number->SetValue(QStringLiteral("abc"));
            QFAIL("a non-number must be rejected");
        } catch (const EParameterValueOutOfRange &e) {
            QVERIFY(e.Message().startsWith(QStringLiteral("abc")));
            QCOMPARE(e.Message(), QStringLiteral("abc is out of range for parameter Error State"));
            QCOMPARE(e.Value(), QStringLiteral("abc"));
        }
        // The refused text left Error State unset: nothing was stored before the check failed.
        QVERIFY(!number->IsSetValue());

        C().Gradient->SetValue(QStringLiteral("7"));
        const int events = FModifiedEvents;
        // A comma is not taken as a decimal separator, so the old 7 stays and no notification
        // fires.
        QVERIFY_THROWS_EXCEPTION(EParameterValueOutOfRange, C().Gradient->SetValue(QStringLiteral("7,5")));
        QCOMPARE(C().Gradient->Value(), QStringLiteral("7"));
        QCOMPARE(FModifiedEvents, events);
    }

    // No parameter ever holds a number whose text is "INF" or "NAN".
    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-INF";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    }

    // Non-finite doubles are refused whether they come as numbers through SetNumber or as text
    // through SetValue; the exception carries the text form.
    void nonFiniteNumbersAreRefused()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        C().ManualControl->SetNumber(50);
        const int events = FModifiedEvents;
        try {
            C().ManualControl->SetNumber(value);
            QFAIL("a non-finite number was taken");
        } catch (const EParameterValueOutOfRange &e) {
            QCOMPARE(e.Value(), text);
        }
        QCOMPARE(C().ManualControl->Value(), QStringLiteral("50"));
        QCOMPARE(FModifiedEvents, events);
        QVERIFY_THROWS_EXCEPTION(EParameterValueOutOfRange, C().ManualControl->SetValue(text));
    }

    void symbolMatchesExactly()
    {
        // Symbols compare with case, so C is refused even though c exists.
        TSymbolicParameter *unit = C().AnalogInputMeasureUnit; // "c", "f"
        QVERIFY_THROWS_EXCEPTION(EParameterValueOutOfRange, unit->SetValue(QStringLiteral("C")));
        QCOMPARE(unit->Value(), QStringLiteral("c"));
        unit->SetValue(QStringLiteral("f"));
        // The index is the position in the value list: c is 0 and f is 1.
        QCOMPARE(unit->Index(), 1);
        QCOMPARE(unit->SymbolicValueName(), QStringLiteral("°F"));
    }

    void indexOutOfRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the end") << 4;
    }
    // Only 0 to 3 are valid for Point Position's four values; -1 and 4 are the nearest invalid
    // indexes on each side.
    void indexOutOfRange()
    {
        QFETCH(int, index);
        TSymbolicParameter *point = C().PointPosition; // four values, "0" at creation
        C().SetModified(false);
        try {
            point->SetIndex(index);
            QFAIL("an index outside the list must be rejected");
        } catch (const EParameterIndexOutOfRange &e) {
            QCOMPARE(e.Index(), index);
            QCOMPARE(e.SymbolicParameter(), point);
            QCOMPARE(e.Message(), QStringLiteral("Index %1 is out of range for parameter Point Position").arg(index));
        }
        // The refused index leaves the creation value at index 0 and fires nothing.
        QCOMPARE(point->Index(), 0);
        QCOMPARE(FModifiedEvents, 0);
    }

    void indexAndNameSetTheValue()
    {
        TSymbolicParameter *mode = C().ManualMode; // no value at creation
        QVERIFY(!mode->IsSetValue());
        // Setting an index on an unset parameter both sets it and chooses the value: index 1 is
        // no.
        mode->SetIndex(1);
        QVERIFY(mode->IsSetValue());
        QCOMPARE(mode->Value(), QStringLiteral("no"));

        mode->ClearValue();
        // A value can also be chosen by its display name, which differs from its symbol: the name
        // is Yes and the symbol is yes.
        mode->SetSymbolicValueName(QStringLiteral("Yes"));
        QVERIFY(mode->IsSetValue());
        QCOMPARE(mode->Value(), QStringLiteral("yes"));
        try {
            mode->SetSymbolicValueName(QStringLiteral("yes"));
            QFAIL("value names match exactly");
        } catch (const EParameterValueOutOfRange &e) {
            QCOMPARE(e.Value(), QStringLiteral("yes"));
        }
        // The refused name left the earlier choice, index 0, in place.
        QCOMPARE(mode->Index(), 0);

        QStringList items{QStringLiteral("stale")};
        // PutValues replaces the whole list with the value names in order, dropping what was there
        // before.
        C().PointPosition->PutValues(items);
        QCOMPARE(items, (QStringList{QStringLiteral("x 1"), QStringLiteral("x 0.1"), QStringLiteral("x 0.01"),
                                      QStringLiteral("x 0.001")}));
    }

    void clearValueKeepsStoredValue()
    {
        // ClearValue drops only the set flag; Number still returns the stored default 10.
        C().FilterBand->ClearValue();
        QVERIFY(!C().FilterBand->IsSetValue());
        QCOMPARE(C().FilterBand->Number(), 10.0);
    }

    void duplicateSymbolIsRefused()
    {
        TSymbolicParameter *unit = C().AnalogInputMeasureUnit;
        try {
            // Symbols must be unique within a parameter; the refused value is not added, so the
            // count stays 2.
            unit->AddValue(std::make_unique<TSymbolicValue>(QStringLiteral("Kelvin"), QStringLiteral("c")));
            QFAIL("a second value with the same symbol must be refused");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Dublicated Symbol c at Analog Input Measure Unit"));
        }
        QCOMPARE(unit->ValueCount(), 2);
    }

    // Error State rounds its number to the nearest code, halves going to the even neighbour, then
    // looks up the texts: 2.5 gives code 2, while 3.5 gives 4, which has no entry. A code with no
    // entry, one beyond the integer range included, reads (unknown), and code 0 has empty texts.
    void codeTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("briefing");
        QTest::addColumn<QString>("meaning");
        QTest::newRow("check sum") << "-1" << "Check Sum" << "The check sum is not correct";
        QTest::newRow("no error") << "0" << "" << "";
        QTest::newRow("half to even, down") << "2.5" << "Depth" << "The low-pass filter depth is out of range";
        QTest::newRow("half to even, up") << "3.5" << "(unknown)" << "(unknown)";
        QTest::newRow("no such code") << "17" << "(unknown)" << "(unknown)";
        QTest::newRow("beyond an integer") << "1e30" << "(unknown)" << "(unknown)";
    }
    void codeTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, briefing);
        QFETCH(QString, meaning);
        // Code texts are loaded by UpdateResources, so it runs before the lookup.
        C().UpdateResources();
        C().ErrorState->SetValue(value);
        QCOMPARE(C().ErrorState->Briefing(), briefing);
        QCOMPARE(C().ErrorState->Meaning(), meaning);
    }

    void codeWithoutValueIsUnknown()
    {
        C().UpdateResources();
        C().ErrorState->SetValue(QStringLiteral("1"));
        C().ErrorState->ClearValue();
        // A cleared parameter reads (unknown) even though its stored number is still 1.
        QCOMPARE(C().ErrorState->Briefing(), QStringLiteral("(unknown)"));
        QCOMPARE(C().ErrorState->Meaning(), QStringLiteral("(unknown)"));
    }

    void codeHalfGoesToEvenNeighbourAbove()
    {
        auto *code = new TCodeParameter(FConfiguration.get(), QStringLiteral("Extra Code"), QString());
        code->AddCode(std::make_unique<TCodeValue>(4, QStringLiteral("four"), QStringLiteral("code four")));
        // With a code 4 defined, 3.5 rounds to the even neighbour 4 and finds its texts.
        code->SetValue(QStringLiteral("3.5"));
        QCOMPARE(code->Briefing(), QStringLiteral("four"));
        QCOMPARE(code->Meaning(), QStringLiteral("code four"));
        try {
            code->AddCode(std::make_unique<TCodeValue>(4, QStringLiteral("again"), QString()));
            QFAIL("a second code with the same number must be refused");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Attempt to doublicate code 4"));
        }
        // The refused duplicate did not replace the first code 4.
        QCOMPARE(code->CodeValue(4)->Briefing(), QStringLiteral("four"));
        QVERIFY(!code->CodeValue(5));
    }

    // PointPosition counts the decimals as written, so 23.40 gives 2 while Value reads 23.4; a
    // status word sets its state and leaves PV and PointPosition unavailable.
    void processValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("valueText");
        QTest::addColumn<double>("pv");
        QTest::addColumn<int>("pointPosition");
        QTest::newRow("two decimals") << "12.34" << int(isOK) << "12.34" << 12.34 << 2;
        QTest::newRow("trailing zero counts") << "23.40" << int(isOK) << "23.4" << 23.4 << 2;
        QTest::newRow("whole negative") << "-7" << int(isOK) << "-7" << -7.0 << 0;
        QTest::newRow("init") << "init" << int(isInit) << "init" << 0.0 << 0;
        QTest::newRow("sat.lo") << "sat.lo" << int(isSatLo) << "sat.lo" << 0.0 << 0;
        QTest::newRow("sat.hi") << "sat.hi" << int(isSatHi) << "sat.hi" << 0.0 << 0;
        QTest::newRow("inp.br") << "inp.br" << int(isInputBreak) << "inp.br" << 0.0 << 0;
        QTest::newRow("noise") << "noise" << int(isNoise) << "noise" << 0.0 << 0;
        QTest::newRow("break") << "break" << int(isRefBreak) << "break" << 0.0 << 0;
    }
    void processValue()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(QString, valueText);
        QFETCH(double, pv);
        QFETCH(int, pointPosition);
        TPVParameter *value = C().ProcessValue;
        value->SetValue(text);
        QCOMPARE(int(value->State()), state);
        QCOMPARE(value->Value(), valueText);
        if (state == isOK) {
            QCOMPARE(value->PV(), pv);
            QCOMPARE(value->PointPosition(), pointPosition);
        } else {
            try {
                value->PV();
                QFAIL("PV is only there for a number");
            } catch (const Exception &e) {
                QCOMPARE(e.Message(), QStringLiteral("TPVParameter.GetPV - Illegal Usage"));
            }
            // PointPosition also refuses to answer outside isOK.
            QVERIFY_THROWS_EXCEPTION(Exception, value->PointPosition());
        }
    }

    // A status word keeps the last number; a rejected text keeps the whole
    // reading, its decimals included.
    void processValueKeepsReading()
    {
        TPVParameter *value = C().ProcessValue;
        value->SetValue(QStringLiteral("12.34"));
        value->SetValue(QStringLiteral("noise"));
        QCOMPARE(value->State(), isNoise);
        value->SetValue(QStringLiteral("5.5"));
        // After a status word, a new number sets the state, value and decimals again: 5.5 has one
        // decimal.
        QCOMPARE(value->PointPosition(), 1);

        // Status words match with case, so OK and Noise are refused just like the malformed texts.
        for (const char *bad : {"ok", "1.2.3x", "OK", "Noise"}) {
            try {
                value->SetValue(QLatin1String(bad));
                QFAIL(bad);
            } catch (const EParameterValueOutOfRange &e) {
                QCOMPARE(e.Value(), QLatin1String(bad));
            }
            // Each refused text leaves the previous reading whole.
            QCOMPARE(value->State(), isOK);
            QCOMPARE(value->PV(), 5.5);
            QCOMPARE(value->PointPosition(), 1);
        }
    }

    // IsSetYes is true only for a set value that is exactly yes; Yes, a trailing blank or an empty
    // text count as off, and so does having no value at all.
    void switches_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << "yes" << true << true;
        QTest::newRow("Yes") << "Yes" << true << false;
        QTest::newRow("no") << "no" << true << false;
        QTest::newRow("yes with blank") << "yes " << true << false;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("no value") << "" << false << false;
    }
    void switches()
    {
        QFETCH(QString, value);
        QFETCH(bool, set);
        QFETCH(bool, on);
        TStringParameter *option = C().KeepChanges;
        // Starting from yes shows that each row's SetValue or ClearValue turns the switch off
        // where expected.
        option->SetYes();
        if (set)
            option->SetValue(value);
        else
            option->ClearValue();
        QCOMPARE(option->IsSetValue(), set);
        QCOMPARE(option->IsSetYes(), on);
        if (set)
            QCOMPARE(option->Value(), value); // stored as given, never trimmed
    }

    void resetCarriesNoValue()
    {
        // Reset takes no value at all: SetValue raises, the parameter stays unset and reading its
        // Value raises.
        QVERIFY_THROWS_EXCEPTION(Exception, C().Reset->SetValue(QStringLiteral("1")));
        QVERIFY(!C().Reset->IsSetValue());
        QVERIFY_THROWS_EXCEPTION(EParameterValueIsNotSet, C().Reset->Value());
    }

    // The message is fixed in the language selected when it is raised.
    void messageFollowsLanguage()
    {
        SelectLanguage(QStringLiteral("bulgarian"));
        const EParameterValueOutOfRange bulgarian(C().Gradient, QStringLiteral("x"));
        // English is restored before the comparisons so that later tests see English messages.
        SelectLanguage(QStringLiteral("english"));
        QCOMPARE(bulgarian.Message(), QStringLiteral("x е извън обхвата за параметър Gradient"));
        QCOMPARE(EParameterValueOutOfRange(C().Gradient, QStringLiteral("x")).Message(),
                 QStringLiteral("x is out of range for parameter Gradient"));
    }
};

QTEST_GUILESS_MAIN(TestParameters)
#include "tst_parameters.moc"
