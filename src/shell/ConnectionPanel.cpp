/*
 * Shows the transmitter connection as a coloured dot followed by the last answer's text. A
 * TConnectionState watches the operations and redraws the panel on each Changed signal.
 */
#include "shell/ConnectionPanel.h"

#include "l10n/Resources.h"

TConnectionPanel::TConnectionPanel(TTransmitterOperations &AOperations, QWidget *AParent) : QLabel(AParent)
{
    setObjectName(QStringLiteral("ConnectionPanel"));
    setTextFormat(Qt::RichText);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    FState.Watch(AOperations);
    connect(&FState, &TConnectionState::Changed, this, &TConnectionPanel::UpdateResources);
    UpdateResources();
}

void TConnectionPanel::UpdateResources()
{
    // There is one colour per state, indexed by State().
    static const char *const Colors[] = {"#808080", "#1a9a1a", "#d01010"};
    const QString Answer = FState.LastAnswerText();
    const QString State = FState.StateText();
    // The answer is escaped because the label renders rich text.
    setText(QStringLiteral("<span style=\"color:%1\">\u25CF</span> %2")
                .arg(QLatin1String(Colors[FState.State()]), Answer.toHtmlEscaped()));
    const QString Words = State + QStringLiteral(". ") + Answer;
    setToolTip(Words);
    setAccessibleName(ConnectionState_Name + QStringLiteral(": ") + State);
    setAccessibleDescription(Words);
}
