#pragma once

#include <QImage>
#include <QString>

// The help's own drawings: block diagrams of the transmitter, the pictures
// of the page layout, the list bullets and a work file shown in a text
// editor. Pictures with words come in the language given (0 English,
// 1 Bulgarian); the others ignore it.

QImage DrawBlockDiagramTransmitter(int ALanguage);
QImage DrawBlockDiagramConverter(int ALanguage);
QImage DrawBlockDiagramControl(int ALanguage);

QImage DrawBodyBackground();
QImage DrawHeaderBackground();
QImage DrawLogo();
QImage DrawHelpEmblem();
QImage DrawProgramTab();
QImage DrawTransmitterTab();
QImage DrawUpdatesLink();
QImage DrawBullet();
QImage DrawNavigationBullet();

// AText: the work file's lines; ATitle: the editor's caption.
QImage DrawWorkFileInEditor(int ALanguage, const QString &AFileName, const QString &AText);
