#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QWidget;

// A document of the program (a certificate, a configuration report): a body
// in rich text laid out on A4 pages, each page with a footer line that names
// the document on the left and counts the pages on the right. The font is
// one with Cyrillic letters, embedded in the PDF.
class TReportDocument {
public:
    TReportDocument(const QString &ATitle, const QString &AHtml, const QString &AFooter);

    // Pictures the body refers to as <img src="AName">.
    void AddImage(const QString &AName, const QImage &AnImage);

    // The document's end, from the first paragraph that begins with AText
    // on, goes on one page: it starts a new page when it would be split.
    void KeepTogetherFrom(const QString &AText) { FKeepTogether = AText; }

    const QString &Title() const { return FTitle; }
    const QString &Html() const { return FHtml; }

    // Lays the document out on ADevice's pages (from the first page on).
    void Render(QPagedPaintDevice &ADevice) const;

    // Writes the document as a PDF to AFileName: to a temporary file beside
    // it, which replaces AFileName only when complete. A file that cannot be
    // written raises with the reason and leaves nothing behind.
    void WritePdf(const QString &AFileName) const;

private:
    QString FTitle;
    QString FHtml;
    QString FFooter;
    QString FKeepTogether;
    QList<std::pair<QString, QImage>> FImages;
};

// Lets the user choose a printer in the system's print dialog and prints
// there; false when the dialog was cancelled. Printing is a module of its own
// (ReportPrinting.h), loaded on the first call: Qt PrintSupport stays out of
// the program's start. Raises when the module cannot be loaded.
bool PrintWithDialog(const TReportDocument &ADocument, QWidget *AParent);
