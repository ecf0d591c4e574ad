// The monitor window: what its two displays and its mode lamp show for each
// reading, its labels, its part in the window protocol, and polling a
// simulated transmitter end to end.

#include "windows/ShellFixture.h"
#include "support/SimulatorProcess.h"

#include "windows/Display.h"
#include "windows/DisplayCells.h"
#include "windows/DisplayPictures.h"
#include "windows/DisplayViews.h"
#include "windows/MonitorValues.h"
#include "serial/SerialLine.h"

#include "settings/ProgramSettings.h"
#include "trend/ui/TrendView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QMdiArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>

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

// The monitor window polling velmor-sim (as COM9, unpaced); failed readings
// pass quietly so that polling goes on through them.
struct TPolling {
    TSimulatorProcess Simulator{{QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--as"),
                                 QStringLiteral("COM9")}};
    TShellFixture Shell;
    TMonitorForm *Monitor = nullptr;

    TPolling()
    {
        Configuration->ComPort->SetValue(QStringLiteral("COM9"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
        Configuration->SuppressInDataAcquisition->SetYes();
        Shell.Form->show();
        Shell.Form->Command(ciMonitorForm)->trigger();
        Monitor = Shell.Monitor();
    }
    // Readings with a number that reached the trend.
    int Readings() const
    {
        return Monitor->Trend().Statistics(0, QDateTime::currentMSecsSinceEpoch() + 60'000).Count;
    }
    QStringList Requests() const { return Simulator.Requests(); }
    int Reads() const { return int(Requests().count(QStringLiteral("p.v"))); }
    void Record(const QString &AFileName)
    {
        Shell.Dialogs->Files << AFileName;
        Monitor->findChild<QToolButton *>(QStringLiteral("RecordButton"))->click();
    }
    bool StopPolling()
    {
        if (Shell.Form->Command(ciPV)->isChecked())
            Shell.Form->Command(ciPV)->trigger();
        return QTest::qWaitFor([this] { return !Shell.Form->ComPort()->Connected(); }, 15000);
    }
};

// A file's lines, without the last line feed.
QStringList FileLines(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestMonitor : public QObject {
    Q_OBJECT

private slots:
    // The trend's settings are the program's, kept per user: every test
    // starts from none.
    void init() { ClearProgramSettings(); }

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
        QTest::newRow("too long for the cells") << "3987.5" << SatHigh << TCells{0x5B, 0xBF, 0x3F, 0x3F};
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
        shell.Form->Command(ciMonitorForm)->trigger();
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
        // A screen reader reads what the displays show.
        for (const auto &[name, display] : {std::pair{"InputDisplay", &monitor->InputDisplay()},
                                            std::pair{"OutputDisplay", &monitor->OutputDisplay()}}) {
            QWidget *view = monitor->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(view);
            QCOMPARE(view->accessibleDescription(), display->Text());
            QVERIFY(!view->accessibleDescription().isEmpty());
        }
    }

    // The lamp shows green in automatic, amber in manual mode, where the
    // output display stays dark. A reading keeps its phase: it blinks from a
    // timer of its own, not at the polling rate.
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
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        QCOMPARE(monitor->ModeShown(), std::nullopt);
        if (manualPermitted)
            Configuration->ManualModeEnabled->SetYes();
        else
            Configuration->ManualModeEnabled->ClearValue();
        Configuration->ManualMode->SetValue(manualMode);
        Configuration->ProcessValue->SetValue(QStringLiteral("50"));
        const auto shownLamps = [&] {
            int count = 0;
            for (QWidget *lamp : monitor->findChildren<QWidget *>(QRegularExpression(QStringLiteral("Image$"))))
                count += !lamp->isHidden();
            return count;
        };
        for (int reading = 0; reading < 3; ++reading) {
            monitor->UpdatePV();
            QCOMPARE(monitor->ModeShown(), std::optional<TModePicture>(normal));
            QCOMPARE(shownLamps(), 1);
        }
        QTRY_COMPARE(monitor->ModeShown(), std::optional<TModePicture>(alternative));
        QCOMPARE(shownLamps(), 1);
        QTRY_COMPARE(monitor->ModeShown(), std::optional<TModePicture>(normal));
        const bool manual = normal == mpManualNormal;
        QCOMPARE(monitor->OutputDisplay().Digits() == Dark, manual);
        QCOMPARE(monitor->InputDisplay().Digits() == Dark, false);
    }

    // Readings as fast as the line gives them (one every 40 ms) do not speed
    // the lamp up: over two seconds it turns over a few times, not at every
    // reading (flashing above 3 Hz tires the eyes and can trigger seizures).
    void lampBlinksSlowlyWhateverThePollingRate()
    {
        TShellFixture shell;
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        Configuration->ProcessValue->SetValue(QStringLiteral("50"));
        int changes = 0;
        std::optional<TModePicture> last;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000) {
            monitor->UpdatePV();
            if (monitor->ModeShown() != last && last)
                ++changes;
            last = monitor->ModeShown();
            QTest::qWait(40);
        }
        QVERIFY2(changes >= 1 && changes <= 6, qPrintable(QString::number(changes)));

        // A failed reading stops it: a lamp standing still says that no
        // readings arrive.
        Configuration->ProcessValue->ClearValue();
        monitor->UpdatePV();
        const std::optional<TModePicture> stopped = monitor->ModeShown();
        QVERIFY(stopped);
        QTest::qWait(3 * TMonitorForm::BlinkInterval);
        QCOMPARE(monitor->ModeShown(), stopped);
    }

    // A reading that failed leaves no value: both displays go dark.
    void noReading()
    {
        TShellFixture shell;
        shell.Form->Command(ciMonitorForm)->trigger();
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
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        auto *input = monitor->findChild<QLabel *>(QStringLiteral("InputLabel"));
        auto *output = monitor->findChild<QLabel *>(QStringLiteral("OutputLabel"));
        QCOMPARE(input->text(), QStringLiteral("Input"));
        QCOMPARE(output->text(), QStringLiteral("Output"));

        Configuration->ProcessValue->SetValue(QStringLiteral("12.5"));
        {
            // The check mark alone: polling would start a read.
            const QSignalBlocker quiet(shell.Form->Command(ciPV));
            shell.Form->Command(ciPV)->setChecked(true);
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

        shell.Form->Command(ciPV)->setChecked(false);
        monitor->UpdateContent();
        QCOMPARE(input->text(), QStringLiteral("Input"));
        QCOMPARE(CellsText(monitor->InputDisplay().Digits()), CellsText(Dark));
        QCOMPARE(monitor->ModeShown(), std::nullopt);
    }

    // A new language relabels the open window at once; the units stay.
    void languageSwitch()
    {
        TShellFixture shell;
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        {
            const QSignalBlocker quiet(shell.Form->Command(ciPV));
            shell.Form->Command(ciPV)->setChecked(true);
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
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        const QList<QAction *> actions = monitor->findChild<QToolBar *>(QStringLiteral("ToolBar1"))->actions();
        QVERIFY(actions.contains(shell.Form->Command(ciPV)));
        QVERIFY(actions.contains(shell.Form->Command(ciAutoMode)));
        QVERIFY(actions.contains(shell.Form->Command(ciHelpMonitor)));
        QVERIFY(actions.contains(shell.Form->Command(ciFormExit)));
        {
            const QSignalBlocker quiet(shell.Form->Command(ciPV));
            shell.Form->Command(ciPV)->setChecked(true);
        }
        QPointer<TMonitorForm> guard(monitor);
        monitor->close();
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!shell.Form->Command(ciPV)->isChecked());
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
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        QVERIFY(monitor);

        shell.Form->Command(ciPV)->trigger();
        QVERIFY(shell.Form->Command(ciPV)->isChecked());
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
        QVERIFY(!shell.Form->Command(ciPV)->isChecked());
        // The read under way finishes; then the line stays quiet.
        QTRY_VERIFY_WITH_TIMEOUT(!shell.Form->ComPort()->Connected(), 10000);
        const qsizetype requests = simulator.Requests().size();
        QTest::qWait(500);
        QCOMPARE(simulator.Requests().size(), requests);
        QVERIFY(shell.Dialogs->Errors.isEmpty());
    }

    // The trend opens below the displays; shown, the window can be resized,
    // and it remembers that size; collapsed, it is the fixed window it always
    // was. The work file keeps only where the window stands.
    void trendShownAndCollapsed()
    {
        TShellFixture shell;
        shell.Form->resize(1200, 900); // room for the window with its trend
        shell.Form->show();
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        QVERIFY(!monitor->TrendShown());
        QTest::qWait(0); // the window's layout settles
        const QSize fixed = monitor->widget()->size();
        auto *button = monitor->findChild<QToolButton *>(QStringLiteral("TrendButton"));
        button->click();
        QVERIFY(monitor->TrendShown());
        QVERIFY(monitor->TrendView()->isVisible());
        QVERIFY(monitor->widget()->height() > fixed.height() + 100);
        const QSize resized = monitor->size() + QSize(200, 40);
        monitor->resize(resized);
        QCOMPARE(monitor->size(), resized);
        // The displays keep their size above the trend.
        QCOMPARE(monitor->findChild<TDisplayView *>(QStringLiteral("InputDisplay"))->size(),
                 monitor->findChild<TDisplayView *>(QStringLiteral("InputDisplay"))->sizeHint());

        button->click();
        QVERIFY(!monitor->TrendShown());
        QTRY_COMPARE(monitor->widget()->size(), fixed);
        QTRY_COMPARE(monitor->size(), monitor->sizeHint());

        shell.Form->Grab();
        QCOMPARE(Configuration->MonitorFormLeft->Value(), QString::number(monitor->x()));
        QPointer<TMonitorForm> guard(monitor);
        button->click();
        monitor->close();
        QTRY_VERIFY(guard.isNull());
        // A window opened again comes back as it was left.
        shell.Form->Command(ciMonitorForm)->trigger();
        QVERIFY(shell.Monitor()->TrendShown());
        QCOMPARE(shell.Monitor()->size(), resized);
    }

    // The visible span saved as CSV (the recording's columns) and as a
    // picture; a file that cannot be written is reported.
    void exportVisibleSpan()
    {
        TShellFixture shell;
        shell.Form->Command(ciMonitorForm)->trigger();
        TMonitorForm *monitor = shell.Monitor();
        monitor->SetTrendShown(true);
        const QSignalBlocker quiet(shell.Form->Command(ciPV)); // the check mark alone: polling would start a read
        shell.Form->Command(ciPV)->setChecked(true);
        for (const char *reading : {"20.5", "inp.br", "21"}) {
            Configuration->ProcessValue->SetValue(QLatin1String(reading));
            monitor->UpdatePV();
        }
        QTemporaryDir dir;
        shell.Dialogs->Files << dir.filePath(QStringLiteral("span.csv")) << dir.filePath(QStringLiteral("span.png"))
                             << QStringLiteral("/no/such/folder/span.png");
        monitor->findChild<QToolButton *>(QStringLiteral("ExportCsvButton"))->click();
        monitor->findChild<QToolButton *>(QStringLiteral("ExportPngButton"))->click();
        QVERIFY(shell.Dialogs->Errors.isEmpty());
        const QStringList lines = FileLines(dir.filePath(QStringLiteral("span.csv")));
        QCOMPARE(lines.value(0), QStringLiteral("time,value,unit,output,output unit"));
        QVERIFY(lines.size() >= 2);
        QCOMPARE(QImage(dir.filePath(QStringLiteral("span.png"))).size(),
                 monitor->TrendView()->size() * monitor->TrendView()->devicePixelRatio());
        monitor->findChild<QToolButton *>(QStringLiteral("ExportPngButton"))->click();
        QCOMPARE(shell.Dialogs->Errors.size(), 1);
        QVERIFY(shell.Dialogs->Errors[0].contains(QLatin1String("/no/such/folder/span.png")));
        shell.Form->Command(ciPV)->setChecked(false);
    }

    // Against the simulator: readings reach the trend and the recording as
    // they arrive, failed ones as gaps (empty values in the file, a break in
    // the trend), and polling goes on after them.
    void trendAndRecording()
    {
        TPolling polling;
        QVERIFY(!polling.Simulator.Path().isEmpty());
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("shift.csv"));
        polling.Monitor->SetTrendShown(true);
        polling.Record(fileName);
        QVERIFY(polling.Monitor->Recorder().IsRecording());
        QVERIFY(polling.Shell.Dialogs->FileDialogs.last().ProposedName.endsWith(QLatin1String(".csv")));

        polling.Shell.Form->Command(ciPV)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(polling.Readings() >= 5, 20000);
        // Lines are in the file while recording goes on.
        QVERIFY(FileLines(fileName).size() >= 6);
        QCOMPARE(polling.Simulator.Command("silent 12"), QByteArray("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(polling.Monitor->Trend().EndsInGap(), 30000);
        const int before = polling.Readings();
        QTRY_VERIFY_WITH_TIMEOUT(polling.Readings() >= before + 3, 30000);
        QVERIFY(polling.StopPolling());
        polling.Monitor->findChild<QToolButton *>(QStringLiteral("RecordButton"))->click();
        QVERIFY(!polling.Monitor->Recorder().IsRecording());
        QVERIFY(polling.Shell.Dialogs->Errors.isEmpty());

        const QStringList lines = FileLines(fileName);
        QCOMPARE(lines.value(0), QStringLiteral("time,value,unit,output,output unit"));
        int numbers = 0, gaps = 0;
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(QLatin1Char(','));
            QCOMPARE(fields.size(), 5);
            QVERIFY2(QDateTime::fromString(fields[0], Qt::ISODateWithMs).isValid(), qPrintable(line));
            QCOMPARE(fields[2], Configuration->InputMeasureUnit());
            QCOMPARE(fields[4], Configuration->AnalogOutputMeasureUnit->Value());
            bool isNumber = false;
            fields[1].toDouble(&isNumber);
            if (fields[1].isEmpty()) {
                ++gaps;
                QVERIFY(fields[3].isEmpty());
            } else if (isNumber) {
                ++numbers;
                fields[3].toDouble(&isNumber);
                QVERIFY2(isNumber, qPrintable(line));
            }
        }
        QVERIFY(gaps >= 1);
        QCOMPARE(numbers, polling.Readings());
        // The trend breaks where the readings failed.
        const TTrendView *view = polling.Monitor->TrendView();
        bool gapShown = false;
        for (const TTrendColumn &column : polling.Monitor->Trend().Columns(view->From(), view->To(), 600))
            gapShown = gapShown || (column.Gap && !column.PV.Count);
        QVERIFY(gapShown);
    }

    // A recording file that cannot be written: a message naming it, the
    // recording stops, polling goes on.
    void recordingFailures()
    {
        TPolling polling;
        QVERIFY(!polling.Simulator.Path().isEmpty());
        polling.Record(QStringLiteral("/no/such/folder/r.csv"));
        QVERIFY(!polling.Monitor->Recorder().IsRecording());
        QCOMPARE(polling.Shell.Dialogs->Errors.size(), 1);
        QVERIFY(polling.Shell.Dialogs->Errors[0].contains(QLatin1String("/no/such/folder/r.csv")));
        QVERIFY(!polling.Monitor->findChild<QToolButton *>(QStringLiteral("RecordButton"))->isChecked());

        // A disk that fills while recording: files may grow to 600 bytes only.
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("full.csv"));
        polling.Record(fileName);
        QVERIFY(polling.Monitor->Recorder().IsRecording());
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        small.rlim_cur = 600;
        setrlimit(RLIMIT_FSIZE, &small);
        polling.Shell.Form->Command(ciPV)->trigger();
        const bool stopped = QTest::qWaitFor([&] { return !polling.Monitor->Recorder().IsRecording(); }, 30000);
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
        QVERIFY(stopped);
        QTRY_COMPARE(polling.Shell.Dialogs->Errors.size(), 2);
        QVERIFY(polling.Shell.Dialogs->Errors[1].contains(fileName));
        const int readings = polling.Readings();
        QTRY_VERIFY_WITH_TIMEOUT(polling.Readings() >= readings + 3, 20000);
        QVERIFY(polling.Shell.Form->Command(ciPV)->isChecked());
        QVERIFY(!polling.Monitor->findChild<QToolButton *>(QStringLiteral("RecordButton"))->isChecked());
        QVERIFY(polling.StopPolling());
        // What was written before stays, whole lines only but the last.
        QVERIFY(FileLines(fileName).size() >= 2);
    }

    // At a slower rate the line is idle between readings, and a command
    // given meanwhile runs at once, before the next reading.
    void pollingRate()
    {
        TPolling polling;
        QVERIFY(!polling.Simulator.Path().isEmpty());
        polling.Monitor->SetTrendShown(true);
        auto *rate = polling.Monitor->findChild<QComboBox *>(QStringLiteral("PollingRate"));
        QCOMPARE(rate->count(), int(PollingSettings::Intervals.size()));
        QCOMPARE(rate->currentIndex(), 0);
        rate->setCurrentIndex(2);
        QCOMPARE(PollingSettings::Interval.Load(), 1000);

        polling.Shell.Form->Command(ciPV)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(polling.Readings() >= 1, 20000);
        const int reads = polling.Reads();
        QTest::qWait(3500);
        // Flat out, the unpaced simulator answers hundreds in that time.
        const int during = polling.Reads() - reads;
        QVERIFY2(during >= 2 && during <= 5, qPrintable(QString::number(during)));

        rate->setCurrentIndex(4); // every 5 s
        const int now = polling.Reads();
        QTRY_VERIFY_WITH_TIMEOUT(polling.Reads() > now, 10000);
        // The output's mode known, as after a download with manual mode
        // enabled: a reading still on its way when the option turns on would
        // otherwise meet a mode without a value, which raises.
        Configuration->ManualMode->SetValue(QStringLiteral("no"));
        Configuration->ManualModeEnabled->SetYes();
        polling.Shell.Form->UpdateContent();
        QTest::qWait(300); // the reading is in; the next one waits
        const qsizetype before = polling.Requests().size();
        polling.Shell.Form->Command(ciAutoMode)->trigger();
        // It starts at once, not when the next reading is due.
        QCOMPARE(polling.Shell.Form->StatusText(), QStringLiteral("<color>navy</color>") + MainForm_AutoModeStr);
        QTRY_VERIFY_WITH_TIMEOUT(polling.Requests().mid(before).contains(QStringLiteral("manual no")), 10000);
        QStringList after = polling.Requests().mid(before);
        QVERIFY2(!after.mid(0, after.indexOf(QStringLiteral("manual no"))).contains(QStringLiteral("p.v")),
                 qPrintable(after.join(QLatin1Char(' '))));
        // Polling goes on after it: the next reading is due 5 s after the
        // last one; a loaded machine may need repeats of the exchanges.
        const bool goesOn = QTest::qWaitFor(
            [&] { return polling.Requests().mid(before).contains(QStringLiteral("p.v")); }, 30000);
        QVERIFY2(goesOn, qPrintable(polling.Requests().mid(before).join(QLatin1Char(' ')) + QLatin1String(" / ")
                                    + polling.Shell.Dialogs->Errors.join(QLatin1Char(' '))));
        QVERIFY(polling.StopPolling());
        QVERIFY(polling.Shell.Dialogs->Errors.isEmpty());
    }

    // The program setting survives only offered rates.
    void pollingRateSetting()
    {
        PollingSettings::Interval.Save(2000);
        QCOMPARE(PollingSettings::Interval.Load(), 2000);
        PollingSettings::Interval.Save(1234);
        QCOMPARE(PollingSettings::Interval.Load(), 0);
        SetStoredValue(PollingSettings::Interval.Key(), QStringLiteral("soon"));
        QCOMPARE(PollingSettings::Interval.Load(), 0);
    }
};

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
