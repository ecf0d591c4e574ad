// The start-up apart from the window: which copy is the first, which work
// file is opened, and messages that wait for the event loop.

#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TStartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    QString Existing() const { return FDir.filePath(QStringLiteral("plant.trs")); }
    QString Gone() const { return FDir.filePath(QStringLiteral("moved.trs")); }
    QString Lock() const { return FDir.filePath(QStringLiteral("velmor.lock")); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QFile File(Existing());
        QVERIFY(File.open(QIODevice::WriteOnly));
        QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("folder.trs"))));
    }

    void cleanup() { QFile::remove(Lock()); }

    // "named" and "remembered" are placeholders: "existing", "gone", "folder"
    // or empty.
    void chooseStartFile_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("firstCopy");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("told");
        QTest::newRow("first copy opens the remembered file") << "" << true << "existing" << "existing" << "";
        QTest::newRow("a second copy opens nothing") << "" << false << "existing" << "" << "";
        QTest::newRow("nothing remembered") << "" << true << "" << "" << "";
        QTest::newRow("a remembered file moved away is told") << "" << true << "gone" << "" << "gone";
        QTest::newRow("a folder is no work file") << "" << true << "folder" << "" << "folder";
        QTest::newRow("a second copy says nothing of a moved file") << "" << false << "gone" << "" << "";
        QTest::newRow("the command line wins") << "existing" << true << "gone" << "existing" << "";
        QTest::newRow("the command line in a second copy") << "existing" << false << "" << "existing" << "";
        // Its loading reports what is wrong with it.
        QTest::newRow("a named file is opened even when missing") << "gone" << true << "existing" << "gone" << "";
    }

    void chooseStartFile()
    {
        QFETCH(QString, named);
        QFETCH(bool, firstCopy);
        QFETCH(QString, remembered);
        QFETCH(QString, opened);
        QFETCH(QString, told);
        const auto Path = [this](const QString &APlaceholder) {
            if (APlaceholder == QLatin1StringView("existing"))
                return Existing();
            if (APlaceholder == QLatin1StringView("gone"))
                return Gone();
            if (APlaceholder == QLatin1StringView("folder"))
                return FDir.filePath(QStringLiteral("folder.trs"));
            return QString();
        };
        const TStartFile File = ChooseStartFile(Path(named), firstCopy, Path(remembered));
        QCOMPARE(File.FileName, Path(opened));
        QCOMPARE(File.Gone, QDir::toNativeSeparators(Path(told)));
    }

    // One copy holds the lock while it runs; the next may take it once the
    // first has ended.
    void onlyTheFirstCopyHoldsTheLock()
    {
        auto First = std::make_unique<TInstanceLock>();
        QVERIFY(First->Acquire(Lock()));
        QVERIFY(First->FirstCopy());
        TInstanceLock Second;
        QVERIFY(!Second.Acquire(Lock()));
        QVERIFY(!Second.FirstCopy());
        First.reset();
        TInstanceLock Third;
        QVERIFY(Third.Acquire(Lock()));
    }

    // A copy that crashed left its lock behind: the next start takes it over.
    void staleLockIsTakenOver()
    {
        QFile File(Lock());
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("999999999\nvelmor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        File.close();
        TInstanceLock Lock_;
        QVERIFY(Lock_.Acquire(Lock()));
    }

    // Posted messages wait for the event loop, after the start-up's own work,
    // and come in the order they were posted; an error is shown as one.
    void deferredMessagesWaitForTheEventLoop()
    {
        QObject Context;
        const TDeferredMessages Later(&Context);
        QStringList Shown;
        Later.Post([&Shown] { Shown << QStringLiteral("first"); });
        Later.Post([&Shown] { Shown << QStringLiteral("second"); });
        Shown << QStringLiteral("start-up");
        QCoreApplication::processEvents();
        QCOMPARE(Shown, (QStringList{QStringLiteral("start-up"), QStringLiteral("first"), QStringLiteral("second")}));
    }

    // A message whose window is gone is dropped.
    void deferredMessagesEndWithTheirWindow()
    {
        bool Shown = false;
        {
            QObject Context;
            TDeferredMessages(&Context).Post([&Shown] { Shown = true; });
        }
        QCoreApplication::processEvents();
        QVERIFY(!Shown);
    }
};

QTEST_GUILESS_MAIN(TStartupTest)
#include "tst_startup.moc"
