/*
 * Builds the built-in help content tables from Qt resources and chooses which one is served. Each
 * table has one slot per HelpResource_id entry, filled from the language's folder first and then
 * from the shared common folder. Selection lives in atomics: SelectHelpLanguage stores a function
 * that builds its table on first use, SelectHelpResource stores a fixed table and clears that
 * function, and HelpResource prefers the function when one is set. The not-found page follows the
 * language index separately.
 */
#include "help/HelpResource.h"

#include <QResource>
#include <QString>
#include <algorithm>
#include <atomic>

// The order gives each path its table index; more paths than HelpResourceCount would not compile,
// and fewer would leave empty paths at the end.
const std::array<std::string_view, HelpResourceCount> HelpResource_id = {
    // pages
    "/analog-input-block.html", "/analog-output-block.html", "/communication-block.html",
    "/communication-processes.html", "/communication-session.html", "/communication-with-transmitter.html",
    "/control-block.html", "/converter-section.html", "/help.html", "/index.html", "/local-management-block.html",
    "/low-pass-filter.html", "/main-window.html", "/offset.html", "/options.html", "/output-calibration.html",
    "/output-fine-adjustment.html", "/preparation.html", "/primary-measuring-section.html",
    "/program-configuration.html", "/program-description.html", "/transient-filter.html",
    "/transmitter-configuration.html", "/transmitter-description.html", "/user-interface.html",
    "/visualization.html", "/working-file.html",
    // the style sheet
    "/css/style.css",
    // pictures in the text
    "/images/content/bullet.gif", "/images/content/bullet_1.gif", "/images/content/bullet_2.gif",
    "/images/content/calen_w.jpg", "/images/content/cal_w.jpg", "/images/content/dnld_mainbgr.gif",
    "/images/content/finead_w.jpg", "/images/content/help_w.jpg", "/images/content/icon_about.jpg",
    "/images/content/icon_auto.jpg", "/images/content/icon_back.jpg", "/images/content/icon_browser.jpg",
    "/images/content/icon_burst.jpg", "/images/content/icon_cal.jpg", "/images/content/icon_calen.jpg",
    "/images/content/icon_cascade.jpg", "/images/content/icon_conf.jpg", "/images/content/icon_defaults.jpg",
    "/images/content/icon_downl.jpg", "/images/content/icon_exit.jpg", "/images/content/icon_forward.jpg",
    "/images/content/icon_help.jpg", "/images/content/icon_helpcont.jpg", "/images/content/icon_new.jpg",
    "/images/content/icon_open.jpg", "/images/content/icon_opt.jpg", "/images/content/icon_port.jpg",
    "/images/content/icon_pv.jpg", "/images/content/icon_readcal.jpg", "/images/content/icon_refresh.jpg",
    "/images/content/icon_refreshall.jpg", "/images/content/icon_restore.jpg", "/images/content/icon_save.jpg",
    "/images/content/icon_saveas.jpg", "/images/content/icon_savecopy.jpg", "/images/content/icon_sout.jpg",
    "/images/content/icon_tile.jpg", "/images/content/icon_velmor.jpg", "/images/content/icon_upl.jpg",
    "/images/content/icon_vis.jpg", "/images/content/main_w.jpg", "/images/content/mess_brk.gif",
    "/images/content/mess_fal.gif", "/images/content/mess_init.gif", "/images/content/mess_noi.gif",
    "/images/content/mess_or.gif", "/images/content/mess_ur.gif", "/images/content/opt_w.jpg",
    "/images/content/tconf_w.jpg", "/images/content/tconf_w_lin.jpg", "/images/content/velmor_block_1.gif",
    "/images/content/velmor_block_2.gif", "/images/content/velmor_block_3.png", "/images/content/vis_w.jpg",
    "/images/content/w_file.jpg",
    // pictures of the page layout
    "/images/layout/body-background.gif", "/images/layout/left-navigation-updates-link.gif",
    "/images/layout/top-navigation-program-description.gif",
    "/images/layout/top-navigation-transmitter-description.gif", "/images/layout/velmor-help.gif",
    "/images/layout/velmor-logo.png",
    // the device register
    "/register.html", "/images/content/register_w.jpg",
    // Find Transmitter
    "/find-transmitter.html", "/images/content/find_w.jpg", "/images/content/icon_find.jpg",
    // the compare window
    "/compare.html", "/images/content/compare_w.jpg", "/images/content/icon_compare.jpg",
    "/images/content/icon_comparefile.jpg",
    // the loop check and the program settings
    "/loop-check.html", "/images/content/loopcheck_w.jpg", "/program-settings.html",
    "/images/content/progset_w.jpg",
    // the communication log
    "/communication-log.html", "/images/content/commlog_w.jpg"};

int HelpResourceIndex(std::string_view APath)
{
    // A linear search: the first match wins, so a duplicated path would hide its later twin.
    const auto found = std::find(HelpResource_id.begin(), HelpResource_id.end(), APath);
    // Example: "/index.html" is the tenth path, which gives 9; "/Index.html" gives -1.
    return found == HelpResource_id.end() ? -1 : int(found - HelpResource_id.begin());
}

namespace {

// Resources are stored uncompressed (pictures do not shrink, and the pages
// are small), so a document is a view of the program image.
THelpDocument ReadResource(const QString &AName)
{
    const QResource resource(AName);
    if (!resource.isValid() || !resource.data()) // missing, or a folder
        return std::nullopt;
    // Compressed data is inflated into a new array, so it is a copy, not a view.
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    // fromRawData does not copy; the array points straight into the resource data.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
}

THelpTable LoadTable(const QString &ALanguage)
{
    THelpTable table;
    for (int index = 0; index < HelpResourceCount; ++index) {
        // Paths begin with "/", which follows the folder name.
        const QString path = QString::fromLatin1(HelpResource_id[index].data(), HelpResource_id[index].size());
        // Example: for "/index.html", the language folder's file is tried first, then the common
        // folder's; if both are missing, the slot stays empty.
        table[index] = ReadResource(QStringLiteral(":/velmor/help/") + ALanguage + path);
        if (!table[index])
            table[index] = ReadResource(QStringLiteral(":/velmor/help/common") + path);
    }
    return table;
}

// Served before any selection, so every lookup finds nothing.
const THelpTable EmptyTable{};
std::atomic<const THelpTable *> SelectedTable{&EmptyTable};
// A selected language's table is read when it is first served, not when the
// language is selected at start-up: the help may never be opened.
using TTableSource = const THelpTable &(*)();
// Null until a language is selected; when it is set, it takes precedence over SelectedTable.
std::atomic<TTableSource> SelectedLanguageTable{nullptr};

const THelpDocument NoDocument;
// Starts at an empty document, so HelpNotFoundPage has something to return before any selection.
std::atomic<const THelpDocument *> SelectedNotFoundPage{&NoDocument};

const THelpDocument &NotFoundPage(int ALanguageIndex)
{
    // Both pages are read once, on the first call, in language-index order; ALanguageIndex must be
    // 0 or 1, which SelectHelpLanguage checks first.
    static const THelpDocument pages[] = {
        ReadResource(QStringLiteral(":/velmor/help-not-found/english/not-found.html")),
        ReadResource(QStringLiteral(":/velmor/help-not-found/bulgarian/not-found.html"))};
    return pages[ALanguageIndex];
}

} // namespace

const THelpTable &HelpResource_english()
{
    // A function-local static is built once on first call, with thread-safe initialisation by the
    // language rules, and lives to the end of the program, so references to it stay valid.
    static const THelpTable table = LoadTable(QStringLiteral("english"));
    return table;
}

const THelpTable &HelpResource_bulgarian()
{
    static const THelpTable table = LoadTable(QStringLiteral("bulgarian"));
    return table;
}

const THelpTable &HelpResource()
{
    // These acquire loads pair with the release stores in the Select functions.
    if (const TTableSource language = SelectedLanguageTable.load(std::memory_order_acquire))
        return language();
    return *SelectedTable.load(std::memory_order_acquire);
}

void SelectHelpResource(const THelpTable &ATable)
{
    // The table is stored before the source is cleared; a reader in between still gets the
    // complete language table.
    SelectedTable.store(&ATable, std::memory_order_release);
    SelectedLanguageTable.store(nullptr, std::memory_order_release);
}

const THelpDocument &HelpNotFoundPage()
{
    return *SelectedNotFoundPage.load(std::memory_order_acquire);
}

void SelectHelpLanguage(int ALanguageIndex)
{
    // Any other index returns here, leaving the table and the not-found page as they were.
    if (ALanguageIndex != 0 && ALanguageIndex != 1)
        return;
    // Only the function is stored; the table itself is built on the first HelpResource call.
    SelectedLanguageTable.store(ALanguageIndex == 0 ? HelpResource_english : HelpResource_bulgarian,
                                std::memory_order_release);
    // Unlike the tables, both not-found pages are read here, at selection time, on the first call.
    SelectedNotFoundPage.store(&NotFoundPage(ALanguageIndex), std::memory_order_release);
}
