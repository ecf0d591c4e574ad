#pragma once

#include <QByteArray>
#include <QString>

// The help pages share one frame per language (head, header, navigation,
// footer); each page's source holds only its title, on the first line as
// <title>...</title>, and its body after it. FramedHelpPage puts the frame
// around a page, filling these marks of the frame:
//
//   <!--title-->, <!--body-->   the page's title and body;
//   <!--if NAME-->A<!--else-->B<!--end if-->
//                               A on the page NAME, B (may be left out) on
//                               every other page;
//   <!--section NAME-->...<!--end section-->
//                               a navigation part kept only on the pages it
//                               links to; NAME is the section's own page. A
//                               page none links to (the not-found page) shows
//                               the first part, with no link marked.
//
// On the page, the link to its section's page outside the navigation parts
// (the top navigation) and its own link inside its part are marked with
// class="current". A byte-order mark before the page's source is put before
// the page.
//
// Throws std::runtime_error with the reason when the page or the frame is
// malformed.
QByteArray FramedHelpPage(const QByteArray &AFrame, const QByteArray &APage, const QString &APageName);
