#pragma once

#include "operations/ConnectionState.h"

#include <QLabel>

class TTransmitterOperations;

// The status bar's connection state: a dot in the state's colour (idle,
// talking, last exchange failed) before the time of the last good answer;
// the state in words for the tool tip and assistive technology.
class TConnectionPanel : public QLabel {
    Q_OBJECT
public:
    TConnectionPanel(TTransmitterOperations &AOperations, QWidget *AParent);

    // The texts again in the selected language.
    void UpdateResources();

private:
    TConnectionState FState;
};
