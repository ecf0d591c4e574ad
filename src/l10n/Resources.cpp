/*
 * Defines every text variable and a catalogue table from the same text list, so each row points at
 * its own variable. Selecting a known language copies that language's UTF-8 texts into every
 * variable, then passes the language index to the registered help selector.
 */
#include "l10n/Resources.h"

#define VELMOR_TEXT(Name, English, Bulgarian) QString Name;
#include "l10n/TextCatalog.inc"
#undef VELMOR_TEXT

QString Language[LanguageCount];

namespace {

const TTextEntry Catalog[] = {
#define VELMOR_TEXT(Name, English, Bulgarian) {#Name, &Name, {English, Bulgarian}},
#include "l10n/TextCatalog.inc"
#undef VELMOR_TEXT
};

THelpContentSelector &HelpContentSelector()
{
    // A function-local static, so the selector exists before anyone registers, whatever order
    // static objects are initialised in.
    static THelpContentSelector selector;
    return selector;
}

} // namespace

const TTextEntry *TextCatalogBegin()
{
    return std::begin(Catalog);
}

const TTextEntry *TextCatalogEnd()
{
    return std::end(Catalog);
}

void UpdateLanguageArray()
{
    Language[0] = Language_EN;
    Language[1] = Language_BG;
}

void SetHelpContentSelector(THelpContentSelector ASelector)
{
    HelpContentSelector() = std::move(ASelector);
}

void SelectLanguage(const QString &ALanguageID)
{
    for (int index = 0; index < LanguageCount; ++index) {
        if (ALanguageID != LanguageID[index])
            continue;
        for (const TTextEntry &entry : Catalog)
            *entry.Variable = QString::fromUtf8(entry.Texts[index]);
        if (HelpContentSelector())
            HelpContentSelector()(index);
        break;
    }
    UpdateLanguageArray();
}
