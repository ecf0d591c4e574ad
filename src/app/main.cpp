// velmor: the configuration program for the programmable transmitters.

#include "ActionIcons.h"
#include "Application.h"
#include "CommunicationLogWindow.h"
#include "Configuration.h"
#include "LanguageFlags.h"
#include "MainForm.h"
#include "RegisterWindow.h"
#include "WorkingWindows.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QScreen>

int main(int argc, char *argv[])
{
    // No Qt::AA_ShareOpenGLContexts here: it would load the graphics driver
    // into every start. LoadHelpForm() creates the browser's shared context
    // when the help is first opened.
    TApplication Application(argc, argv);
    TApplication::setOrganizationName(QStringLiteral("Velmor"));
    TApplication::setApplicationName(QStringLiteral("Velmor"));
    TApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));
    TApplication::setDesktopFileName(QStringLiteral("velmor"));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(
        QStringLiteral("Configures programmable process transmitters over a serial line."));
    Parser.addHelpOption();
    Parser.addVersionOption();
    Parser.addPositionalArgument(QStringLiteral("FILE.trs"),
                                 QStringLiteral("Work file to open instead of the one of the last run."),
                                 QStringLiteral("[FILE.trs]"));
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
        RegisterDeviceRegister(Form);
        RegisterCommunicationLog(Form);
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
