#include "BatchCommunicationProcess.h"

#include "CommunicationProcess.h"
#include "Configuration.h"
#include "MainForm.h"
#include "NumberText.h"
#include "ProgramSettings.h"
#include "Resources.h"
#include "ShellDialogs.h"
#include "TextTools.h"

#include <QAction>
#include <QProgressBar>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Whole runs of a query whose answers the configuration rejects.
constexpr int QueryRuns = 3;

// The output's adjustment codes are 12-bit.
constexpr double OutputCodeMax = 4095;

// Pending kinds are served in this order: the factory settings first, so that
// "restore defaults" writes them before the configuration is read back, then
// the order of the kinds.
constexpr TTransmitterConfigurationState RunOrder[] = {
    lcsDefaultConfiguration, lcsLoadConfiguration,    lcsChangeConfiguration, lcsOutputSet, lcsAutoMode,
    lcsLoadOutputProperties, lcsOutputCalibrate,      lcsOutputMin,           lcsOutputMax, lcsPV};

struct TStatusTexts {
    const QString *Initial;
    const QString *Final;
};

// By kind, from lcsLoadConfiguration on.
const TStatusTexts StatusTexts[] = {
    {&MainForm_LoadStr, &MainForm_FinalLoadStr},
    {&MainForm_SaveStr, &MainForm_FinalSaveStr},
    {&MainForm_DefaultsStr, &MainForm_FinalDefaultsStr},
    {&MainForm_OutputSetStr, &MainForm_FinalOutputSetStr},
    {&MainForm_AutoModeStr, &MainForm_FinalAutoModeStr},
    {&MainForm_OutputPropertiesStr, &MainForm_FinalOutputPropertiesStr},
    {&MainForm_OutputCalibrateStr, &MainForm_FinalOutputCalibrateStr},
    {&MainForm_OutputMinStr, &MainForm_FinalOutputMinStr},
    {&MainForm_OutputMaxStr, &MainForm_FinalOutputMaxStr},
    {&MainForm_PVStr, &MainForm_FinalPVStr},
};
static_assert(std::size(StatusTexts) == lcsPV);

// The status bar draws a text after this markup in navy (running) or red
// (finished).
const QString Navy = QStringLiteral("<color>navy</color>");
const QString Red = QStringLiteral("<color>red</color>");

// The transmitter reports corrupted parameters (its check-sum error).
bool ChecksumFault()
{
    return Configuration->ErrorState->IsSetValue() && Configuration->ErrorState->Number() == -1;
}

void Clamp(TNumberParameter *ACode, bool &AChanged)
{
    const double value = ACode->Number();
    if (value < 0 || value > OutputCodeMax) {
        ACode->SetNumber(value < 0 ? 0 : OutputCodeMax);
        AChanged = true;
    }
}

// Runs every step, even after one failed, and raises the first failure at
// the end.
class TFirstError {
public:
    template <typename TStep>
    void Run(TStep AStep)
    {
        try {
            AStep();
        } catch (...) {
            if (!FError)
                FError = std::current_exception();
        }
    }
    explicit operator bool() const { return bool(FError); }
    void Raise() const
    {
        if (FError)
            std::rethrow_exception(FError);
    }

private:
    std::exception_ptr FError;
};

} // namespace

bool CheckOutputCalibrationValues()
{
    bool changed = false;
    Clamp(Configuration->AnalogOutputMin, changed);
    Clamp(Configuration->AnalogOutputMax, changed);
    return !changed;
}

bool CalibrateOutputCodes()
{
    TConfiguration *c = Configuration;
    if (!c->AnalogOutputReadValueLow->IsSetValue())
        throw Exception(MainForm_NotReadValueLow);
    if (!c->AnalogOutputReadValueHigh->IsSetValue())
        throw Exception(MainForm_NotReadValueHigh);
    const long double readLow = c->AnalogOutputReadValueLow->Number();
    const long double readHigh = c->AnalogOutputReadValueHigh->Number();
    if (readHigh < readLow)
        throw Exception(MainForm_LowHighStr);
    // Equal readings give no slope; nothing may be written then.
    if (readHigh == readLow)
        throw Exception(MainForm_EqualReadValuesStr);
    CheckOutputCalibrationValues();
    const long double codeMin = c->AnalogOutputMin->Number();
    const long double codeMax = c->AnalogOutputMax->Number();
    const long double gain = (codeMax - codeMin) / (readHigh - readLow);
    const long double offset = codeMin - gain * readLow;
    // To the nearest whole code, a half to the even neighbour, judged on the
    // decimal values typed rather than on the arithmetic's binary noise.
    c->AnalogOutputMin->SetNumber(RoundHalfEven(double(c->AnalogOutputLow->Number() * gain + offset)));
    c->AnalogOutputMax->SetNumber(RoundHalfEven(double(c->AnalogOutputHigh->Number() * gain + offset)));
    return CheckOutputCalibrationValues();
}

TBatchCommunicationProcess::TBatchCommunicationProcess(TMainForm *AMainForm) : FMainForm(AMainForm)
{
    FReadingWait.setSingleShot(true);
    FReadingWait.setTimerType(Qt::PreciseTimer);
    FReadingWait.callOnTimeout([this] { ContinueChain(); });
}

TBatchCommunicationProcess::~TBatchCommunicationProcess()
{
    if (!IsActive())
        return;
    FTransmitterConfiguration.reset();
    FMainForm->ComPort()->SetConnected(false);
}

void TBatchCommunicationProcess::Request(std::initializer_list<TTransmitterConfigurationState> AKinds)
{
    for (TTransmitterConfigurationState kind : AKinds)
        FRequest.set(kind);
}

void TBatchCommunicationProcess::TransmitterDefaults()
{
    Request({lcsDefaultConfiguration, lcsLoadConfiguration});
}

void TBatchCommunicationProcess::LoadFromTransmitter()
{
    Request({lcsLoadConfiguration});
}

void TBatchCommunicationProcess::SaveToTransmitter()
{
    Request({lcsChangeConfiguration});
}

void TBatchCommunicationProcess::LoadTransmitterOutputCalibration()
{
    Request({lcsLoadOutputProperties});
}

void TBatchCommunicationProcess::CalibrateTransmitterOutput()
{
    Request({lcsLoadOutputProperties, lcsOutputCalibrate});
}

void TBatchCommunicationProcess::SaveAnalogOutputMin()
{
    Request({lcsOutputMin});
}

void TBatchCommunicationProcess::SaveAnalogOutputMax()
{
    Request({lcsOutputMax});
}

void TBatchCommunicationProcess::SetTransmitterOutput()
{
    Request({lcsOutputSet});
}

void TBatchCommunicationProcess::SetTransmitterAutoMode()
{
    Request({lcsAutoMode});
}

void TBatchCommunicationProcess::PV()
{
    // The display needs the input's range and unit: polling that starts
    // without a reading reads the configuration first. Once a chain polls,
    // the configuration is known; a reading that failed and left no value
    // does not read it again, which would ask about unsaved changes in the
    // middle of polling and, with the transmitter still silent, end polling
    // with an error. (Polling is requested only while its command is
    // checked.)
    const bool polling = IsActive() && FProcessType == lcsPV;
    if (!polling && !Configuration->ProcessValue->IsSetValue())
        Request({lcsLoadConfiguration});
    Request({lcsPV});
}

void TBatchCommunicationProcess::Start()
{
    // A command given while a preparation's question is open stays pending:
    // the answer belongs to the command that asked, and the chain takes the
    // new one when it asks for more.
    if (FPreparing)
        return;
    if (IsActive()) {
        // Between two readings the line is free for the command just given.
        if (FReadingWait.isActive())
            ContinueChain();
        return;
    }
    try {
        if (PrepareCommunicationProcess())
            CreateCommunicationProcess();
        else
            DropRequests();
    } catch (...) {
        DropRequests();
        throw;
    }
}

bool TBatchCommunicationProcess::PrepareCommunicationProcess()
{
    FPreparing = true;
    const auto prepared = qScopeGuard([this] { FPreparing = false; });
    if (FRequest.none())
        FMainForm->UpdateCommunicationActions();
    const auto next = std::find_if(std::begin(RunOrder), std::end(RunOrder),
                                   [this](TTransmitterConfigurationState AKind) { return FRequest.test(AKind); });
    if (next == std::end(RunOrder))
        return false;
    FProcessType = *next;
    FRequest.reset(FProcessType);

    TOutputCalibrationFormBase *calibrationForm = FMainForm->OutputCalibrationForm();
    switch (FProcessType) {
    case lcsLoadConfiguration:
        if (!FMainForm->CheckModified(cmsLoadFromTransmitter))
            return false;
        break;
    case lcsChangeConfiguration:
        if (TChildForm *form = FMainForm->ConfigurationForm())
            FMainForm->GrabChildForm(form);
        break;
    case lcsOutputSet:
        if (calibrationForm) {
            calibrationForm->UpdateReadEdits(false);
            FMainForm->GrabChildForm(calibrationForm);
        }
        break;
    case lcsLoadOutputProperties:
        if (calibrationForm)
            calibrationForm->UpdateReadEdits(false);
        break;
    case lcsOutputCalibrate:
        if (calibrationForm)
            FMainForm->GrabChildForm(calibrationForm);
        if (!PrepareCalibration())
            return false;
        break;
    default:
        break;
    }

    const TStatusTexts &texts = StatusTexts[FProcessType - 1];
    FInitialString = Navy + *texts.Initial;
    FFinalString = Red + *texts.Final;
    return true;
}

// The new codes, confirmed where the options ask for it. The question comes
// once the transmitter's present codes have been read, so that it shows
// what will change; cancelled, the codes stay as they were and nothing is
// written.
bool TBatchCommunicationProcess::PrepareCalibration()
{
    TConfiguration *c = Configuration;
    const double oldMin = c->AnalogOutputMin->Number();
    const double oldMax = c->AnalogOutputMax->Number();
    if (!CalibrateOutputCodes())
        Dialogs().Inform(MainForm_CannotCalibrateStr);
    if (c->SuppressCalibrationConfirmation->IsSetYes())
        return true;
    const QString question =
        MainForm_CalibrateConfirmation + QStringLiteral("\r\n\r\n") +
        FormatText(MainForm_CalibrationChangeStr,
                   {NumberToText(oldMin), c->AnalogOutputMin->Value(), NumberToText(oldMax),
                    c->AnalogOutputMax->Value(), c->AnalogOutputReadValueLow->Value(),
                    c->AnalogOutputReadValueHigh->Value()});
    if (Dialogs().Confirm(question, TShellDialogs::dbOkCancel) == TShellDialogs::daOk)
        return true;
    c->AnalogOutputMin->SetNumber(oldMin);
    c->AnalogOutputMax->SetNumber(oldMax);
    return false;
}

void TBatchCommunicationProcess::CreateCommunicationProcess()
{
    FMainForm->OpenComPort();
    FDefaultsWritten = false;
    try {
        FTransmitterConfiguration = std::make_unique<TTransmitterConfiguration>(
            FMainForm->ComPort(), FMainForm->Timer1(), nullptr,
            [this](QObject *Sender, bool ASuccess) { CommunicationProcessFinished(Sender, ASuccess); });
        StartCommunicationProcess();
    } catch (...) {
        DestroyCommunicationProcess();
        throw;
    }
}

void TBatchCommunicationProcess::StartCommunicationProcess()
{
    FMainForm->SetStatusText(FInitialString);
    if (FProcessType == lcsPV)
        FLastReading.start();
    // Only reading and writing the configuration take long enough for a bar.
    if (FProcessType == lcsLoadConfiguration || FProcessType == lcsChangeConfiguration) {
        FTransmitterConfiguration->SetOnQuerySize([this](QObject *) { CommunicationProcessQuerySize(); });
        FTransmitterConfiguration->ProgrammableExchanger()->SetOnProgress(
            [this](QObject *) { ProgrammableExchangerProgress(); });
    }
    FTransmitterConfiguration->StartProcess(FProcessType, QueryRuns);
}

void TBatchCommunicationProcess::DestroyCommunicationProcess()
{
    FReadingWait.stop();
    FTransmitterConfiguration.reset();
    FMainForm->ProgressBar()->hide();
    FMainForm->ComPort()->SetConnected(false);
    DropRequests();
}

void TBatchCommunicationProcess::DropRequests()
{
    // What was still pending belonged to the chain that ended; it must not
    // run ahead of the next command the user gives.
    FRequest.reset();
    FMainForm->UncheckActions(QStringLiteral("Communication"));
}

void TBatchCommunicationProcess::CommunicationProcessQuerySize()
{
    QProgressBar *bar = FMainForm->ProgressBar();
    bar->setRange(0, int(FTransmitterConfiguration->Query().size()));
    bar->setValue(0);
    bar->show();
}

void TBatchCommunicationProcess::ProgrammableExchangerProgress()
{
    FMainForm->ProgressBar()->setValue(int(FTransmitterConfiguration->ProgrammableExchanger()->Index()));
}

void TBatchCommunicationProcess::CommunicationProcessFinished(QObject *Sender, bool ASuccess)
{
    if (Sender != FTransmitterConfiguration.get())
        throw Exception(QStringLiteral("TBatchCommunicationProcess.CommunicationProcessFinished - bad Sender"));
    // The process is inside its own line or timer event here: it is restarted
    // or released only from the queued call.
    TMainForm *mainForm = FMainForm;
    QMetaObject::invokeMethod(
        mainForm, [mainForm, ASuccess] { mainForm->CommunicationProcessFinishedMessage(ASuccess); },
        Qt::QueuedConnection);
}

void TBatchCommunicationProcess::CommunicationProcessFinishedMessage(bool ASucceed)
{
    // Released meanwhile (the window is going away): nothing is left to do.
    if (!IsActive())
        return;
    FMainForm->ProgressBar()->hide();
    FTransmitterConfiguration->SetOnQuerySize(nullptr);
    FTransmitterConfiguration->ProgrammableExchanger()->SetOnProgress(nullptr);

    TFirstError error;
    if (ChecksumFault())
        error.Run([this] { AskForDefaults(); });
    else
        error.Run([this, ASucceed] { RefreshWindows(ASucceed); });
    if (ASucceed)
        NoteSuccess();

    FMainForm->SetStatusText(ASucceed ? FFinalString : QString());
    // A failed reading may pass silently while polling, but only when the
    // transmitter's answer was missing or wrong: a line that is gone or
    // unusable stays so, and polling it would go on for ever unseen.
    const bool quietFailure = FProcessType == lcsPV && Configuration->SuppressInDataAcquisition->IsSetYes() &&
                              !FTransmitterConfiguration->LineFailed();
    if (!ASucceed && !quietFailure) {
        QString message = FTransmitterConfiguration->LastMessage();
        // A write cut off halfway leaves the transmitter part old, part new.
        const QString cutOff = FTransmitterConfiguration->CutOffWriteReport();
        DestroyCommunicationProcess();
        if (message.isEmpty())
            message = MainForm_Break;
        if (!cutOff.isEmpty())
            message += QStringLiteral("\r\n\r\n") + cutOff;
        // A single Cancel button: the operation is over, there is nothing to confirm.
        Dialogs().ShowError(message, TShellDialogs::ebCancel);
    } else if (error) {
        DestroyCommunicationProcess();
    } else {
        ContinueChain();
    }
    error.Raise();
}

void TBatchCommunicationProcess::ContinueChain()
{
    FReadingWait.stop();
    TFirstError error;
    bool next = false;
    error.Run([this, &next] { next = PrepareCommunicationProcess(); });
    if (next)
        error.Run([this] { StartOrWait(); });
    if (!next || error)
        DestroyCommunicationProcess();
    error.Raise();
}

void TBatchCommunicationProcess::StartOrWait()
{
    const qint64 wait =
        FProcessType == lcsPV && FLastReading.isValid() ? PollingInterval() - FLastReading.elapsed() : 0;
    if (wait > 0)
        FReadingWait.start(int(wait));
    else
        StartCommunicationProcess();
}

void TBatchCommunicationProcess::RefreshWindows(bool ASucceed)
{
    TChildForm *configurationForm = FMainForm->ConfigurationForm();
    TOutputCalibrationFormBase *calibrationForm = FMainForm->OutputCalibrationForm();
    TMonitorFormBase *monitorForm = FMainForm->MonitorForm();
    TFirstError error;
    switch (FProcessType) {
    case lcsLoadConfiguration:
    case lcsChangeConfiguration:
        if (configurationForm)
            error.Run([configurationForm] { configurationForm->UpdateContent(); });
        if (monitorForm)
            error.Run([monitorForm] { monitorForm->UpdateContent(); });
        break;
    case lcsOutputSet:
        if (calibrationForm)
            calibrationForm->UpdateReadEdits(true);
        break;
    case lcsLoadOutputProperties:
        if (calibrationForm)
            calibrationForm->UpdateContent();
        break;
    case lcsOutputCalibrate:
        if (calibrationForm) {
            calibrationForm->ClearReadEdits();
            calibrationForm->UpdateReadEdits(true);
            calibrationForm->UpdateContent();
        }
        break;
    case lcsPV:
        if (ASucceed) {
            // Polling was switched off meanwhile: no reading stands.
            if (!FMainForm->Command(ciPV)->isChecked())
                Configuration->ProcessValue->ClearValue();
            if (monitorForm)
                monitorForm->UpdatePV();
        } else {
            Configuration->ProcessValue->ClearValue();
            if (monitorForm)
                monitorForm->UpdateContent();
        }
        break;
    default:
        break;
    }
    error.Raise();
}

// What a kind that succeeded tells beyond its refresh: whether the factory
// settings were written in this chain, the output's mode when the query set or
// read it, and a setting the transmitter reports out of its working range.
void TBatchCommunicationProcess::NoteSuccess()
{
    if (FProcessType == lcsDefaultConfiguration)
        FDefaultsWritten = true;
    const TQuery &query = FTransmitterConfiguration->Query();
    if (std::any_of(query.begin(), query.end(),
                    [](const TQueryLine &ALine) { return ALine.Parameter == Configuration->ManualMode; }))
        FMainForm->SetOutputManual(Configuration->ManualMode->IsSetValue() &&
                                   Configuration->ManualMode->Value() == QLatin1String("yes"));
    const TCodeParameter *error = Configuration->ErrorState;
    if (FProcessType == lcsChangeConfiguration && error->IsSetValue() && error->Number() > 0)
        FFinalString = Red + FormatText(MainForm_TransmitterErrorStr, {error->Value(), error->Meaning()});
}

void TBatchCommunicationProcess::AskForDefaults()
{
    // The factory settings did not repair the transmitter: writing them
    // again and again would only wear its memory.
    if (FDefaultsWritten) {
        FRequest.reset();
        DropRequests();
        FFinalString = Red + MainForm_FinalFailStr;
        throw Exception(MainForm_DefaultsDidNotHelpStr);
    }
    if (Configuration->SuppressDefaultsConfirmation->IsSetYes()) {
        Request({FProcessType, lcsDefaultConfiguration});
        return;
    }
    switch (Dialogs().Confirm(MainForm_Fail, TShellDialogs::dbYesNoCancel)) {
    case TShellDialogs::daYes:
        // The defaults run first, then the operation again.
        Request({FProcessType, lcsDefaultConfiguration});
        break;
    case TShellDialogs::daNo:
        Request({FProcessType});
        break;
    default:
        // Cancel stops the chain, polling included: the command that asked
        // would otherwise read again and ask again.
        FRequest.reset();
        DropRequests();
        FFinalString = Red + MainForm_FinalFailStr;
        break;
    }
}
