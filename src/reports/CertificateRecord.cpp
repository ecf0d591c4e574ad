/*
 * Turns a certificate's checks into register records and back again. CheckRecords stores each run
 * under a fixed run name with its range, tolerance and points, and the verdicts as words.
 * TakeCheckRecords rebuilds the runs from such records by run name and throws on a record it
 * cannot use. RecordedCertificateNumber gives a recorded event the same number each time.
 */
#include "reports/CertificateRecord.h"

#include "base/Exception.h"

namespace {

// TakeCheckRecords matches on these exact strings, so changing one leaves records already stored
// unreadable.
const QString AsFoundRun = QStringLiteral("as-found");
const QString AsLeftRun = QStringLiteral("as-left");
const QString InputRun = QStringLiteral("input");

// Open and any value outside the switch are stored as "open".
QString VerdictName(TVerdict AVerdict)
{
    switch (AVerdict) {
    case TVerdict::Pass: return QStringLiteral("pass");
    case TVerdict::Fail: return QStringLiteral("fail");
    case TVerdict::Open: break;
    }
    return QStringLiteral("open");
}

TRegisterCheck RunRecord(const QString &AName, const TLoopCheckRun &ARun)
{
    // A loop run's record point is its percent of span; the verdicts are the ones the run gives at
    // this moment.
    TRegisterCheck check{AName, ARun.Range().Low, ARun.Range().High, ARun.Range().Unit, ARun.Tolerance(), {}};
    for (qsizetype i = 0; i < ARun.Count(); ++i)
        check.Points.append(
            {ARun.Percent(i), ARun.Point(i).Expected, ARun.Point(i).Reading, VerdictName(ARun.Verdict(i))});
    return check;
}

} // namespace

QList<TRegisterCheck> CheckRecords(const TCertificate &ACertificate)
{
    QList<TRegisterCheck> checks;
    if (ACertificate.AsFound)
        checks.append(RunRecord(AsFoundRun, *ACertificate.AsFound));
    if (ACertificate.AsLeft)
        checks.append(RunRecord(AsLeftRun, *ACertificate.AsLeft));
    // For the input check, the applied value fills both the point and the expected field, and
    // TakeCheckRecords reads it back as the point.
    if (const std::optional<TInputCheck> &input = ACertificate.InputCheck; input && input->Count() > 0) {
        TRegisterCheck check{InputRun, input->Low(), input->High(), input->Unit(), input->Tolerance(), {}};
        for (qsizetype i = 0; i < input->Count(); ++i)
            check.Points.append({input->Point(i).Expected, input->Point(i).Expected, input->Point(i).Reading,
                                 VerdictName(input->Verdict(i))});
        checks.append(check);
    }
    return checks;
}

void TakeCheckRecords(const QList<TRegisterCheck> &AChecks, TCertificate &ACertificate)
{
    // Only the point and the reading of each record are read back; the stored expected values and
    // verdict names are not used.
    for (const TRegisterCheck &check : AChecks) {
        if (check.Points.isEmpty())
            throw Exception(QStringLiteral("The recorded check %1 has no points").arg(check.Run));
        if (check.Run == InputRun) {
            TInputCheck input(check.Low, check.High, check.Unit, check.Tolerance);
            for (qsizetype i = 0; i < check.Points.size(); ++i) {
                input.AddPoint(check.Points.at(i).Point);
                input.SetReading(i, check.Points.at(i).Reading);
            }
            // A later record with the same run name replaces an earlier one, and the same holds
            // for as-found and as-left.
            ACertificate.InputCheck = input;
            continue;
        }
        if (check.Run != AsFoundRun && check.Run != AsLeftRun)
            throw Exception(QStringLiteral("Unknown recorded check %1").arg(check.Run));
        QList<double> percents;
        for (const TRegisterCheckPoint &point : check.Points)
            percents.append(point.Point);
        TLoopCheckRun run(check.Run == AsFoundRun ? TRunKind::AsFound : TRunKind::AsLeft,
                          {check.Low, check.High, check.Unit}, check.Tolerance, percents);
        for (qsizetype i = 0; i < check.Points.size(); ++i)
            run.SetReading(i, check.Points.at(i).Reading);
        (check.Run == AsFoundRun ? ACertificate.AsFound : ACertificate.AsLeft) = run;
    }
}

QString RecordedCertificateNumber(const QDateTime &ATime, const QString &AUuid)
{
    // The time is formatted in local time; from a UUID starting "3f2a9c1e-" the hyphens are
    // removed, six characters kept and uppercased to "3F2A9C".
    return QStringLiteral("VC-%1-%2")
        .arg(ATime.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
             QString(AUuid).remove(QLatin1Char('-')).left(6).toUpper());
}
