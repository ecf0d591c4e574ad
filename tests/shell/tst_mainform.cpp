// The main window as a user meets it: commands and their enabling, the port
// and profile menus, the status bar, the caption, the start-up, the File
// commands with the unsaved-changes guard, the working windows' protocol and
// the language switch. Message boxes and file dialogs are answered by
// TScriptedDialogs.

#include "shell/Application.h"
#include "model/Configuration.h"
#include "support/ExceptionText.h"
#include "serial/FakeSerialLine.h"
#include "shell/MainForm.h"
#include "shell/MainFormPrivate.h"
#include "l10n/Resources.h"
#include "shell/ScriptedDialogs.h"
#include "support/SimulatorProcess.h"
#include "shell/StatusPanel.h"
#include "shell/TestForms.h"
#include "model/TextTools.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLockFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sys/stat.h>
#include <memory>

namespace {

// findChild searches all descendants by object name, so a submenu nested in the menu bar is found.
// It returns null if no menu has that name.
QMenu *FindMenu(TMainForm &AForm, const char *AName)
{
    return AForm.findChild<QMenu *>(QLatin1String(AName));
}

// A failing QVERIFY here returns only from this helper. The failure is still recorded against the
// running test function.
void WriteFile(const QString &AFileName, const QByteArray &AContent)
{
    QFile File(AFileName);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(AContent);
}

// A missing or unreadable file gives an empty array, so callers that check contains() simply get
// false.
QByteArray ReadFile(const QString &AFileName)
{
    QFile File(AFileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace

// Registered so that messageBoxes_data can keep, in a data column, the call that opens each
// message box.
Q_DECLARE_METATYPE(std::function<void()>)

class TMainFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TConfigurationModule> FModule;
    // The scripted dialogs answer questions and file dialogs from the lists the tests fill, and
    // record what was asked. newVersionOffersWebsite shows that queued answers are used in order.
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TMainForm> FForm;
    // One temporary directory serves every test function of this object. Files such as work.trs
    // therefore persist between functions and get overwritten.
    QTemporaryDir FDir;

    QString FilePath(const QString &AName) const { return FDir.filePath(AName); }

    // A work file with the given extra lines over the creation defaults.
    QString WorkFile(const QString &AName, const QStringList &ALines = {})
    {
        // The extra lines come before the lines of a freshly created configuration. The copy is
        // saved from a separate TConfiguration, so the global Configuration and its file name stay
        // as they are.
        const QString Name = FilePath(AName);
        TConfiguration Other;
        Other.SetValue(ALines + Other.GetValue(false));
        Other.SaveCopyToFile(Name);
        return Name;
    }

    // The main window with every window kind's test factory.
    void RegisterTestForms()
    {
        // Each factory reads its window's left and top from the global Configuration when the
        // window is created. A place set in the options before opening is therefore the one used,
        // as cascadeAndFirstPlacement relies on.
        FForm->SetChildFormFactory(cfConfiguration, [](TShellContext &AContext) {
            return new TPlainForm(AContext, cfConfiguration, Configuration->ConfigurationFormLeft,
                                  Configuration->ConfigurationFormTop);
        });
        FForm->SetChildFormFactory(cfOutputCalibration, [](TShellContext &AContext) {
            return new TTestCalibrationForm(AContext, cfOutputCalibration, Configuration->OutputCalibrationFormLeft,
                                            Configuration->OutputCalibrationFormTop);
        });
        FForm->SetChildFormFactory(cfOptions, [](TShellContext &AContext) {
            return new TPlainForm(AContext, cfOptions, Configuration->OptionsFormLeft, Configuration->OptionsFormTop);
        });
        FForm->SetChildFormFactory(cfMonitor, [](TShellContext &AContext) {
            return new TTestMonitorForm(AContext, cfMonitor, Configuration->MonitorFormLeft, Configuration->MonitorFormTop);
        });
        FForm->SetChildFormFactory(cfHelp, [](TShellContext &AContext) {
            return new TPlainForm(AContext, cfHelp, Configuration->HelpFormLeft, Configuration->HelpFormTop);
        });
    }

    // Starts the window as the program does: shown, start-up work done.
    void Start()
    {
        // Waiting until the window is exposed lets start-up work that runs after showing, such as
        // loading the remembered file, take place.
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }

private slots:
    // English is selected and the remembered work file is forgotten before the main window exists,
    // so its start-up loads nothing. Version checking and the modified flag are reset after
    // construction, so each test starts unmodified and without a version check unless it enables
    // one.
    void init()
    {
        QVERIFY(FDir.isValid());
        SelectLanguage(QStringLiteral("english"));
        FModule = std::make_unique<TConfigurationModule>();
        FDialogs = std::make_unique<TScriptedDialogs>();
        RememberWorkFile(QString());
        FForm = std::make_unique<TMainForm>();
        Configuration->CheckNewerVersionEnabled->ClearValue();
        Configuration->SetModified(false);
    }

    // The main window goes first, while the dialogs and the configuration module it uses still
    // exist.
    void cleanup()
    {
        FForm.reset();
        FDialogs.reset();
        FModule.reset();
    }

    void commandList()
    {
        // FindDirectChildrenOnly keeps only actions owned by the main window itself. The name
        // filter below then drops unnamed actions.
        const QList<QAction *> All = FForm->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
        QStringList Names;
        for (QAction *Action : All)
            if (!Action->objectName().isEmpty())
                Names.append(Action->objectName());
        // 36 named commands, of which 10 are Communication, 5 File and 8 Windows.
        QCOMPARE(Names.size(), 36);
        QCOMPARE(FForm->Actions(QStringLiteral("Communication")).size(), 10);
        QCOMPARE(FForm->Actions(QStringLiteral("File")).size(), 5);
        QCOMPARE(FForm->Actions(QStringLiteral("Windows")).size(), 8);
        QCOMPARE(FForm->Command(ciSaveToFile)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(FForm->Command(ciPV)->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        QCOMPARE(FForm->Command(ciApplicationExit)->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
        QCOMPARE(FForm->Command(ciFormExit)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
        // Comparing reads without queueing: not a Communication command, and
        // its shortcut is no other command's.
        QCOMPARE(FForm->Actions(QStringLiteral("Configuration")),
                 (QList<QAction *>{FForm->Command(ciCompareWithTransmitter), FForm->Command(ciCompareWithFile),
                                   FForm->Command(ciConfigurationFormUpdate)}));
        QVERIFY(!FForm->Command(ciCompareWithTransmitter)->isCheckable());
        QCOMPARE(FForm->Command(ciCompareWithTransmitter)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
        // The loop proves that no other direct action uses the compare command's shortcut.
        for (QAction *Action : All)
            QVERIFY2(Action == FForm->Command(ciCompareWithTransmitter)
                         || Action->shortcut() != FForm->Command(ciCompareWithTransmitter)->shortcut(),
                     qPrintable(Action->objectName()));
        // Manual (burst) mode is in the Configuration menu, in keyboard reach.
        QVERIFY(FForm->Command(ciOutputBurstMode)->associatedObjects().size() > 1);
        // Find Transmitter: the main window's, in the Configuration menu, on the
        // tool bar with its button.
        QCOMPARE(FForm->Command(ciFindTransmitter)->associatedObjects().size(), 4);
        // Reading the calibration and calibrating start disabled; childFormProtocol shows the
        // calibration window enabling them.
        QVERIFY(!FForm->Command(ciLoadOutputCalibrationFromTransmitter)->isEnabled());
        QVERIFY(!FForm->Command(ciOutputCalibrate)->isEnabled());
        for (QAction *Action : FForm->Actions(QStringLiteral("Communication")))
            QVERIFY2(Action->isCheckable(), qPrintable(Action->objectName()));
        // The texts, tips and icons are checked only after start-up, once the resources are
        // applied.
        Start();
        // Every command the user can reach has its text, tool tip and picture.
        for (QAction *Action : FForm->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The SaveAnalogOutput commands have no user-visible text, so they are skipped along
            // with unnamed actions.
            if (Action->objectName().startsWith(QLatin1String("SaveAnalogOutput")) || Action->objectName().isEmpty())
                continue;
            QVERIFY2(!Action->text().isEmpty(), qPrintable(Action->objectName()));
            QVERIFY2(!Action->toolTip().isEmpty(), qPrintable(Action->objectName()));
            QVERIFY2(!Action->icon().isNull(), qPrintable(Action->objectName()));
        }
        // A hint's long part goes to the status bar, its short part is the tip.
        QCOMPARE(FForm->Command(ciAutoMode)->toolTip(), QStringLiteral("Switch to auto mode"));
        QCOMPARE(FForm->Command(ciAutoMode)->statusTip(),
                 QStringLiteral("Auto mode - Transmitter output depends on the input"));
    }

    // Each row switches three options independently. Manual mode drives the enabling of three
    // commands, while calibration and fine adjustment drive the visibility of one command each.
    void enablingFollowsOptions_data()
    {
        QTest::addColumn<bool>("manualMode");
        QTest::addColumn<bool>("calibration");
        QTest::addColumn<bool>("fineAdjustment");
        QTest::newRow("all on") << true << true << true;
        QTest::newRow("manual mode off") << false << true << false;
        QTest::newRow("calibration and fine adjustment off") << true << false << false;
        QTest::newRow("only fine adjustment") << false << false << true;
    }

    void enablingFollowsOptions()
    {
        QFETCH(bool, manualMode);
        QFETCH(bool, calibration);
        QFETCH(bool, fineAdjustment);
        RegisterTestForms();
        Start();
        // Manual mode is switched on before the row's settings, so the calibration window can be
        // opened whatever the row later does to the option.
        Configuration->ManualModeEnabled->SetYes();
        FForm->Command(ciOutputCalibrationForm)->trigger();
        auto *CalibrationForm = static_cast<TTestCalibrationForm *>(FForm->OutputCalibrationForm());
        QVERIFY(CalibrationForm);
        // fsNormal is the state in which the output can be set. The manual-mode branch below turns
        // it back to fsInitial to show the command disabling.
        CalibrationForm->SetState(fsNormal);

        // Turning an option off clears its value instead of setting it to no.
        const auto Switch = [](TStringParameter *AParameter, bool AOn) {
            if (AOn)
                AParameter->SetYes();
            else
                AParameter->ClearValue();
        };
        Switch(Configuration->ManualModeEnabled, manualMode);
        Switch(Configuration->CalibrationEnabled, calibration);
        Switch(Configuration->FineAdjustmentEnabled, fineAdjustment);
        // The options are changed directly, so UpdateContent is called to apply the new enabling
        // and visibility.
        FForm->UpdateContent();
        QCOMPARE(FForm->Command(ciAutoMode)->isEnabled(), manualMode);
        QCOMPARE(FForm->Command(ciOutputSet)->isEnabled(), manualMode);
        QCOMPARE(FForm->Command(ciOutputCalibrationForm)->isEnabled(), manualMode);
        // Calibrate and reading the calibration are shown or hidden, not enabled or disabled, by
        // their options.
        QCOMPARE(FForm->Command(ciOutputCalibrate)->isVisible(), calibration);
        QCOMPARE(FForm->Command(ciLoadOutputCalibrationFromTransmitter)->isVisible(), fineAdjustment);
        if (manualMode) {
            // Without a usable calibration range the output cannot be set,
            // also after a refresh of the main window.
            CalibrationForm->SetState(fsInitial);
            FForm->UpdateContent();
            QVERIFY(!FForm->Command(ciOutputSet)->isEnabled());
        }
        // Without manual mode the calibration window closes.
        QTRY_COMPARE(FForm->OutputCalibrationForm() != nullptr, manualMode);
    }

    void portMenuListsPortsWithCurrentChecked()
    {
        // The simulator provides a port named COM7. The test fails early if its executable could
        // not be found.
        TSimulatorProcess Simulator({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--as"),
                                     QStringLiteral("COM7")});
        QVERIFY(!Simulator.Path().isEmpty());
        Start();
        QMenu *Configuration_ = FindMenu(*FForm, "ConfigurationComMenu");
        QVERIFY(Configuration_);
        // The parent Configuration menu is found through the submenu's menu action. Emitting its
        // aboutToShow refills the port submenu, as opening the menu would.
        QMenu *ConfigurationMenu = qobject_cast<QMenu *>(Configuration_->menuAction()->associatedObjects().value(0));
        QVERIFY(ConfigurationMenu);

        const auto PortItem = [&]() -> QAction * {
            for (QAction *Item : Configuration_->actions())
                if (Item->text().contains(QLatin1String("COM7")))
                    return Item;
            return nullptr;
        };
        // With no port chosen, the COM7 item must appear unchecked.
        Configuration->ComPort->ClearValue();
        emit ConfigurationMenu->aboutToShow();
        QAction *Item = PortItem();
        QVERIFY(Item);
        QVERIFY(!Item->isChecked());

        // Choosing the item sets the configured port and updates the port panel in the status bar
        // right away.
        Item->trigger();
        QCOMPARE(Configuration->ComPort->Value(), QStringLiteral("COM7"));
        QCOMPARE(FForm->statusBar()->findChild<QLabel *>(QStringLiteral("PortPanel"))->text(), QStringLiteral("COM7"));
        emit ConfigurationMenu->aboutToShow();
        QVERIFY(PortItem() && PortItem()->isChecked());

        // While an operation holds the port open, the port cannot be changed.
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        // The spy counts lock changes: one when the port opens and one when it disconnects, giving
        // 2.
        QSignalSpy Lock(FForm.get(), &TMainForm::ComPortLockChanged);
        FForm->OpenComPort();
        QVERIFY(FForm->ComPort()->Connected());
        QVERIFY(FForm->ComPortLocked());
        QVERIFY(!Configuration_->menuAction()->isEnabled());
        // Nor would probing the ports leave the program's own exchange alone.
        QVERIFY(!FForm->Command(ciFindTransmitter)->isEnabled());
        // Disconnecting releases the lock, which re-enables the port menu and the find command.
        FForm->ComPort()->SetConnected(false);
        QVERIFY(!FForm->ComPortLocked());
        QVERIFY(Configuration_->menuAction()->isEnabled());
        QVERIFY(FForm->Command(ciFindTransmitter)->isEnabled());
        QCOMPARE(Lock.size(), 2);
    }

    // Each row is a port and speed combination that OpenComPort refuses, with the start of the
    // message it raises.
    void openComPortRefusals_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baudRate");
        QTest::addColumn<QString>("message");
        QTest::newRow("no port") << QString() << QStringLiteral("9600 bps")
                                 << QStringLiteral("No communication port have been selected. Select one, please!");
        QTest::newRow("bad speed") << QStringLiteral("COM3") << QStringLiteral("4800 bps")
                                   << QStringLiteral("Invalid Communication Baud Rate");
        // A new work file has no speed: the message says where to choose one.
        QTest::newRow("no speed") << QStringLiteral("COM3") << QString()
                                  << QStringLiteral("Invalid Communication Baud Rate\r\n\r\n"
                                                    "Set it in Windows > Options, Baud Rate.");
        QTest::newRow("port absent") << QStringLiteral("COM99") << QStringLiteral("1200 bps")
                                     << QStringLiteral("COM99 cannot be opened");
    }

    void openComPortRefusals()
    {
        QFETCH(QString, port);
        QFETCH(QString, baudRate);
        QFETCH(QString, message);
        Start();
        if (port.isEmpty())
            Configuration->ComPort->ClearValue();
        else
            Configuration->ComPort->SetValue(port);
        if (baudRate.isEmpty())
            Configuration->BaudRate->ClearValue();
        else
            Configuration->BaudRate->SetValue(baudRate);
        // ExceptionText runs the call and gives back the text of what it raised. The check uses
        // startsWith because the message may carry more after the expected part.
        const QString Error = ExceptionText([&] { FForm->OpenComPort(); });
        QVERIFY2(Error.startsWith(message), qPrintable(Error));
        // A refusal leaves the port neither connected nor locked.
        QVERIFY(!FForm->ComPort()->Connected());
        QVERIFY(!FForm->ComPortLocked());
    }

    void caption_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no file") << QString() << QStringLiteral("Velmor");
        QTest::newRow("plain") << QStringLiteral("plant7.trs") << QStringLiteral("Velmor - plant7");
        // "a.b.trs" gives "a.b": only the last extension is dropped from the caption.
        QTest::newRow("only the last extension dropped") << QStringLiteral("a.b.trs") << QStringLiteral("Velmor - a.b");
    }

    void caption()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, caption);
        Start();
        // Saving to a file gives the configuration that file name, which the caption then shows.
        // New File goes back to the bare program name.
        if (!fileName.isEmpty())
            Configuration->SaveToFile(FilePath(fileName));
        QCOMPARE(FForm->windowTitle(), caption);
        FForm->Command(ciNewFile)->trigger();
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Velmor"));
    }

    // Markup is recognised only at the very start of the text, and only for navy and red. Green,
    // plain text and markup later in the text are shown unchanged, with no colour, given as an
    // invalid QColor.
    void statusMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("color");
        QTest::newRow("navy") << QStringLiteral("<color>navy</color>Reading") << QStringLiteral("Reading")
                              << QColor(0, 0, 128);
        QTest::newRow("red") << QStringLiteral("<color>red</color>Done") << QStringLiteral("Done") << QColor(255, 0, 0);
        QTest::newRow("green is not markup") << QStringLiteral("<color>green</color>Done")
                                             << QStringLiteral("<color>green</color>Done") << QColor();
        QTest::newRow("plain") << QStringLiteral("Ready") << QStringLiteral("Ready") << QColor();
        QTest::newRow("markup later in the text") << QStringLiteral("x<color>red</color>")
                                                  << QStringLiteral("x<color>red</color>") << QColor();
    }

    void statusMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QColor, color);
        const TStatusText Status = ParseStatusText(text);
        QCOMPARE(Status.Text, shown);
        // value_or maps a missing colour to an invalid QColor, the value the rows without markup
        // expect.
        QCOMPARE(Status.Color.value_or(QColor()), color);

        // Drawn in that colour, with the progress bar after the text.
        Start();
        // StatusText returns the text as set, markup included; the panel shows the parsed text.
        FForm->SetStatusText(text);
        QCOMPARE(FForm->StatusText(), text);
        auto *Panel = FForm->statusBar()->findChild<TStatusPanel *>();
        QVERIFY(Panel);
        // The grabbed panel is scanned pixel by pixel for the exact colour, which shows the text
        // was drawn in it.
        const QImage Image = Panel->grab().toImage();
        if (color.isValid()) {
            bool Found = false;
            for (int y = 0; y < Image.height() && !Found; ++y)
                for (int x = 0; x < Image.width() && !Found; ++x)
                    Found = QColor(Image.pixel(x, y)) == color;
            QVERIFY(Found);
        }
        QProgressBar *Bar = FForm->ProgressBar();
        // The progress bar starts at least 10 pixels past the width of the shown text and ends
        // inside the panel.
        const int TextWidth = Panel->fontMetrics().horizontalAdvance(shown);
        QVERIFY(Bar->geometry().left() >= TextWidth + 10);
        QVERIFY(Bar->geometry().right() < Panel->width());
    }

    void statusTipsShowWhileIdle()
    {
        Start();
        QStatusTipEvent Tip(QStringLiteral("Open file and read configuration"));
        QCoreApplication::sendEvent(FForm.get(), &Tip);
        QCOMPARE(FForm->StatusText(), QStringLiteral("Open file and read configuration"));
    }

    void statusTipsWaitWhileOperationRuns()
    {
        Start();
        TFakeSerialLine Line;
        // The fake line stands in for the serial port. Suppressing the load confirmation lets the
        // read start without a question.
        FForm->SetComPort(&Line);
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
        // A read from a transmitter that does not answer yet.
        FForm->Command(ciLoadFromTransmitter)->trigger();
        QVERIFY(Line.Connected());
        const QString Progress = FForm->StatusText();
        // While the read waits for an answer, the status text is the navy progress message, and a
        // hint sent during it leaves that text in place.
        QVERIFY(Progress.startsWith(QLatin1String("<color>navy</color>")));
        QStatusTipEvent Tip(QStringLiteral("Open file and read configuration"));
        QCoreApplication::sendEvent(FForm.get(), &Tip);
        QCOMPARE(FForm->StatusText(), Progress);
        // The main window keeps a pointer to the local Line, so it is destroyed here, before Line
        // goes out of scope, and not in cleanup.
        FForm.reset();
    }

    void startUpLoadsRememberedFile()
    {
        // The remembered file sets the Bulgarian language, so the applied texts show that start-up
        // loaded it.
        const QString Name = WorkFile(QStringLiteral("remembered.trs"), {QStringLiteral("Language = bulgarian")});
        RememberWorkFile(Name);
        Start();
        QCOMPARE(Configuration->FileName(), Name);
        QVERIFY(FDialogs->Errors.isEmpty());
        // The file's language is applied.
        QCOMPARE(FForm->Command(ciNewFile)->text(), QStringLiteral("Нов файл"));
        // The end remembers the file only with KeepWorkFile.
        Configuration->KeepWorkFile->SetYes();
        // Clearing the modified flag lets the window close without a question. KeepWorkFile makes
        // the end keep remembering the file.
        Configuration->SetModified(false);
        FForm.reset();
        QCOMPARE(RememberedWorkFile(), Name);
    }

    // A work file naming a port this computer lacks: the port is cleared and
    // the technician told which one, in the file's language.
    void missingPortIsReported()
    {
        const QString Name = WorkFile(QStringLiteral("elsewhere.trs"),
                                      {QStringLiteral("Language = bulgarian"),
                                       QStringLiteral("Communication Port = COM250")});
        RememberWorkFile(Name);
        Start();
        // The absent port is cleared from the configuration instead of being kept.
        QVERIFY(!Configuration->ComPort->IsSetValue());
        // The notice string is the Bulgarian one, because the language of the file is applied
        // before the notice is formed.
        QVERIFY(MainForm_PortMissingStr.contains(QStringLiteral("порт")));
        QCOMPARE(FForm->StatusText(),
                 QStringLiteral("<color>red</color>") + FormatText(MainForm_PortMissingStr, {QStringLiteral("COM250")}));
        QVERIFY(FForm->StatusText().contains(QStringLiteral("COM250")));
        // A hint under the mouse shows for a while; the notice comes back
        // until a port is chosen.
        const QString Notice = FForm->StatusText();
        QStatusTipEvent Tip(QStringLiteral("Open file and read configuration"));
        QCoreApplication::sendEvent(FForm.get(), &Tip);
        QCOMPARE(FForm->StatusText(), Tip.tip());
        // An empty hint restores the notice while the port is still unset. Once a port is chosen,
        // an empty hint leaves the status text empty.
        QStatusTipEvent NoTip{QString()};
        QCoreApplication::sendEvent(FForm.get(), &NoTip);
        QCOMPARE(FForm->StatusText(), Notice);
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        QCoreApplication::sendEvent(FForm.get(), &NoTip);
        QCOMPARE(FForm->StatusText(), QString());
    }

    void secondCopyDoesNotLoad()
    {
        const QString Name = WorkFile(QStringLiteral("remembered.trs"));
        RememberWorkFile(Name);
        // The test takes the instance lock itself, as a first copy of the program would.
        // tryLock(0) does not wait.
        QLockFile FirstCopy(InstanceLockFileName());
        QVERIFY(FirstCopy.tryLock(0));
        Start();
        // Without the lock the start-up loads nothing, and the language stays English.
        QVERIFY(Configuration->FileName().isEmpty());
        QCOMPARE(FForm->Command(ciNewFile)->text(), QStringLiteral("New File"));
        // Nor does its end replace the first copy's remembered file.
        Configuration->KeepWorkFile->SetYes();
        Configuration->SetModified(false);
        FForm.reset();
        QCOMPARE(RememberedWorkFile(), Name);
    }

    void staleLockIsTakenOver()
    {
        const QString Name = WorkFile(QStringLiteral("remembered.trs"));
        RememberWorkFile(Name);
        // A lock of a copy that is no longer running.
        WriteFile(InstanceLockFileName(), "999999999\nvelmor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        Start();
        QCOMPARE(Configuration->FileName(), Name);
    }

    // A missing file is reported as information, while a broken file and a file that is not a work
    // file are reported as errors.
    void startUpErrorsLeaveAWorkingProgram_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("error");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("broken file") << QByteArray("Output Type = nonsense\r\n") << true;
        QTest::newRow("not a work file") << QByteArray("\x89PNG\r\n\x1a\n\x01\x02", 10) << true;
    }

    void startUpErrorsLeaveAWorkingProgram()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, error);
        const QString Name = FilePath(QStringLiteral("bad.trs"));
        // An empty content row writes no file, which gives the missing-file case.
        if (!content.isEmpty())
            WriteFile(Name, content);
        RememberWorkFile(Name);
        Start();
        // The messages come once the window is shown.
        QTRY_COMPARE(FDialogs->Errors.size() + FDialogs->Informations.size(), 1);
        QCOMPARE(FDialogs->Errors.size(), error ? 1 : 0);
        // A vanished file is reported as such, not as an error.
        QCOMPARE(FDialogs->Informations.size(), error ? 0 : 1);
        if (!error)
            QVERIFY(FDialogs->Informations.first().contains(Name));
        QVERIFY(Configuration->FileName().isEmpty());
        // The language is applied all the same and the commands work.
        QCOMPARE(FForm->Command(ciNewFile)->text(), QStringLiteral("New File"));
        // The scripted Save As dialog answers with this name, so the command works after the
        // failed start.
        FDialogs->Files = {FilePath(QStringLiteral("saved.trs"))};
        FForm->Command(ciSaveAs)->trigger();
        QVERIFY(QFile::exists(FilePath(QStringLiteral("saved.trs"))));
    }

    void commandLineFileWinsOverRemembered()
    {
        RememberWorkFile(WorkFile(QStringLiteral("remembered.trs")));
        const QString Named = WorkFile(QStringLiteral("named.trs"));
        // The start file has to be set before Start; it then replaces the remembered file.
        FForm->SetStartFile(Named);
        Start();
        QCOMPARE(Configuration->FileName(), Named);
    }

    // "velmor fifo.trs": a named pipe would block the start, before any
    // window, while this copy holds the instance lock.
    void commandLinePipeIsRefused()
    {
        const QString Pipe = FilePath(QStringLiteral("pipe.trs"));
        // mkfifo must succeed with mode 0600, or the case cannot be set up.
        QCOMPARE(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
        FForm->SetStartFile(Pipe);
        Start();
        // The start refuses the pipe with one error, and no work file is set.
        QTRY_COMPARE(FDialogs->Errors.size(), 1);
        QVERIFY2(FDialogs->Errors.first().contains(QStringLiteral("not an ordinary file")),
                 qPrintable(FDialogs->Errors.first()));
        QVERIFY(Configuration->FileName().isEmpty());
    }

    // CheckModified in each of its branches. "saved" names where the change
    // ended up: the work file, a file chosen in Save As, or nowhere.
    void checkModified_data()
    {
        // Column meanings: state is the reason passed to CheckModified; option is the confirmation
        // option switched on; answer is the scripted reply, where -1 means none; saveAs is the
        // name the Save As dialog returns; asked tells whether the question appears; result is
        // what CheckModified returns; saved names the file that received the change.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("saved");
        const int None = -1;
        QTest::newRow("unmodified") << int(cmsExit) << false << true << QString() << None << QString() << false
                                    << true << QString();
        QTest::newRow("open suppressed") << int(cmsFileChange) << true << true
                                         << QStringLiteral("SuppressFileLoadChangeConfirmation") << None << QString()
                                         << false << true << QString();
        QTest::newRow("read suppressed") << int(cmsLoadFromTransmitter) << true << true
                                         << QStringLiteral("SuppressTransmitterLoadChangeConfirmation") << None
                                         << QString() << false << true << QString();
        // The option that suppresses the question for opening a file does not suppress it for
        // reading from the transmitter. The question is asked, No is answered, the result is true
        // and nothing is saved.
        QTest::newRow("read not suppressed by the open option")
            << int(cmsLoadFromTransmitter) << true << true << QStringLiteral("SuppressFileLoadChangeConfirmation")
            << int(TShellDialogs::daNo) << QString() << true << true << QString();
        QTest::newRow("exit keeps changes") << int(cmsExit) << true << true << QStringLiteral("KeepChanges") << None
                                            << QString() << false << true << QStringLiteral("work");
        // KeepChanges saves silently only when there is a work file. Without one, the question is
        // asked.
        QTest::newRow("exit keeps changes, no file asks")
            << int(cmsExit) << true << false << QStringLiteral("KeepChanges") << int(TShellDialogs::daNo) << QString()
            << true << true << QString();
        QTest::newRow("cancel") << int(cmsFileChange) << true << true << QString() << int(TShellDialogs::daCancel)
                                << QString() << true << false << QString();
        QTest::newRow("no") << int(cmsExit) << true << true << QString() << int(TShellDialogs::daNo) << QString()
                            << true << true << QString();
        QTest::newRow("yes saves the work file") << int(cmsFileChange) << true << true << QString()
                                                 << int(TShellDialogs::daYes) << QString() << true << true
                                                 << QStringLiteral("work");
        QTest::newRow("yes without file, saved as") << int(cmsExit) << true << false << QString()
                                                    << int(TShellDialogs::daYes) << QStringLiteral("new.trs") << true
                                                    << true << QStringLiteral("new.trs");
        // Yes without a work file leads to Save As. Cancelling it, with an empty name, makes
        // CheckModified return false.
        QTest::newRow("yes without file, save as cancelled")
            << int(cmsLoadFromTransmitter) << true << false << QString() << int(TShellDialogs::daYes) << QString()
            << true << false << QString();
    }

    void checkModified()
    {
        QFETCH(int, state);
        QFETCH(bool, modified);
        QFETCH(bool, hasFile);
        QFETCH(QString, option);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, asked);
        QFETCH(bool, result);
        QFETCH(QString, saved);
        Start();
        const QString Work = FilePath(QStringLiteral("work.trs"));
        // The window's placement is part of the work file.
        FForm->Grab();
        if (hasFile)
            Configuration->SaveToFile(Work);
        const QMap<QString, TStringParameter *> Options = {
            {QStringLiteral("SuppressFileLoadChangeConfirmation"), Configuration->SuppressFileLoadChangeConfirmation},
            {QStringLiteral("SuppressTransmitterLoadChangeConfirmation"),
             Configuration->SuppressTransmitterLoadChangeConfirmation},
            {QStringLiteral("KeepChanges"), Configuration->KeepChanges}};
        // All three options are cleared before the row's own option is set, so options left by
        // earlier rows have no effect.
        for (TStringParameter *Option : Options)
            Option->ClearValue();
        if (!option.isEmpty())
            Options.value(option)->SetYes();
        // The flag is cleared after the option changes, so only the InputCorrection value of 1.25
        // counts as a change. The checks below look for "= 1.25" in the files.
        Configuration->SetModified(false);
        if (modified)
            Configuration->InputCorrection->SetValue(QStringLiteral("1.25"));
        if (answer >= 0)
            FDialogs->Answers = {TShellDialogs::TAnswer(answer)};
        // The file list always has one entry. An empty name stands for a cancelled Save As.
        FDialogs->Files = {saveAs.isEmpty() ? QString() : FilePath(saveAs)};

        QCOMPARE(FForm->CheckModified(TCheckModifiedState(state)), result);
        QCOMPARE(FDialogs->Questions.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(FDialogs->Questions.first(), MainForm_ConfigurationModified);
        const bool InWork = hasFile && ReadFile(Work).contains("= 1.25");
        QCOMPARE(InWork, saved == QLatin1String("work"));
        if (!saveAs.isEmpty())
            QCOMPARE(ReadFile(FilePath(saveAs)).contains("= 1.25"), saved == saveAs);
        // The configuration stays modified only if it was changed and the change was saved
        // nowhere.
        QCOMPARE(Configuration->Modified(), modified && saved.isEmpty());
    }

    void checkModifiedGrabFailure()
    {
        RegisterTestForms();
        Start();
        FForm->Command(ciConfigurationForm)->trigger();
        // The open configuration window's grab now raises, and CheckModified grabs the windows.
        static_cast<TPlainForm *>(FForm->ConfigurationForm())->FailingGrab = true;
        // The end is not blocked; other reasons report the error.
        QVERIFY(FForm->CheckModified(cmsExit));
        QCOMPARE(ExceptionText([&] { FForm->CheckModified(cmsFileChange); }), QStringLiteral("grab failed"));
        // After the failure, the grabbing flag is cleared and the configuration is back in its
        // normal state.
        QVERIFY(!FForm->Grabbing());
        QCOMPARE(Configuration->State(), csNormal);
    }

    void closeAsksAndCancelKeepsProgram()
    {
        Start();
        Configuration->InputCorrection->SetValue(QStringLiteral("2"));
        FDialogs->Answers = {TShellDialogs::daCancel};
        // close() returns false when Cancel is answered and the window stays visible. No then lets
        // it close without saving.
        QVERIFY(!FForm->close());
        QVERIFY(FForm->isVisible());
        FDialogs->Answers = {TShellDialogs::daNo};
        QVERIFY(FForm->close());
    }

    void closeWithFailingSaveKeepsProgram()
    {
        Start();
        const QString Folder = FilePath(QStringLiteral("vanishing"));
        QVERIFY(QDir().mkpath(Folder));
        // The work file lies in a folder that is removed next, so saving it on Yes fails.
        Configuration->SaveToFile(Folder + QStringLiteral("/work.trs"));
        Configuration->InputCorrection->SetValue(QStringLiteral("2"));
        // The work file's folder vanished: the save fails.
        QVERIFY(QDir(Folder).removeRecursively());
        FDialogs->Answers = {TShellDialogs::daYes};
        // The failed save refuses the close, reports one error and leaves the configuration
        // modified.
        QVERIFY(!FForm->close());
        QCOMPARE(FDialogs->Errors.size(), 1);
        QVERIFY(Configuration->Modified());
    }

    void newThenSaveAsksForName()
    {
        Start();
        Configuration->SaveToFile(FilePath(QStringLiteral("work.trs")));
        FForm->Command(ciNewFile)->trigger();
        QVERIFY(Configuration->FileName().isEmpty());
        // After New File there is no file name, so Save opens a Save As dialog proposing
        // conf_ini.trs.
        FForm->Command(ciSaveToFile)->trigger();
        QCOMPARE(FDialogs->FileDialogs.size(), 1);
        const TScriptedDialogs::TFileDialog &Dialog = FDialogs->FileDialogs.first();
        QVERIFY(Dialog.Save);
        QCOMPARE(Dialog.Title, QStringLiteral("Save as Configuration File"));
        QCOMPARE(Dialog.Filter, QStringLiteral("Transmitter (*.trs)"));
        QCOMPARE(Dialog.ProposedName, QStringLiteral("conf_ini.trs"));
    }

    void openAsksFirstAndCancelShowsNoDialog()
    {
        Start();
        Configuration->InputCorrection->SetValue(QStringLiteral("3"));
        // Cancel at the unsaved-changes question stops Open before its file dialog.
        FDialogs->Answers = {TShellDialogs::daCancel};
        FForm->Command(ciOpenFile)->trigger();
        QCOMPARE(FDialogs->Questions.size(), 1);
        QVERIFY(FDialogs->FileDialogs.isEmpty());
    }

    void openLoadsFromWorkFolderAndAppliesLanguage()
    {
        Start();
        const QString Name = WorkFile(QStringLiteral("other.trs"), {QStringLiteral("Language = bulgarian")});
        // The file dialog opens in the configured work folder.
        Configuration->WorkFolder->SetValue(FDir.path());
        // Grabbing and clearing the flag keeps Open from asking about unsaved changes.
        FForm->Grab();
        Configuration->SetModified(false);
        FDialogs->Files = {Name};
        FForm->Command(ciOpenFile)->trigger();
        QCOMPARE(FDialogs->FileDialogs.size(), 1);
        QCOMPARE(FDialogs->FileDialogs.first().Folder, FDir.path());
        QCOMPARE(FDialogs->FileDialogs.first().Title, QStringLiteral("Open Configuration File"));
        QCOMPARE(Configuration->FileName(), Name);
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Velmor - other"));
        QCOMPARE(FForm->Command(ciNewFile)->text(), QStringLiteral("Нов файл"));
    }

    // A file that does not load keeps the configuration and its work file,
    // so the next Save writes the work file, never the file refused.
    void openBrokenFileReportsAndKeepsConfiguration_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad value") << QByteArray("Output Type = nonsense\r\n")
                                   << QStringLiteral("nonsense is out of range for parameter Output Type");
        QTest::newRow("not a work file") << QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10)
                                         << QStringLiteral("is not a work file");
    }

    // The file name is work.trs before the failed open. Afterwards the name and the English texts
    // are unchanged, and a later Save writes work.trs while the refused file keeps its bytes.
    void openBrokenFileReportsAndKeepsConfiguration()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Start();
        Configuration->SaveToFile(FilePath(QStringLiteral("work.trs")));
        const QString Broken = FilePath(QStringLiteral("broken.trs"));
        WriteFile(Broken, content);
        FForm->Grab();
        Configuration->SetModified(false);
        FDialogs->Files = {Broken};
        const QString Text = ExceptionText([&] { FForm->Command(ciOpenFile)->trigger(); });
        QVERIFY2(Text.contains(message), qPrintable(Text));
        QCOMPARE(Configuration->FileName(), FilePath(QStringLiteral("work.trs")));
        QCOMPARE(FForm->Command(ciNewFile)->text(), QStringLiteral("New File"));
        Configuration->InputCorrection->SetValue(QStringLiteral("3"));
        FForm->Command(ciSaveToFile)->trigger();
        QFile Refused(Broken);
        QVERIFY(Refused.open(QIODevice::ReadOnly));
        QCOMPARE(Refused.readAll(), content);
    }

    // Save Copy writes the copy but keeps work.trs as the file name and in the caption.
    void saveCopyKeepsWorkFile()
    {
        Start();
        const QString Work = FilePath(QStringLiteral("work.trs"));
        Configuration->SaveToFile(Work);
        FDialogs->Files = {FilePath(QStringLiteral("copy.trs"))};
        FForm->Command(ciSaveCopy)->trigger();
        QVERIFY(QFile::exists(FilePath(QStringLiteral("copy.trs"))));
        QCOMPARE(Configuration->FileName(), Work);
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Velmor - work"));
        // The next dialog starts where this one ended, proposing its name.
        FDialogs->Files.clear();
        FForm->Command(ciSaveAs)->trigger();
        QCOMPARE(FDialogs->FileDialogs.last().Folder, FDir.path());
        QCOMPARE(FDialogs->FileDialogs.last().ProposedName, QStringLiteral("copy.trs"));
    }

    void placementGrabbedAndRestored()
    {
        Start();
        // Grab records whether the window is maximized, so the window is shown normal before the
        // geometry is set.
        FForm->showNormal();
        FForm->setGeometry(40, 50, 600, 400);
        FForm->Grab();
        // A window that is not maximized leaves the maximized option unset, not set to no.
        QVERIFY(!Configuration->MainFormMaximized->IsSetValue());
        QCOMPARE(Configuration->MainFormLeft->Value(), QStringLiteral("40"));
        QCOMPARE(Configuration->MainFormWidth->Value(), QStringLiteral("600"));
        const QString Name = FilePath(QStringLiteral("placed.trs"));
        Configuration->SaveToFile(Name);

        FForm->setGeometry(10, 10, 300, 300);
        // Loading the saved file moves the window back from its changed geometry to the saved one.
        Configuration->LoadFromFile(Name);
        QCOMPARE(FForm->geometry(), QRect(40, 50, 600, 400));

        FForm->showMaximized();
        FForm->Grab();
        QVERIFY(Configuration->MainFormMaximized->IsSetYes());
        // Grabbing a maximized window keeps the normal left of 40. Loading a file saved that way
        // maximizes the window again.
        QCOMPARE(Configuration->MainFormLeft->Value(), QStringLiteral("40"));
        Configuration->SaveToFile(Name);
        FForm->showNormal();
        Configuration->LoadFromFile(Name);
        QVERIFY(FForm->isMaximized());

        // Malformed values leave the window where it is.
        FForm->showNormal();
        FForm->setGeometry(20, 20, 500, 300);
        Configuration->MainFormMaximized->ClearValue();
        // A non-numeric left makes the load leave the window's geometry as it was.
        Configuration->MainFormLeft->SetValue(QStringLiteral("left"));
        Configuration->SaveToFile(Name);
        Configuration->LoadFromFile(Name);
        QCOMPARE(FForm->geometry(), QRect(20, 20, 500, 300));
    }

    // A work file without a placement (a new one) leaves the started window
    // maximized; a place beyond the screen's edges is brought onto it.
    void placementStaysOnScreen()
    {
        FForm->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        // A file without a placement leaves the window maximized.
        Configuration->LoadFromFile(WorkFile(QStringLiteral("new.trs")));
        QVERIFY(FForm->isMaximized());

        const QRect Available = FForm->screen()->availableGeometry();
        // The file asks for a negative position and a size larger than the available screen area.
        // The window is shown normal with its frame inside that area.
        Configuration->LoadFromFile(WorkFile(
            QStringLiteral("large.trs"),
            {QStringLiteral("MainForm Left = -20"), QStringLiteral("MainForm Top = -30"),
             QStringLiteral("MainForm Width = %1").arg(Available.width() + 200),
             QStringLiteral("MainForm Height = %1").arg(Available.height() + 100)}));
        QVERIFY(!FForm->isMaximized());
        QVERIFY2(Available.contains(FForm->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(
            FForm->frameGeometry().x()).arg(FForm->frameGeometry().y()).arg(FForm->frameGeometry().width()).arg(
            FForm->frameGeometry().height())));

        // Left at Available.right() - 100 with a width of 300 would run about 200 pixels past the
        // edge. The window moves back onto the screen, keeping its size and its top of 40.
        Configuration->LoadFromFile(WorkFile(
            QStringLiteral("right.trs"),
            {QStringLiteral("MainForm Left = %1").arg(Available.right() - 100), QStringLiteral("MainForm Top = 40"),
             QStringLiteral("MainForm Width = 300"), QStringLiteral("MainForm Height = 200")}));
        QCOMPARE(FForm->geometry().size(), QSize(300, 200));
        QCOMPARE(FForm->geometry().top(), 40);
        QVERIFY(Available.contains(FForm->frameGeometry()));
    }

    void childFormProtocol()
    {
        RegisterTestForms();
        Start();
        FForm->Command(ciConfigurationForm)->trigger();
        FForm->Command(ciMonitorForm)->trigger();
        TChildForm *ConfigurationForm = FForm->ConfigurationForm();
        QVERIFY(ConfigurationForm);
        // The window opened last is the active one.
        QCOMPARE(FForm->MdiArea()->activeSubWindow(), FForm->MonitorForm());
        // Opening again leaves one window, made active.
        FForm->Command(ciConfigurationForm)->trigger();
        QCOMPARE(FForm->ConfigurationForm(), ConfigurationForm);
        QCOMPARE(FForm->MdiArea()->subWindowList().size(), 2);
        QCOMPARE(FForm->MdiArea()->activeSubWindow(), ConfigurationForm);

        // Closing grabs the place and unregisters (that closing the monitor
        // stops polling is tested with the transmitter commands).
        ConfigurationForm->move(33, 44);
        ConfigurationForm->close();
        FForm->MonitorForm()->close();
        QTRY_VERIFY(!FForm->ConfigurationForm());
        QVERIFY(!FForm->MonitorForm());
        QCOMPARE(Configuration->ConfigurationFormLeft->Value(), QStringLiteral("33"));
        QCOMPARE(Configuration->ConfigurationFormTop->Value(), QStringLiteral("44"));
        // The open flags change only in the main window's grab.
        QVERIFY(!Configuration->ConfigurationFormOpen->IsSetValue());

        // The calibration window enables and disables its commands.
        Configuration->ManualModeEnabled->SetYes();
        Configuration->CalibrationEnabled->SetYes();
        Configuration->FineAdjustmentEnabled->SetYes();
        // The options are set directly, so UpdateContent applies them before the calibration
        // command is used.
        FForm->UpdateContent();
        QVERIFY(FForm->Command(ciOutputCalibrationForm)->isEnabled());
        FForm->Command(ciOutputCalibrationForm)->trigger();
        QVERIFY(FForm->OutputCalibrationForm());
        // An open calibration window enables reading the calibration. Closing it disables that
        // command and calibrating again.
        QVERIFY(FForm->Command(ciLoadOutputCalibrationFromTransmitter)->isEnabled());
        FForm->OutputCalibrationForm()->close();
        QTRY_VERIFY(!FForm->OutputCalibrationForm());
        QVERIFY(!FForm->Command(ciLoadOutputCalibrationFromTransmitter)->isEnabled());
        QVERIFY(!FForm->Command(ciOutputCalibrate)->isEnabled());

        // Refresh commands without their window say so.
        QCOMPARE(ExceptionText([&] { FForm->Command(ciConfigurationFormUpdate)->trigger(); }),
                 QStringLiteral("Configuration form is not existed."));
        QCOMPARE(ExceptionText([&] { FForm->Command(ciCalibrateFormUpdate)->trigger(); }),
                 QStringLiteral("Calibration form is not existed."));
        QCOMPARE(ExceptionText([&] { FForm->Command(ciHelpFormUpdate)->trigger(); }),
                 QStringLiteral("Help form is not existed."));
    }

    void windowCommands()
    {
        RegisterTestForms();
        Start();
        FForm->Command(ciConfigurationForm)->trigger();
        FForm->Command(ciMonitorForm)->trigger();
        // With two windows, tiling puts them side by side. Both take the full height of the area,
        // the second starts at the pixel after the first ends, and the second reaches the area's
        // right edge.
        FForm->Command(ciTile)->trigger();
        const QRect Area = FForm->MdiArea()->viewport()->rect();
        const QRect First = FForm->ConfigurationForm()->geometry();
        const QRect Second = FForm->MonitorForm()->geometry();
        // Side by side, each the full height.
        QCOMPARE(First.height(), Area.height());
        QCOMPARE(Second.height(), Area.height());
        QCOMPARE(First.left(), 0);
        QCOMPARE(Second.left(), First.right() + 1);
        QCOMPARE(Second.right(), Area.right());

        // Exit closes the active window only.
        FForm->MdiArea()->setActiveSubWindow(FForm->MonitorForm());
        // ciFormExit closes only the active window, here the monitor, and the configuration window
        // stays.
        FForm->Command(ciFormExit)->trigger();
        QTRY_VERIFY(!FForm->MonitorForm());
        QVERIFY(FForm->ConfigurationForm());

        // Refresh all reaches every open window.
        auto *Form = static_cast<TPlainForm *>(FForm->ConfigurationForm());
        const int Before = Form->ContentUpdates;
        // Refresh All updates each open window once, so the counter rises by exactly 1.
        FForm->Command(ciRefreshAll)->trigger();
        QCOMPARE(Form->ContentUpdates, Before + 1);
    }

    // Cascade shows every title; a first-opened window lies in the area.
    void cascadeAndFirstPlacement()
    {
        RegisterTestForms();
        Start();
        // The options window's saved place is far outside the area, yet its first opening puts it
        // inside.
        Configuration->OptionsFormLeft->SetValue(QStringLiteral("5000"));
        Configuration->OptionsFormTop->SetValue(QStringLiteral("-40"));
        FForm->Command(ciConfigurationForm)->trigger();
        FForm->Command(ciMonitorForm)->trigger();
        FForm->Command(ciOptionsForm)->trigger();
        const QRect Area = FForm->MdiArea()->viewport()->rect();
        QVERIFY(Area.contains(FForm->OptionsForm()->geometry()));

        FForm->Command(ciCascade)->trigger();
        const QList<QMdiSubWindow *> Windows = FForm->MdiArea()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(Windows.size(), 3);
        // The title bar height comes from the window's style and serves as the minimum vertical
        // step between cascaded windows.
        const int TitleBar = Windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Windows.first());
        // In stacking order, the bottom window sits at the origin, and each later one sits further
        // right and lower, all within the area.
        QCOMPARE(Windows.first()->pos(), QPoint(0, 0));
        for (qsizetype Index = 1; Index < Windows.size(); ++Index) {
            // Each window lies below the title bar of the one under it.
            QVERIFY(Windows.at(Index)->y() >= Windows.at(Index - 1)->y() + TitleBar);
            QVERIFY(Windows.at(Index)->x() > Windows.at(Index - 1)->x());
            QVERIFY(Area.contains(Windows.at(Index)->geometry()));
        }
    }

    void closeActiveWindowFromTheKeyboard()
    {
        RegisterTestForms();
        Start();
        // The main window must be active for the key click to reach the application-wide shortcut.
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        FForm->Command(ciConfigurationForm)->trigger();
        FForm->Command(ciOptionsForm)->trigger();
        QCOMPARE(FForm->MdiArea()->activeSubWindow(), FForm->OptionsForm());
        // Ctrl+F4 sent to the options window reaches ciFormExit and closes only that window.
        QTest::keyClick(FForm->OptionsForm(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(!FForm->OptionsForm());
        QVERIFY(FForm->ConfigurationForm());
    }

    // The working windows of a file come where the file puts them, although
    // the main window gets its restored size from the window system only
    // later; at start-up and with File > Open alike. Those places are where
    // the file stands: quitting at once asks nothing, moving a window does.
    void workFilePlacesWindowsAsSaved_data()
    {
        QTest::addColumn<QStringList>("placement");
        QTest::newRow("placed") << QStringList{QStringLiteral("MainForm Left = 10"), QStringLiteral("MainForm Top = 10"),
                                               QStringLiteral("MainForm Width = 760"),
                                               QStringLiteral("MainForm Height = 560")};
        QTest::newRow("maximized") << QStringList{QStringLiteral("MainForm Maximized = yes")};
    }

    void workFilePlacesWindowsAsSaved()
    {
        QFETCH(QStringList, placement);
        RegisterTestForms();
        const QStringList Placement = placement;
        const QString Placed = WorkFile(QStringLiteral("placed.trs"),
                                        Placement + QStringList{QStringLiteral("MonitorForm Open = yes"),
                                                                QStringLiteral("MonitorForm Left = 500"),
                                                                QStringLiteral("MonitorForm Top = 330")});
        // The placed work file is passed as the start file, so start-up loads it before the
        // monitor window's place is checked.
        FForm->SetStartFile(Placed);
        Start();
        QVERIFY(FForm->MonitorForm());
        QCOMPARE(FForm->MonitorForm()->pos(), QPoint(500, 330));
        // The short wait lets late geometry events from the window system arrive. The exit check
        // must still find nothing to ask.
        QTest::qWait(50);
        QVERIFY(FForm->CheckModified(cmsExit));
        QCOMPARE(FDialogs->Questions, QStringList());
        // A window moved by hand counts as a change, so the exit check asks once, and No is
        // answered.
        FForm->MonitorForm()->move(40, 40);
        FDialogs->Answers = {TShellDialogs::daNo};
        QVERIFY(FForm->CheckModified(cmsExit));
        QCOMPARE(FDialogs->Questions, QStringList{MainForm_ConfigurationModified});

        FForm->MonitorForm()->close();
        QTRY_VERIFY(!FForm->MonitorForm());
        FForm->setGeometry(10, 10, 400, 300);
        // The main window is shrunk before the file is opened again. The monitor still comes at
        // its saved point.
        QTRY_COMPARE(FForm->MdiArea()->viewport()->height() < 300, true);
        FDialogs->Answers = {TShellDialogs::daNo};
        FDialogs->Files = {Placed};
        FForm->Command(ciOpenFile)->trigger();
        // The questions raised by this Open are cleared, so the check below counts only those that
        // follow the bare file.
        FDialogs->Questions.clear();
        QVERIFY(FForm->MonitorForm());
        QCOMPARE(FForm->MonitorForm()->pos(), QPoint(500, 330));

        // A file without any placement (a new one) is no different.
        const QString Bare = WorkFile(QStringLiteral("bare.trs"), {QStringLiteral("MonitorForm Open = yes")});
        FDialogs->Files = {Bare};
        FForm->Command(ciOpenFile)->trigger();
        QTest::qWait(50);
        QVERIFY(FForm->CheckModified(cmsExit));
        QCOMPARE(FDialogs->Questions, QStringList());
    }

    // A work file without a saved placement: where the window system puts
    // the main window while the program starts (before it first activates
    // it) is where the file stands; moving the window later is a change.
    void systemPlacementAtStartIsNoChange_data()
    {
        // Without a saved placement, the window system's placement at start is the baseline. With
        // one, moving the window away from it is a change.
        QTest::addColumn<QStringList>("placement");
        QTest::addColumn<bool>("changedByStart");
        QTest::newRow("no saved placement") << QStringList{} << false;
        // The program's own placement is the baseline: a window system that
        // moves it away changes the file.
        QTest::newRow("saved placement")
            << QStringList{QStringLiteral("MainForm Left = 40"), QStringLiteral("MainForm Top = 50"),
                           QStringLiteral("MainForm Width = 600"), QStringLiteral("MainForm Height = 400")}
            << true;
    }

    void systemPlacementAtStartIsNoChange()
    {
        QFETCH(QStringList, placement);
        QFETCH(bool, changedByStart);
        RememberWorkFile(WorkFile(QStringLiteral("placed.trs"), placement));
        // Shown: the start-up has loaded the file; the window system places
        // the window before the activation that showing it brings.
        FForm->show();
        QVERIFY(!Configuration->Modified());
        // The placement is shifted by (30, 20) and shrunk by 40 by 10. For example, 100,100
        // 800x600 becomes 130,120 760x590.
        const QRect Placed = FForm->geometry().translated(30, 20).adjusted(0, 0, -40, -10);
        FForm->setGeometry(Placed);
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QTRY_COMPARE(FForm->geometry(), Placed);
        QCoreApplication::processEvents();
        // CheckModified asks, and so returns false, only when a saved placement was moved.
        QCOMPARE(FForm->CheckModified(cmsExit), !changedByStart);
        QCOMPARE(FDialogs->Questions.size(), changedByStart ? 1 : 0);
        if (changedByStart)
            return;

        // Once started, moving the window is a change.
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        QCoreApplication::processEvents();
        // After activation, a move of 15 pixels each way is a change that the exit check asks
        // about.
        const QPoint Moved = FForm->pos() + QPoint(15, 15);
        FForm->move(Moved);
        QTRY_COMPARE(FForm->pos(), Moved);
        QCoreApplication::processEvents();
        QVERIFY(!FForm->CheckModified(cmsExit));
        QCOMPARE(FDialogs->Questions.size(), 1);
    }

    void numbersIgnoreRegionalSettings()
    {
        FForm.reset();
        // The German default locale is set before the main window is built. Numbers are then
        // formatted with a point anyway.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FForm = std::make_unique<TMainForm>();
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1.5"));
    }

    void workFileRestoresWindows()
    {
        RegisterTestForms();
        Start();
        // The options window is open, but the loaded file does not list it as open. Loading the
        // file closes it and opens the monitor at the file's place.
        FForm->Command(ciOptionsForm)->trigger();
        QVERIFY(FForm->OptionsForm());
        const QString Name = WorkFile(QStringLiteral("windows.trs"),
                                      {QStringLiteral("MonitorForm Open = yes"), QStringLiteral("MonitorForm Left = 70"),
                                       QStringLiteral("MonitorForm Top = 80")});
        Configuration->LoadFromFile(Name);
        QVERIFY(FForm->MonitorForm());
        QCOMPARE(FForm->MonitorForm()->pos(), QPoint(70, 80));
        QTRY_VERIFY(!FForm->OptionsForm());

        // The grab writes the open windows' flags and places.
        FForm->Grab();
        QVERIFY(Configuration->MonitorFormOpen->IsSetYes());
        // A closed window leaves its open flag unset, not set to no.
        QVERIFY(!Configuration->OptionsFormOpen->IsSetValue());
        QCOMPARE(Configuration->MonitorFormLeft->Value(), QStringLiteral("70"));
    }

    void noRefreshWhileGrabbing()
    {
        RegisterTestForms();
        Start();
        FForm->Command(ciConfigurationForm)->trigger();
        auto *Form = static_cast<TPlainForm *>(FForm->ConfigurationForm());
        const int Before = Form->ContentUpdates;
        // Grab refreshes no window. An ordinary change afterwards refreshes the open window
        // exactly once.
        FForm->Grab();
        QCOMPARE(Form->ContentUpdates, Before);
        // An ordinary change refreshes every open window.
        Configuration->InputCorrection->SetValue(QStringLiteral("4"));
        QCOMPARE(Form->ContentUpdates, Before + 1);
    }

    void helpCommandsChoosePages()
    {
        RegisterTestForms();
        Start();
        // The header set here is combined with index.html as the first page shown by the help
        // window.
        FForm->SetHelpWebsiteAddressHeader(QStringLiteral("http://127.0.0.1:12345/"));
        FForm->Command(ciHelpForm)->trigger();
        QVERIFY(FForm->HelpForm());
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("http://127.0.0.1:12345/index.html"));
        auto *Help = static_cast<TPlainForm *>(FForm->HelpForm());
        const int Updates = Help->ContentUpdates;
        // The monitor help command switches the page and refreshes the open help window. Opening
        // the help window again keeps that page.
        FForm->Command(ciHelpMonitor)->trigger();
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("help://visualization.html"));
        QVERIFY(Help->ContentUpdates > Updates);
        FForm->Command(ciHelpForm)->trigger();
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("help://visualization.html"));
    }

    void newVersionOffersWebsite()
    {
        RegisterTestForms();
        Start();
        // Two answers are queued: Cancel for the first notice, which opens nothing, and Ok for the
        // second, which opens the help window on the website.
        FDialogs->Answers = {TShellDialogs::daCancel, TShellDialogs::daOk};
        FForm->NewVersionFound(QStringLiteral("2.7"));
        QVERIFY(!FForm->HelpForm());
        // The question names both the new version and the current one.
        QVERIFY(FDialogs->Questions.first().contains(QLatin1String("Newer version 2.7 is available.")));
        QVERIFY(FDialogs->Questions.first().contains(QLatin1String("Current program version is 2.6.")));
        FForm->NewVersionFound(QStringLiteral("2.7"));
        QVERIFY(FForm->HelpForm());
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral(VELMOR_WEBSITE));
    }

    void versionCheckerFollowsOption()
    {
        int Created = 0;
        // QPointer turns null once the checker object is deleted, which shows that switching the
        // option off removes it.
        QPointer<QObject> Checker;
        FForm->SetVersionCheckerFactory([&](TMainForm &) {
            ++Created;
            Checker = new QObject;
            return Checker.data();
        });
        Configuration->CheckNewerVersionEnabled->SetYes();
        Start();
        // Started once the window is up, after the start-up work.
        QTRY_COMPARE(Created, 1);
        FForm->CheckVersion();
        QCOMPARE(Created, 1);
        Configuration->CheckNewerVersionEnabled->ClearValue();
        FForm->CheckVersion();
        QVERIFY(!Checker);
        Configuration->CheckNewerVersionEnabled->SetYes();
        // Switching the option back on and checking again creates a new checker.
        FForm->CheckVersion();
        QCOMPARE(Created, 2);
    }

    // The Configuration menu's Profiles submenu: opening the menu checks the
    // profile the configuration conforms to.
    void profilesMenu()
    {
        Start();
        QMenu *Profiles = FindMenu(*FForm, "ProfilesMenuItem");
        QVERIFY(Profiles);
        QMenu *ConfigurationMenu = qobject_cast<QMenu *>(Profiles->menuAction()->associatedObjects().value(0));
        QVERIFY(ConfigurationMenu);
        // Six profiles, with "&J" at index 3. Triggering it applies the profile, and opening the
        // Configuration menu checks it.
        QCOMPARE(Profiles->actions().size(), 6);
        QCOMPARE(Profiles->actions().at(3)->text(), QStringLiteral("&J"));
        Profiles->actions().at(3)->trigger();
        emit ConfigurationMenu->aboutToShow();
        QVERIFY(Profiles->actions().at(3)->isChecked());
    }

    void languageSwitchChangesEveryText()
    {
        RegisterTestForms();
        Start();
        FForm->Command(ciConfigurationForm)->trigger();
        auto *Form = static_cast<TPlainForm *>(FForm->ConfigurationForm());
        const int Before = Form->ResourceUpdates;
        QMap<QString, QString> English;
        // The English texts are collected by object name, so each action can be compared with
        // itself after the switch.
        for (QAction *Action : FForm->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            English.insert(Action->objectName(), Action->text());
        const QStringList EnglishMenus = {FForm->menuBar()->actions().at(0)->text(),
                                          FForm->menuBar()->actions().at(1)->text(),
                                          FForm->menuBar()->actions().at(2)->text()};

        Configuration->Language->SetValue(QStringLiteral("bulgarian"));
        // OptionsFormLanguageChange applies the configured language to the commands, the menus and
        // the open windows.
        FForm->OptionsFormLanguageChange();
        for (QAction *Action : FForm->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (Action->objectName().startsWith(QLatin1String("SaveAnalogOutput")) || Action->objectName().isEmpty())
                continue;
            QVERIFY2(Action->text() != English.value(Action->objectName()), qPrintable(Action->objectName()));
        }
        for (int Index = 0; Index < 3; ++Index) {
            const QString Title = FForm->menuBar()->actions().at(Index)->text();
            QVERIFY(Title != EnglishMenus.at(Index));
            // Every menu opens from the keyboard.
            QVERIFY2(Title.contains(QLatin1Char('&')), qPrintable(Title));
        }
        // The open window's resources are updated exactly once by the switch.
        QCOMPARE(Form->ResourceUpdates, Before + 1);
        // The language switch grabbed the windows first.
        QVERIFY(Configuration->ConfigurationFormOpen->IsSetYes());
    }

    // The toolkit's standard buttons and dialogs speak the selected language
    // where the system has the toolkit's translation.
    void languageSwitchReachesToolkitTexts()
    {
        Start();
        const QString Cancel = QStringLiteral("Cancel");
        // Before any switch, the toolkit's own Cancel text is English.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), Cancel);
        // The test is skipped when the toolkit's Bulgarian translation file is not installed.
        if (!QFileInfo::exists(
                QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_bg.qm"))))
            QSKIP("The toolkit's Bulgarian translation is not installed");
        Configuration->Language->SetValue(QStringLiteral("bulgarian"));
        FForm->OptionsFormLanguageChange();
        const QString Bulgarian = QCoreApplication::translate("QPlatformTheme", "Cancel");
        QVERIFY(Bulgarian != Cancel);
        // The translated text is checked only for Cyrillic letters, not for one exact wording.
        QVERIFY2(Bulgarian.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))), qPrintable(Bulgarian));
        // Back to English, and a second switch finds the translation again.
        Configuration->Language->SetValue(QStringLiteral("english"));
        FForm->OptionsFormLanguageChange();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), Cancel);
        Configuration->Language->SetValue(QStringLiteral("bulgarian"));
        FForm->OptionsFormLanguageChange();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), Bulgarian);
    }

    void errorsFromEventsAreShown()
    {
        Start();
        // A command run from the event loop whose handler raises.
        QMetaObject::invokeMethod(FForm->Command(ciConfigurationFormUpdate), "trigger", Qt::QueuedConnection);
        QTRY_COMPARE(FDialogs->Errors.size(), 1);
        QCOMPARE(FDialogs->Errors.first(), QStringLiteral("Configuration form is not existed."));
        QVERIFY(FForm->isVisible());
    }

    // The program's own message boxes: icon and buttons of each kind.
    void messageBoxes_data()
    {
        using D = TShellDialogs;
        // The icon and the buttons are stored as ints, so they can be compared with what the real
        // message box reports.
        QTest::addColumn<std::function<void()>>("show");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::newRow("question") << std::function<void()>([] { Dialogs().Confirm(QStringLiteral("?"), D::dbOkCancel); })
                                  << int(QMessageBox::Question) << int(QMessageBox::Ok | QMessageBox::Cancel);
        QTest::newRow("news with a choice")
            << std::function<void()>([] { Dialogs().Confirm(QStringLiteral("!"), D::dbOkCancel, D::dkInformation); })
            << int(QMessageBox::Information) << int(QMessageBox::Ok | QMessageBox::Cancel);
        QTest::newRow("yes no cancel")
            << std::function<void()>([] { Dialogs().Confirm(QStringLiteral("?"), D::dbYesNoCancel); })
            << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QTest::newRow("error") << std::function<void()>([] { Dialogs().ShowError(QStringLiteral("x")); })
                               << int(QMessageBox::Critical) << int(QMessageBox::Ok);
        QTest::newRow("error ending an operation")
            << std::function<void()>([] { Dialogs().ShowError(QStringLiteral("x"), D::ebCancel); })
            << int(QMessageBox::Critical) << int(QMessageBox::Cancel);
    }

    void messageBoxes()
    {
        QFETCH(std::function<void()>, show);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        Start();
        // With no scripted dialogs, real message boxes are shown. The scope guard restores the
        // scripted ones even when a comparison returns early.
        SetDialogs(nullptr);
        const auto Restore = qScopeGuard([this] { SetDialogs(FDialogs.get()); });
        int ShownIcon = -1;
        int ShownButtons = -1;
        // The zero-delay timer fires inside the modal box's own event loop. It reads the icon and
        // buttons there and rejects the box to end it. If no box is active, both values stay -1
        // and the comparisons fail.
        QTimer::singleShot(0, [&] {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!Box)
                return;
            ShownIcon = Box->icon();
            ShownButtons = int(Box->standardButtons());
            Box->reject();
        });
        show();
        QCOMPARE(ShownIcon, icon);
        QCOMPARE(ShownButtons, buttons);
    }
};

int main(int argc, char *argv[])
{
    // The program's own application object is created, instead of the one from QTEST_MAIN, and the
    // test object runs inside it.
    TApplication Application(argc, argv);
    TMainFormTest Test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_mainform.moc"
