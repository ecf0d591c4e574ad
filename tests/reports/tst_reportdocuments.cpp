/*
 * Writes the calibration certificate and the configuration report as PDF files into one temporary
 * folder and reads them back with poppler's tools, to check the text a reader sees, that every
 * font is embedded and that the logo is the only picture and is not stretched. Each writing test
 * first selects the language, then makes a TConfiguration and calls UpdateResources before
 * Configure changes it, so that the report has values to mark as differing from the factory's.
 * Certificate fills every field of a TCertificate, including an as-found and an as-left loop run
 * and an input check, and the expected texts in the data rows are derived from those readings.
 * Other slots check the rows that differ from the factory, the error raised for a path that cannot
 * be written, the replacing of an existing file, printing through a QPrinter and the uniqueness of
 * certificate numbers.
 */
#include "reports/Certificate.h"
#include "model/Configuration.h"
#include "reports/ConfigurationReport.h"
#include "base/Exception.h"
#include "reports/PdfText.h"
#include "reports/ReportPrinting.h"
#include "l10n/Resources.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

// The calibration certificate and the configuration report as a reader of
// their PDF files sees them, in both languages, and the files that cannot be
// written.
class TestReportDocuments : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    // Every file written by these tests goes into FFolder, which lives as long as the test object,
    // so later slots can still find earlier files.
    QString Path(const QString &AName) const { return FFolder.filePath(AName); }

    // A configuration that is not the factory's.
    static void Configure(TConfiguration &AConfiguration)
    {
        // Six values are changed, yet seven rows differ in factoryConfigurationDiffersNowhere: the
        // input range differs too, though it is not set here.
        AConfiguration.AnalogInputConfiguration->SetValue(QStringLiteral("t.c.k"));
        // The report shows this as "1000 °C * 400 °C", the current value beside the factory one.
        AConfiguration.OutputHighEq->SetValue(QStringLiteral("1000"));
        AConfiguration.Gradient->SetValue(QStringLiteral("2.5"));
        AConfiguration.OutputOnError->SetValue(QStringLiteral("high"));
        // The port and the baud rate have no factory value; their rows show a dash in that column.
        AConfiguration.ComPort->SetValue(QStringLiteral("COM3"));
        AConfiguration.BaudRate->SetValue(QStringLiteral("9600 bps"));
    }

    QString Logo() const
    {
        // A plain 240 × 120 picture, so that pdfimages can report its width and resolution; each
        // call writes the same file again.
        QImage logo(240, 120, QImage::Format_RGB32);
        logo.fill(QColor(0x20, 0x60, 0xa0));
        const QString name = Path(QStringLiteral("logo.png"));
        logo.save(name);
        return name;
    }

    TCertificate Certificate() const
    {
        TCertificate certificate;
        // Given as text, this number has the same form as those NewCertificateNumber makes in
        // certificateNumbersDiffer.
        certificate.Number = QStringLiteral("VC-20261213-101500-ABC123");
        certificate.Date = QDateTime(QDate(2026, 12, 13), QTime(10, 15));
        certificate.Tag = QStringLiteral("TT-4711");
        certificate.WorkFile = QStringLiteral("/plant/boiler.trs");
        certificate.Technician = QStringLiteral("Иван Петров");
        certificate.Ambient = QStringLiteral("23 °C, 45 % rH");
        certificate.CompanyName = QStringLiteral("Термоконтрол ООД");
        certificate.LogoFile = Logo();
        certificate.References = {{QStringLiteral("Fluke 787"), QStringLiteral("SN 9912"), QStringLiteral("2027-03-31")}};
        // The as-found run uses the nine default points on the 4-20 mA range with a tolerance of
        // 0.25 % of span.
        TLoopCheckRun asFound(TRunKind::AsFound, OutputRangeOf(QStringLiteral("i.4.20")), 0.25,
                              DefaultLoopCheckPercents());
        // At 50 %, 12.09 mA is 0.09 / 16 × 100 = 0.5625 %, shown as 0.562 to the even neighbour:
        // the as-found run fails.
        const QList<double> found{4.01, 8.07, 12.09, 16.02, 20.0, 16.03, 12.1, 8.05, 4.0};
        TLoopCheckRun asLeft = asFound;
        // At 25 %, 8.004 mA is 0.004 / 16 × 100 = 0.025 %; every as-left reading stays inside the
        // tolerance.
        const QList<double> left{4.0, 8.004, 12.0, 15.998, 20.001, 16.0, 12.002, 8.0, 4.0};
        for (qsizetype i = 0; i < found.size(); ++i) {
            asFound.SetReading(i, found.at(i));
            asLeft.SetReading(i, left.at(i));
        }
        certificate.AsFound = asFound;
        // The as-left run is made anew with the same range and tolerance and is then filled from
        // the left readings.
        certificate.AsLeft = TLoopCheckRun(TRunKind::AsLeft, asLeft.Range(), asLeft.Tolerance(),
                                           DefaultLoopCheckPercents());
        for (qsizetype i = 0; i < left.size(); ++i)
            certificate.AsLeft->SetReading(i, left.at(i));
        // A 0 … 1000 °C input: 501.2 at 500 is 1.2 °C, that is 1.2 / 1000 × 100 = 0.12 % of span,
        // and passes.
        TInputCheck input(0, 1000, QStringLiteral("°C"), 0.25);
        input.AddPoint(0);
        input.AddPoint(500);
        input.SetReading(0, 0.4);
        input.SetReading(1, 501.2);
        certificate.InputCheck = input;
        return certificate;
    }

    // Fonts that are not embedded show as boxes or as another font's letters
    // on a machine that lacks them.
    static void VerifyFontsEmbedded(const QString &AFileName)
    {
        // pdffonts prints two heading lines and then one line per font, so an empty list (a
        // missing tool or a failed run) fails at once.
        const QStringList lines =
            PopplerOutput(QStringLiteral("pdffonts"), {AFileName}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 2, "pdffonts lists no font");
        for (const QString &line : lines.mid(2)) {
            const QStringList columns = line.simplified().split(QLatin1Char(' '));
            // name type [type] encoding emb sub uni object ID
            QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == QLatin1String("yes"), qPrintable(line));
        }
    }

    // The logo is one picture in the head: 240 pixels wide, it must not be
    // stretched over the page (at most 60 mm wide is 100 pixels per inch).
    static void VerifyLogo(const QString &AFileName)
    {
        // pdfimages prints two heading lines and then one line per picture, so three lines mean
        // the logo is the only picture in the document.
        const QStringList lines =
            PopplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), AFileName})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // heading, rule, the logo
        // page num type width height color comp bpc enc interp object ID x-ppi ...
        const QStringList columns = lines.at(2).simplified().split(QLatin1Char(' '));
        // Column 12 is the horizontal resolution; the logo's 240 pixels at 100 pixels per inch or
        // more keep it narrow enough.
        QVERIFY2(columns.size() > 12 && columns.at(12).toInt() >= 100, qPrintable(lines.at(2)));
    }

    // Every text is found in the PDF, a reader without our fonts shows it,
    // and the logo stands in the head.
    static void VerifyShows(const QString &AFileName, const QStringList &ATexts)
    {
        // The text is read once per file with its white space made single blanks, which is why the
        // expected table rows have single blanks between columns.
        const QString text = PdfText(AFileName);
        for (const QString &expected : ATexts)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));
        VerifyFontsEmbedded(AFileName);
        VerifyLogo(AFileName);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.isValid());
        // Without pdftotext every text check would see an empty text, so the run stops here with a
        // message that says what to install.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: run scripts/deps.sh");
    }

    void certificateShowsEveryField_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // These texts show in both languages; a table row reads point number, percent, expected
        // value, reading, error and error in % of span, and the input check's row reads point,
        // applied value, reading, error and error in %.
        const QStringList common{
            QStringLiteral("Термоконтрол ООД"), QStringLiteral("VC-20261213-101500-ABC123"),
            QStringLiteral("2026-12-13 10:15"), QStringLiteral("TT-4711"), QStringLiteral("/plant/boiler.trs"),
            QStringLiteral("Иван Петров"), QStringLiteral("23 °C, 45 % rH"), QStringLiteral("Fluke 787"),
            QStringLiteral("SN 9912"), QStringLiteral("2027-03-31"),
            // the summary: ranges with units
            QStringLiteral("-20 … 1300 °C"), QStringLiteral("0 … 1000 °C"), QStringLiteral("4 … 20 mA"),
            // as found at 50 % going up: expected, reading, errors, verdict
            QStringLiteral("3 50 12.000 12.090 0.090 0.562"),
            // as left at 25 % going up
            QStringLiteral("2 25 8.000 8.004 0.004 0.025"),
            // the input check at 500 °C
            QStringLiteral("2 500 501.200 1.200 0.120")};
        // The English row adds the headings, the verdicts beside their errors, and a footer saying
        // the certificate takes two pages.
        QTest::newRow("English") << "english"
                                 << common + QStringList{
                                        QStringLiteral("Calibration Certificate"),
                                        QStringLiteral("Certificate No. VC-20261213-101500-ABC123"),
                                        QStringLiteral("T/C Type K"), QStringLiteral("Linear 4...20 mA"),
                                        QStringLiteral("depth 30, action zone 10 °C, gradient 2.5"),
                                        QStringLiteral("Error output Over"), QStringLiteral("Reference instruments"),
                                        QStringLiteral("Ambient conditions"), QStringLiteral("Loop check as found"),
                                        QStringLiteral("Loop check as left"), QStringLiteral("Input check"),
                                        QStringLiteral("Tolerance: ±0.25 % of span."),
                                        QStringLiteral("0.562 FAIL"), QStringLiteral("0.025 PASS"),
                                        QStringLiteral("0.120 PASS"), QStringLiteral("Overall verdict: PASS"),
                                        QStringLiteral("Technician"), QStringLiteral("Signature"),
                                        QStringLiteral("Page 1 of 2")};
        // The Bulgarian row checks the same parts with that language's headings and verdict words.
        QTest::newRow("Bulgarian") << "bulgarian"
                                   << common + QStringList{
                                          QStringLiteral("Сертификат за калибриране"),
                                          QStringLiteral("Сертификат № VC-20261213-101500-ABC123"),
                                          QStringLiteral("Термодвойка тип K"),
                                          QStringLiteral("дълбочина 30, зона на действие 10 °C, градиент 2.5"),
                                          QStringLiteral("Еталонни средства"),
                                          QStringLiteral("Условия на околната среда"),
                                          QStringLiteral("Проверка на контура преди настройка"),
                                          QStringLiteral("Проверка на контура след настройка"),
                                          QStringLiteral("Проверка на входа"), QStringLiteral("0.562 НЕГОДЕН"),
                                          QStringLiteral("0.025 ГОДЕН"),
                                          QStringLiteral("Допуск: ±0.25 % от обхвата."),
                                          QStringLiteral("Обща оценка: ГОДЕН"), QStringLiteral("Техник"),
                                          QStringLiteral("Подпис"), QStringLiteral("Страница 1 от 2")};
    }
    void certificateShowsEveryField()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        SelectLanguage(language);
        TConfiguration configuration;
        configuration.UpdateResources();
        Configure(configuration);
        // Each language gets its own file, so the two rows do not overwrite each other's PDF.
        const QString name = Path(QStringLiteral("certificate-%1.pdf").arg(language));
        CertificateDocument(Certificate(), configuration).WritePdf(name);
        VerifyShows(name, texts);
    }

    void configurationReportShowsEveryValue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // In the report a row shows the value and then the factory default, a "*" between them
        // where they differ.
        const QStringList common{QStringLiteral("Термоконтрол ООД"), QStringLiteral("TT-4711"),
                                 QStringLiteral("/plant/boiler.trs"), QStringLiteral("2026-12-13 10:15"),
                                 QStringLiteral("-20 … 1300 °C"), QStringLiteral("1000 °C * 400 °C"),
                                 QStringLiteral("2.5 * 0"), QStringLiteral("COM3 * —"),
                                 QStringLiteral("9600 bps * —"), QStringLiteral("4 … 20 mA 4 … 20 mA")};
        // The English row shows some rows where both columns are equal and some that are marked,
        // plus the footnote that explains the mark.
        QTest::newRow("English") << "english"
                                 << common + QStringList{
                                        QStringLiteral("Configuration Report"),
                                        QStringLiteral("Output type Linear 4...20 mA Linear 4...20 mA"),
                                        QStringLiteral("Input type T/C Type K * Pt 100 Ohm @ 0 °C"),
                                        QStringLiteral("Temperature unit °C °C"),
                                        QStringLiteral("Input Offset 0 °C 0 °C"),
                                        QStringLiteral("Value at maximum output"),
                                        QStringLiteral("Filter Depth 30 30"),
                                        QStringLiteral("Filter Action Zone 10 °C 10 °C"),
                                        QStringLiteral("Decimal Point"),
                                        QStringLiteral("Error output Over * Under"),
                                        QStringLiteral("* differs from the factory default"),
                                        QStringLiteral("Page 1 of 1")};
        QTest::newRow("Bulgarian") << "bulgarian"
                                   << common + QStringList{
                                          QStringLiteral("Протокол на конфигурацията"),
                                          QStringLiteral("Вид на входа Термодвойка тип K *"),
                                          QStringLiteral("Корекция на входа 0 °C 0 °C"),
                                          QStringLiteral("Стойност при максимален изход"),
                                          QStringLiteral("Изход при грешка"),
                                          QStringLiteral("* различава се от фабричната стойност"),
                                          QStringLiteral("Страница 1 от 1")};
    }
    void configurationReportShowsEveryValue()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        SelectLanguage(language);
        TConfiguration configuration;
        configuration.UpdateResources();
        Configure(configuration);
        const TReportHeading heading{QStringLiteral("TT-4711"), QStringLiteral("/plant/boiler.trs"),
                                     QDateTime(QDate(2026, 12, 13), QTime(10, 15)),
                                     QStringLiteral("Термоконтрол ООД"), Logo()};
        const QString name = Path(QStringLiteral("report-%1.pdf").arg(language));
        // The heading passes the tag, the work file, the time, the company and a freshly written
        // logo, the same details as the certificate's.
        ConfigurationReportDocument(configuration, heading).WritePdf(name);
        VerifyShows(name, texts);
    }

    void factoryConfigurationDiffersNowhere()
    {
        SelectLanguage(QStringLiteral("english"));
        TConfiguration configuration;
        configuration.UpdateResources();
        // Straight after UpdateResources every row's value equals its default and no row is
        // marked.
        for (const TReportRow &row : ConfigurationRows(configuration))
            QVERIFY2(!row.Differs && row.Value == row.Default, qPrintable(row.Name));
        Configure(configuration);
        QStringList differing;
        for (const TReportRow &row : ConfigurationRows(configuration))
            if (row.Differs)
                differing << row.Name;
        // The marked rows come in the report's order, not in the order Configure set them.
        QCOMPARE(differing, (QStringList{QStringLiteral("Input type"), QStringLiteral("Input range"),
                                         QStringLiteral("Value at maximum output"), QStringLiteral("Filter Gradient"),
                                         QStringLiteral("Error output"), QStringLiteral("Communication port"),
                                         QStringLiteral("Baud rate")}));
    }

    void unwritableTargetLeavesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // Only the missing folder expects a known reason; the other rows expect an empty text,
        // which any message contains, so for them only the message's start and a non-empty reason
        // after it are checked.
        QTest::newRow("missing folder") << "missing/x.pdf" << "No such file or directory";
        QTest::newRow("a folder") << "folder" << "";
        QTest::newRow("below a file") << "file.txt/x.pdf" << "";
    }
    void unwritableTargetLeavesNothing()
    {
        SelectLanguage(QStringLiteral("english"));
        // Each row gets a folder of its own, so the listing taken before writing can be compared
        // with the listing after.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        QFile file(folder.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
        file.close();
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QFETCH(QString, target);
        QFETCH(QString, reason);
        // The configuration is used without UpdateResources; the write must fail for the path
        // alone.
        TConfiguration configuration;
        const QString path = folder.filePath(target);
        try {
            ConfigurationReportDocument(configuration, TReportHeading{}).WritePdf(path);
            QFAIL("written");
        } catch (const Exception &e) {
            // The message begins with the full path that was asked for.
            QVERIFY2(e.Message().startsWith(QStringLiteral("The PDF file %1 cannot be written: ").arg(path)),
                     qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
            // A reason must follow the colon; a message ending in ": " would show an empty reason.
            QVERIFY2(!e.Message().endsWith(QLatin1String(": ")), qPrintable(e.Message()));
        }
        // A failed write leaves no partial or temporary file beside the target.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // Where the target is a folder, nothing is written inside it either.
        QCOMPARE(QDir(folder.filePath(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void rewritingReplacesWholeFile()
    {
        SelectLanguage(QStringLiteral("english"));
        const QString name = Path(QStringLiteral("again.pdf"));
        QFile old(name);
        // A 1 MiB file of filler is put at the name first, larger than the report will be.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(1 << 20, 'x')) == 1 << 20);
        old.close();
        TConfiguration configuration;
        ConfigurationReportDocument(configuration, TReportHeading{}).WritePdf(name);
        const QString text = PdfText(name);
        QVERIFY2(text.contains(QStringLiteral("Configuration Report")), qPrintable(text + QString::number(QFileInfo(name).size())));
        // The smaller size shows the file was replaced as a whole and not overwritten from the
        // start with the old bytes left at its end.
        QVERIFY(QFileInfo(name).size() < 1 << 20);
    }

    void printsOnAPrinter()
    {
        // The print dialog's printer, set up as a PDF printer: the same pages.
        SelectLanguage(QStringLiteral("bulgarian"));
        TConfiguration configuration;
        configuration.UpdateResources();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString name = Path(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(name);
        // An empty TCertificate is printed through the same path the print dialog's printer takes,
        // and the PDF printer's file is then read back.
        PrintReport(CertificateDocument(TCertificate{}, configuration), printer);
        const QString text = PdfText(name);
        QVERIFY2(text.contains(QStringLiteral("Сертификат за калибриране"))
                     && text.contains(QStringLiteral("Не е извършена.")),
                 qPrintable(text));
    }

    void certificateNumbersDiffer()
    {
        const QDateTime now(QDate(2026, 12, 13), QTime(10, 15));
        QSet<QString> numbers;
        // A hundred numbers at the same minute must all differ, so the part after the time must
        // vary from call to call.
        for (int i = 0; i < 100; ++i)
            numbers.insert(NewCertificateNumber(now));
        QCOMPARE(numbers.size(), 100);
        // Any one number is checked for the prefix formed from the given date and time, with the
        // seconds as 00.
        QVERIFY(numbers.begin()->startsWith(QStringLiteral("VC-20261213-101500-")));
    }
};

// QTEST_MAIN makes an application object for the GUI parts, which the loop-check test does
// without.
QTEST_MAIN(TestReportDocuments)
#include "tst_reportdocuments.moc"
