#pragma once

// The request lines the transmitter operations send, as the configuration
// builds them now (needs the model library).

#include "model/Configuration.h"

#include <QStringList>

// The request lines of a query kind.
inline QStringList QueryLines(void (TConfiguration::*APrepare)(TQuery &))
{
    TQuery query;
    (Configuration->*APrepare)(query);
    QStringList lines;
    for (const TQueryLine &line : std::as_const(query))
        lines << line.Line;
    return lines;
}

// The lines of a configuration download.
inline QStringList LoadLines()
{
    return QueryLines(&TConfiguration::PrepareLoadTransmitterConfigurationQuery);
}
