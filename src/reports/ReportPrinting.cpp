/*
 * Runs inside the separately loaded printing module: asks for a printer on high-resolution A4 and
 * lays the document out there.
 */
#include "reports/ReportPrinting.h"

#include "reports/ReportDocument.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

void PrintReport(const TReportDocument &ADocument, QPrinter &APrinter)
{
    // The document name is what the print queue shows for the job.
    APrinter.setDocName(ADocument.Title());
    ADocument.Render(APrinter);
}

bool PrintReportWithDialog(const TReportDocument &ADocument, QWidget *AParent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, AParent);
    dialog.setWindowTitle(ADocument.Title());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintReport(ADocument, printer);
    return true;
}
