/*
 * Exercises the six option profiles against the global Configuration: before each test a fresh
 * TConfigurationModule is emplaced and a handler is hooked that counts modified-change
 * notifications, and after each test the module is reset. Profile maps a letter to a newly built
 * profile object. Conforming asks each of the six, in menu order, whether the current options
 * conform and joins the letters that do, so one string such as "ABZ" states every menu check mark
 * at once. Tests set options, apply a profile, then compare that string, the option values and the
 * notification count.
 */
#include "model/Configuration.h"
#include "model/Profiles.h"
#include "l10n/Resources.h"

#include <QtTest>
#include <memory>
#include <optional>

// The six option profiles on the global configuration: which options each one
// tests, which it sets, and the check marks the menus derive from them.
class TestProfiles : public QObject {
    Q_OBJECT

    std::optional<TConfigurationModule> FModule;
    // Counts calls of the handler hooked in init; tests that measure one step zero it just before
    // that step, after their own setup has already bumped it.
    int FModifiedEvents = 0;

    // Builds a new object on every call, so a profile keeps no state between calls; a letter
    // outside the six gives nullptr, and every caller here passes one of the six.
    static std::unique_ptr<TConfigurationProfile> Profile(char ALetter)
    {
        switch (ALetter) {
        case 'A': return std::make_unique<TConfigurationProfileA>();
        case 'B': return std::make_unique<TConfigurationProfileB>();
        case 'C': return std::make_unique<TConfigurationProfileC>();
        case 'J': return std::make_unique<TConfigurationProfileJ>();
        case 'Y': return std::make_unique<TConfigurationProfileY>();
        case 'Z': return std::make_unique<TConfigurationProfileZ>();
        }
        return nullptr;
    }

    // The letters of the profiles the options conform to, in menu order.
    static QString Conforming()
    {
        QString letters;
        for (char letter : {'A', 'B', 'C', 'J', 'Y', 'Z'})
            if (Profile(letter)->IsConformed())
                letters += QLatin1Char(letter);
        return letters;
    }

private Q_SLOTS:
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }
    void init()
    {
        FModule.emplace();
        FModifiedEvents = 0;
        Configuration->SetOnModifiedChange([this](TConfiguration *) { ++FModifiedEvents; });
    }
    void cleanup() { FModule.reset(); }

    void freshConfigurationConformsToNone()
    {
        QCOMPARE(Conforming(), QString());
        // C fails only for want of a baud rate.
        Configuration->BaudRate->SetValue(QStringLiteral("1200 bps"));
        QCOMPARE(Conforming(), QStringLiteral("C"));
        // A trailing blank is enough to lose C: the baud rate must match the profile's text
        // exactly, with no trimming.
        Configuration->BaudRate->SetValue(QStringLiteral("1200 bps "));
        QCOMPARE(Conforming(), QString());
    }

    void applied_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("conforming");
        QTest::addColumn<QString>("baudRate");
        QTest::addColumn<QString>("switchesOn"); // letters: O output, I input, L linear, M manual, S suppress
        // A, B and Z set the same options, so applying any one of them makes all three conform.
        QTest::newRow("A") << 'A' << "ABZ" << "9600 bps" << "ILMS";
        QTest::newRow("B") << 'B' << "ABZ" << "9600 bps" << "ILMS";
        QTest::newRow("C") << 'C' << "C" << "1200 bps" << "IS";
        QTest::newRow("J") << 'J' << "J" << "1200 bps" << "S";
        QTest::newRow("Y") << 'Y' << "Y" << "9600 bps" << "OILMS";
        QTest::newRow("Z") << 'Z' << "ABZ" << "9600 bps" << "ILMS";
    }
    void applied()
    {
        QFETCH(char, letter);
        QFETCH(QString, conforming);
        QFETCH(QString, baudRate);
        QFETCH(QString, switchesOn);
        // Non-default calibration, fine adjustment and input type, with the modified flag and
        // counter cleared afterwards, let the checks below tell what a profile clears, overwrites
        // or leaves, and whether applying it alone marks the configuration modified.
        Configuration->CalibrationEnabled->SetYes();
        Configuration->FineAdjustmentEnabled->SetYes();
        Configuration->AnalogInputConfiguration->SetValue(QStringLiteral("t.c.k"));
        Configuration->SetModified(false);
        FModifiedEvents = 0;

        Profile(letter)->SetConfiguration();
        QCOMPARE(FModifiedEvents, 1); // one bracket
        QVERIFY(Configuration->Modified());
        QCOMPARE(Conforming(), conforming);
        QCOMPARE(Configuration->BaudRate->Value(), baudRate);
        QCOMPARE(Configuration->AnalogOutputSelectionEnabled->IsSetYes(), switchesOn.contains(QLatin1Char('O')));
        QCOMPARE(Configuration->AnalogInputSelectionEnabled->IsSetYes(), switchesOn.contains(QLatin1Char('I')));
        QCOMPARE(Configuration->LinearAnalogInputEnabled->IsSetYes(), switchesOn.contains(QLatin1Char('L')));
        QCOMPARE(Configuration->ManualModeEnabled->IsSetYes(), switchesOn.contains(QLatin1Char('M')));
        QCOMPARE(Configuration->SuppressInDataAcquisition->IsSetYes(), switchesOn.contains(QLatin1Char('S')));
        // Off is no value at all, never a stored "no".
        QCOMPARE(Configuration->AnalogOutputSelectionEnabled->IsSetValue(), switchesOn.contains(QLatin1Char('O')));
        // Calibration and fine adjustment: A, B and Z leave them alone.
        const bool untouched = QStringLiteral("ABZ").contains(QLatin1Char(letter));
        // For C, J and Y both switches end with no value at all, not a stored "no".
        QCOMPARE(Configuration->CalibrationEnabled->IsSetValue(), untouched);
        QCOMPARE(Configuration->FineAdjustmentEnabled->IsSetValue(), untouched);
        // Only J replaces the input type, with pt100; the others keep the t.c.k set above.
        QCOMPARE(Configuration->AnalogInputConfiguration->Value(),
                 letter == 'J' ? QStringLiteral("pt100") : QStringLiteral("t.c.k"));
    }

    // Y tests the calibration switches, A does not; C and J clear them
    // without testing them.
    void calibrationSwitch_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<bool>("conformsAfter");
        QTest::newRow("Y") << 'Y' << false;
        QTest::newRow("A") << 'A' << true;
        QTest::newRow("C") << 'C' << true;
        QTest::newRow("J") << 'J' << true;
    }
    void calibrationSwitch()
    {
        QFETCH(char, letter);
        QFETCH(bool, conformsAfter);
        // Each profile first conforms to its own settings, so any later failure comes from the
        // switch alone.
        Profile(letter)->SetConfiguration();
        QVERIFY(Profile(letter)->IsConformed());
        Configuration->CalibrationEnabled->SetYes();
        QCOMPARE(Profile(letter)->IsConformed(), conformsAfter);
        // Calibration is cleared before fine adjustment is set, so each switch is tested on its
        // own.
        Configuration->CalibrationEnabled->ClearValue();
        Configuration->FineAdjustmentEnabled->SetYes();
        QCOMPARE(Profile(letter)->IsConformed(), conformsAfter);
    }

    void valuesInPlaceLeaveConfigurationUnmodified()
    {
        Profile('C')->SetConfiguration();
        Configuration->SetModified(false);
        FModifiedEvents = 0;
        // The second application finds every value already in place: the handler still fires once
        // for the bracket, but the modified flag stays false.
        Profile('C')->SetConfiguration();
        QCOMPARE(FModifiedEvents, 1);
        QVERIFY(!Configuration->Modified());
    }

    void insideBracketChangesNothing()
    {
        // An open bracket takes the configuration out of Normal state, which SetConfiguration
        // refuses with the message below.
        Configuration->UpdateBegin();
        try {
            Profile('Y')->SetConfiguration();
            QFAIL("a profile cannot be applied inside another bracket");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Configuration State must be \"Normal\""));
        }
        // The refused profile neither closes the caller's bracket nor writes any of Y's options;
        // the caller must still call UpdateEnd.
        QCOMPARE(Configuration->State(), csUpdating);
        Configuration->UpdateEnd();
        QVERIFY(!Configuration->BaudRate->IsSetValue());
        QVERIFY(!Configuration->AnalogOutputSelectionEnabled->IsSetValue());
    }

    // J reads the input type without testing it; only J does.
    void profileJWithoutInputType()
    {
        Profile('J')->SetConfiguration();
        Configuration->AnalogInputConfiguration->ClearValue();
        // With the input type cleared, J's check throws EParameterValueIsNotSet instead of
        // answering false, while C, which does not read it, just answers false.
        QVERIFY_THROWS_EXCEPTION(EParameterValueIsNotSet, Profile('J')->IsConformed());
        QVERIFY(!Profile('C')->IsConformed());
        Configuration->BaudRate->ClearValue(); // J now fails before it reads the input type
        QVERIFY(!Profile('J')->IsConformed());
    }
};

QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
