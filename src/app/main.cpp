// velmor: the configuration program for the programmable transmitters.

#include "shell/icons/ActionIcons.h"
#include "shell/Application.h"
#include "log/ui/CommunicationLogWindow.h"
#include "model/Configuration.h"
#include "l10n/LanguageFlags.h"
#include "shell/MainForm.h"
#include "reports/ui/ReportWindows.h"
#include "register/ui/RegisterWindow.h"
#include "serial/SerialPortList.h"
#include "settings/ui/SettingsWindow.h"
#include "app/WorkingWindows.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScreen>

namespace {

void DescribeCommandLine(QCommandLineParser &AParser)
{
    AParser.setApplicationDescription(
        QStringLiteral("Configures programmable process transmitters over a serial line."));
    AParser.addHelpOption();
    AParser.addVersionOption();
    AParser.addPositionalArgument(QStringLiteral("FILE.trs"),
                                  QStringLiteral("Work file to open instead of the one of the last run."),
                                  QStringLiteral("[FILE.trs]"));
}

// --help and --version only print: they are answered before the GUI
// application exists, so they work on a terminal without a display.
bool AsksOnlyForText(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") // what follows is a file name
            return false;
        if (argument == "--version" || argument == "-v" || argument == "--help" || argument == "-h" ||
            argument == "-?" || argument == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmor"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));
    QCommandLineParser Parser;
    DescribeCommandLine(Parser);
    if (AsksOnlyForText(argc, argv)) {
        QCoreApplication Text(argc, argv);
        Parser.process(Text); // prints and exits
        return 0;
    }

    // The start-up load checks that the work file's port is present; the
    // system's port list is collected meanwhile instead of after the window
    // is built.
    SerialPortList.CollectAhead(std::chrono::seconds(2));

    // No Qt::AA_ShareOpenGLContexts here: it would load the graphics driver
    // into every start. LoadHelpForm() creates the browser's shared context
    // when the help is first opened.
    TApplication Application(argc, argv);
    TApplication::setDesktopFileName(QStringLiteral("velmor"));
    Parser.process(Application);
    if (Parser.positionalArguments().size() > 1)
        Parser.showHelp(2);

    try {
        CreateFlags();
        // English until the start-up work applies the work file's language,
        // so that messages raised while it loads have their texts.
        SelectLanguage(LanguageID[0]);
        TConfigurationModule ConfigurationModule;
        TApplication::setWindowIcon(ApplicationIcon());
        TMainForm Form;
        RegisterWorkingWindows(Form);
        RegisterDeviceRegister(Form.Context());
        RegisterLoopCheck(Form.Context());
        RegisterProgramSettings(Form.Context());
        RegisterCommunicationLog(Form.Context());
        if (!Parser.positionalArguments().isEmpty())
            Form.SetStartFile(QFileInfo(Parser.positionalArguments().constFirst()).absoluteFilePath());
        // Maximized. The normal state, to which the user may restore it,
        // lies well inside the screen so that its frame and title bar are on
        // it too.
        if (const QScreen *Screen = QGuiApplication::primaryScreen()) {
            const QRect Available = Screen->availableGeometry();
            Form.resize(Available.size() * 4 / 5);
            Form.move(Available.center() - Form.rect().center());
        }
        Form.showMaximized();
        return TApplication::exec();
    } catch (...) {
        TApplication::ShowException(std::current_exception());
        return 1;
    }
}
