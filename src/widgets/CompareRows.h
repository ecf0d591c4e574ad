#pragma once

#include "widgets/CompareView.h"
#include "compare/ConfigurationCompare.h"

#include <QHash>

// The parameter's name as the configuration window labels it, in the
// selected language (its work-file name for a parameter the window does not
// show).
QString ParameterCaption(const TConfiguration &AConfiguration, const TParameter *AParameter);

// A value as the configuration window shows it: a choice by its name, an
// input quantity with the input's unit. ASide holds the side's values (its
// unit and choices); AnIndex is the parameter's catalogue position.
QString DisplayValue(const TConfiguration &ASide, qsizetype AnIndex);

// The view's rows for a comparison of AnOther's values (the transmitter's or
// another file's) with the work configuration's: values in display form,
// differing rows checkable, unreadable values marked and never checkable,
// AResults (by parameter) in the result column.
struct TCompareResult {
    QString Text;
    bool Failed;
};
QList<TCompareViewRow> CompareViewRows(TConfiguration &AWork, const QList<TCompareRow> &ARows,
                                       const TValueSet &AnOther,
                                       const QHash<const TParameter *, TCompareResult> &AResults = {});
