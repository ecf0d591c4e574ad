// The program settings dialog: what it shows is what the program settings
// hold, OK writes back what was typed (the report settings, the shared
// register and the technician under their own keys), and a wrong field keeps
// the dialog open with the reason and writes nothing.

#include "settings/ui/ProgramSettingsDialog.h"
#include "shell/ScriptedDialogs.h"

#include "model/Configuration.h"
#include "settings/ProgramSettings.h"
#include "register/RegisterLocation.h"
#include "l10n/Resources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a dialog child by object name, or returns null. The tests use the result without a null
// check, so every name they pass must exist in the dialog.
template <class T = QLineEdit> T *Control(QWidget *AForm, const char *AName)
{
    return AForm->findChild<T *>(QLatin1String(AName));
}

// The logo path is empty and the second instrument has only a name. init saves these values before
// each test.
const TReportSettings Stored{QStringLiteral("Калибрационна лаборатория"), QString(), 0.5,
                             {{QStringLiteral("Fluke 787"), QStringLiteral("SN 1234"), QStringLiteral("2027-03-01")},
                              {QStringLiteral("Calibrator"), QString(), QString()}}};

} // namespace

class TestProgramSettings : public QObject {
    Q_OBJECT
private slots:
    // Runs once. bulgarian switches the language and sets English back at its end.
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }
    // Each test starts from these stored values, which wrongFieldKeepsEverything expects to find
    // unchanged after a refused save.
    void init()
    {
        ClearProgramSettings();
        SaveReportSettings(Stored);
        SetSharedRegisterUri(QStringLiteral("postgresql://lab@db/register"));
        SetRegisterTechnician(QStringLiteral("Ivana Petrova"));
    }

    void showsTheSettings()
    {
        TProgramSettingsDialog dialog;
        QCOMPARE(Control(&dialog, "CompanyEdit")->text(), Stored.CompanyName);
        QCOMPARE(Control(&dialog, "ToleranceEdit")->text(), QStringLiteral("0.5"));
        QCOMPARE(Control(&dialog, "RegisterEdit")->text(), QStringLiteral("postgresql://lab@db/register"));
        QCOMPARE(Control(&dialog, "TechnicianEdit")->text(), QStringLiteral("Ivana Petrova"));
        auto *references = Control<QTableWidget>(&dialog, "ReferencesTable");
        QCOMPARE(references->rowCount(), 2);
        // Column 1 of the references table holds the serial number.
        QCOMPARE(references->item(0, 1)->text(), QStringLiteral("SN 1234"));
        // Saved untouched, everything stays as it was.
        QVERIFY(dialog.Save());
        QCOMPARE(LoadReportSettings(), Stored);
    }

    void savesWhatWasTyped()
    {
        QTemporaryDir folder;
        const QString logo = folder.filePath(QStringLiteral("logo.png"));
        // A real 8 by 8 image is written, because a logo path that does not exist is refused (see
        // the "logo missing" row).
        QImage(8, 8, QImage::Format_RGB32).save(logo);
        TScriptedDialogs dialogs;
        // The scripted dialogs answer the logo button's file picker with this path, without
        // showing a picker.
        dialogs.Files = {logo};
        TProgramSettingsDialog dialog;
        // The blanks around the name are trimmed on save, as the expected value shows.
        Control(&dialog, "CompanyEdit")->setText(QStringLiteral(" Lab Two "));
        Control<QPushButton>(&dialog, "LogoButton")->click();
        QCOMPARE(Control(&dialog, "LogoEdit")->text(), logo);
        Control(&dialog, "ToleranceEdit")->setText(QStringLiteral("0.1"));
        // Clearing the field saves an empty shared register setting.
        Control(&dialog, "RegisterEdit")->setText(QString());
        Control(&dialog, "TechnicianEdit")->setText(QStringLiteral("Georgi"));
        auto *references = Control<QTableWidget>(&dialog, "ReferencesTable");
        // Selects the second instrument so that Remove deletes it. The row added next becomes row
        // 1 and gets only a name.
        references->setCurrentCell(1, 0);
        Control<QPushButton>(&dialog, "RemoveReferenceButton")->click();
        Control<QPushButton>(&dialog, "AddReferenceButton")->click();
        references->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Decade box")));
        // A row left empty is no instrument.
        Control<QPushButton>(&dialog, "AddReferenceButton")->click();
        // A result of Accepted shows the save succeeded. A refused save leaves the result
        // Rejected, as wrongFieldKeepsEverything checks.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const TReportSettings expected{QStringLiteral("Lab Two"), logo, 0.1,
                                       {Stored.References.first(), {QStringLiteral("Decade box"), {}, {}}}};
        QCOMPARE(LoadReportSettings(), expected);
        QCOMPARE(SharedRegisterSetting(), QString());
        QCOMPARE(RegisterTechnician(), QStringLiteral("Georgi"));
    }

    void wrongFieldKeepsEverything_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // Each row puts one wrong text into one field, and the error label must contain that text
        // itself.
        QTest::newRow("tolerance not a number") << QByteArray("ToleranceEdit") << QStringLiteral("0,1")
                                                << QStringLiteral("0,1");
        QTest::newRow("tolerance zero") << QByteArray("ToleranceEdit") << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("logo missing") << QByteArray("LogoEdit") << QStringLiteral("/no/such/logo.png")
                                      << QStringLiteral("/no/such/logo.png");
        QTest::newRow("register not a URI") << QByteArray("RegisterEdit") << QStringLiteral("db.plant.local")
                                            << QStringLiteral("db.plant.local");
    }
    void wrongFieldKeepsEverything()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        TProgramSettingsDialog dialog;
        // This change is valid on its own, yet it must not be stored either, because one wrong
        // field writes nothing.
        Control(&dialog, "CompanyEdit")->setText(QStringLiteral("Changed"));
        Control(&dialog, field.constData())->setText(text);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        auto *error = Control<QLabel>(&dialog, "SettingsError");
        QVERIFY(!error->isHidden());
        QVERIFY2(error->text().contains(reason), qPrintable(error->text()));
        QCOMPARE(LoadReportSettings(), Stored);
        QCOMPARE(SharedRegisterSetting(), QStringLiteral("postgresql://lab@db/register"));
    }

    void bulgarian()
    {
        // The dialog is built after the switch. English is set back at the end so later tests see
        // English texts.
        SelectLanguage(QStringLiteral("bulgarian"));
        TProgramSettingsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки на програмата"));
        QCOMPARE(Control(&dialog, "CompanyEdit")->accessibleName(), QStringLiteral("Име на фирмата"));
        SelectLanguage(QStringLiteral("english"));
    }
};

QTEST_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
