/*
 * Lays an HTML report out on the pages of a paged paint device, with a footer on each page. Render
 * builds a text document from the stored HTML, images, style sheet and font, and sizes its pages
 * to the device less a footer band. It can move the closing paragraph to a fresh page, then paints
 * each page as a slice of one tall layout. WritePdf renders onto an A4 PDF writer through a save
 * file, and PrintWithDialog hands the document to a printing function loaded at run time.
 */
#include "reports/ReportDocument.h"

#include "base/Exception.h"
#include "base/ProgramModule.h"
#include "reports/ReportPrinting.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

// DejaVu Sans has Cyrillic letters (fonts-dejavu-core); the PDF writer embeds
// the letters the document uses, so any reader shows them.
const QString FontFamily = QStringLiteral("DejaVu Sans");
constexpr qreal FontPoints = 9;
constexpr qreal FooterPoints = 7.5;

// The grid, number, pass, fail and note classes are those the report HTML uses.
const QString StyleSheet = QStringLiteral(
    "h1 { font-size: 15pt; margin-bottom: 2pt; }"
    "h2 { font-size: 11pt; margin-top: 9pt; margin-bottom: 3pt; }"
    "table.grid { border-collapse: collapse; }"
    "table.grid td, table.grid th { border: 0.5pt solid #777777; padding: 2pt 4pt; }"
    "th { background-color: #e4e4e4; font-weight: bold; }"
    "td.number { text-align: right; }"
    ".pass { color: #1a6b1a; font-weight: bold; }"
    ".fail { color: #b00000; font-weight: bold; }"
    ".note { color: #555555; }");

QFont Font(qreal APoints)
{
    QFont font(FontFamily);
    font.setPointSizeF(APoints);
    // Any letter spacing turns the ligatures off: with them "fi" becomes one
    // glyph that a PDF reader neither finds nor copies as "fi".
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}

// Moves the document's end, from the paragraph beginning with AText on, to
// a new page when the page it begins on does not hold it whole (and a page
// would).
void KeepEndTogether(QTextDocument &ADocument, const QString &AText)
{
    // An empty text would match the first block, since every text starts with it.
    if (AText.isEmpty())
        return;
    // Only the first block that matches counts.
    QTextBlock block = ADocument.begin();
    while (block.isValid() && !block.text().startsWith(AText))
        block = block.next();
    if (!block.isValid())
        return;
    const qreal pageHeight = ADocument.pageSize().height();
    const qreal top = ADocument.documentLayout()->blockBoundingRect(block).top();
    const qreal end = ADocument.documentLayout()->documentSize().height();
    // With a page height of 1000, top 2300 and end 3200, the end starts on page 2 and ends on page
    // 3. Its 900 units fit on a page, so a break goes before it. With an end of 3400 the 1100
    // units would not fit, and nothing changes.
    const int firstPage = int(top / pageHeight);
    // end - 1 keeps an end exactly on a page border from counting on the next page.
    if (firstPage == int((end - 1) / pageHeight) || end - top > pageHeight)
        return;
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
}

} // namespace

TReportDocument::TReportDocument(const QString &ATitle, const QString &AHtml, const QString &AFooter)
    : FTitle(ATitle), FHtml(AHtml), FFooter(AFooter)
{
}

void TReportDocument::AddImage(const QString &AName, const QImage &AnImage)
{
    FImages.append({AName, AnImage});
}

void TReportDocument::Render(QPagedPaintDevice &ADevice) const
{
    QTextDocument document;
    // Lays out with the device's metrics so the text measures as it will be painted.
    document.documentLayout()->setPaintDevice(&ADevice);
    document.setDefaultFont(Font(FontPoints));
    document.setDefaultStyleSheet(StyleSheet);
    // Resources are registered before setHtml so that image sources in the HTML resolve to them.
    for (const auto &[name, image] : FImages)
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    document.setHtml(FHtml);
    // The page margins come from the device alone.
    document.setDocumentMargin(0);

    const QFont footerFont = Font(FooterPoints);
    // Each page loses a band of 2.5 footer lines, and the footer is drawn in the lower half of
    // that band.
    const qreal footerHeight = QFontMetricsF(footerFont, &ADevice).height() * 2.5;
    const QSizeF pageSize(ADevice.width(), ADevice.height() - footerHeight);
    document.setPageSize(pageSize);
    KeepEndTogether(document, FKeepTogether);
    // Read after KeepEndTogether, since a break it inserts can add a page.
    const int pageCount = document.pageCount();

    QPainter painter(&ADevice);
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            ADevice.newPage();
        painter.save();
        const QRectF shown(0, page * pageSize.height(), pageSize.width(), pageSize.height());
        // Moves this page's slice of the layout to the top. The clip keeps the next page's lines
        // out of the footer band.
        painter.translate(0, -shown.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        painter.setClipRect(shown);
        document.documentLayout()->draw(&painter, context);
        // Restored before the footer so that it is drawn untranslated and unclipped.
        painter.restore();

        painter.setFont(footerFont);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        const QRectF footer(0, ADevice.height() - footerHeight / 2, ADevice.width(), footerHeight / 2);
        painter.drawLine(footer.topLeft(), footer.topRight());
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, FFooter);
        // Pages count from 1, out of the total.
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                         FormatText(Report_PageNumberStr, {QString::number(page + 1), QString::number(pageCount)}));
    }
}

void TReportDocument::WritePdf(const QString &AFileName) const
{
    const auto failed = [&AFileName](const QString &AReason) {
        return Exception(FormatText(Report_WriteFailedStr, {AFileName, AReason}));
    };
    // The save file writes to a temporary file and replaces AFileName only on commit.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    {
        // The braces end the writer before the commit, so everything it wrote is in the file that
        // is committed.
        QPdfWriter writer(&file);
        writer.setTitle(FTitle);
        writer.setCreator(QStringLiteral("Velmor " VELMOR_VERSION));
        writer.setResolution(300);
        // Margins in millimetres: left 18, top 15, right 15, bottom 12.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 15, 15, 12), QPageLayout::Millimeter));
        Render(writer);
    }
    // A write that failed on the way (a full disk) fails the commit: the
    // temporary file goes, and a file of that name stays as it was.
    if (!file.commit())
        throw failed(file.errorString());
}

bool PrintWithDialog(const TReportDocument &ADocument, QWidget *AParent)
{
    QString error;
    // A null pointer here means the module or its function could not be resolved, and error holds
    // the reason.
    const auto print = reinterpret_cast<TPrintReportWithDialog>(
        ResolveProgramModule(QStringLiteral(VELMOR_PRINTING_MODULE), "PrintReportWithDialog", error));
    if (!print)
        throw Exception(FormatText(Report_PrintingMissingStr, {QStringLiteral(VELMOR_PRINTING_MODULE)}) + error);
    // Returns whatever the loaded function returns.
    return print(ADocument, AParent);
}
