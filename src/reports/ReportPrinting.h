#pragma once

#include <QtGlobal>

class QPrinter;
class QWidget;
class TReportDocument;

// Printing a document (Qt PrintSupport). Built into the printing module,
// which the program loads when it first prints (PrintWithDialog), and which
// takes the document's layout from the program.

// Prints ADocument on APrinter as it is set up.
void PrintReport(const TReportDocument &ADocument, QPrinter &APrinter);

// The system's print dialog for ADocument, then printing on the printer
// chosen; false when the dialog was cancelled. The module's entry point.
extern "C" Q_DECL_EXPORT bool PrintReportWithDialog(const TReportDocument &ADocument, QWidget *AParent);
using TPrintReportWithDialog = decltype(&PrintReportWithDialog);
