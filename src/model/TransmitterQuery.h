#pragma once

#include <QList>
#include <QString>

class TParameter;

// One line of a query: the request for its parameter, then the transmitter's
// answer in its place, then empty once the answer was accepted (or the
// request again when it was not).
struct TQueryLine {
    QString Line;
    TParameter *Parameter = nullptr;
};

// A query: the request lines of one operation, sent in order.
using TQuery = QList<TQueryLine>;

// The kinds of query, by what they do on the transmitter.
enum TTransmitterConfigurationState {
    lcsUnknown,
    lcsLoadConfiguration,
    lcsChangeConfiguration,
    lcsDefaultConfiguration,
    lcsOutputSet,
    lcsAutoMode,
    lcsLoadOutputProperties,
    lcsOutputCalibrate,
    lcsOutputMin,
    lcsOutputMax,
    lcsPV
};
