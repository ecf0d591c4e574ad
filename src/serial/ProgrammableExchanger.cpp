/*
 * Runs a program as a chain of callbacks. Exchange sends the echo probe or the first line, and
 * each finish of the frame exchanger lands in FrameExchangerFinish. There a time-out is repeated
 * within the limits, an answer is stored before the next line goes out, or the program ends. Steps
 * started there run through Continue, so errors end the program in pesFail instead of escaping.
 * FHardwareEchoDeterminated is kept from one program to the next and is cleared by every failure,
 * so the next program probes again.
 */
#include "serial/ProgrammableExchanger.h"

#include "serial/LineText.h"

TProgrammableExchanger::TProgrammableExchanger(QObject *AParent, const TRepeatLimits &ALimits)
    : QObject(AParent), FLimits(ALimits)
{
}

TProgrammableExchanger::~TProgrammableExchanger()
{
    // Set first, so that a finish arriving now is ignored by FrameExchangerFinish's state check.
    FState = pesTerminated;
    if (!FFrameExchanger)
        return;
    try {
        FFrameExchanger->SetOnFinish(nullptr);
    } catch (const Exception &) {
        // The frame exchanger is still waiting for an answer and keeps its
        // handler; that handler checks that this object still exists.
    }
}

void TProgrammableExchanger::CheckFree() const
{
    if (IsBusy())
        throw Exception(QStringLiteral("Object is not free"));
}

void TProgrammableExchanger::Exchange(QStringList &AProgramm)
{
    CheckFree();
    // The pointer is null once the frame exchanger has been destroyed.
    if (!FFrameExchanger)
        throw Exception(QStringLiteral("FrameExchanger is not assigned"));
    if (AProgramm.isEmpty())
        throw Exception(QStringLiteral("The program has no lines"));
    // Only a pointer is kept: the caller's list must live until OnFinish.
    FProgramm = &AProgramm;
    FState = pesRunning;
    FLastError.clear();
    FLineFailed = false;
    try {
        if (FHardwareEchoDeterminated) {
            StartProgram();
        } else {
            // Counts the probe's repeats; StartProgram resets it again for the lines.
            FTimeoutCounter = 0;
            Probe();
        }
    } catch (const Exception &E) {
        FLastError = E.Message();
        // EComPort is a kind of Exception; the cast tells the line's failures apart. OnFinish is
        // not fired here, as the exception reaches the caller.
        FLineFailed = dynamic_cast<const EComPort *>(&E) != nullptr;
        FHardwareEchoDeterminated = false;
        FState = pesFail;
        throw;
    }
}

void TProgrammableExchanger::StartProgram()
{
    FIndex = 0;
    FTimeoutCounter = 0;
    // The first line goes out even when empty: a bare CR LF.
    SendLine();
}

void TProgrammableExchanger::SendLine()
{
    // LineBytes raises for a character outside Windows-1251; inside Continue this ends the program
    // without marking the line as failed.
    FFrameExchanger->Exchange(LineBytes(FProgramm->at(FIndex)));
}

void TProgrammableExchanger::Probe()
{
    FFrameExchanger->DetermineHardwareEcho();
}

void TProgrammableExchanger::Continue(void (TProgrammableExchanger::*AStep)())
{
    // EComPort is caught first; the general handler would otherwise take it and lose LineFailed.
    try {
        (this->*AStep)();
    } catch (const EComPort &E) {
        Fail(E.Message(), true);
    } catch (const Exception &E) {
        Fail(E.Message(), false);
    }
}

void TProgrammableExchanger::FrameExchangerFinish(QObject *)
{
    // Callbacks after the program ended or during destruction are ignored.
    if (FState != pesRunning)
        return;
    // A failed write ends in a time-out state with LineError set; checked first so that it is not
    // repeated like a time-out.
    if (!FFrameExchanger->LineError().isEmpty()) {
        Fail(FFrameExchanger->LineError(), true);
        return;
    }
    switch (FFrameExchanger->State()) {
    case fesHardwareEchoDeterminated:
        FHardwareEchoDeterminated = true;
        Continue(&TProgrammableExchanger::StartProgram);
        break;
    case fesHardwareEchoTimeout:
        // The counter counts repeats: with a limit of 2 the probe goes out at most 3 times.
        if (FTimeoutCounter < FLimits.HardwareEcho) {
            ++FTimeoutCounter;
            Continue(&TProgrammableExchanger::Probe);
        } else {
            Fail();
        }
        break;
    case fesTimeout:
        // By default the first line goes out up to 3 times and each later line up to 5 times.
        if (FTimeoutCounter < (FIndex == 0 ? FLimits.FirstLine : FLimits.Line)) {
            ++FTimeoutCounter;
            Continue(&TProgrammableExchanger::SendLine);
        } else {
            Fail();
        }
        break;
    case fesCompleted: {
        const qsizetype Count = FProgramm->size();
        (*FProgramm)[FIndex] = LineText(FFrameExchanger->OutputLine());
        // Skips empty lines: for ["a", "", "b"], the answer to index 0 moves FIndex to 2. Only the
        // first line is sent even when empty.
        do
            ++FIndex;
        while (FIndex < Count && FProgramm->at(FIndex).isEmpty());
        // FIndex has already moved on, so Index() here is the next line, or the line count at the
        // end.
        Notify(FOnProgress);
        if (FIndex < Count) {
            FTimeoutCounter = 0;
            Continue(&TProgrammableExchanger::SendLine);
        } else {
            // Set before OnFinish, so the handler sees pesSuccess and may start the next program
            // at once.
            FState = pesSuccess;
            Notify(FOnFinish);
        }
        break;
    }
    default:
        break;
    }
}

void TProgrammableExchanger::Fail()
{
    // The next program probes the echo again: the failure may mean that
    // another transmitter was plugged in.
    FHardwareEchoDeterminated = false;
    // LastError stays as Exchange cleared it when the program ends by time-outs.
    FState = pesFail;
    Notify(FOnFinish);
}

void TProgrammableExchanger::Fail(const QString &AError, bool AComPort)
{
    FLastError = AError;
    FLineFailed = AComPort;
    Fail();
}

void TProgrammableExchanger::Notify(const TNotifyEvent &AHandler)
{
    if (AHandler)
        AHandler(this);
}

void TProgrammableExchanger::SetFrameExchanger(TFrameExchanger *AFrameExchanger)
{
    CheckFree();
    if (FFrameExchanger)
        FFrameExchanger->SetOnFinish(nullptr);
    FFrameExchanger = AFrameExchanger;
    if (FFrameExchanger) {
        // The handler holds a guarded pointer, so a finish that arrives after this object is gone
        // does nothing.
        QPointer<TProgrammableExchanger> Self(this);
        FFrameExchanger->SetOnFinish([Self](QObject *Sender) {
            if (Self)
                Self->FrameExchangerFinish(Sender);
        });
    }
}

void TProgrammableExchanger::SetOnProgress(const TNotifyEvent &AHandler)
{
    // The handlers cannot change while a program runs.
    CheckFree();
    FOnProgress = AHandler;
}

void TProgrammableExchanger::SetOnFinish(const TNotifyEvent &AHandler)
{
    CheckFree();
    FOnFinish = AHandler;
}
