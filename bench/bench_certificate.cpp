// The time to make a calibration certificate with two runs of nine points
// (as found, as left) and write it as a PDF, in both languages: the goal is
// under one second. QT_QPA_PLATFORM=offscreen where there is no display.
// With a folder as argument the last certificates stay there to be looked at.
#include "reports/Certificate.h"
#include "model/Configuration.h"
#include "l10n/Resources.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Both runs get the same tolerance (0.25) and the same default loop-check percents, so their
// readings are compared point for point.
TCertificate TwoRuns()
{
    TCertificate certificate;
    certificate.Date = QDateTime::currentDateTime();
    certificate.Number = NewCertificateNumber(certificate.Date);
    certificate.Tag = QStringLiteral("TT-101");
    certificate.WorkFile = QStringLiteral("/plant/line-1/tt-101.trs");
    certificate.Technician = QStringLiteral("Technician");
    certificate.Ambient = QStringLiteral("22 °C, 40 % rH");
    certificate.CompanyName = QStringLiteral("Company");
    certificate.References = {{QStringLiteral("Multimeter"), QStringLiteral("12345"), QStringLiteral("2027-06-30")}};
    // Each list holds nine readings, going up and then back down. The loop reads left with the
    // same index as found, so left must be at least as long as found.
    const QList<double> found{4.02, 8.03, 12.05, 16.04, 20.01, 16.06, 12.07, 8.04, 4.02};
    const QList<double> left{4.0, 8.001, 12.002, 16.0, 19.999, 16.001, 12.0, 8.0, 4.001};
    TLoopCheckRun asFound(TRunKind::AsFound, OutputRangeOf(QStringLiteral("i.4.20")), 0.25,
                          DefaultLoopCheckPercents());
    // The as-left run takes its range from the as-found run instead of resolving it again, so both
    // runs share one range.
    TLoopCheckRun asLeft(TRunKind::AsLeft, asFound.Range(), 0.25, DefaultLoopCheckPercents());
    for (qsizetype i = 0; i < found.size(); ++i) {
        asFound.SetReading(i, found.at(i));
        asLeft.SetReading(i, left.at(i));
    }
    certificate.AsFound = asFound;
    certificate.AsLeft = asLeft;
    return certificate;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTemporaryDir temporary;
    // With no argument, the PDFs go into the temporary folder, which is removed when temporary is
    // destroyed as main returns.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    TConfigurationModule module;
    QTextStream out(stdout);
    out << "Certificate of two runs of nine points, made and written as PDF (goal < 1000 ms):\n";
    // For each language the order is fixed: select the language, update the resources, then build
    // and write the certificate.
    for (const QLatin1String language : LanguageID) {
        SelectLanguage(language);
        Configuration->UpdateResources();
        const TCertificate certificate = TwoRuns();
        QList<double> times;
        // Ten timed passes per language. Each pass writes over the same file name, so only the
        // last PDF of each language remains.
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer timer;
            timer.start();
            CertificateDocument(certificate, *Configuration)
                .WritePdf(folder + QStringLiteral("/certificate-%1.pdf").arg(language));
            // Dividing nanoseconds by 1e6 keeps fractions of a millisecond; for example, 812345678
            // ns becomes 812.3 ms.
            times.append(timer.nsecsElapsed() / 1e6);
        }
        // The first time is read before sorting because std::sort reorders the list.
        const double first = times.first();
        std::sort(times.begin(), times.end());
        // With ten sorted times, index 10 / 2 = 5 is the upper of the two middle values and is
        // printed as the median. The last time is the maximum.
        out << QStringLiteral("  %1: first %2 ms, median %3 ms, max %4 ms\n")
                   .arg(language)
                   .arg(first, 0, 'f', 1)
                   .arg(times.at(times.size() / 2), 0, 'f', 1)
                   .arg(times.last(), 0, 'f', 1);
    }
    return 0;
}
