/*
 * Produces the help's window pictures by driving the program's own main window: for each language
 * it loads a sample thermocouple configuration, opens each working window through its menu
 * command, fills it with sample data and passes the grabbed image to the sink. TShooter wraps
 * opening, closing and grabbing, and Settle runs the event loop so that layout and painting finish
 * before each grab. Each language starts by resetting the configuration and closing every kind of
 * child window, and each picture undoes or scopes its own changes so the next one starts from the
 * same state. Stand-alone windows such as the register, find, compare, loop check, settings and
 * log windows are stack objects that are destroyed when their block ends.
 */
#include "velmor-shots/Shots.h"

#include "shell/icons/ActionIcons.h"
#include "shell/BatchCommunicationProcess.h"
#include "shell/ChildForm.h"
#include "compare/ui/CompareForm.h"
#include "log/CommunicationLog.h"
#include "log/ui/CommunicationLogForm.h"
#include "model/Configuration.h"
#include "find/ui/FindTransmitterForm.h"
#include "reports/LoopCheckDriver.h"
#include "reports/ui/LoopCheckForm.h"
#include "shell/MainForm.h"
#include "windows/MonitorForm.h"
#include "windows/MonitorValues.h"
#include "register/ui/RegisterForm.h"
#include "settings/ui/ProgramSettingsDialog.h"
#include "register/RegisterStore.h"
#include "settings/ProgramSettings.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "app/WorkingWindows.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextStream>
#include <QThread>

#include <cmath>

namespace {

// Lets the windows lay themselves out and paint.
void Settle()
{
    // Five rounds of event processing with 20 ms pauses, about 100 ms in all, so that events
    // posted while one round is handled are also handled in a later round.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Declines every offer, so that a picture can show the window that made it.
class TDecliningDialogs : public TShellDialogs {
public:
    // Installs itself as the program's dialog provider for as long as it lives, and the destructor
    // removes it again; copying is deleted so that a copy's destructor cannot unset the provider
    // while the original still exists.
    TDecliningDialogs() { SetDialogs(this); }
    ~TDecliningDialogs() override { SetDialogs(nullptr); }
    TDecliningDialogs(const TDecliningDialogs &) = delete;
    TDecliningDialogs &operator=(const TDecliningDialogs &) = delete;

    TAnswer Confirm(const QString &, TButtons, TKind) override { return daNo; }
    void Inform(const QString &) override {}
    void ShowError(const QString &, TErrorButton) override {}
    // The file and folder choosers return empty strings, and OpenUrl reports failure.
    QString ChooseOpenFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString ChooseSaveFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString ChooseFolder(const QString &, const QString &) override { return {}; }
    bool OpenUrl(const QUrl &) override { return false; }
};

void Set(TParameter *AParameter, const QString &AValue)
{
    AParameter->SetValue(AValue);
}

// Off clears the value instead of writing an explicit negative, so an unswitched parameter and a
// switched-off one look the same.
void Switch(TStringParameter *AParameter, bool AOn)
{
    if (AOn)
        AParameter->SetYes();
    else
        AParameter->ClearValue();
}

// A thermocouple transmitter, as after a download, with every window allowed.
void PrepareConfiguration()
{
    // Every value below is written between UpdateBegin and UpdateEnd, and both calls must stay
    // paired.
    TConfiguration &c = *Configuration;
    c.UpdateBegin();
    Set(c.AnalogOutputConfiguration, QStringLiteral("i.4.20"));
    Set(c.AnalogInputConfiguration, QStringLiteral("t.c.k"));
    Set(c.PointPosition, QStringLiteral("1"));
    Set(c.AnalogInputMeasureUnit, QStringLiteral("c"));
    Set(c.OutputOnError, QStringLiteral("high"));
    Set(c.InputCorrection, QStringLiteral("-0.8"));
    Set(c.Gradient, QStringLiteral("25"));
    Set(c.FilterBand, QStringLiteral("10"));
    Set(c.FilterDepth, QStringLiteral("30"));
    Set(c.OutputLowEq, QStringLiteral("0"));
    Set(c.OutputHighEq, QStringLiteral("600"));
    Set(c.InputLowEq, QStringLiteral("0"));
    Set(c.InputHighEq, QStringLiteral("16"));
    Set(c.LinearInputMeasureUnit, QStringLiteral("bar"));
    Set(c.ErrorState, QStringLiteral("0"));
    Set(c.ManualMode, QStringLiteral("no"));
    Set(c.ComPort, QStringLiteral("COM33"));
    Set(c.WorkFolder, QStringLiteral("/home/technician/Documents/Velmor/boiler-house-3/transmitters"));
    Set(c.BaudRate, QStringLiteral("9600 bps"));
    Switch(c.AnalogOutputSelectionEnabled, true);
    Switch(c.AnalogInputSelectionEnabled, true);
    Switch(c.LinearAnalogInputEnabled, true);
    Switch(c.ManualModeEnabled, true);
    Switch(c.CalibrationEnabled, false);
    Switch(c.FineAdjustmentEnabled, false);
    Switch(c.KeepWorkFile, true);
    c.UpdateEnd();
}

// A download of the input's settings and a reading that needed a second
// try, as the communication log shows them.
void FillSampleLog(TCommunicationLog &ALog)
{
    // Each add moves the clock forward by AStepMs before stamping the record, so the first record,
    // with a step of 0, carries the start time and the received answer that follows it is stamped
    // 31 ms later.
    QDateTime time(QDate(2026, 5, 12), QTime(10, 41, 3, 120));
    const auto add = [&](TLineRecordKind AKind, const QByteArray &ABytes, int AStepMs) {
        TLineRecord record;
        record.Kind = AKind;
        record.Bytes = ABytes;
        record.Time = time = time.addMSecs(AStepMs);
        record.Probe = ABytes == HardwareEchoProbe;
        // Marks a resent reading: "p.v\r\n" counts as repeated only when the record just before it
        // is a timer record. Here the send at the second-to-last add follows lrkTimerFired and is
        // marked, while the first one follows a received answer and is not.
        record.Repeated = AKind == lrkSent && ABytes == "p.v\r\n" && ALog.rowCount() > 0
                          && ALog.Record(ALog.rowCount() - 1).Kind == lrkTimerFired;
        ALog.Add(record);
    };
    add(lrkSent, HardwareEchoProbe, 0);
    add(lrkReceived, "invalid command.\r\n", 31);
    add(lrkEcho, {}, 0);
    // Four request and answer pairs with CRLF appended, sent 21 ms after the previous record and
    // answered 18 ms later.
    for (const auto &[request, answer] : {std::pair("inp", "inp t.c.k"), std::pair("pnt", "pnt 1"),
                                          std::pair("unit", "unit c"), std::pair("o.er", "o.er high")}) {
        add(lrkSent, QByteArray(request) + "\r\n", 21);
        add(lrkReceived, QByteArray(answer) + "\r\n", 18);
    }
    add(lrkSent, "p.v\r\n", 21);
    add(lrkTimerFired, {}, 500);
    add(lrkSent, "p.v\r\n", 21);
    add(lrkReceived, "p.v 251.3\r\n", 19);
}

void SelectShotLanguage(TMainForm &AMainForm, int ALanguage)
{
    // The language index must be stored in the configuration before UpdateLanguage, so that the
    // main form picks up the new index when it rewrites its texts.
    Configuration->Language->SetIndex(ALanguage);
    AMainForm.UpdateLanguage();
}

// A top-level window as the desktop shows it: offscreen it has no frame of
// its own, so a plain title bar with its caption is drawn above it.
QImage WithTitleBar(QWidget &AWindow)
{
    // The content is shifted down by a 28 px bar. The caption starts at x 34, after the 18 px icon
    // drawn at (8, 5), and ends 120 px short of the right edge, where the three dots sit. For a
    // window 920 px wide the dots are centred at x 866, 884 and 902, at y 14 with radius 5.5, and
    // the last one is red.
    const QImage content = AWindow.grab().toImage();
    const int bar = 28;
    QImage image(content.width(), content.height() + bar, QImage::Format_RGB32);
    image.fill(QColor(0x2c, 0x34, 0x40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, bar, content);
    QFont font = AWindow.font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(34, 0, image.width() - 120, bar), Qt::AlignVCenter | Qt::AlignLeft, AWindow.windowTitle());
    p.drawPixmap(8, 5, AWindow.windowIcon().pixmap(18, 18));
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == 2 ? QColor(0xd9, 0x53, 0x3b) : QColor(0x8a, 0x95, 0xa3));
        p.drawEllipse(QPointF(image.width() - 54 + i * 18, bar / 2.0), 5.5, 5.5);
    }
    return image;
}

class TShooter {
public:
    // Keeps references only, so the main form and the sink must outlive the shooter.
    TShooter(TMainForm &AMainForm, const TShotSink &ASink) : FMainForm(AMainForm), FSink(ASink) {}

    // Opens the window of AKind through its command; none when the program
    // does not offer that window.
    TChildForm *Open(TChildFormKind AKind, QAction *ACommand)
    {
        // The command is triggered only when no window of that kind exists, so a second Open
        // returns the window already open. An exception from the command is written to stderr and
        // not passed on; the final lookup then returns null if no window was made.
        try {
            if (!FMainForm.ChildForm(AKind))
                ACommand->trigger();
        } catch (const std::exception &AnError) {
            QTextStream(stderr) << "velmor-shots: " << ACommand->text() << ": " << AnError.what() << '\n';
        }
        Settle();
        return FMainForm.ChildForm(AKind);
    }
    void Close(TChildFormKind AKind)
    {
        if (TChildForm *form = FMainForm.ChildForm(AKind))
            form->close();
        // A closed window is deleted later; delete it now, so that the next
        // Open creates the window afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
    }
    void Shoot(int ALanguage, const QString &AName, QWidget *AWidget)
    {
        // A missing window is reported and skipped, so one absent window does not stop the
        // pictures that follow.
        if (!AWidget) {
            QTextStream(stderr) << "velmor-shots: " << AName << " skipped: the program has no such window yet\n";
            return;
        }
        // Focus is cleared after activation, because activating the window may itself give focus
        // to an edit.
        AWidget->activateWindow();
        // No caret in the pictures: every edit shows its value as when left.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        Settle();
        FSink(ALanguage, AName, AWidget->grab().toImage());
    }
    // Passes a finished image straight to the sink without activating or settling; used for images
    // already composed, such as those from WithTitleBar.
    void ShootImage(int ALanguage, const QString &AName, const QImage &AImage) { FSink(ALanguage, AName, AImage); }

private:
    TMainForm &FMainForm;
    const TShotSink &FSink;
};


// A register of a day's work on a few devices, for the register window's
// picture: the configuration as found and as left by each command.
QString SampleRegister()
{
    // The database file and its SQLite -wal and -shm companions are removed first, so events from
    // an earlier run do not pile up in the register.
    const QString Path = QDir::temp().filePath(QStringLiteral("velmor-shots-register.sqlite"));
    for (const QString &Suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(Path + Suffix);
    auto Store = TRegisterStore::OpenLocal(Path);
    const QString Found = Configuration->GetValue(false).join(QStringLiteral("\r\n"));
    QString Left = Found;
    // Left differs from Found only when that label occurs in it: a text such as "Input High
    // Equivalent = 16" becomes "= 116". Without the label, Left equals Found.
    Left.replace(QStringLiteral("Input High Equivalent = "), QStringLiteral("Input High Equivalent = 1"));
    const struct {
        const char *Tag, *Kind, *Result, *Technician, *Message;
        int Hour, Minute;
    } Events[] = {
        {"TT-104", "download", "ok", "Ivana Petrova", "", 8, 12},
        {"TT-104", "upload", "ok", "Ivana Petrova", "", 8, 20},
        {"TT-104", "pv", "ok", "Ivana Petrova", "240 readings, 0 failed", 8, 24},
        {"TT-105", "download", "failed", "Georgi Ivanov", "No answer from the transmitter", 9, 2},
        {"TT-105", "download", "ok", "Georgi Ivanov", "", 9, 5},
        {"PT-201", "defaults", "ok", "Georgi Ivanov", "", 10, 40},
        {"TT-104", "upload", "ok", "Ivana Petrova", "", 13, 15},
    };
    // Each row becomes an event for the work file "/plant/<tag>.trs". Reading events ("pv") carry
    // no configuration; uploads record Left as the configuration left and every other kind records
    // Found both times.
    for (const auto &Row : Events) {
        TRegisterEvent Event = NewRegisterEvent(QLatin1StringView(Row.Kind),
                                                QStringLiteral("/plant/%1.trs").arg(QLatin1StringView(Row.Tag)),
                                                QStringLiteral("velmor " VELMOR_VERSION));
        Event.Time = QDateTime(QDate(2026, 4, 14), QTime(Row.Hour, Row.Minute));
        Event.Result = QLatin1StringView(Row.Result);
        Event.Technician = QString::fromUtf8(Row.Technician);
        Event.Message = QString::fromUtf8(Row.Message);
        Event.Port = QStringLiteral("COM33");
        Event.Speed = 9600;
        if (Event.Kind != QLatin1StringView("pv")) {
            Event.AsFound = Found;
            Event.AsLeft = Event.Kind == QLatin1StringView("upload") ? Left : Found;
        }
        Store->AddEvent(Event, false);
    }
    return Path;
}

void ShootLanguage(TMainForm &M, TShooter &S, int ALanguage)
{
    TConfiguration &c = *Configuration;
    // Every language starts from the same configuration, in its own language and with every child
    // window closed, so pictures from the previous language cannot carry over.
    PrepareConfiguration();
    SelectShotLanguage(M, ALanguage);
    for (int kind = 0; kind < ChildFormKindCount; ++kind)
        S.Close(TChildFormKind(kind));

    // Configuration: a thermocouple, then a linear pressure input.
    TChildForm *configuration = S.Open(cfConfiguration, M.Command(ciConfigurationForm));
    if (configuration) {
        // The window is refreshed from the configuration after opening, so it shows the prepared
        // values and not those it read when it was created.
        configuration->UpdateContent();
        Settle();
    }
    S.Shoot(ALanguage, QStringLiteral("tconf_w.jpg"), configuration);
    // The linear-input variant is drawn in the same window, then the thermocouple configuration is
    // restored so that later pictures start from it again.
    if (configuration) {
        Set(c.AnalogInputConfiguration, QStringLiteral("i.4.20"));
        Set(c.PointPosition, QStringLiteral("2"));
        Set(c.OutputHighEq, QStringLiteral("16"));
        Set(c.Gradient, QStringLiteral("0"));
        Set(c.InputCorrection, QStringLiteral("0"));
        Set(c.FilterBand, QStringLiteral("0.5"));
        configuration->UpdateContent();
        Settle();
        S.Shoot(ALanguage, QStringLiteral("tconf_w_lin.jpg"), configuration);
        PrepareConfiguration();
        configuration->UpdateContent();
    }

    S.Close(cfConfiguration);

    // Output calibration: plain, with the measured values, with fine adjustment.
    Set(c.AnalogOutputSetValue, QStringLiteral("4"));
    TChildForm *calibration = S.Open(cfOutputCalibration, M.Command(ciOutputCalibrationForm));
    S.Shoot(ALanguage, QStringLiteral("cal_w.jpg"), calibration);
    S.Close(cfOutputCalibration);
    // The technician's steps: the output set to each end in turn, the meter
    // reading typed over the value the window offers.
    Switch(c.CalibrationEnabled, true);
    // The window is opened again because Close deleted it, and the new window reflects
    // CalibrationEnabled. The cast is null when the window is of another type, and then the
    // filling is skipped.
    calibration = S.Open(cfOutputCalibration, M.Command(ciOutputCalibrationForm));
    if (auto *form = qobject_cast<TOutputCalibrationFormBase *>(calibration)) {
        auto *setValue = form->findChild<QLineEdit *>(QStringLiteral("SetValueEdit"));
        const struct {
            const char *SetValue, *Edit, *Reading;
        } ends[] = {{"4 mA", "ReadValueLowEdit", "3.9 mA"}, {"20 mA", "ReadValueHighEdit", "19.9 mA"}};
        for (const auto &end : ends) {
            setValue->setText(QLatin1String(end.SetValue));
            // For each end, UpdateReadEdits(true) runs after the set value changes and before the
            // reading is typed, so the typed reading replaces whatever that call wrote into the
            // edit.
            form->UpdateReadEdits(true);
            form->findChild<QLineEdit *>(QLatin1String(end.Edit))->setText(QLatin1String(end.Reading));
        }
        Settle();
    }
    S.Shoot(ALanguage, QStringLiteral("calen_w.jpg"), calibration);
    S.Close(cfOutputCalibration);
    // The fine adjustment values are written as one batch before the window opens, so it is built
    // with them in place.
    c.UpdateBegin();
    Switch(c.FineAdjustmentEnabled, true);
    Set(c.AnalogOutputMin, QStringLiteral("800"));
    Set(c.AnalogOutputMax, QStringLiteral("4000"));
    Set(c.AnalogOutputSetValue, QStringLiteral("4"));
    c.UpdateEnd();
    S.Shoot(ALanguage, QStringLiteral("finead_w.jpg"), S.Open(cfOutputCalibration, M.Command(ciOutputCalibrationForm)));
    S.Close(cfOutputCalibration);

    // Visualization while the process value is being read, with the trend of
    // the last ten minutes: the value settling after a filter change, and a
    // few readings lost on the way.
    TChildForm *monitor = S.Open(cfMonitor, M.Command(ciMonitorForm));
    if (auto *form = qobject_cast<TMonitorForm *>(monitor)) {
        {
            // Signals are blocked while the PV command is checked, so the command shows as checked
            // but its toggled signal does not fire.
            const QSignalBlocker blocker(M.Command(ciPV));
            M.Command(ciPV)->setChecked(true);
        }
        form->SetTrendShown(true);
        form->resize(760, form->height());
        form->findChild<QComboBox *>(QStringLiteral("TimeWindow"))->setCurrentIndex(1);
        TTrendModel &trend = form->Trend();
        trend.Clear();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // One sample every 500 ms over 600 000 ms, 1200 in all, except between 6.2 and 6.5
        // minutes, where gaps are recorded instead of readings (about 36 samples).
        for (qint64 t = now - 600'000; t < now; t += 500) {
            const double minutes = (t - (now - 600'000)) / 60'000.0;
            if (minutes > 6.2 && minutes < 6.5) {
                trend.AddGap(t);
                continue;
            }
            // The level holds at 238 for two minutes and then rises toward 251.3; at 2 minutes it
            // is 251.3 - 13.3 = 238, so there is no step, and at 4 minutes it is about 250.8. Two
            // sines add a ripple of at most 0.9.
            const double settle = minutes < 2 ? 238 : 251.3 - 13.3 * std::exp(-(minutes - 2) * 1.6);
            const double pv = settle + 0.6 * std::sin(t / 7000.0) + 0.3 * std::sin(t / 1300.0);
            trend.AddReading(t, pv,
                             ExpectedOutput(pv, c.OutputLowEq->Number(), c.OutputHighEq->Number(),
                                            c.AnalogOutputLow->Number(), c.AnalogOutputHigh->Number()));
        }
        // Set to the trend's end value, so the displayed reading matches the last point of the
        // curve.
        Set(c.ProcessValue, QStringLiteral("251.3"));
        form->UpdateContent();
        form->UpdatePV();
        Settle();
    }
    S.Shoot(ALanguage, QStringLiteral("vis_w.jpg"), monitor);
    {
        // The command is unchecked with signals blocked and the trend hidden before closing,
        // leaving the next opening of the window in its plain state.
        const QSignalBlocker blocker(M.Command(ciPV));
        M.Command(ciPV)->setChecked(false);
    }
    if (auto *form = qobject_cast<TMonitorForm *>(monitor))
        form->SetTrendShown(false);
    S.Close(cfMonitor);

    // The port list holds the simulated transmitter's pseudo-terminal; the
    // picture shows the USB adapter that the help's port table names COM33.
    TChildForm *options = S.Open(cfOptions, M.Command(ciOptionsForm));
    // The item is renamed only when the options window and its port list exist and an item is
    // selected.
    if (auto *port = options ? options->findChild<QComboBox *>(QStringLiteral("PortComboBox")) : nullptr;
        port && port->currentIndex() >= 0)
        port->setItemText(port->currentIndex(), QStringLiteral("FT232R USB UART - /dev/ttyUSB0 (COM33)"));
    S.Shoot(ALanguage, QStringLiteral("opt_w.jpg"), options);
    S.Close(cfOptions);

    // The device register: one device's day, its upload compared.
    {
        TRegisterForm Register(SampleRegister(), QString());
        // Opening a work file from the register does nothing here.
        Register.SetOpenWorkFile([](const QString &) {});
        Register.resize(1040, 640);
        Register.show();
        Settle();
        auto *Devices = Register.findChild<QTableWidget *>(QStringLiteral("RegisterDevices"));
        auto *Timeline = Register.findChild<QTableWidget *>(QStringLiteral("RegisterTimeline"));
        Devices->selectRow(1); // TT-104
        Timeline->selectRow(0); // its last upload
        Settle();
        S.Shoot(ALanguage, QStringLiteral("register_w.jpg"), &Register);
    }

    // Find Transmitter after its search: the simulated transmitter on COM33
    // answered, a second adapter has been pulled out.
    {
        const QList<TProbePort> ports{
            {QStringLiteral("COM33"), QStringLiteral("FT232R USB UART - /dev/ttyUSB0")},
            {QStringLiteral("COM34"), QStringLiteral("USB-Serial Controller - /dev/ttyUSB1")}};
        // The port list comes from the lambda, which returns its own captured copy, and the
        // found-port callback does nothing. The declining dialogs are installed before Search, so
        // any question asked during the search is answered no.
        TFindTransmitterForm Find([ports] { return ports; }, [](const QString &, int) {}, &M);
        const TDecliningDialogs Declining;
        Find.show();
        Find.Search();
        // Waits at most 500 settles, about 50 s, for the search to end.
        for (int i = 0; i < 500 && Find.Searching(); ++i)
            Settle();
        Settle();
        S.Shoot(ALanguage, QStringLiteral("find_w.jpg"), &Find);
    }

    // The compare window: the filter and the conversion range changed on site.
    {
        TValueSet onSite;
        {
            // The snapshot is taken inside the guard's scope, before the guard is destroyed, and
            // is then compared with the configuration in the form below.
            TValueGuard guard(c);
            Set(c.Gradient, QStringLiteral("5"));
            Set(c.FilterBand, QStringLiteral("20"));
            Set(c.OutputHighEq, QStringLiteral("1100"));
            onSite = TValueSet::Take(c);
        }
        TCompareForm compare(*Configuration, csTransmitter, onSite, QString(), nullptr, nullptr, &M);
        compare.resize(920, 500);
        compare.show();
        Settle();
        S.ShootImage(ALanguage, QStringLiteral("compare_w.jpg"), WithTitleBar(compare));
    }

    // The loop check: a run as found on the simulated transmitter, each
    // reading typed, the last point out of tolerance.
    {
        TLoopCheckForm LoopCheck(M.BatchCommunicationProcess()->Operations(), &M);
        LoopCheck.resize(820, 700);
        LoopCheck.show();
        Settle();
        LoopCheck.findChild<QLineEdit *>(QStringLiteral("PointsEdit"))->setText(QStringLiteral("0, 25, 50, 75, 100"));
        LoopCheck.StartRun();
        // Each wait gives up after 300 settles, about 30 s, so a state that never comes does not
        // hang the run.
        const auto WaitFor = [&LoopCheck](TLoopCheckSequence::TState AState) {
            for (int i = 0; i < 300 && LoopCheck.Driver().State() != AState; ++i)
                Settle();
        };
        auto *Reading = LoopCheck.findChild<QLineEdit *>(QStringLiteral("ReadingEdit"));
        // Five readings for the five points typed above; each one waits until the driver is in its
        // Reading state before it is entered.
        for (const char *Typed : {"4.002", "7.998", "12.004", "16.010", "19.950"}) {
            WaitFor(TLoopCheckSequence::TState::Reading);
            Reading->setText(QLatin1String(Typed));
            LoopCheck.EnterReading();
        }
        WaitFor(TLoopCheckSequence::TState::Idle);
        // After the sequence is idle, waits up to 50 settles for the batch communication process
        // to finish.
        for (int i = 0; i < 50 && M.BatchCommunicationProcess()->IsActive(); ++i)
            Settle();
        S.Shoot(ALanguage, QStringLiteral("loopcheck_w.jpg"), &LoopCheck);
    }

    // The program settings, as a laboratory fills them in.
    {
        // The stored report settings are saved back after the picture, so the sample values do not
        // stay behind.
        const TReportSettings Kept = LoadReportSettings();
        TReportSettings Shown;
        Shown.CompanyName = ALanguage == 0 ? QStringLiteral("Boiler House 3 Instrument Workshop")
                                           : QStringLiteral("КИП лаборатория, котелно 3");
        Shown.References = {{QStringLiteral("Fluke 787B"), QStringLiteral("4471023"), QStringLiteral("2027-03-31")},
                            {QStringLiteral("Beamex MC6"), QStringLiteral("65012"), QStringLiteral("2027-01-15")}};
        SaveReportSettings(Shown);
        TProgramSettingsDialog Dialog(&M);
        Dialog.findChild<QLineEdit *>(QStringLiteral("TechnicianEdit"))->setText(
            ALanguage == 0 ? QStringLiteral("Ivana Petrova") : QStringLiteral("Ивана Петрова"));
        Dialog.findChild<QLineEdit *>(QStringLiteral("RegisterEdit"))->setText(
            QStringLiteral("postgresql://workshop@plant-db/register"));
        Dialog.resize(640, 440);
        Dialog.show();
        Settle();
        S.Shoot(ALanguage, QStringLiteral("progset_w.jpg"), &Dialog);
        SaveReportSettings(Kept);
    }

    // The communication log after a download and a repeated reading.
    {
        TCommunicationLog Log;
        FillSampleLog(Log);
        TCommunicationLogForm LogForm(Log);
        LogForm.resize(1040, 420);
        LogForm.show();
        Settle();
        // With one row per added record the log has 15 rows, so rowCount - 3 is row 12, the timer
        // record between the two sends.
        LogForm.Table()->selectRow(Log.rowCount() - 3);
        Settle();
        S.Shoot(ALanguage, QStringLiteral("commlog_w.jpg"), &LogForm);
    }

    // The main window at work: the configuration read, its value watched,
    // the two windows side by side.
    TChildForm *configurationAtWork = S.Open(cfConfiguration, M.Command(ciConfigurationForm));
    TChildForm *monitorAtWork = S.Open(cfMonitor, M.Command(ciMonitorForm));
    if (auto *form = qobject_cast<TMonitorFormBase *>(monitorAtWork)) {
        {
            const QSignalBlocker blocker(M.Command(ciPV));
            M.Command(ciPV)->setChecked(true);
        }
        form->UpdateContent();
        form->UpdatePV();
    }
    if (configurationAtWork && monitorAtWork) {
        configurationAtWork->move(6, 6);
        // The monitor is placed 12 px to the right of the configuration window's right edge, both
        // at y 6.
        monitorAtWork->move(configurationAtWork->geometry().right() + 12, 6);
    }
    // The status text is cleared right after the picture so it does not show in later ones.
    M.SetStatusText(QStringLiteral("<color>red</color>") + MainForm_FinalLoadStr);
    Settle();
    S.ShootImage(ALanguage, QStringLiteral("main_w.jpg"), WithTitleBar(M));
    M.SetStatusText(QString());
    {
        const QSignalBlocker blocker(M.Command(ciPV));
        M.Command(ciPV)->setChecked(false);
    }
    S.Close(cfMonitor);
    S.Close(cfConfiguration);

    // About 100 settles, roughly 10 s, give the page time to load before the grab.
    TChildForm *help = S.Open(cfHelp, M.Command(ciHelpForm));
    if (help) {
        help->resize(760, 560);
        // The page needs a moment to load in the embedded browser.
        for (int i = 0; i < 100; ++i)
            Settle();
    }
    S.Shoot(ALanguage, QStringLiteral("help_w.jpg"), help);
    S.Close(cfHelp);
}

} // namespace

void WriteWindowShots(const TShotSink &ASink)
{
    // Set before any window is made, so every window and the drawn title bars take this icon.
    QApplication::setWindowIcon(ApplicationIcon());
    // The main form lives until every language is shot; the shooter keeps a reference to it.
    TMainForm mainForm;
    RegisterWorkingWindows(mainForm);
    // The caption names a work file; nothing is written to it.
    Configuration->SetFileName(QDir::temp().filePath(QStringLiteral("boiler3.trs")));
    mainForm.resize(1180, 680);
    mainForm.show();
    Settle();
    TShooter shooter(mainForm, ASink);
    for (int language = 0; language < LanguageCount; ++language)
        ShootLanguage(mainForm, shooter, language);
}
