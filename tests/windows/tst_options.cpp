// The options window: every box and list against its option, the port list
// and its names, the speed default, the work folder, the language switch,
// and that filling the window reports nothing.

#include "windows/ShellFixture.h"

#include "serial/PortLinks.h"
#include "support/Pty.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct TBoxOption {
    const char *Box;
    TStringParameter *TConfiguration::*Option;
};

const TBoxOption BoxOptions[] = {
    {"PermissionAnalogOutputSelectionCheckBox", &TConfiguration::AnalogOutputSelectionEnabled},
    {"PermissionAnalogInputSelectionCheckBox", &TConfiguration::AnalogInputSelectionEnabled},
    {"PermissionLinearAnalogInputCheckBox", &TConfiguration::LinearAnalogInputEnabled},
    {"PermissionManualModeCheckBox", &TConfiguration::ManualModeEnabled},
    {"PermissionCalibrationCheckBox", &TConfiguration::CalibrationEnabled},
    {"PermissionFineAdjustmentCheckBox", &TConfiguration::FineAdjustmentEnabled},
    {"PermissionCheckNewerVersionCheckBox", &TConfiguration::CheckNewerVersionEnabled},
    {"SuppressCalibrationConfirmCheckBox", &TConfiguration::SuppressCalibrationConfirmation},
    {"SuppressFileLoadConfirmCheckBox", &TConfiguration::SuppressFileLoadChangeConfirmation},
    {"SuppressTransmitterLoadCheckBox", &TConfiguration::SuppressTransmitterLoadChangeConfirmation},
    {"SuppressDefaultsConfirmationCheckBox", &TConfiguration::SuppressDefaultsConfirmation},
    {"SuppressInDataAcquisitionCheckBox", &TConfiguration::SuppressInDataAcquisition},
    {"WorkFileCheckBox", &TConfiguration::KeepWorkFile},
    {"AutoSaveCheckBox", &TConfiguration::KeepChanges},
    {"UseDOSNamesCheckBox", &TConfiguration::UseDOSNames},
};

template <class TWidget> TWidget *Child(QWidget *AForm, const char *AName)
{
    auto *widget = AForm->findChild<TWidget *>(QLatin1String(AName));
    if (!widget)
        qFatal("no %s", AName);
    return widget;
}

QStringList Items(const QComboBox *ACombo)
{
    QStringList items;
    for (int index = 0; index < ACombo->count(); ++index)
        items << ACombo->itemText(index);
    return items;
}

// The user picks an item, as with the keyboard or the mouse.
void Choose(QComboBox *ACombo, int AnIndex)
{
    ACombo->setCurrentIndex(AnIndex);
    emit ACombo->activated(AnIndex);
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<TShellFixture> FShell;
    TOptionsForm *FForm = nullptr;

    // The options window open, with a spy on what it reports.
    std::unique_ptr<QSignalSpy> FChanges;

private slots:
    void initTestCase() { CreateFlags(); }

    void init()
    {
        FShell = std::make_unique<TShellFixture>();
        FShell->Form->Command(ciOptionsForm)->trigger();
        FForm = FShell->Options();
        QVERIFY(FForm);
        FChanges = std::make_unique<QSignalSpy>(FForm, &TOptionsForm::OptionsChanged);
    }
    void cleanup()
    {
        FChanges.reset();
        FShell.reset();
        QDir(PortLinkFolder()).removeRecursively();
    }

    // Each box shows its option and, ticked or unticked by the user, sets
    // the option at once; filling the boxes reports nothing.
    void checkBoxes_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(BoxOptions)); ++row)
            QTest::newRow(BoxOptions[row].Box) << row;
    }
    void checkBoxes()
    {
        QFETCH(int, row);
        auto *box = Child<QCheckBox>(FForm, BoxOptions[row].Box);
        TStringParameter *option = Configuration->*BoxOptions[row].Option;

        option->SetYes();
        FForm->UpdateContent();
        QVERIFY(box->isChecked());
        option->ClearValue();
        FForm->UpdateContent();
        QVERIFY(!box->isChecked());
        QCOMPARE(FChanges->size(), 0);

        box->click();
        QCOMPARE(FChanges->size(), 1);
        QVERIFY(option->IsSetYes());
        box->click();
        QCOMPARE(FChanges->size(), 2);
        QVERIFY(!option->IsSetValue());
        // The window's place went in with the options.
        QCOMPARE(Configuration->OptionsFormLeft->Value(), QString::number(FForm->x()));
    }

    // Filling every control from options that all differ from the window's
    // reports no change and so writes nothing into the configuration.
    void updateContentReportsNothing()
    {
        QSignalSpy languages(FForm, &TOptionsForm::LanguageChanged);
        for (const TBoxOption &row : BoxOptions)
            (Configuration->*row.Option)->SetYes();
        Configuration->WorkFolder->SetValue(QStringLiteral("/srv/plant"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Configuration->Language->SetValue(QStringLiteral("bulgarian"));
        Configuration->OptionsFormLeft->ClearValue();
        FForm->UpdateContent();
        QCOMPARE(FChanges->size(), 0);
        QCOMPARE(languages.size(), 0);
        QVERIFY(!Configuration->OptionsFormLeft->IsSetValue());
        QCOMPARE(Child<QLineEdit>(FForm, "WorkFolderEdit")->text(), QStringLiteral("/srv/plant"));
        QCOMPARE(Child<QComboBox>(FForm, "BaudRateComboBox")->currentText(), QStringLiteral("9600 bps"));
        QCOMPARE(Child<QComboBox>(FForm, "LanguageComboBox")->currentIndex(), 1);
    }

    // An unset or unknown speed shows as the first item, which the next
    // reported change stores.
    void speedDefault_data()
    {
        QTest::addColumn<QString>("baudRate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unset") << QString() << "1200 bps";
        QTest::newRow("unknown") << "300 bps" << "1200 bps";
        QTest::newRow("9600") << "9600 bps" << "9600 bps";
    }
    void speedDefault()
    {
        QFETCH(QString, baudRate);
        QFETCH(QString, shown);
        if (baudRate.isNull())
            Configuration->BaudRate->ClearValue();
        else
            Configuration->BaudRate->SetValue(baudRate);
        FForm->UpdateContent();
        auto *speed = Child<QComboBox>(FForm, "BaudRateComboBox");
        QCOMPARE(Items(speed), QStringList({u"1200 bps"_s, u"9600 bps"_s}));
        QCOMPARE(speed->currentText(), shown);
        Child<QCheckBox>(FForm, "WorkFileCheckBox")->click();
        QCOMPARE(Configuration->BaudRate->Value(), shown);
        Choose(speed, 1 - speed->currentIndex());
        QCOMPARE(Configuration->BaudRate->Value(), speed->currentText());
    }

    // The port list names the ports present; the user's choice stores the
    // COM name; DOS names shorten the texts and keep the choice.
    void portList()
    {
        TPty first, second;
        QVERIFY(!first.Slave().isEmpty() && !second.Slave().isEmpty());
        QVERIFY(QDir().mkpath(PortLinkFolder()));
        QVERIFY(QFile::link(first.Slave(), PortLinkFolder() + QStringLiteral("/com3")));
        QVERIFY(QFile::link(second.Slave(), PortLinkFolder() + QStringLiteral("/com5")));
        auto *ports = Child<TDropDownComboBox>(FForm, "PortComboBox");
        Configuration->ComPort->ClearValue();
        FForm->UpdateContent();
        const QStringList friendly = Items(ports);
        QVERIFY2(friendly.contains(first.Slave() + QStringLiteral(" (COM3)")), qPrintable(friendly.join(u", "_s)));
        QVERIFY(friendly.contains(second.Slave() + QStringLiteral(" (COM5)")));
        QCOMPARE(ports->currentIndex(), -1);

        Choose(ports, int(friendly.indexOf(second.Slave() + QStringLiteral(" (COM5)"))));
        QCOMPARE(Configuration->ComPort->Value(), QStringLiteral("COM5"));

        Child<QCheckBox>(FForm, "UseDOSNamesCheckBox")->click();
        QVERIFY(Configuration->UseDOSNames->IsSetYes());
        const QStringList bare = Items(ports);
        QVERIFY2(bare.contains(QStringLiteral("COM3")) && bare.contains(QStringLiteral("COM5")),
                 qPrintable(bare.join(u", "_s)));
        QCOMPARE(ports->currentText(), QStringLiteral("COM5"));
        QCOMPARE(Configuration->ComPort->Value(), QStringLiteral("COM5"));

        // A port plugged in meanwhile is there when the list opens.
        TPty third;
        QVERIFY(QFile::link(third.Slave(), PortLinkFolder() + QStringLiteral("/com8")));
        QVERIFY(!Items(ports).contains(QStringLiteral("COM8")));
        emit ports->DropDown();
        QVERIFY(Items(ports).contains(QStringLiteral("COM8")));
        QCOMPARE(ports->currentText(), QStringLiteral("COM5"));
        QCOMPARE(FChanges->size(), 2);

        // A port that went away, or a name that is none, selects nothing,
        // and the next change clears the option.
        for (const QString &gone : {QStringLiteral("COM7"), QStringLiteral("ttyS0")}) {
            Configuration->ComPort->SetValue(gone);
            FForm->UpdateContent();
            QCOMPARE(ports->currentIndex(), -1);
            Child<QCheckBox>(FForm, "WorkFileCheckBox")->click();
            QVERIFY(!Configuration->ComPort->IsSetValue());
        }
    }

    // While an operation holds the port, port and speed cannot change.
    void portLock()
    {
        emit FShell->Form->ComPortLockChanged(true);
        QVERIFY(!Child<QComboBox>(FForm, "PortComboBox")->isEnabled());
        QVERIFY(!Child<QComboBox>(FForm, "BaudRateComboBox")->isEnabled());
        emit FShell->Form->ComPortLockChanged(false);
        QVERIFY(Child<QComboBox>(FForm, "PortComboBox")->isEnabled());
        QVERIFY(Child<QComboBox>(FForm, "BaudRateComboBox")->isEnabled());
    }

    // The chooser's folder replaces the field; cancelling keeps it but still
    // reports; clearing empties the option.
    void workFolder()
    {
        auto *field = Child<QLineEdit>(FForm, "WorkFolderEdit");
        FShell->Dialogs->Files = {QStringLiteral("/srv/plant")};
        Child<QPushButton>(FForm, "WorkFolderButton")->click();
        QCOMPARE(field->text(), QStringLiteral("/srv/plant"));
        QCOMPARE(Configuration->WorkFolder->Value(), QStringLiteral("/srv/plant"));
        QCOMPARE(FChanges->size(), 1);

        Child<QPushButton>(FForm, "WorkFolderButton")->click(); // cancelled
        QCOMPARE(field->text(), QStringLiteral("/srv/plant"));
        QCOMPARE(FChanges->size(), 2);

        Child<QPushButton>(FForm, "ClearWorkFolderButton")->click();
        QCOMPARE(field->text(), QString());
        QVERIFY(!Configuration->WorkFolder->IsSetValue());
        QCOMPARE(FChanges->size(), 3);
    }

    // The folder is readable and copyable: shortened in the middle while
    // too long for the field, whole in its tool tip and its text.
    void workFolderShown()
    {
        FShell->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FShell->Form.get()));
        auto *field = Child<TPathEdit>(FForm, "WorkFolderEdit");
        QVERIFY(field->isEnabled());
        QVERIFY(field->isReadOnly());
        const QString path = QStringLiteral("/home/technician/plants/north-boiler-house/unit-3/transmitters/"
                                            "temperature-and-pressure/calibrated-2026/work");
        Configuration->WorkFolder->SetValue(path);
        FForm->UpdateContent();
        QCOMPARE(field->text(), path);
        QCOMPARE(field->toolTip(), path);
        const QString shown = field->ShownText();
        QVERIFY2(shown.startsWith(QStringLiteral("/home")) && shown.endsWith(QStringLiteral("/work"))
                     && shown.contains(QChar(0x2026)),
                 qPrintable(shown));
        QVERIFY(field->fontMetrics().horizontalAdvance(shown) <= field->width());
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), path);
        // Typing does not change the option behind the chooser's back.
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(field->text(), path);
        const QString shortPath = QStringLiteral("/srv");
        Configuration->WorkFolder->SetValue(shortPath);
        FForm->UpdateContent();
        QCOMPARE(field->ShownText(), shortPath);
    }

    // A screen reader names the lists by their labels, not by their choice.
    void listsNamedByLabels()
    {
        const std::pair<const char *, const char *> lists[] = {
            {"PortComboBox", "Port"}, {"BaudRateComboBox", "Baud Rate"}, {"LanguageComboBox", "Language"}};
        for (const auto &[list, name] : lists) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(Child<QComboBox>(FForm, list));
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), QLatin1String(name));
            QCOMPARE(accessible->role(), QAccessible::ComboBox);
        }
        auto *rates = Child<QComboBox>(FForm, "BaudRateComboBox");
        QCOMPARE(QAccessible::queryAccessibleInterface(rates)->text(QAccessible::Value), rates->currentText());
    }

    // A long port name loses its product name first, its device and COM
    // name stay in sight; the tool tip shows it whole.
    void longPortNameKeepsItsComName()
    {
        auto *ports = Child<TDropDownComboBox>(FForm, "PortComboBox");
        ports->setFixedWidth(180);
        const QString name = QStringLiteral("FT232R USB UART - /dev/ttyUSB0 (COM33)");
        ports->addItem(name, QStringLiteral("COM33"));
        ports->setCurrentIndex(ports->count() - 1);
        QCOMPARE(ports->toolTip(), name);
        const QString shown = ports->ShownText();
        QVERIFY2(shown.startsWith(QChar(0x2026)) && shown.endsWith(QStringLiteral("/dev/ttyUSB0 (COM33)")),
                 qPrintable(shown));
    }

    // Choosing a language relabels every open window at once.
    void languageSwitch()
    {
        FShell->Form->Command(ciMonitorForm)->trigger();
        auto *languages = Child<QComboBox>(FForm, "LanguageComboBox");
        QCOMPARE(Items(languages), QStringList({u"English"_s, u"Bulgarian"_s}));
        QCOMPARE(languages->currentIndex(), 0);
        // Each row holds its flag whole, with room around it and the name.
        for (int Row = 0; Row < LanguageCount; ++Row)
            QVERIFY(languages->view()->sizeHintForRow(Row)
                    >= std::max(LanguageFlag[Row].height(), languages->view()->fontMetrics().height()) + 8);
        Choose(languages, 1);
        QCOMPARE(Configuration->Language->Value(), QStringLiteral("bulgarian"));
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Настройки"));
        // The menu "&Прозорци" keeps Alt+П: the port takes the next letter.
        QCOMPARE(Child<QLabel>(FForm, "PortLabel")->text(), QStringLiteral("Пор&т"));
        QCOMPARE(Items(languages), QStringList({u"Английски"_s, u"Български"_s}));
        QCOMPARE(languages->currentIndex(), 1);
        QCOMPARE(FShell->Monitor()->windowTitle(), QStringLiteral("Визуализация"));
        QCOMPARE(FShell->Form->OptionsForm(), FForm); // nothing reopened
        // Texts fit: the window grew with its longer captions.
        for (QCheckBox *box : FForm->findChildren<QCheckBox *>())
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
    }

    // The profiles button drops down the six profiles, the current one
    // checked.
    void profilesMenu()
    {
        auto *button = Child<QToolButton>(FForm, "ProfilesToolButton");
        QCOMPARE(button->text(), QStringLiteral("Profiles"));
        QMenu *menu = button->menu();
        QStringList captions;
        for (QAction *item : menu->actions())
            captions << item->text();
        QCOMPARE(captions, QStringList({u"&A"_s, u"&B"_s, u"&C"_s, u"&J"_s, u"&Y"_s, u"&Z"_s}));
        menu->actions().at(2)->trigger();
        emit menu->aboutToShow();
        QVERIFY(menu->actions().at(2)->isChecked());
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
