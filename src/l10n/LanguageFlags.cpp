#include "l10n/LanguageFlags.h"

#include <QFile>
#include <QImageReader>

QImage LanguageFlag[LanguageCount];

// The stored bitmap files, by language index.
static const char *const LanguageFlagStr[LanguageCount] = {":/velmor/flags/english.bmp",
                                                           ":/velmor/flags/bulgarian.bmp"};

void CreateFlags()
{
    Q_INIT_RESOURCE(flags);
    for (int index = 0; index < LanguageCount; ++index) {
        QFile file(QString::fromLatin1(LanguageFlagStr[index]));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The flag picture %s is missing from the program", LanguageFlagStr[index]);
        // Read as BMP without asking the image plugins: asking them loads
        // every one of them, which the start-up does not need.
        QImageReader reader(&file, "bmp");
        reader.setAutoDetectImageFormat(false);
        LanguageFlag[index] = reader.read();
    }
}
