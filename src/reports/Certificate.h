#pragma once

#include "reports/LoopCheck.h"
#include "reports/ReportDocument.h"
#include "settings/ProgramSettings.h"

#include <QDateTime>

#include <optional>

class TConfiguration;

// A calibration certificate: what was checked, with what, by whom, and the
// result. The configuration it describes is passed in when it is made.
struct TCertificate {
    QString Number;
    QDateTime Date;
    QString Tag;
    QString WorkFile;
    QString Technician;
    QString Ambient; // optional, as typed
    QString CompanyName;
    QString LogoFile;
    QList<TReferenceInstrument> References;
    std::optional<TLoopCheckRun> AsFound;
    std::optional<TLoopCheckRun> AsLeft;
    std::optional<TInputCheck> InputCheck;

    // The verdict of the certificate: the output as left (as found when it
    // was not checked again) together with the input check.
    TVerdict Overall() const;
};

// A certificate number no other certificate has: the date and time it was
// made and a random part ("VC-20261213-101500-3F2A9C").
QString NewCertificateNumber(const QDateTime &ADate);

// The certificate as a document in the selected language.
TReportDocument CertificateDocument(const TCertificate &ACertificate, const TConfiguration &AConfiguration);
