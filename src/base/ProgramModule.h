#pragma once

#include <QString>

// The program's modules, loaded when their part is first used: the help
// window (the embedded browser), the version check (the network) and printing
// (the print dialog). A build
// puts a link to each beside the program; an installation keeps them in its
// library folder, found from the program's own folder, so an installed
// program never looks into the folder it was built in.
//
// The function ASymbol of the module file AFileName, which stays loaded until
// the program ends; nullptr when the module is missing or damaged, with the
// reasons in AnError.
QFunctionPointer ResolveProgramModule(const QString &AFileName, const char *ASymbol, QString &AnError);
