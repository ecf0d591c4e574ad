// The options window on a context of its own, without a main window: it
// shows the configuration it was handed, reports the person's changes and
// its protocol steps to the context, follows the port's lock, and closing
// copies it into that configuration.

#include "windows/OptionsForm.h"

#include "l10n/Resources.h"
#include "shell/FakeShellContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class TOptionsOnContextTest : public QObject {
    Q_OBJECT

    // Deliberately not the program's configuration: the window must take
    // everything from its context.
    std::unique_ptr<TConfiguration> FConfiguration;
    std::unique_ptr<TFakeShellContext> FContext;
    QPointer<TOptionsForm> FForm;

    template <class TWidget> TWidget *Child(const char *AName) const
    {
        auto *widget = FForm->findChild<TWidget *>(QLatin1String(AName));
        if (!widget)
            qFatal("no %s", AName);
        return widget;
    }

    void Open()
    {
        FForm = new TOptionsForm(*FContext);
        FForm->resize(400, 300);
    }

private slots:
    void init()
    {
        SelectLanguage(u"english"_s);
        FConfiguration = std::make_unique<TConfiguration>();
        FContext = std::make_unique<TFakeShellContext>(*FConfiguration);
    }

    void cleanup()
    {
        delete FForm;
        FContext.reset();
        FConfiguration.reset();
    }

    // Made, the window shows the context's configuration and registers.
    void showsItsConfiguration()
    {
        FConfiguration->ManualModeEnabled->SetYes();
        Open();
        QVERIFY(Child<QCheckBox>("PermissionManualModeCheckBox")->isChecked());
        QVERIFY(!Child<QCheckBox>("PermissionCalibrationCheckBox")->isChecked());
        QCOMPARE(FContext->Calls, QStringList{u"ChildFormCreate"_s});
    }

    // The person's changes go to the context's callbacks; filling the window
    // reports nothing.
    void reportsChangesToTheContext_data()
    {
        QTest::addColumn<bool>("language");
        QTest::addColumn<QString>("call");
        QTest::newRow("option") << false << u"OptionsFormChange"_s;
        QTest::newRow("language") << true << u"OptionsFormLanguageChange"_s;
    }

    void reportsChangesToTheContext()
    {
        QFETCH(bool, language);
        QFETCH(QString, call);
        Open();
        FForm->UpdateContent();
        FContext->Calls.clear();
        if (language)
            emit Child<QComboBox>("LanguageComboBox")->activated(1);
        else
            Child<QCheckBox>("PermissionCalibrationCheckBox")->click();
        QCOMPARE(FContext->Calls, QStringList{call});
    }

    // The port and speed lists are locked while the context says the port is.
    void followsThePortLock()
    {
        FContext->PortLocked = true;
        Open();
        auto *port = Child<QComboBox>("PortComboBox");
        auto *speed = Child<QComboBox>("BaudRateComboBox");
        QVERIFY(!port->isEnabled());
        QVERIFY(!speed->isEnabled());
        emit FContext->ComPortLockChanged(false);
        QVERIFY(port->isEnabled());
        QVERIFY(speed->isEnabled());
        emit FContext->ComPortLockChanged(true);
        QVERIFY(!port->isEnabled());
    }

    // Closing grabs the window into the context's configuration, then the
    // window goes and unregisters.
    void closingGrabsIntoItsConfiguration()
    {
        Open();
        FForm->move(30, 40);
        Child<QCheckBox>("PermissionFineAdjustmentCheckBox")->setChecked(true);
        FForm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FForm);
        QCOMPARE(FContext->Calls,
                 (QStringList{u"ChildFormCreate"_s, u"OptionsFormChange"_s, u"GrabChildForm"_s, u"ChildFormDestroy"_s}));
        QVERIFY(FConfiguration->FineAdjustmentEnabled->IsSetYes());
        QCOMPARE(FConfiguration->OptionsFormLeft->Value(), u"30"_s);
        QCOMPARE(FConfiguration->OptionsFormTop->Value(), u"40"_s);
    }
};

QTEST_MAIN(TOptionsOnContextTest)
#include "tst_optionsoncontext.moc"
