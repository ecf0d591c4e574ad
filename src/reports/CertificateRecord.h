#pragma once

#include "reports/Certificate.h"
#include "register/RegisterEvent.h"

// A certificate's checks as the register keeps them, so that the
// certificate of a recorded loop check can be made again.

// The kind of register event a loop check is recorded as.
inline const QString LoopCheckEventKind = QStringLiteral("loop-check");

// The runs and the input check of ACertificate as register checks, with the
// verdicts given now.
QList<TRegisterCheck> CheckRecords(const TCertificate &ACertificate);
// The runs and the input check of the records put into ACertificate; a
// record that does not fit (an unknown run, no points) raises.
void TakeCheckRecords(const QList<TRegisterCheck> &AChecks, TCertificate &ACertificate);

// The number of the certificate of a recorded event: the event's time and
// the start of its UUID, the same each time it is made.
QString RecordedCertificateNumber(const QDateTime &ATime, const QString &AUuid);
