// velmor: the configuration program for the programmable transmitters.

#include "ActionIcons.h"
#include "Application.h"
#include "Configuration.h"
#include "LanguageFlags.h"
#include "MainForm.h"
#include "WorkingWindows.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QScreen>

int main(int argc, char *argv[])
{
    // The help window's embedded browser shares graphics contexts with the
    // windows; this must be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        if (!Parser.positionalArguments().isEmpty())
            Form.SetStartFile(QFileInfo(Parser.positionalArguments().constFirst()).absoluteFilePath());
        // Maximized; the geometry also fills the screen where no window
        // manager maximizes.
        if (const QScreen *Screen = QGuiApplication::primaryScreen())
            Form.setGeometry(Screen->availableGeometry());
        Form.showMaximized();
        return TApplication::exec();
    } catch (...) {
        TApplication::ShowException(std::current_exception());
        return 1;
    }
}
