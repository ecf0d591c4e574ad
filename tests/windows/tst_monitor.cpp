// The monitor window: what its two displays and its mode lamp show for each
// reading, its labels, its part in the window protocol, and polling a
// simulated transmitter end to end.

#include "ShellFixture.h"
#include "SimulatorProcess.h"

#include "Display.h"
#include "DisplayCells.h"
#include "DisplayPictures.h"
#include "MonitorValues.h"
#include "SerialLine.h"

#include <QAction>
#include <QLabel>
#include <QSignalBlocker>
#include <QMdiArea>
#include <QToolBar>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<TModePicture>)

namespace {

// The cells a display shows after AShow.
template <class TShow> TCells Shown(TShow AShow)
{
    TDisplay display(SegmentPictures(1));
    AShow(display);
    return display.Digits();
}

const TCells Dark{0, 0, 0, 0};
const TCells SatLow{0x38, 0x08, 0x08, 0x0E};
const TCells SatHigh{0x31, 0x01, 0x01, 0x07};
const TCells Dashes{0x40, 0x40, 0x40, 0x40};

} // namespace

class TestMonitor : public QObject {
    Q_OBJECT

private slots:
    // The output the transmitter should produce, with the decimals its range
    // allows, on a 4-20 mA output converting 0..100 unless a row says
    // otherwise.
    void expectedOutput_data()
    {
        QTest::addColumn<double>("outputLow");
        QTest::addColumn<double>("outputHigh");
        QTest::addColumn<double>("lowEq");
        QTest::addColumn<double>("highEq");
        QTest::addColumn<double>("pv");
        QTest::addColumn<TCells>("cells");
        QTest::newRow("PV 50 gives 12.00") << 4.0 << 20.0 << 0.0 << 100.0 << 50.0 << TCells{0x06, 0xDB, 0x3F, 0x3F};
        QTest::newRow("PV 150 saturates at 20.00") << 4.0 << 20.0 << 0.0 << 100.0 << 150.0
                                                   << TCells{0x5B, 0xBF, 0x3F, 0x3F};
        QTest::newRow("PV -10 saturates at 4.00") << 4.0 << 20.0 << 0.0 << 100.0 << -10.0
                                                  << TCells{0x00, 0xE6, 0x3F, 0x3F};
        QTest::newRow("equal bounds, PV below: the minimum") << 4.0 << 20.0 << 30.0 << 30.0 << 29.0
                                                             << TCells{0x00, 0xE6, 0x3F, 0x3F};
        QTest::newRow("equal bounds, PV at them: the middle") << 4.0 << 20.0 << 30.0 << 30.0 << 30.0
                                                              << TCells{0x06, 0xDB, 0x3F, 0x3F};
        QTest::newRow("equal bounds, PV above: the maximum") << 4.0 << 20.0 << 30.0 << 30.0 << 31.0
                                                             << TCells{0x5B, 0xBF, 0x3F, 0x3F};
        QTest::newRow("falling conversion range") << 4.0 << 20.0 << 100.0 << 0.0 << 25.0
                                                  << TCells{0x06, 0xFD, 0x3F, 0x3F}; // 16.00
        QTest::newRow("0-10 V: two decimals") << 0.0 << 10.0 << 0.0 << 100.0 << 25.0
                                                              << TCells{0x00, 0xDB, 0x6D, 0x3F}; // 2.50
        QTest::newRow("0-5: three decimals") << 0.0 << 5.0 << 0.0 << 100.0 << 50.0
                                             << TCells{0xDB, 0x6D, 0x3F, 0x3F}; // 2.500
        QTest::newRow("-1..9: three decimals") << -1.0 << 9.0 << 0.0 << 100.0 << 0.0
                                               << TCells{0x46 | 0x80, 0x3F, 0x3F, 0x3F}; // -1.000
        QTest::newRow("-19..99: two decimals") << -19.0 << 99.0 << 0.0 << 100.0 << 100.0
                                               << TCells{0x6F, 0xEF, 0x3F, 0x3F};
        QTest::newRow("0..999: one decimal") << 0.0 << 999.0 << 0.0 << 100.0 << 50.0
                                             << TCells{0x66, 0x6F, 0xEF, 0x6D}; // 499.5
        QTest::newRow("-200..1000: no decimals") << -200.0 << 1000.0 << 0.0 << 100.0 << 50.0
                                                 << TCells{0x00, 0x66, 0x3F, 0x3F}; // 400
    }
    void expectedOutput()
    {
        QFETCH(double, outputLow);
        QFETCH(double, outputHigh);
        QFETCH(double, lowEq);
        QFETCH(double, highEq);
        QFETCH(double, pv);
        QFETCH(TCells, cells);
        TConfiguration configuration;
        configuration.AnalogOutputLow->SetNumber(outputLow);
        configuration.AnalogOutputHigh->SetNumber(outputHigh);
        configuration.OutputLowEq->SetNumber(lowEq);
        configuration.OutputHighEq->SetNumber(highEq);
        configuration.ErrorState->SetNumber(0);
        configuration.ProcessValue->SetValue(QString::number(pv));
        QCOMPARE(CellsText(Shown([&](TDisplay &AD) { ShowExpectedOutput(AD, configuration); })), CellsText(cells));
    }

    // After a transmitter error or a reading that is no number the output
    // stands at its error level.
    void outputErrorLevel_data()
    {
        QTest::addColumn<double>("errorState");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("outputOnError");
        QTest::addColumn<TCells>("cells");
        QTest::newRow("check sum error reads low whatever the option") << -1.0 << "50" << "high" << SatLow;
        QTest::newRow("error code, high") << 3.0 << "50" << "high" << SatHigh;
        QTest::newRow("error code, low") << 3.0 << "50" << "low" << SatLow;
        QTest::newRow("sensor break, high") << 0.0 << "inp.br" << "high" << SatHigh;
        QTest::newRow("init, low") << 0.0 << "init" << "low" << SatLow;
    }
    void outputErrorLevel()
    {
        QFETCH(double, errorState);
        QFETCH(QString, reading);
        QFETCH(QString, outputOnError);
        QFETCH(TCells, cells);
        TConfiguration configuration;
        configuration.ErrorState->SetNumber(errorState);
        configuration.ProcessValue->SetValue(reading);
        configuration.OutputOnError->SetValue(outputOnError);
        QCOMPARE(CellsText(Shown([&](TDisplay &AD) { ShowExpectedOutput(AD, configuration); })), CellsText(cells));
    }

    void captionWithUnit_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("withUnit");
        QTest::addColumn<QString>("without");
        QTest::newRow("unit appended") << "Input" << QStringLiteral("°C") << QStringLiteral("Input, °C") << "Input";
        QTest::newRow("unit replaced") << "Input, °C" << "mV" << "Input, mV" << "Input";
        QTest::newRow("no unit") << "Output, mA" << "" << "Output" << "Output";
    }
    void captionWithUnit()
    {
        QFETCH(QString, caption);
        QFETCH(QString, unit);
        QFETCH(QString, withUnit);
        QFETCH(QString, without);
        QCOMPARE(CaptionWithUnit(caption, unit), withUnit);
        QCOMPARE(CaptionWithoutUnit(caption), without);
    }

    // The window shows each reading as the transmitter's own display would.
    void readings_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<TCells>("input");
        QTest::addColumn<TCells>("output");
        QTest::newRow("number") << "25.3" << TCells{0x00, 0x5B, 0xED, 0x4F} << TCells{0x00, 0xE6, 0x3F, 0x3F};
        QTest::newRow("more decimals than cells") << "1.23456" << TCells{0x86, 0x5B, 0x4F, 0x66}
                                                  << TCells{0x00, 0xE6, 0x3F, 0x3F};
        QTest::newRow("init") << "init" << TCells{0x10, 0x54, 0x10, 0x78} << SatLow;
        QTest::newRow("sat.lo") << "sat.lo" << SatLow << SatLow;
        QTest::newRow("sat.hi") << "sat.hi" << SatHigh << SatLow;
        QTest::newRow("inp.br") << "inp.br" << Dashes << SatLow;
        QTest::newRow("noise") << "noise" << TCells{0x54, 0x5C, 0x10, 0x6D} << SatLow;
        QTest::newRow("break") << "break" << TCells{0x00, 0x7C, 0x50, 0x7A} << SatLow;
    }
    void readings()
    {
        QFETCH(QString, reading);
        QFETCH(TCells, input);
        QFETCH(TCells, output);
        TShellFixture shell;
        shell.Form->MonitorFormAction->trigger();
        TMonitorForm *monitor = shell.Monitor();
        QVERIFY(monitor);
        // A 4-20 mA output converting -200..850 (the defaults) reads 4.00 at 25.3.
        Configuration->OutputLowEq->SetNumber(25.3);
        Configuration->OutputOnError->SetValue(QStringLiteral("low"));
        Configuration->ErrorState->SetNumber(0);
        Configuration->ProcessValue->SetValue(reading);
        monitor->UpdatePV();
        QCOMPARE(CellsText(monitor->InputDisplay().Digits()), CellsText(input));
        QCOMPARE(CellsText(monitor->OutputDisplay().Digits()), CellsText(output));
    }

    // The lamp blinks at every reading: green in automatic, amber in manual
    // mode, where the output display stays dark.
    void modeLamp_data()
    {
        QTest::addColumn<bool>("manualPermitted");
        QTest::addColumn<QString>("manualMode");
        QTest::addColumn<TModePicture>("normal");
        QTest::addColumn<TModePicture>("alternative");
        QTest::newRow("automatic") << true << "no" << mpAutoNormal << mpAutoAlternative;
        QTest::newRow("manual") << true << "yes" << mpManualNormal << mpManualAlternative;
        QTest::newRow("manual not permitted") << false << "yes" << mpAutoNormal << mpAutoAlternative;
    }
    void modeLamp()
    {
        QFETCH(bool, manualPermitted);
        QFETCH(QString, manualMode);
        QFETCH(TModePicture, normal);
        QFETCH(TModePicture, alternative);
        TShellFixture shell;
        shell.Form->MonitorFormAction->trigger();
        TMonitorForm *monitor = shell.Monitor();
        QCOMPARE(monitor->ModeShown(), std::nullopt);
        if (manualPermitted)
            Configuration->ManualModeEnabled->SetYes();
        else
            Configuration->ManualModeEnabled->ClearValue();
        Configuration->ManualMode->SetValue(manualMode);
        Configuration->ProcessValue->SetValue(QStringLiteral("50"));
        for (const TModePicture expected : {normal, alternative, normal}) {
            monitor->UpdatePV();
            QCOMPARE(monitor->ModeShown(), std::optional<TModePicture>(expected));
            const QList<QWidget *> shown = [&] {
                QList<QWidget *> list;
                for (QWidget *lamp : monitor->findChildren<QWidget *>(QRegularExpression("Image$")))
                    if (!lamp->isHidden())
                        list << lamp;
                return list;
            }();
            QCOMPARE(shown.size(), 1);
        }
        const bool manual = normal == mpManualNormal;
        QCOMPARE(monitor->OutputDisplay().Digits() == Dark, manual);
        QCOMPARE(monitor->InputDisplay().Digits() == Dark, false);
    }

    // A reading that failed leaves no value: both displays go dark.
    void noReading()
    {
        TShellFixture shell;
        shell.Form->MonitorFormAction->trigger();
        TMonitorForm *monitor = shell.Monitor();
        Configuration->ProcessValue->SetValue(QStringLiteral("12.5"));
        monitor->UpdatePV();
        QVERIFY(monitor->InputDisplay().Digits() != Dark);
        Configuration->ProcessValue->ClearValue();
        monitor->UpdatePV();
        QCOMPARE(CellsText(monitor->InputDisplay().Digits()), CellsText(Dark));
        QCOMPARE(CellsText(monitor->OutputDisplay().Digits()), CellsText(Dark));
    }

    // Polling on: the labels carry the units and the reading shows. Off:
    // labels cut back, displays dark, no lamp.
    void labelsFollowPolling()
    {
        TShellFixture shell;
        shell.Form->MonitorFormAction->trigger();
        TMonitorForm *monitor = shell.Monitor();
        auto *input = monitor->findChild<QLabel *>(QStringLiteral("InputLabel"));
        auto *output = monitor->findChild<QLabel *>(QStringLiteral("OutputLabel"));
        QCOMPARE(input->text(), QStringLiteral("Input"));
        QCOMPARE(output->text(), QStringLiteral("Output"));

        Configuration->ProcessValue->SetValue(QStringLiteral("12.5"));
        {
            // The check mark alone: polling would start a read.
            const QSignalBlocker quiet(shell.Form->PVAction);
            shell.Form->PVAction->setChecked(true);
        }
        monitor->UpdateContent();
        QCOMPARE(input->text(), QStringLiteral("Input, °C"));
        QCOMPARE(output->text(), QStringLiteral("Output, mA"));
        QVERIFY(monitor->InputDisplay().Digits() != Dark);
        monitor->UpdateContent(); // the units are not added twice
        QCOMPARE(input->text(), QStringLiteral("Input, °C"));

        // A linear input shows its own unit, or none while it has none.
        Configuration->AnalogInputConfiguration->SetValue(QStringLiteral("u"));
        Configuration->LinearInputMeasureUnit->SetValue(QStringLiteral("bar"));
        Configuration->AnalogOutputMeasureUnit->ClearValue();
        monitor->UpdateContent();
        QCOMPARE(input->text(), QStringLiteral("Input, bar"));
        QCOMPARE(output->text(), QStringLiteral("Output"));
        Configuration->LinearInputMeasureUnit->ClearValue();
        monitor->UpdateContent();
        QCOMPARE(input->text(), QStringLiteral("Input"));

        shell.Form->PVAction->setChecked(false);
        monitor->UpdateContent();
        QCOMPARE(input->text(), QStringLiteral("Input"));
        QCOMPARE(CellsText(monitor->InputDisplay().Digits()), CellsText(Dark));
        QCOMPARE(monitor->ModeShown(), std::nullopt);
    }

    // A new language relabels the open window at once; the units stay.
    void languageSwitch()
    {
        TShellFixture shell;
        shell.Form->MonitorFormAction->trigger();
        TMonitorForm *monitor = shell.Monitor();
        {
            const QSignalBlocker quiet(shell.Form->PVAction);
            shell.Form->PVAction->setChecked(true);
        }
        Configuration->ProcessValue->SetValue(QStringLiteral("7"));
        Configuration->Language->SetValue(QStringLiteral("bulgarian"));
        shell.Form->UpdateLanguage();
        QCOMPARE(monitor->windowTitle(), QStringLiteral("Визуализация"));
        QCOMPARE(monitor->findChild<QLabel *>(QStringLiteral("InputLabel"))->text(), QStringLiteral("Вход, °C"));
        QCOMPARE(monitor->findChild<QLabel *>(QStringLiteral("OutputLabel"))->text(), QStringLiteral("Изход, mA"));
        // The window grows or shrinks with its texts but cuts none off.
        for (QLabel *label : monitor->findChildren<QLabel *>())
            QVERIFY(label->width() >= label->sizeHint().width());
    }

    // The tool bar carries the main window's commands; closing the window
    // switches polling off.
    void toolBarAndClose()
    {
        TShellFixture shell;
        shell.Form->MonitorFormAction->trigger();
        TMonitorForm *monitor = shell.Monitor();
        const QList<QAction *> actions = monitor->findChild<QToolBar *>(QStringLiteral("ToolBar1"))->actions();
        QVERIFY(actions.contains(shell.Form->PVAction));
        QVERIFY(actions.contains(shell.Form->AutoModeAction));
        QVERIFY(actions.contains(shell.Form->HelpMonitorAction));
        QVERIFY(actions.contains(shell.Form->FormExitAction));
        {
            const QSignalBlocker quiet(shell.Form->PVAction);
            shell.Form->PVAction->setChecked(true);
        }
        QPointer<TMonitorForm> guard(monitor);
        monitor->close();
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!shell.Form->PVAction->isChecked());
        QCOMPARE(shell.Form->MonitorForm(), nullptr);
    }

    // Against the simulated transmitter: polling shows its value, a sensor
    // break shows dashes and the output's error level, and closing the
    // window ends the requests.
    void pollingSimulator()
    {
        TSimulatorProcess simulator({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--as"),
                                     QStringLiteral("COM9")});
        QVERIFY(!simulator.Path().isEmpty());
        QCOMPARE(simulator.Command("input 50"), QByteArray("ok"));
        TShellFixture shell;
        Configuration->ComPort->SetValue(QStringLiteral("COM9"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
        shell.Form->show();
        shell.Form->MonitorFormAction->trigger();
        TMonitorForm *monitor = shell.Monitor();
        QVERIFY(monitor);

        shell.Form->PVAction->trigger();
        QVERIFY(shell.Form->PVAction->isChecked());
        // pt100 spans -200..850 degrees: half its range is 325.
        // The first reads after power-up say "init".
        QTRY_VERIFY_WITH_TIMEOUT(
            Configuration->ProcessValue->IsSetValue() && Configuration->ProcessValue->State() == isOK, 10000);
        QCOMPARE(Configuration->ProcessValue->PV(), 325.0);
        QCOMPARE(CellsText(monitor->InputDisplay().Digits()),
                 CellsText(Shown([](TDisplay &AD) {
                     AD.DisplayValue(Configuration->ProcessValue->PointPosition(), 325);
                 })));
        QCOMPARE(monitor->findChild<QLabel *>(QStringLiteral("InputLabel"))->text(), QStringLiteral("Input, °C"));

        QCOMPARE(simulator.Command("fault inp.br"), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(CellsText(monitor->InputDisplay().Digits()), CellsText(Dashes), 10000);
        const TCells errorLevel =
            Configuration->OutputOnError->Value() == QLatin1String("low") ? SatLow : SatHigh;
        QCOMPARE(CellsText(monitor->OutputDisplay().Digits()), CellsText(errorLevel));
        QVERIFY(shell.Dialogs->Errors.isEmpty());

        QPointer<TMonitorForm> guard(monitor);
        monitor->close();
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!shell.Form->PVAction->isChecked());
        // The read under way finishes; then the line stays quiet.
        QTRY_VERIFY_WITH_TIMEOUT(!shell.Form->ComPort()->Connected(), 10000);
        const qsizetype requests = simulator.Requests().size();
        QTest::qWait(500);
        QCOMPARE(simulator.Requests().size(), requests);
        QVERIFY(shell.Dialogs->Errors.isEmpty());
    }
};

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
