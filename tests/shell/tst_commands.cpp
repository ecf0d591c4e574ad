// The command registry: each id gives the one action with its name, category,
// shortcut and state at start; the texts follow the selected language.

#include "shell/Commands.h"
#include "l10n/Resources.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

// The command id enum has to be a registered metatype, or QTest::addColumn and QFETCH could not
// keep it in the data table of command().
Q_DECLARE_METATYPE(TCommandId)

class TCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // SelectLanguage sets the language for the whole process, and texts() switches it, so each
    // test function ends back in English. The later rows and tests compare English texts.
    void cleanup() { SelectLanguage(QStringLiteral("english")); }

    // Each row covers one command: its object name, its category, its shortcut written as text (""
    // gives an empty QKeySequence) and whether it starts enabled and checkable. The rows span the
    // File, Communication, OutputCalibration, Configuration, Windows and Help categories, plus two
    // commands whose category is the empty string.
    void command_data()
    {
        QTest::addColumn<TCommandId>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("new file") << ciNewFile << "NewFileAction" << "File" << "" << true << false;
        QTest::newRow("save") << ciSaveToFile << "SaveToFileAction" << "File" << "Ctrl+S" << true << false;
        QTest::newRow("download") << ciLoadFromTransmitter << "LoadFromTransmitterAction" << "Communication" << ""
                                  << true << true;
        // Reading the calibration and calibrating are the only sampled commands that start
        // disabled, although both are checkable like the other Communication commands.
        QTest::newRow("read calibration") << ciLoadOutputCalibrationFromTransmitter
                                          << "LoadOutputCalibrationFromTransmitterAction" << "Communication" << ""
                                          << false << true;
        QTest::newRow("calibrate") << ciOutputCalibrate << "OutputCalibrateAction" << "Communication" << "" << false
                                   << true;
        QTest::newRow("polling") << ciPV << "PVAction" << "Communication" << "Ctrl+T" << true << true;
        QTest::newRow("output minimum") << ciSaveAnalogOutputMin << "SaveAnalogOutputMinAction" << "Communication"
                                        << "" << true << true;
        QTest::newRow("manual mode") << ciOutputBurstMode << "OutputBurstModeAction" << "OutputCalibration" << ""
                                     << true << true;
        QTest::newRow("refresh configuration") << ciConfigurationFormUpdate << "ConfigurationFormUpdateAction"
                                               << "Configuration" << "" << true << false;
        QTest::newRow("help window") << ciHelpForm << "HelpFormAction" << "Windows" << "" << true << false;
        QTest::newRow("help on options") << ciHelpOptions << "HelpOptionsAction" << "Help" << "" << true << false;
        QTest::newRow("tile") << ciTile << "TileAction" << "Windows" << "" << true << false;
        // An empty category is looked up like any other name: command() requires Actions("") to
        // contain these commands too.
        QTest::newRow("close window") << ciFormExit << "FormExitAction" << "" << "Ctrl+F4" << true << false;
        QTest::newRow("exit") << ciApplicationExit << "ApplicationExitAction" << "" << "Alt+X" << true << false;
    }

    void command()
    {
        QFETCH(TCommandId, id);
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        QFETCH(bool, checkable);
        QWidget Owner;
        // The registry is const here, so Action, Id and Actions must all be callable on a const
        // TCommands.
        const TCommands Commands(&Owner);
        QAction *Action = Commands.Action(id);
        QVERIFY(Action);
        QCOMPARE(Action->objectName(), name);
        QCOMPARE(Action->shortcut(), QKeySequence(shortcut));
        // With Qt::ApplicationShortcut the key fires while any window of the application has
        // focus, not only the owner.
        QCOMPARE(Action->shortcutContext(), Qt::ApplicationShortcut);
        QCOMPARE(Action->isEnabled(), enabled);
        QCOMPARE(Action->isCheckable(), checkable);
        // Id is the reverse of Action: it gives back the enum value as an int for an action the
        // registry made.
        QCOMPARE(Commands.Id(Action), int(id));
        QVERIFY(Commands.Actions(category).contains(Action));
        // The window owns it, so its shortcut works there.
        QVERIFY(Owner.actions().contains(Action));
    }

    // Every id has its own action, and nothing else is taken for a command.
    void everyIdOneAction()
    {
        QWidget Owner;
        const TCommands Commands(&Owner);
        QSet<QAction *> Seen;
        // The loop assumes the ids run without gaps from 0 to CommandCount - 1. The failure
        // message is the id that had no action or shared one.
        for (int Id = 0; Id < CommandCount; ++Id) {
            QAction *Action = Commands.Action(TCommandId(Id));
            QVERIFY2(Action && !Seen.contains(Action), qPrintable(QString::number(Id)));
            Seen.insert(Action);
        }
        QAction Other;
        // An action the registry did not create maps to -1, not to a valid id.
        QCOMPARE(Commands.Id(&Other), -1);
        // The owner widget ends up with exactly CommandCount actions, so the registry adds nothing
        // else to it.
        QCOMPARE(Owner.actions().size(), CommandCount);
    }

    // A category lists its commands in the command list's order: the order
    // in which pending requests are served and menus are built.
    void categoryOrder()
    {
        QWidget Owner;
        const TCommands Commands(&Owner);
        QStringList Names;
        for (const QAction *Action : Commands.Actions(QStringLiteral("Communication")))
            Names << Action->objectName();
        // The expected list is in enum order, not alphabetical order. For example,
        // LoadTransmitterDefaultsAction comes before LoadFromTransmitterAction.
        QCOMPARE(Names, (QStringList{QStringLiteral("LoadTransmitterDefaultsAction"),
                                     QStringLiteral("LoadFromTransmitterAction"),
                                     QStringLiteral("SaveToTransmitterAction"),
                                     QStringLiteral("LoadOutputCalibrationFromTransmitterAction"),
                                     QStringLiteral("OutputCalibrateAction"), QStringLiteral("OutputSetAction"),
                                     QStringLiteral("AutoModeAction"), QStringLiteral("PVAction"),
                                     QStringLiteral("SaveAnalogOutputMinAction"),
                                     QStringLiteral("SaveAnalogOutputMaxAction")}));
        // An unknown category yields an empty list, not an error.
        QVERIFY(Commands.Actions(QStringLiteral("Nonsense")).isEmpty());
    }

    // The same command is checked in two languages. Each row gives the caption, the short tool tip
    // and the long status-bar text.
    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::newRow("english") << "english" << "Auto Mode" << "Switch to auto mode"
                                 << "Auto mode - Transmitter output depends on the input";
        QTest::newRow("bulgarian") << "bulgarian" << "Автоматичен режим" << "Превключи в автоматичен режим"
                                   << "Автоматичен режим - изходът на трансмитера зависи от входа";
    }

    // The hint's part before "|" is the tool tip, the part after it the
    // status-bar text; commands run only from code get no texts.
    void texts()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        // The language is selected before the registry is built, and UpdateResources then loads
        // that language's texts into the actions.
        SelectLanguage(language);
        QWidget Owner;
        TCommands Commands(&Owner);
        Commands.UpdateResources();
        QAction *Auto = Commands.Action(ciAutoMode);
        QCOMPARE(Auto->text(), caption);
        QCOMPARE(Auto->toolTip(), toolTip);
        QCOMPARE(Auto->statusTip(), statusTip);
        // SaveAnalogOutputMax has no caption in either language.
        QVERIFY(Commands.Action(ciSaveAnalogOutputMax)->text().isEmpty());
        for (int Id = 0; Id < CommandCount; ++Id) {
            if (Id == ciSaveAnalogOutputMin || Id == ciSaveAnalogOutputMax)
                continue;
            // Every other command has a caption. The failure message names the id that lacks one.
            QVERIFY2(!Commands.Action(TCommandId(Id))->text().isEmpty(), qPrintable(QString::number(Id)));
        }
    }
};

QTEST_MAIN(TCommandsTest)
#include "tst_commands.moc"
