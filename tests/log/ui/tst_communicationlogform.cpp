// The communication log window and the connection state in the status bar,
// in the program's wiring: the log filled while its window is closed, the
// window's Pause, Clear, Copy and Save, the status bar after a good and a
// failed exchange, in both languages.

#include "log/CommunicationLog.h"
#include "log/ui/CommunicationLogForm.h"
#include "log/ui/CommunicationLogWindow.h"
#include "windows/ShellFixture.h"
#include "support/SimulatedLine.h"
#include "shell/BatchCommunicationProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TFixture : TShellFixture {
    TSimulatedLine Transmitter;

    TFixture()
    {
        RegisterCommunicationLog(Form->Context());
        Form->SetComPort(&Transmitter.Line);
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
        Configuration->SetModified(false);
        Form->Timer1()->setInterval(40);
    }
    ~TFixture() { Form->SetComPort(nullptr); }

    TCommunicationLog *Log() const { return Form->findChild<TCommunicationLog *>(QStringLiteral("CommunicationLog")); }
    QLabel *Panel() const { return Form->findChild<QLabel *>(QStringLiteral("ConnectionPanel")); }

    bool Load()
    {
        Form->Command(ciLoadFromTransmitter)->trigger();
        return QTest::qWaitFor([this] { return !Form->BatchCommunicationProcess()->Operations().IsActive(); },
                               20000);
    }

    // Opens the window from the Windows menu.
    TCommunicationLogForm *Open()
    {
        Form->findChild<QAction *>(QStringLiteral("CommunicationLogAction"))->trigger();
        return Form->findChild<TCommunicationLogForm *>();
    }
};

QPushButton *Button(QWidget *AForm, const char *AName)
{
    return AForm->findChild<QPushButton *>(QLatin1String(AName));
}

} // namespace

class TestCommunicationLogForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The status bar before, after a good exchange and after a silent
    // transmitter, in words for assistive technology, in both languages.
    void statusBarState()
    {
        TFixture f;
        QCOMPARE(f.Panel()->accessibleName(), QStringLiteral("Connection state: Idle"));
        QCOMPARE(f.Panel()->accessibleDescription(), QStringLiteral("Idle. No answer yet"));
        QVERIFY(f.Load());
        QCOMPARE(f.Panel()->accessibleName(), QStringLiteral("Connection state: Idle"));
        QVERIFY2(f.Panel()->accessibleDescription().startsWith(QStringLiteral("Idle. Last answer ")),
                 qPrintable(f.Panel()->accessibleDescription()));
        QVERIFY(f.Panel()->text().contains(QStringLiteral("Last answer ")));

        f.Transmitter.Silent = true;
        QVERIFY(f.Load());
        QCOMPARE(f.Panel()->accessibleName(), QStringLiteral("Connection state: Last exchange failed"));
        QVERIFY(f.Panel()->toolTip().startsWith(QStringLiteral("Last exchange failed. Last answer ")));

        Configuration->Language->SetValue(QStringLiteral("bulgarian"));
        f.Form->UpdateLanguage();
        QCOMPARE(f.Panel()->accessibleName(), QString::fromUtf8("Състояние на връзката: Последният обмен е неуспешен"));
        QVERIFY(f.Panel()->toolTip().contains(QString::fromUtf8("Последен отговор ")));
    }

    // Filled while the window is closed; the window shows every row, and
    // its buttons pause, copy and clear the program's log.
    void windowCommands()
    {
        TFixture f;
        QVERIFY(f.Load());
        TCommunicationLog *log = f.Log();
        const int rows = log->rowCount();
        QVERIFY(rows >= 4);
        TCommunicationLogForm *form = f.Open();
        QVERIFY(form);
        QCOMPARE(form->Table()->model()->rowCount(), rows);
        QCOMPARE(form->accessibleName(), QStringLiteral("Communication Log"));
        QCOMPARE(form->Table()->accessibleName(), QStringLiteral("Exchanges"));

        QTest::mouseClick(Button(form, "CommunicationLogPause"), Qt::LeftButton);
        QVERIFY(log->Paused());
        QVERIFY(f.Load());
        QCOMPARE(log->rowCount(), rows);
        QVERIFY(log->HeldBack() > 0);
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("CommunicationLogCount"))->text().contains(QStringLiteral("Paused")));
        QTest::mouseClick(Button(form, "CommunicationLogPause"), Qt::LeftButton);
        QVERIFY(!log->Paused());
        QVERIFY(log->rowCount() > rows);

        form->Table()->selectRow(1);
        QTest::mouseClick(Button(form, "CommunicationLogCopy"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), log->Text({1}));
        form->Table()->clearSelection();
        QTest::mouseClick(Button(form, "CommunicationLogCopy"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), log->Text());

        QTest::mouseClick(Button(form, "CommunicationLogClear"), Qt::LeftButton);
        QCOMPARE(log->rowCount(), 0);
        QCOMPARE(form->Table()->model()->rowCount(), 0);
    }

    // Save asks for a file; a place that cannot be written is reported and
    // the log keeps every row; cancelling writes nothing.
    void save()
    {
        TFixture f;
        QVERIFY(f.Load());
        TCommunicationLogForm *form = f.Open();
        const QString text = f.Log()->Text();
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("log.txt"));
        const QString bad = dir.filePath(QStringLiteral("missing/log.txt"));
        f.Dialogs->Files = {bad, good, QString()};

        QTest::mouseClick(Button(form, "CommunicationLogSave"), Qt::LeftButton);
        QCOMPARE(f.Dialogs->Errors.size(), 1);
        QVERIFY(f.Dialogs->Errors.first().contains(bad));
        QCOMPARE(f.Log()->Text(), text);
        QVERIFY(!QFile::exists(bad));

        QTest::mouseClick(Button(form, "CommunicationLogSave"), Qt::LeftButton);
        QFile saved(good);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), text);
        QCOMPARE(f.Dialogs->FileDialogs.last().ProposedName, QStringLiteral("communication-log.txt"));

        QTest::mouseClick(Button(form, "CommunicationLogSave"), Qt::LeftButton);
        QCOMPARE(f.Dialogs->FileDialogs.size(), 3);
        QCOMPARE(f.Dialogs->Errors.size(), 1);
    }
};

QTEST_MAIN(TestCommunicationLogForm)
#include "tst_communicationlogform.moc"
