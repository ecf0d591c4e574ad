#pragma once

#include "l10n/Resources.h"

#include <QImage>

// The flags drawn beside the language names, by language index; null until
// CreateFlags has run.
extern QImage LanguageFlag[LanguageCount];

// Loads the two flag pictures, stored in the program as bitmap files.
void CreateFlags();
