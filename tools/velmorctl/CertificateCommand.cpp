// velmorctl certificate: the certificate of a loop check recorded in the
// device register, made again.
#include "velmorctl/CommandTable.h"

#include "reports/CertificateRecord.h"
#include "model/Configuration.h"
#include "register/RegisterHistory.h"
#include "register/RegisterLocation.h"
#include "settings/ProgramSettings.h"
#include "l10n/Resources.h"
#include "velmorctl/ArgumentTable.h"
#include "velmorctl/OutputWriter.h"

#include <QRegularExpression>

// Help is looked for anywhere in the arguments before parsing. So "-h" shows help even where it
// would have been an option's value.
int RunCertificate(const QStringList &AArgs)
{
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        PrintOut(QStringLiteral(
            "Usage: velmorctl certificate EVENT-ID -o PDF [--register URI]\n"
            "Writes the calibration certificate of the loop check recorded in the device\n"
            "register as event EVENT-ID (see 'velmorctl history') as a PDF document (A4):\n"
            "the runs as found and as left and the input check with their readings and\n"
            "verdicts, the configuration the transmitter held, the technician and date of\n"
            "the record, the company name, logo and reference instruments of the program\n"
            "settings. The register is this computer's and, with --register or the\n"
            "settings, the shared one. PDF is replaced only once the new document is\n"
            "complete.\n"));
        return ExitOk;
    }
    const std::optional<TArguments> args = ParseArguments(ArgumentForm("certificate"), AArgs);
    if (!args)
        return ExitUsage;
    // A successful parse guarantees exactly one positional argument and a non-empty --output.
    const QString id = args->Positional.first();
    const QString output = args->Value("--output");
    const QString uri = args->Value("--register");

    TConfigurationModule module;
    try {
        const TRegisterView view(LocalRegisterPath(), SharedRegisterUri(uri));
        // Problems reading a register are reported but do not stop the command; it goes on with
        // what could be read.
        for (const QString &problem : view.Problems())
            PrintError(problem);
        const std::optional<TRegisterEvent> event = view.Event(id);
        if (!event) {
            PrintError(QStringLiteral("certificate: the register holds no event %1").arg(id));
            return ExitFailed;
        }
        // Only an event with check records is a loop check. Any other kind ends with status 1.
        if (event->Checks.isEmpty()) {
            PrintError(QStringLiteral("certificate: event %1 is a %2, not a loop check").arg(id, event->Kind));
            return ExitFailed;
        }
        // The configuration as it was recorded, in its language.
        Configuration->SetValue(event->AsLeft.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")),
                                                    Qt::SkipEmptyParts));
        // The language is selected before UpdateResources, so the texts follow the recorded
        // configuration. If it sets none, the current language stays.
        if (Configuration->Language->IsSetValue())
            SelectLanguage(Configuration->Language->Value());
        Configuration->UpdateResources();
        const TReportSettings reportSettings = LoadReportSettings();
        TCertificate certificate;
        // The certificate carries the time of the record, in local time, not the time it is
        // written.
        certificate.Date = event->Time.toLocalTime();
        // The number is derived from the event's recorded time and UUID, not from the moment of
        // writing.
        certificate.Number = RecordedCertificateNumber(event->Time, event->Uuid);
        certificate.Tag = event->Tag;
        certificate.WorkFile = event->WorkFile;
        certificate.Technician = event->Technician;
        certificate.Ambient = event->Ambient;
        certificate.CompanyName = reportSettings.CompanyName;
        certificate.LogoFile = reportSettings.LogoFile;
        certificate.References = reportSettings.References;
        TakeCheckRecords(event->Checks, certificate);
        CertificateDocument(certificate, *Configuration).WritePdf(output);
    } catch (const Exception &e) {
        // As for report and history: a register that cannot be read, a
        // document that cannot be written.
        PrintError(QStringLiteral("certificate: %1").arg(e.Message()));
        // An unreadable register or a document that cannot be written ends with status 2, like a
        // file error.
        return ExitUsage;
    }
    return ExitOk;
}
