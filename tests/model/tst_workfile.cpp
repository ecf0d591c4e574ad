#include "Configuration.h"
#include "ExceptionText.h"
#include "Resources.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray ReadBytes(const QString &AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

bool WriteBytes(const QString &AFileName, const QByteArray &ABytes)
{
    QFile file(AFileName);
    return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

// A small file system of its own, so that a test can fill it up or make it
// read-only. Needs the right to mount (root in a container that allows it).
class TSmallFileSystem {
public:
    explicit TSmallFileSystem(const QString &AFolder) : FFolder(AFolder)
    {
        FMounted = ::mount("tmpfs", QFile::encodeName(AFolder).constData(), "tmpfs", 0, "size=16k") == 0;
    }
    ~TSmallFileSystem()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    bool MakeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(FFolder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       "size=16k") == 0;
    }
    // Fills all space with a filler file, then frees AFreeBytes of it again.
    bool Fill(qint64 AFreeBytes)
    {
        QFile filler(FFolder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size())
            ;
        filler.close();
        const qint64 size = QFileInfo(filler).size();
        return size >= AFreeBytes && QFile::resize(filler.fileName(), size - AFreeBytes);
    }

private:
    QString FFolder;
    bool FMounted = false;
};

} // namespace

// The work file: its exact bytes, the reading rules, the roll-back of a bad
// file, and that no failure of a save can cost the previous file.
class TestWorkFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TConfiguration> FConfiguration;
    std::unique_ptr<QTemporaryDir> FFolder;
    int FModifiedEvents = 0;
    int FFileNameEvents = 0;
    int FFileLoadEvents = 0;

    TConfiguration &C() { return *FConfiguration; }
    QString Path(const QString &AName) const { return FFolder->filePath(AName); }


    QString LoadFromBytes(const QByteArray &ABytes)
    {
        const QString name = Path(QStringLiteral("load.trs"));
        if (!WriteBytes(name, ABytes))
            return QStringLiteral("(cannot write the test file)");
        return ExceptionText([&] { C().LoadFromFile(name); });
    }

    // The previous work file, and the content that a save must not put
    // over it half-way: large enough to need several writes on a small disk.
    QByteArray PrepareFailingSave(const QString &AFileName)
    {
        C().SaveCopyToFile(AFileName);
        C().WorkFolder->SetValue(QString(6000, QLatin1Char('w')));
        return ReadBytes(AFileName);
    }

    void VerifyFailedSave(const QString &AFolder, const QString &AFileName, const QByteArray &AOldBytes)
    {
        const QString text = ExceptionText([&] { C().SaveCopyToFile(AFileName); });
        QVERIFY2(text.startsWith(QStringLiteral("Cannot save file \"%1\": ").arg(AFileName)), qPrintable(text));
        QCOMPARE(ReadBytes(AFileName), AOldBytes);
        QStringList left = QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{QFileInfo(AFileName).fileName()}); // no temporary file left
    }

private Q_SLOTS:
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void init()
    {
        FConfiguration = std::make_unique<TConfiguration>();
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        FModifiedEvents = FFileNameEvents = FFileLoadEvents = 0;
        C().SetOnModifiedChange([this](TConfiguration *) { ++FModifiedEvents; });
        C().SetOnFileNameChange([this](TConfiguration *) { ++FFileNameEvents; });
        C().SetOnFileLoad([this](TConfiguration *) { ++FFileLoadEvents; });
    }
    void cleanup()
    {
        FConfiguration.reset();
        FFolder.reset();
    }

    void defaultFileByteForByte()
    {
        const QString name = Path(QStringLiteral("new.trs"));
        C().SaveCopyToFile(name);
        QCOMPARE(ReadBytes(name), QByteArray("Output Type = i.4.20\r\n"
                                             "Input Type = pt100\r\n"
                                             "Point Position = 0\r\n"
                                             "Analog Input Measure Unit = c\r\n"
                                             "Output On Error = low\r\n"
                                             "Language = english\r\n"
                                             "Input Low Equivalent = 0\r\n"
                                             "Input High Equivalent = 100\r\n"
                                             "Input Correction = 0\r\n"
                                             "Gradient = 0\r\n"
                                             "Filter Band = 10\r\n"
                                             "Filter Depth = 30\r\n"
                                             "Output Low Equivalent = 0\r\n"
                                             "Output High Equivalent = 400\r\n"
                                             "Analog Output Low = 4\r\n"
                                             "Analog Output High = 20\r\n"
                                             "Analog Output Set Value = 4\r\n"
                                             "Linear Input Measure Unit = \r\n"
                                             "Analog Output Measure Unit = mA\r\n"
                                             "Analog Input Selection Enabled = yes\r\n"
                                             "CheckNewerVersion Enabled = yes\r\n"
                                             "Suppress In Data Acquisition = yes\r\n"));
        // A copy changes nothing in the configuration.
        QVERIFY(C().FileName().isEmpty());
        QCOMPARE(FFileNameEvents + FModifiedEvents, 0);
    }

    void copyKeepsNameAndModified()
    {
        C().Gradient->SetValue(QStringLiteral("2"));
        C().ProcessValue->SetValue(QStringLiteral("1.5"));
        C().SaveCopyToFile(Path(QStringLiteral("copy.trs")));
        QVERIFY(C().Modified());
        QVERIFY(C().FileName().isEmpty());
        const QByteArray bytes = ReadBytes(Path(QStringLiteral("copy.trs")));
        QVERIFY(bytes.contains("\r\nGradient = 2\r\n"));
        QVERIFY(!bytes.contains("Process Value"));
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("Gradient = 5\r\nFilter Band = 7\r\nLanguage = bulgarian\r\n");
        QTest::newRow("LF") << QByteArray("Gradient = 5\nFilter Band = 7\nLanguage = bulgarian\n");
        QTest::newRow("CR") << QByteArray("Gradient = 5\rFilter Band = 7\rLanguage = bulgarian\r");
        QTest::newRow("mixed, last line open") << QByteArray("Gradient = 5\r\n\nFilter Band = 7\rLanguage = bulgarian");
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBFGradient = 5\r\nFilter Band = 7\r\n"
                                                             "Language = bulgarian\r\n");
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(LoadFromBytes(bytes), QStringLiteral("(nothing raised)"));
        QCOMPARE(C().GetValue(false), (QStringList{QStringLiteral("Language = bulgarian"),
                                                   QStringLiteral("Gradient = 5"),
                                                   QStringLiteral("Filter Band = 7")}));
    }

    void matching_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("lines"); // the persistent lines after the load
        QTest::newRow("name in any case") << QByteArray("input type = t.c.k") << QStringList{"Input Type = t.c.k"};
        QTest::newRow("no blank before =") << QByteArray("Input Type=t.c.k") << QStringList{};
        QTest::newRow("blanks around the value") << QByteArray("Gradient =   5   ") << QStringList{"Gradient = 5"};
        QTest::newRow("tab after the value") << QByteArray("Gradient = 5\t") << QStringList{"Gradient = 5"};
        QTest::newRow("empty value") << QByteArray("Linear Input Measure Unit = ")
                                     << QStringList{"Linear Input Measure Unit = "};
        QTest::newRow("text keeps inner blanks") << QByteArray("Work Folder =  /srv/a b  ")
                                                 << QStringList{"Work Folder = /srv/a b"};
        QTest::newRow("unknown name") << QByteArray("Colour = red") << QStringList{};
    }
    void matching()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, lines);
        QCOMPARE(LoadFromBytes(line + "\r\n"), QStringLiteral("(nothing raised)"));
        QCOMPARE(C().GetValue(false), lines);
    }

    void languageOnlyFile()
    {
        C().SetOnFileLoad({});
        const QString name = Path(QStringLiteral("language.trs"));
        QVERIFY(WriteBytes(name, "Language = bulgarian\r\n"));
        C().LoadFromFile(name);
        QCOMPARE(C().GetValue(true), QStringList{QStringLiteral("Language = bulgarian")});
        QVERIFY(!C().AnalogInputSelectionEnabled->IsSetValue());
        QVERIFY(!C().AnalogInputConfiguration->IsSetValue());
        QVERIFY(!C().Modified());
        QCOMPARE(C().FileName(), name);
        C().Save();
        QCOMPARE(ReadBytes(name), QByteArray("Language = bulgarian\r\n"));
    }

    void loadFiresEventsAndTakesSnapshot()
    {
        C().SaveCopyToFile(Path(QStringLiteral("a.trs")));
        C().Gradient->SetValue(QStringLiteral("3"));
        FModifiedEvents = 0;
        C().LoadFromFile(Path(QStringLiteral("a.trs")));
        QCOMPARE(FFileLoadEvents, 1);
        QCOMPARE(FFileNameEvents, 1);
        QVERIFY(FModifiedEvents >= 1);
        QCOMPARE(C().FileName(), Path(QStringLiteral("a.trs")));
        QVERIFY(!C().Modified());
        QCOMPARE(C().Gradient->Value(), QStringLiteral("0"));
    }

    void loadClearsTemporaries()
    {
        C().SaveCopyToFile(Path(QStringLiteral("a.trs")));
        C().ProcessValue->SetValue(QStringLiteral("12"));
        C().ManualMode->SetValue(QStringLiteral("yes"));
        C().ManualControl->SetValue(QStringLiteral("50"));
        C().AnalogOutputMin->SetValue(QStringLiteral("1"));
        C().AnalogOutputMax->SetValue(QStringLiteral("2"));
        C().AnalogOutputReadValueLow->SetValue(QStringLiteral("3"));
        C().AnalogOutputReadValueHigh->SetValue(QStringLiteral("4"));
        // Even a file that names them does not bring them back.
        QVERIFY(WriteBytes(Path(QStringLiteral("b.trs")), ReadBytes(Path(QStringLiteral("a.trs"))) +
                                                             "Process Value = 7\r\nManual Mode = no\r\n"));
        C().LoadFromFile(Path(QStringLiteral("b.trs")));
        for (const TParameter *parameter : C().Parameters())
            if (parameter->IsTemporary())
                QVERIFY2(!parameter->IsSetValue(), qPrintable(parameter->Name()));
        QCOMPARE(C().GetValue(true), C().GetValue(false));
    }

    void badFileRollsBack()
    {
        const QString good = Path(QStringLiteral("good.trs"));
        C().Gradient->SetValue(QStringLiteral("4"));
        C().SaveToFile(good);
        C().ProcessValue->SetValue(QStringLiteral("9"));
        const QStringList before = C().GetValue(false);
        FFileNameEvents = FModifiedEvents = 0;

        const QString text = LoadFromBytes("Language = english\r\nGradient = 1\r\nFilter Band = ten\r\n"
                                           "Filter Depth = deep\r\n");
        QCOMPARE(text, QStringLiteral("ten is out of range for parameter Filter Band;\r\n"
                                      "deep is out of range for parameter Filter Depth"));
        QCOMPARE(C().GetValue(false), before);
        QVERIFY(!C().ProcessValue->IsSetValue()); // a restore clears the temporary ones
        QCOMPARE(C().FileName(), good);
        QVERIFY(!C().Modified());
        QCOMPARE(FFileLoadEvents, 0);
        QCOMPARE(FFileNameEvents, 0);
    }

    // A failure after the values were taken (here the handler of the load
    // event) restores the values, and with them the file name and the
    // snapshot, so that a later save cannot write the old values over the
    // file that failed to load.
    void failingLoadHandlerRestoresName()
    {
        const QString good = Path(QStringLiteral("good.trs"));
        C().SaveToFile(good);
        const QString other = Path(QStringLiteral("other.trs"));
        QVERIFY(WriteBytes(other, "Gradient = 8\r\n"));
        C().SetOnFileLoad([](TConfiguration *) { throw Exception(QStringLiteral("window failed")); });
        QCOMPARE(ExceptionText([&] { C().LoadFromFile(other); }), QStringLiteral("window failed"));
        QCOMPARE(C().FileName(), good);
        QCOMPARE(C().Gradient->Value(), QStringLiteral("0"));
        QVERIFY(!C().Modified());
        QCOMPARE(ReadBytes(other), QByteArray("Gradient = 8\r\n"));
    }

    void missingFile()
    {
        C().Gradient->SetValue(QStringLiteral("6"));
        const QStringList before = C().GetValue(false);
        const QString name = Path(QStringLiteral("missing.trs"));
        const QString text = ExceptionText([&] { C().LoadFromFile(name); });
        QVERIFY2(text.startsWith(QStringLiteral("Cannot open file \"%1\"").arg(name)), qPrintable(text));
        QCOMPARE(C().GetValue(false), before);
        QVERIFY(C().FileName().isEmpty());
        QCOMPARE(FFileLoadEvents, 0);
    }

    void saveNeedsName()
    {
        C().Gradient->SetValue(QStringLiteral("6"));
        QCOMPARE(ExceptionText([this] { C().Save(); }), QStringLiteral("Cannot save. Missig file name"));
        QVERIFY(C().Modified());
        QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files), QStringList());
    }

    void saveToFile()
    {
        const QString name = Path(QStringLiteral("a.trs"));
        C().Gradient->SetValue(QStringLiteral("6"));
        C().SaveToFile(name);
        QCOMPARE(FFileNameEvents, 1);
        QVERIFY(!C().Modified());
        QVERIFY(ReadBytes(name).contains("\r\nGradient = 6\r\n"));
        C().Gradient->SetValue(QStringLiteral("7"));
        C().SaveToFile(name); // same name: no event
        QCOMPARE(FFileNameEvents, 1);
        QVERIFY(ReadBytes(name).contains("\r\nGradient = 7\r\n"));

        // A failed save keeps the new name and leaves the configuration modified.
        const QString nowhere = Path(QStringLiteral("no/such/folder.trs"));
        C().Gradient->SetValue(QStringLiteral("8"));
        QVERIFY(ExceptionText([&] { C().SaveToFile(nowhere); }).startsWith(QStringLiteral("Cannot save file")));
        QCOMPARE(C().FileName(), nowhere);
        QVERIFY(C().Modified());
    }

    // Texts are written as UTF-8 without a byte-order mark.
    void writesUtf8()
    {
        const QString name = Path(QStringLiteral("utf8.trs"));
        C().LinearInputMeasureUnit->SetValue(QStringLiteral("°С")); // degree sign, Cyrillic Es
        C().SaveCopyToFile(name);
        const QByteArray bytes = ReadBytes(name);
        QVERIFY(bytes.startsWith("Output Type = "));
        QVERIFY(bytes.contains("\r\nLinear Input Measure Unit = \xC2\xB0\xD0\xA1\r\n"));

        auto other = std::make_unique<TConfiguration>();
        other->LoadFromFile(name);
        QCOMPARE(other->LinearInputMeasureUnit->Value(), QStringLiteral("°С"));
    }

    // Files of earlier installations on Windows are in the Cyrillic code page.
    void readsWindows1251()
    {
        QStringEncoder encoder("windows-1251");
        QVERIFY(encoder.isValid());
        const QString unit = QStringLiteral("°С/мин");
        const QString folder = QStringLiteral("C:\\Работа");
        const QByteArray bytes = encoder.encode(QStringLiteral("Linear Input Measure Unit = ") + unit +
                                                QStringLiteral("\r\nWork Folder = ") + folder +
                                                QStringLiteral("\r\n"));
        QCOMPARE(bytes.at(28), char(0xB0)); // really the single-byte form
        QCOMPARE(LoadFromBytes(bytes), QStringLiteral("(nothing raised)"));
        QCOMPARE(C().LinearInputMeasureUnit->Value(), unit);
        QCOMPARE(C().WorkFolder->Value(), folder);
        // Saved again, it becomes UTF-8.
        C().Save();
        QVERIFY(ReadBytes(C().FileName()).contains(unit.toUtf8()));
    }

    void unwritableFolderKeepsOldFile()
    {
        const QString folder = Path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = folder + QStringLiteral("/work.trs");
        // Root may write into any folder, so a read-only file system stands in.
        std::optional<TSmallFileSystem> fileSystem;
        if (geteuid() == 0) {
            fileSystem.emplace(folder);
            if (!fileSystem->Mounted())
                QSKIP("running as root without the right to mount a file system");
        }
        const QByteArray old = PrepareFailingSave(name);
        if (fileSystem)
            QVERIFY(fileSystem->MakeReadOnly());
        else
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        VerifyFailedSave(folder, name, old);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Qt's save file can take a short write for a whole one; the save must not.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::newRow("no space at all") << qint64(0);
        QTest::newRow("space for part of the file") << qint64(4096);
    }
    void fullDiskKeepsOldFile()
    {
        QFETCH(qint64, freeBytes);
        const QString folder = Path(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(folder));
        TSmallFileSystem fileSystem(folder);
        if (!fileSystem.Mounted())
            QSKIP("no right to mount a small file system here (needs root)");
        const QString name = folder + QStringLiteral("/work.trs");
        const QByteArray old = PrepareFailingSave(name);
        QVERIFY(fileSystem.Fill(freeBytes));
        VerifyFailedSave(folder, name, old);
    }

    void fileSizeLimitKeepsOldFile()
    {
        const QString name = Path(QStringLiteral("work.trs"));
        const QByteArray old = PrepareFailingSave(name);
        rlimit previous{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &previous) == 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 1000;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
        const QString text = ExceptionText([&] { C().SaveCopyToFile(name); });
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY2(text.startsWith(QStringLiteral("Cannot save file \"%1\": ").arg(name)), qPrintable(text));
        QCOMPARE(ReadBytes(name), old);
        QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("work.trs")});
        // With the limit lifted the same save goes through.
        C().SaveCopyToFile(name);
        QVERIFY(ReadBytes(name).size() > 6000);
    }
};

QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_workfile.moc"
