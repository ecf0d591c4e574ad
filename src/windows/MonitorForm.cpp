#include "MonitorForm.h"

#include "ActionIcons.h"
#include "Configuration.h"
#include "DisplayViews.h"
#include "MainForm.h"
#include "MonitorValues.h"
#include "Resources.h"
#include "ToolWindow.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The unit beside the input value; a linear input whose unit was never set
// shows none rather than failing on every reading.
QString InputUnit()
{
    try {
        return Configuration->InputMeasureUnit();
    } catch (const EParameterValueIsNotSet &) {
        return {};
    }
}

QString OutputUnit()
{
    const TStringParameter *unit = Configuration->AnalogOutputMeasureUnit;
    return unit->IsSetValue() ? unit->Value() : QString();
}

bool Polling()
{
    return MainForm && MainForm->PVAction->isChecked();
}

} // namespace

TMonitorForm::TMonitorForm()
    : TMonitorFormBase(cfMonitor, Configuration->MonitorFormLeft, Configuration->MonitorFormTop),
      FInputDisplay(SegmentPictures(qApp->devicePixelRatio())),
      FOutputDisplay(SegmentPictures(qApp->devicePixelRatio()))
{
    setObjectName(QStringLiteral("MonitorForm"));
    setWindowIcon(ActionIcon(13));

    auto *content = new QWidget;
    QFont font = content->font();
    font.setBold(true);
    font.setPixelSize(13);
    content->setFont(font);

    ToolBar1 = new QToolBar(content);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (MainForm) {
        ToolBar1->addAction(MainForm->PVAction);
        ToolBar1->addAction(MainForm->AutoModeAction);
        ToolBar1->addSeparator();
        ToolBar1->addAction(MainForm->HelpMonitorAction);
        ToolBar1->addSeparator();
        ToolBar1->addAction(MainForm->FormExitAction);
    }

    InputLabel = new QLabel(content);
    InputLabel->setObjectName(QStringLiteral("InputLabel"));
    OutputLabel = new QLabel(content);
    OutputLabel->setObjectName(QStringLiteral("OutputLabel"));
    Bevel1 = new TDisplayView(FInputDisplay, content);
    Bevel1->setObjectName(QStringLiteral("InputDisplay"));
    Bevel2 = new TDisplayView(FOutputDisplay, content);
    Bevel2->setObjectName(QStringLiteral("OutputDisplay"));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(8, 6, 8, 10);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    grid->addWidget(InputLabel, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(Bevel1, 1, 0);
    grid->addWidget(OutputLabel, 0, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(Bevel2, 1, 2);
    // The four lamps share one place between the displays; at most one shows.
    static constexpr const char *LampNames[] = {"AutoNormalImage", "AutoAlternativeImage", "ManualNormalImage",
                                                "ManualAlternativeImage"};
    for (int picture = 0; picture < int(FModeImage.size()); ++picture) {
        FModeImage[picture] = new TModeLamp(TModePicture(picture), content);
        FModeImage[picture]->setObjectName(QLatin1String(LampNames[picture]));
        FModeImage[picture]->hide();
        grid->addWidget(FModeImage[picture], 1, 1, Qt::AlignCenter);
    }
    grid->setColumnMinimumWidth(1, 137);

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(grid);
    setWidget(content);
    FitToolWindow(this);

    FInputDisplay.DisplayNothing();
    FOutputDisplay.DisplayNothing();
    Created();
}

TMonitorForm::~TMonitorForm() = default;

void TMonitorForm::UpdateResources()
{
    setWindowTitle(MonitorForm_Caption);
    InputLabel->setText(MonitorForm_InputLabel_Caption);
    OutputLabel->setText(MonitorForm_OutputLabel_Caption);
    for (TModeLamp *lamp : {FModeImage[mpAutoNormal], FModeImage[mpAutoAlternative]})
        lamp->setToolTip(MonitorForm_AutoMode_Hint);
    for (TModeLamp *lamp : {FModeImage[mpManualNormal], FModeImage[mpManualAlternative]})
        lamp->setToolTip(MonitorForm_ManualMode_Hint);
    for (TModeLamp *lamp : FModeImage)
        lamp->setAccessibleName(lamp->toolTip());
    UpdateContent();
}

void TMonitorForm::UpdateContent()
{
    if (Polling()) {
        InputLabel->setText(CaptionWithUnit(InputLabel->text(), InputUnit()));
        OutputLabel->setText(CaptionWithUnit(OutputLabel->text(), OutputUnit()));
        UpdatePV();
    } else {
        InputLabel->setText(CaptionWithoutUnit(InputLabel->text()));
        OutputLabel->setText(CaptionWithoutUnit(OutputLabel->text()));
        ShowNothing();
    }
    Bevel1->setAccessibleName(InputLabel->text());
    Bevel2->setAccessibleName(OutputLabel->text());
}

void TMonitorForm::UpdatePV()
{
    const TPVParameter &processValue = *Configuration->ProcessValue;
    if (!processValue.IsSetValue()) {
        FInputDisplay.DisplayNothing();
        FOutputDisplay.DisplayNothing();
    } else {
        ShowProcessValue(FInputDisplay, processValue);
        if (IsManualOutputMode(*Configuration)) {
            FOutputDisplay.DisplayNothing();
            ShowMode(mpManualNormal, mpManualAlternative);
        } else {
            ShowExpectedOutput(FOutputDisplay, *Configuration);
            ShowMode(mpAutoNormal, mpAutoAlternative);
        }
    }
    Bevel1->Refresh();
    Bevel2->Refresh();
}

std::optional<TModePicture> TMonitorForm::ModeShown() const
{
    for (int picture = 0; picture < int(FModeImage.size()); ++picture)
        if (!FModeImage[picture]->isHidden())
            return TModePicture(picture);
    return std::nullopt;
}

void TMonitorForm::ShowNothing()
{
    FInputDisplay.DisplayNothing();
    FOutputDisplay.DisplayNothing();
    for (TModeLamp *lamp : FModeImage)
        lamp->hide();
    Bevel1->Refresh();
    Bevel2->Refresh();
}

void TMonitorForm::ShowMode(TModePicture ANormal, TModePicture AnAlternative)
{
    // Every reading flips the phase, so the lamp blinks at the polling rate.
    TModeLamp *normal = FModeImage[ANormal];
    normal->setHidden(!normal->isHidden());
    for (int picture = 0; picture < int(FModeImage.size()); ++picture)
        if (picture != ANormal)
            FModeImage[picture]->setHidden(picture != AnAlternative || !normal->isHidden());
}
