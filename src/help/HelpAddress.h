#pragma once

#include <QString>

// Help locations are stored as "help://" followed by a help path without its
// leading slash, so that a stored location does not depend on the port of one
// run; other locations (the web site) are full addresses.
inline constexpr QLatin1String HelpScheme("help://");

// The address to show for a stored location: "help://p" becomes AHeader + p
// (AHeader being "http://127.0.0.1:PORT/"); anything else is used as it is.
QString HelpLocationToAddress(const QString &ALocation, const QString &AHeader);
// The location to store for a browser address: one that begins with AHeader
// becomes "help://" + the rest; anything else is kept as it is.
QString HelpAddressToLocation(const QString &AnAddress, const QString &AHeader);

// The address the help window opens for a location stored in a work file:
// the help's own pages and the maker's web site; anything else a work file
// may name (a local file, another site) gives the start page instead.
QString RestoredHelpAddress(const QString &ALocation, const QString &AHeader);
