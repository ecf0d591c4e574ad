#include "LanguageFlags.h"

#include <QFile>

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
        LanguageFlag[index] = QImage::fromData(file.readAll(), "BMP");
    }
}
