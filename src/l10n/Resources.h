#pragma once

#include <QLatin1String>
#include <QString>
#include <functional>

// Every text the user sees is one of these variables, holding the text of the
// selected language. They are empty until a language is selected.
#define VELMOR_TEXT(Name, English, Bulgarian) extern QString Name;
#include "l10n/TextCatalog.inc"
#undef VELMOR_TEXT

constexpr int LanguageCount = 2;

// The identifiers of the built-in languages, by index: the values of the
// configuration's Language option and the arguments of SelectLanguage.
inline constexpr QLatin1String LanguageID[LanguageCount] = {
    QLatin1String("english"), QLatin1String("bulgarian")};

// The display names of the languages in the selected language.
extern QString Language[LanguageCount];

// Fills every text variable with the built-in texts of the language named
// exactly (case-sensitive) by ALanguageID and selects that language's help
// content. Any other identifier changes neither texts nor help. The language
// names are refreshed in every case.
void SelectLanguage(const QString &ALanguageID);
void UpdateLanguageArray();

// The help subsystem registers here to follow the language: the selector gets
// the index of the language selected. One selector at a time; an empty
// function unregisters.
using THelpContentSelector = std::function<void(int ALanguageIndex)>;
void SetHelpContentSelector(THelpContentSelector ASelector);

// One row of the catalogue, for those who walk all texts (tests, tools).
struct TTextEntry {
    const char *Name;
    QString *Variable;
    const char *Texts[LanguageCount]; // UTF-8, indexed like LanguageID
};
const TTextEntry *TextCatalogBegin();
const TTextEntry *TextCatalogEnd();
