#pragma once

#include <QByteArray>
#include <array>
#include <optional>
#include <string_view>

// The built-in help: 89 documents (pages, the style sheet, pictures) in
// English and Bulgarian, addressed by fixed request paths, and after them
// those of windows added since (the device register's, Find Transmitter's,
// the compare window's, the loop check's, the program settings' and the
// communication log's pages and pictures).
inline constexpr int HelpResourceCount = 104;

// The request paths, in table order.
extern const std::array<std::string_view, HelpResourceCount> HelpResource_id;

// One document, the file as it is served; none when the program carries no
// such document (it is then answered as not found, never as an empty page).
using THelpDocument = std::optional<QByteArray>;
using THelpTable = std::array<THelpDocument, HelpResourceCount>;

// The position of APath in HelpResource_id (exact, case-sensitive), or -1.
int HelpResourceIndex(std::string_view APath);

// The content tables, read from the program's resources on first use (the
// data stays in the program image; nothing is copied). A language's own file
// wins over the one both languages share.
const THelpTable &HelpResource_english();
const THelpTable &HelpResource_bulgarian();

// The table being served. Before a language is selected every entry is
// missing. The table is switched as a whole: a request that reads it while
// the language changes sees one complete table, the old or the new one.
const THelpTable &HelpResource();
// ATable must outlive its use (the built-in tables live until the end).
void SelectHelpResource(const THelpTable &ATable);

// The page that answers a path outside the help, in the selected language,
// with the mark <!--path--> where it names the path; none before a language
// is selected.
const THelpDocument &HelpNotFoundPage();
// The help-content selector the localization calls with a language index:
// 0 English, 1 Bulgarian; other indexes change nothing.
void SelectHelpLanguage(int ALanguageIndex);
