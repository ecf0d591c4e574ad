/*
 * Keeps the fault counters of the simulated line and turns a device answer into what goes on the
 * wire. Each TakeLateMs, TakeSilence and Shape call uses up one count of the faults it checks;
 * Shape strips the symbol, prepends Garbage, adds the line end and cuts the result into pieces, in
 * that order.
 */
#include "velmor-sim/LineBehaviour.h"

#include "velmor-sim/SimulatedTransmitter.h"

// Starts with a NUL and a byte above 0x7F, as line noise does.
const QByteArray LineBehaviour::Garbage = QByteArrayLiteral("\x00\xff#~?");

namespace {

// Counts one use of a fault set for ACount answers; true when it applies.
bool Take(int &ACount)
{
    // Always never runs out; other counts of 0 or below never apply. A count of 2 gives true,
    // true, then false.
    if (ACount == LineBehaviour::Always)
        return true;
    if (ACount <= 0)
        return false;
    --ACount;
    return true;
}

} // namespace

void LineBehaviour::SetNoSymbol(const QByteArray &ASymbol, int ACount)
{
    if (ACount == 0)
        FNoSymbol.remove(ASymbol);
    else
        FNoSymbol.insert(ASymbol, ACount);
}

void LineBehaviour::SetSplit(int APieceBytes, int APauseMs)
{
    FSplitBytes = APieceBytes;
    FSplitPauseMs = APauseMs;
}

void LineBehaviour::SetLate(int ACount, int AExtraMs)
{
    FLate = ACount;
    FLateMs = AExtraMs;
}

int LineBehaviour::TakeLateMs()
{
    return Take(FLate) ? FLateMs : 0;
}

bool LineBehaviour::TakeSilence()
{
    return Take(FSilent);
}

LineBehaviour::Frame LineBehaviour::Shape(const QByteArray &ARequest, const QByteArray &AAnswer)
{
    QByteArray bytes = AAnswer;
    const QByteArray symbol = SimulatedTransmitter::SymbolOf(ARequest);
    if (auto it = FNoSymbol.find(symbol); it != FNoSymbol.end()) {
        // The count is used up even when the answer lacks the "SYMBOL " start, as "invalid value."
        // does.
        if (Take(it.value()) && bytes.startsWith(QByteArray(symbol + ' ')))
            bytes.remove(0, symbol.size() + 1);
        if (it.value() == 0)
            FNoSymbol.erase(it);
    }
    if (Take(FGarbage))
        bytes.prepend(Garbage);
    bytes.append(FLfOnly ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n"));

    Frame frame;
    if (FSplitBytes <= 0) {
        frame.Pieces.append(bytes);
        return frame;
    }
    // "pnt 2\r\n" in pieces of 3 gives "pnt", " 2\r", "\n"; the last piece may be shorter.
    for (qsizetype at = 0; at < bytes.size(); at += FSplitBytes)
        frame.Pieces.append(bytes.mid(at, FSplitBytes));
    frame.PauseMs = FSplitPauseMs;
    return frame;
}
