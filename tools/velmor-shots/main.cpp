// velmor-shots: draws the pictures of the built-in help. The tool-bar
// pictures, the display messages and the window screenshots come from the
// program's own code, so they show the program as it is; the block diagrams
// and the page layout are drawn here. scripts/make-help-pictures.sh runs it.

#include "shell/icons/ActionIcons.h"
#include "model/Configuration.h"
#include "windows/Display.h"
#include "windows/DisplayPictures.h"
#include "velmor-shots/Drawings.h"
#include "l10n/LanguageFlags.h"
#include "l10n/Resources.h"
#include "velmor-shots/Shots.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>

namespace {

// Indexed by the language number, 0 English and 1 Bulgarian as for TShotSink; the folder name
// becomes the first level below the content or staging folder.
const char *const LanguageFolder[LanguageCount] = {"english", "bulgarian"};

// Writes the help's pictures: a JPEG or PNG straight into the content tree;
// a GIF as a PNG into the staging tree, for the script to convert (Qt writes
// no GIF).
class TPictureWriter {
public:
    // AContent and AStaging are the folders given by --content and --staging; paths are built from
    // them by joining with '/'.
    TPictureWriter(const QString &AContent, const QString &AStaging) : FContent(AContent), FStaging(AStaging) {}

    // AFolder: "common", "english" or "bulgarian"; APath: below it.
    void Write(const QString &AFolder, const QString &APath, const QImage &AImage)
    {
        const QString suffix = QFileInfo(APath).suffix();
        // The target is CONTENT/FOLDER/PATH: "images/content/main_w.jpg" in "english" lands in
        // CONTENT/english/images/content/main_w.jpg.
        QString target = FContent + QLatin1Char('/') + AFolder + QLatin1Char('/') + APath;
        // Only a ".jpg" path is written as JPEG; ".png" and ".gif" paths are both written as PNG,
        // so a GIF picture reaches the conversion without loss.
        const char *format = suffix == QLatin1String("jpg") ? "JPEG" : "PNG";
        QImage image = AImage;
        // A GIF keeps its whole path and gets ".png" added: "images/content/bullet.gif" in
        // "common" becomes STAGING/common/images/content/bullet.gif.png.
        if (suffix == QLatin1String("gif"))
            target = FStaging + QLatin1Char('/') + AFolder + QLatin1Char('/') + APath + QStringLiteral(".png");
        if (suffix == QLatin1String("jpg")) {
            // JPEG has no transparency: the pictures stand on the page's white.
            QImage flat(image.size(), QImage::Format_RGB32);
            // The same device pixel ratio on both images lets drawImage copy pixel for pixel
            // instead of scaling a high-density picture.
            flat.setDevicePixelRatio(image.devicePixelRatio());
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, image);
            image = flat;
        }
        // The target's folders are created first, so the save does not fail on a fresh content or
        // staging tree.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // JPEG quality is 92; -1 leaves PNG at Qt's default. A failed save throws, which main
        // turns into a message and exit code 1, and no later picture is written.
        if (!image.save(target, format, suffix == QLatin1String("jpg") ? 92 : -1))
            throw std::runtime_error("cannot write " + target.toStdString());
        // One line per written file, naming its full target path.
        QTextStream(stdout) << target << '\n';
    }
    void Common(const QString &APath, const QImage &AImage) { Write(QStringLiteral("common"), APath, AImage); }
    void InLanguage(int ALanguage, const QString &APath, const QImage &AImage)
    {
        // ALanguage must be 0 or 1, as it indexes LanguageFolder without a check.
        Write(QString::fromLatin1(LanguageFolder[ALanguage]), APath, AImage);
    }

private:
    QString FContent, FStaging;
};

// A work file as the program writes it after some use.
QString SampleWorkFile(int ALanguage)
{
    // Each line is "Name = value"; the Language line takes the identifier of ALanguage, so each
    // language's editor picture shows its own setting.
    const QStringList lines = {
        QStringLiteral("Input Type = t.c.k"),
        QStringLiteral("Point Position = 1"),
        QStringLiteral("Input Correction = -0.8"),
        QStringLiteral("Gradient = 25"),
        QStringLiteral("Output High Equivalent = 600"),
        QStringLiteral("Error State = 0"),
        QStringLiteral("Communication Port = COM33"),
        QStringLiteral("Baud Rate = 9600 bps"),
        QStringLiteral("MainForm Maximized = yes"),
        QStringLiteral("ConfigurationForm Open = yes"),
        QStringLiteral("ConfigurationForm Left = 12"),
        QStringLiteral("ConfigurationForm Top = 10"),
        QStringLiteral("Linear Analog Input Enabled = yes"),
        QStringLiteral("Manual Mode Enabled = yes"),
        QStringLiteral("Keep Work File = yes"),
        QStringLiteral("Language = ") + LanguageID[ALanguage],
    };
    QStringList current = Configuration->GetValue(false);
    // Apply the sample values over the creation defaults, as a session would.
    for (const QString &line : lines) {
        // The name is the text before the first " = ": "Baud Rate = 9600 bps" gives "Baud Rate".
        const QString name = line.section(QStringLiteral(" = "), 0, 0);
        bool replaced = false;
        // Every existing line with that name is replaced, not only the first; a name not found is
        // appended at the end.
        for (QString &existing : current)
            if (existing.section(QStringLiteral(" = "), 0, 0) == name) {
                existing = line;
                replaced = true;
            }
        if (!replaced)
            current.append(line);
    }
    // The merged lines are handed to the configuration and read out again, so the picture shows
    // the text as the configuration writes it rather than the merged list.
    Configuration->SetValue(current);
    return Configuration->GetValue(false).join(QLatin1Char('\n'));
}

void WriteDrawings(TPictureWriter &AWriter)
{
    AWriter.Common(QStringLiteral("images/layout/body-background.gif"), DrawBodyBackground());
    AWriter.Common(QStringLiteral("images/layout/velmor-logo.png"), DrawLogo());
    AWriter.Common(QStringLiteral("images/layout/velmor-help.gif"), DrawHelpEmblem());
    AWriter.Common(QStringLiteral("images/layout/top-navigation-program-description.gif"), DrawProgramTab());
    AWriter.Common(QStringLiteral("images/layout/top-navigation-transmitter-description.gif"), DrawTransmitterTab());
    AWriter.Common(QStringLiteral("images/layout/left-navigation-updates-link.gif"), DrawUpdatesLink());
    AWriter.Common(QStringLiteral("images/content/dnld_mainbgr.gif"), DrawHeaderBackground());
    // Both list bullets are the same picture.
    AWriter.Common(QStringLiteral("images/content/bullet.gif"), DrawBullet());
    AWriter.Common(QStringLiteral("images/content/bullet_1.gif"), DrawBullet());
    AWriter.Common(QStringLiteral("images/content/bullet_2.gif"), DrawNavigationBullet());
    // Each language gets its own copy of these four pictures in its own folder; the two GIF
    // diagrams go to staging, velmor_block_3.png and w_file.jpg straight into content.
    for (int language = 0; language < LanguageCount; ++language) {
        AWriter.InLanguage(language, QStringLiteral("images/content/velmor_block_1.gif"),
                           DrawBlockDiagramTransmitter(language));
        AWriter.InLanguage(language, QStringLiteral("images/content/velmor_block_2.gif"),
                           DrawBlockDiagramConverter(language));
        AWriter.InLanguage(language, QStringLiteral("images/content/velmor_block_3.png"),
                           DrawBlockDiagramControl(language));
        AWriter.InLanguage(language, QStringLiteral("images/content/w_file.jpg"),
                           DrawWorkFileInEditor(language, QStringLiteral("boiler3.trs"), SampleWorkFile(language)));
    }
}

// The help's name of each tool-bar picture it shows, with the picture number.
struct TIconName {
    const char *Name;
    int Number;
};
// Each entry becomes images/content/icon_NAME.jpg; Number is the index passed to ActionIcon.
const TIconName IconNames[] = {
    {"velmor", 0},      {"auto", 1},        {"burst", 2},       {"cal", 3},         {"calen", 4},
    {"cascade", 5},     {"conf", 6},        {"defaults", 7},    {"exit", 8},        {"help", 9},
    {"helpcont", 9},    {"readcal", 11},    {"downl", 12},      {"vis", 13},        {"new", 14},
    {"open", 15},       {"opt", 16},        {"port", 17},       {"pv", 18},         {"refresh", 19},
    {"save", 20},       {"saveas", 21},     {"savecopy", 22},   {"upl", 23},        {"sout", 24},
    {"tile", 25},       {"about", 26},      {"refreshall", 27}, {"back", 28},       {"forward", 29},
    {"browser", 30},    {"restore", 31},    {"find", 32},    {"compare", 33},    {"comparefile", 34},
};

void WriteIcons(TPictureWriter &AWriter)
{
    // The 32 by 32 pixmap is flattened on white by the writer, as every name ends in ".jpg".
    for (const TIconName &icon : IconNames)
        AWriter.Common(QStringLiteral("images/content/icon_%1.jpg").arg(QLatin1String(icon.Name)),
                       ActionIcon(icon.Number).pixmap(32, 32).toImage());
}

void WriteDisplayMessages(TPictureWriter &AWriter)
{
    // One display serves all messages; each picture is rendered right after its call, so it shows
    // the digits that call left.
    TDisplay display(SegmentPictures(1));
    const struct {
        const char *Name;
        void (TDisplay::*Show)();
    } messages[] = {
        {"brk", &TDisplay::DisplayBreak},  {"fal", &TDisplay::DisplayInputBreak}, {"init", &TDisplay::DisplayInit},
        {"noi", &TDisplay::DisplayNoise},  {"or", &TDisplay::DisplaySatHigh},     {"ur", &TDisplay::DisplaySatLow},
    };
    for (const auto &message : messages) {
        (display.*message.Show)();
        AWriter.Common(QStringLiteral("images/content/mess_%1.gif").arg(QLatin1String(message.Name)),
                       RenderDisplay(display.Digits()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // As in the program: the help window's browser needs this before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the pictures of Velmor's built-in help."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("content"), QStringLiteral("The help content folder (src/help/content)."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("staging"), QStringLiteral("Where the GIF pictures are left as PNG."),
                      QStringLiteral("DIR")});
    // Both --content and --staging take a folder; --part may be given several times, and
    // parser.values collects them all.
    parser.addOption({QStringLiteral("part"),
                      QStringLiteral("Only this part: drawings, icons, display or windows (all when not given)."),
                      QStringLiteral("PART")});
    parser.process(application);
    // Without both folders showHelp prints the help and ends the process with exit code 2; nothing
    // is drawn.
    if (!parser.isSet(QStringLiteral("content")) || !parser.isSet(QStringLiteral("staging")))
        parser.showHelp(2);
    const QStringList parts = parser.values(QStringLiteral("part"));
    // No --part runs every part; otherwise only the named ones run, so an unknown name runs
    // nothing and still exits 0.
    auto wanted = [&](const char *APart) { return parts.isEmpty() || parts.contains(QLatin1String(APart)); };

    try {
        CreateFlags();
        // The configuration module lives to the end of the try block, through every part below,
        // including SampleWorkFile and the window shots.
        TConfigurationModule configurationModule;
        TPictureWriter writer(parser.value(QStringLiteral("content")), parser.value(QStringLiteral("staging")));
        // The parts run in this fixed order, drawings, icons, display, windows, whatever the order
        // of the --part options.
        if (wanted("drawings"))
            WriteDrawings(writer);
        if (wanted("icons"))
            WriteIcons(writer);
        if (wanted("display"))
            WriteDisplayMessages(writer);
        if (wanted("windows"))
            WriteWindowShots([&](int ALanguage, const QString &AName, const QImage &AImage) {
                writer.InLanguage(ALanguage, QStringLiteral("images/content/") + AName, AImage);
            });
    } catch (const std::exception &e) {
        // Any std::exception from the parts, such as a failed save, ends the run with the message
        // on standard error and exit code 1.
        QTextStream(stderr) << "velmor-shots: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
