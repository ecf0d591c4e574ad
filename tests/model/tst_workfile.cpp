/*
 * Tests how TConfiguration reads and writes its work file: the exact bytes of a save, how lines
 * are split and matched on load, the roll-back after a bad or refused file, and that a failed save
 * leaves the previous file as it was with no temporary file beside it. init() gives every test a
 * fresh configuration and temporary folder, with handlers that count modified, file-name and load
 * events. Loads and saves run through ExceptionText, and the tests compare the text it returns,
 * "(nothing raised)" on success. TPermissionsBind and TSmallFileSystem let the save-failure tests
 * lock folders even as root, fill a disk or make it read-only; tests that cannot mount are
 * skipped.
 */
#include "model/Configuration.h"
#include "support/ExceptionText.h"
#include "l10n/Resources.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the whole content, or a marker text when the file cannot be opened, so comparing a
// missing file with expected bytes fails visibly instead of matching an empty array.
QByteArray ReadBytes(const QString &AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

// True only if the file opened and all bytes went out in one write; a short write counts as
// failure. Opening a QFile write-only replaces any earlier content.
bool WriteBytes(const QString &AFileName, const QByteArray &ABytes)
{
    QFile file(AFileName);
    return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

// While it exists, file and folder permissions bind this thread as they bind
// a user, even when the tests run as root: the capabilities that override
// them are off. Does nothing where they are off already.
class TPermissionsBind {
public:
    // Reads the thread's capability sets into FSaved, then clears the three that let root pass
    // permission checks from the effective set only. The permitted set keeps them, which is what
    // lets the destructor raise them again.
    TPermissionsBind()
    {
        // Version 3 of the interface carries capabilities in two 32-bit words, hence the arrays of
        // two; pid 0 in the header means the calling thread.
        syscall(SYS_capget, &FHeader, FSaved);
        __user_cap_data_struct bound[2] = {FSaved[0], FSaved[1]};
        // All three capability numbers are below 32, so they sit in word 0 and word 1 can stay as
        // read.
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &FHeader, bound);
    }
    // Puts back the sets read by the constructor; this works because the dropped capabilities
    // stayed permitted.
    ~TPermissionsBind() { syscall(SYS_capset, &FHeader, FSaved); }

private:
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FSaved[2]{};
};

// A small file system of its own, so that a test can fill it up or make it
// read-only. Needs the right to mount (root in a container that allows it).
class TSmallFileSystem {
public:
    // Mounts a 16 KiB tmpfs over AFolder. Without the right to mount, the call fails and FMounted
    // stays false; callers check Mounted() and skip.
    explicit TSmallFileSystem(const QString &AFolder) : FFolder(AFolder)
    {
        FMounted = ::mount("tmpfs", QFile::encodeName(AFolder).constData(), "tmpfs", 0, "size=16k") == 0;
    }
    // Unmounts only what this object mounted. MNT_DETACH detaches even a busy mount, so the folder
    // under it is free again before cleanup() removes the temporary folder.
    ~TSmallFileSystem()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    // Remounts the same tmpfs read-only with the same size, so files already in it can still be
    // read afterwards.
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
        // Size is taken after close, from the file system, so it counts every byte that really
        // landed.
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
    // A new temporary folder per test, removed in cleanup() after the configuration is gone.
    std::unique_ptr<QTemporaryDir> FFolder;
    // Event counters, zeroed in init() and reset by some tests after set-up steps, so only the
    // events of the step under test are counted.
    int FModifiedEvents = 0;
    int FFileNameEvents = 0;
    int FFileLoadEvents = 0;

    // Valid only between init() and cleanup(), while FConfiguration is set.
    TConfiguration &C() { return *FConfiguration; }
    QString Path(const QString &AName) const { return FFolder->filePath(AName); }


    // Always loads load.trs in the test folder. If the file cannot be written, it returns a text
    // that no expected result matches, so the test fails instead of loading stale content.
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

    // Runs the save, checks the message prefix and, if AReason is given, the whole message, then
    // checks that the old bytes are untouched. The folder listing includes hidden and system
    // entries, so a dot-named temporary file or a leftover pipe would show up.
    void VerifyFailedSave(const QString &AFolder, const QString &AFileName, const QByteArray &AOldBytes,
                          const QString &AReason = QString())
    {
        const QString text = ExceptionText([&] { C().SaveCopyToFile(AFileName); });
        QVERIFY2(text.startsWith(QStringLiteral("Cannot save file \"%1\": ").arg(AFileName)), qPrintable(text));
        if (!AReason.isEmpty())
            QCOMPARE(text, QStringLiteral("Cannot save file \"%1\": %2").arg(AFileName, AReason));
        QCOMPARE(ReadBytes(AFileName), AOldBytes);
        QStringList left = QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // The filler belongs to TSmallFileSystem::Fill, not to the save.
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{QFileInfo(AFileName).fileName()}); // no temporary file left
    }

private Q_SLOTS:
    // The messages below are compared word for word in English, so the language is chosen once,
    // before any test.
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    // Every test starts from a new configuration with counting handlers. Tests that need other
    // behaviour replace a handler, or clear it with an empty one.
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
    // The configuration goes first, then the folder and the files the tests left in it.
    void cleanup()
    {
        FConfiguration.reset();
        FFolder.reset();
    }

    // Pins the order of the lines, the " = " separator, CR LF after every line including the last,
    // and the blank kept after "=" when a value is empty.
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
        // A copy raises neither a file-name nor a modified event.
        QCOMPARE(FFileNameEvents + FModifiedEvents, 0);
    }

    // Gradient is written to the file and Process Value is not. The copy leaves the configuration
    // modified and unnamed.
    void copyKeepsNameAndModified()
    {
        C().Gradient->SetValue(QStringLiteral("2"));
        C().ProcessValue->SetValue(QStringLiteral("1.5"));
        C().SaveCopyToFile(Path(QStringLiteral("copy.trs")));
        QVERIFY(C().Modified());
        QVERIFY(C().FileName().isEmpty());
        const QByteArray bytes = ReadBytes(Path(QStringLiteral("copy.trs")));
        // The leading "\r\n" makes this match a whole line, not the end of some longer name.
        QVERIFY(bytes.contains("\r\nGradient = 2\r\n"));
        QVERIFY(!bytes.contains("Process Value"));
    }

    // Rows cover CR LF, LF alone, CR alone, a mix with an empty line and no end on the last line,
    // and a UTF-8 byte-order mark that must not become part of the first name.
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
        // Language comes first although the file names it last: the list follows the
        // configuration's own order, not the file's.
        QCOMPARE(C().GetValue(false), (QStringList{QStringLiteral("Language = bulgarian"),
                                                   QStringLiteral("Gradient = 5"),
                                                   QStringLiteral("Filter Band = 7")}));
    }

    // Names match in any case and are written back in their own spelling; a line without a blank
    // before "=" matches nothing and is ignored; blanks and tabs around a value are dropped, inner
    // blanks kept; an empty value stays; unknown names are ignored without an error.
    void matching_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("lines"); // the persistent lines after the load
        QTest::newRow("name in any case") << QByteArray("input type = t.c.k") << QStringList{u"Input Type = t.c.k"_s};
        QTest::newRow("no blank before =") << QByteArray("Input Type=t.c.k") << QStringList{};
        QTest::newRow("blanks around the value") << QByteArray("Gradient =   5   ") << QStringList{u"Gradient = 5"_s};
        QTest::newRow("tab after the value") << QByteArray("Gradient = 5\t") << QStringList{u"Gradient = 5"_s};
        QTest::newRow("empty value") << QByteArray("Linear Input Measure Unit = ")
                                     << QStringList{u"Linear Input Measure Unit = "_s};
        QTest::newRow("text keeps inner blanks") << QByteArray("Work Folder =  /srv/a b  ")
                                                 << QStringList{u"Work Folder = /srv/a b"_s};
        QTest::newRow("unknown name") << QByteArray("Colour = red") << QStringList{};
    }
    void matching()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, lines);
        // Beside a line that makes the file a work file (a file naming no
        // parameter at all is refused).
        QCOMPARE(LoadFromBytes("Language = english\r\n" + line + "\r\n"), QStringLiteral("(nothing raised)"));
        QStringList loaded = C().GetValue(false);
        loaded.removeOne(QStringLiteral("Language = english"));
        QCOMPARE(loaded, lines);
    }

    // A file naming only Language loads without a load handler and sets nothing else, not even the
    // two analog input parameters. Save then writes back exactly that one line, so unset
    // parameters are not filled in on the way out.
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

    // Reloads a saved default file over a changed Gradient: one load event, one file-name event,
    // at least one modified event (the count is not pinned), and the file's value wins.
    void loadFiresEventsAndTakesSnapshot()
    {
        C().SaveCopyToFile(Path(QStringLiteral("a.trs")));
        C().Gradient->SetValue(QStringLiteral("3"));
        // Drops the modified events caused by SetValue, so the check below sees only those of the
        // load.
        FModifiedEvents = 0;
        C().LoadFromFile(Path(QStringLiteral("a.trs")));
        QCOMPARE(FFileLoadEvents, 1);
        QCOMPARE(FFileNameEvents, 1);
        QVERIFY(FModifiedEvents >= 1);
        QCOMPARE(C().FileName(), Path(QStringLiteral("a.trs")));
        QVERIFY(!C().Modified());
        QCOMPARE(C().Gradient->Value(), QStringLiteral("0"));
    }

    // Sets each kind of temporary parameter, then loads a file that names two of them.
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
        // Every temporary parameter must be unset after the load; a failure names the parameter.
        for (const TParameter *parameter : C().Parameters())
            if (parameter->IsTemporary())
                QVERIFY2(!parameter->IsSetValue(), qPrintable(parameter->Name()));
        // Once no temporary value is set, both forms of GetValue must give the same list.
        QCOMPARE(C().GetValue(true), C().GetValue(false));
    }

    // The good file is saved with SaveToFile, so it becomes the configuration's file; the
    // temporary value is set afterwards to see that the roll-back clears it.
    void badFileRollsBack()
    {
        const QString good = Path(QStringLiteral("good.trs"));
        C().Gradient->SetValue(QStringLiteral("4"));
        C().SaveToFile(good);
        C().ProcessValue->SetValue(QStringLiteral("9"));
        const QStringList before = C().GetValue(false);
        FFileNameEvents = FModifiedEvents = 0;

        // Gradient = 1 is valid and taken before the bad lines; the roll-back must undo it too.
        // The message lists both bad values, joined by ";\r\n", so all errors are gathered, not
        // only the first.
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
        // The handler throws after the values were already taken, so the roll-back has to undo a
        // load that itself succeeded.
        C().SetOnFileLoad([](TConfiguration *) { throw Exception(QStringLiteral("window failed")); });
        QList<bool> reported; // Modified() as each modified-change event saw it
        // Records Modified() as each handler call sees it, to check the state while the event is
        // delivered, not only after.
        C().SetOnModifiedChange([&](TConfiguration *ASender) { reported << ASender->Modified(); });
        QCOMPARE(ExceptionText([&] { C().LoadFromFile(other); }), QStringLiteral("window failed"));
        QCOMPARE(C().FileName(), good);
        QCOMPARE(C().Gradient->Value(), QStringLiteral("0"));
        QVERIFY(!C().Modified());
        // The roll-back's own event already reports the state it ends in.
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.last(), false);
        // The failed load writes nothing to the file it was reading.
        QCOMPARE(ReadBytes(other), QByteArray("Gradient = 8\r\n"));
    }

    // A missing file raises "Cannot open file" and changes nothing: values, empty file name, no
    // load event.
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

    // A file that is no work file would load as an empty configuration, and
    // the next save would replace it with a few lines: it is refused, and
    // the configuration and its file name stay.
    void otherFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The explicit length 16 keeps the embedded zero bytes, which the plain char-pointer
        // constructor would stop at; all 256 byte values follow.
        QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        for (int i = 0; i < 256; ++i)
            binary += char(i);
        QTest::newRow("binary") << binary;
        QTest::newRow("text of another kind") << QByteArray("[Settings]\r\nport=COM3\r\n");
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        // The same text as a work file line, but with a zero byte after every character and no
        // mark to announce it.
        QTest::newRow("UTF-16 without a byte-order mark") << QByteArray(utf16.encode(u"Gradient = 4\r\n"));
    }

    // Beside the message, the configuration, its file name and its events stay as they were, and
    // the refused file on disk is not written.
    void otherFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        const QString good = Path(QStringLiteral("good.trs"));
        C().Gradient->SetValue(QStringLiteral("4"));
        C().SaveToFile(good);
        const QStringList before = C().GetValue(false);
        FFileNameEvents = FFileLoadEvents = 0;
        const QString name = Path(QStringLiteral("load.trs"));
        QCOMPARE(LoadFromBytes(content),
                 QStringLiteral("\"%1\" is not a work file: it holds none of the work file's names. "
                                "The configuration and the work file stay as they were.").arg(name));
        QCOMPARE(C().GetValue(false), before);
        QCOMPARE(C().FileName(), good);
        QVERIFY(!C().Modified());
        QCOMPARE(FFileNameEvents + FFileLoadEvents, 0);
        QCOMPARE(ReadBytes(name), content);
    }

    // What still loads: an empty file (the empty configuration's own form)
    // and a work file that an editor saved as UTF-16 with a byte-order mark.
    void emptyAndUtf16FilesLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("values");
        // An empty file and one of only blank lines load as a configuration with nothing set.
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("blank lines") << QByteArray("\r\n  \r\n") << QStringList();
        QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QStringEncoder be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        // Non-Latin and superscript characters check the decoding; the joined lines have no line
        // end after the last.
        const QStringList unit{QStringLiteral("Linear Input Measure Unit = м³/ч"), QStringLiteral("Gradient = 4")};
        QTest::newRow("UTF-16 LE") << QByteArray(le.encode(unit.join(QStringLiteral("\r\n")))) << unit;
        QTest::newRow("UTF-16 BE") << QByteArray(be.encode(unit.join(QStringLiteral("\r\n")))) << unit;
    }

    void emptyAndUtf16FilesLoad()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, values);
        C().SetOnFileLoad({});
        QCOMPARE(LoadFromBytes(content), QStringLiteral("(nothing raised)"));
        QStringList loaded = C().GetValue(false);
        // Both lists are sorted because GetValue follows the configuration's order, not the
        // file's.
        std::sort(values.begin(), values.end());
        std::sort(loaded.begin(), loaded.end());
        QCOMPARE(loaded, values);
    }

    // Only a regular file of a work file's size is read: a named pipe would
    // block the start before any window, a device such as /dev/zero would
    // be read until the memory runs out.
    void specialAndHugeFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // A pipe, a device and a folder share one reason.
        const QString special = QStringLiteral("it is not an ordinary file (a device, a pipe or a socket)");
        QTest::newRow("named pipe") << QStringLiteral("fifo") << special;
        QTest::newRow("endless device") << QStringLiteral("/dev/zero") << special;
        QTest::newRow("folder") << QStringLiteral("folder") << special;
        // 14 bytes of a valid line plus 1048576 blanks give a file just over 1 MiB that would
        // otherwise load, so only its size refuses it.
        QTest::newRow("over 1 MiB") << QStringLiteral("huge")
                                    << QStringLiteral("it is larger than 1 MiB, far more than any work file holds");
    }

    void specialAndHugeFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // A kind starting with "/" is used as the path itself; the others are created in the test
        // folder.
        const QString name = kind.startsWith(QLatin1Char('/')) ? kind : Path(kind);
        // No one opens the pipe for writing, so a read that opened it would block and hang the
        // test.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(name));
        else if (kind == QLatin1String("huge"))
            QVERIFY(WriteBytes(name, "Gradient = 4\r\n" + QByteArray(1024 * 1024, ' ')));
        C().Gradient->SetValue(QStringLiteral("6"));
        const QStringList before = C().GetValue(false);
        QCOMPARE(ExceptionText([&] { C().LoadFromFile(name); }),
                 QStringLiteral("Cannot open file \"%1\": %2").arg(name, reason));
        QCOMPARE(C().GetValue(false), before);
        QVERIFY(C().FileName().isEmpty());
    }

    // A value of a million characters: the message quotes its beginning only.
    void hugeBadValueIsQuotedShort()
    {
        const QString text = LoadFromBytes("Gradient = 4\r\nFilter Band = " + QByteArray(1000000, 'x') + "\r\n");
        // Only the first 40 characters and an ellipsis are quoted. Gradient = 4 is valid, so the
        // message holds this single error.
        QCOMPARE(text, QString(40, QLatin1Char('x')) + QStringLiteral("… is out of range for parameter Filter Band"));
    }

    // Without a file name, Save raises, keeps the configuration modified and creates no file.
    void saveNeedsName()
    {
        C().Gradient->SetValue(QStringLiteral("6"));
        QCOMPARE(ExceptionText([this] { C().Save(); }), QStringLiteral("Cannot save. Missig file name"));
        QVERIFY(C().Modified());
        QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files), QStringList());
    }

    // Only a change of name raises a file-name event; saving again under the same name raises
    // none.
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

    // Older installations read the system's single-byte code page: a file
    // is written in Windows-1251 whenever every character fits, else in
    // UTF-8 without a byte-order mark. Either reads back.
    void writesWindows1251WhenItFits_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("degree sign and Cyrillic")
            << QString::fromUtf8("°С") << QByteArray("\r\nLinear Input Measure Unit = \xB0\xD1\r\n");
        QTest::newRow("a character Windows-1251 lacks")
            << QString::fromUtf8("°С ✓") << QByteArray("\r\nLinear Input Measure Unit = \xC2\xB0\xD0\xA1 \xE2\x9C\x93\r\n");
    }

    // The Cyrillic work folder is in the same file. The file must start with its first name, so no
    // byte-order mark is written, and a second configuration must read both values back.
    void writesWindows1251WhenItFits()
    {
        QFETCH(QString, unit);
        QFETCH(QByteArray, line);
        const QString name = Path(QStringLiteral("coded.trs"));
        C().LinearInputMeasureUnit->SetValue(unit);
        C().WorkFolder->SetValue(QString::fromUtf8("/home/техник"));
        C().SaveCopyToFile(name);
        const QByteArray bytes = ReadBytes(name);
        QVERIFY(bytes.startsWith("Output Type = "));
        QVERIFY2(bytes.contains(line), bytes.constData());

        auto other = std::make_unique<TConfiguration>();
        other->LoadFromFile(name);
        QCOMPARE(other->LinearInputMeasureUnit->Value(), unit);
        QCOMPARE(other->WorkFolder->Value(), QString::fromUtf8("/home/техник"));
    }

    // Files of earlier installations on Windows are in the Cyrillic code page.
    void readsWindows1251()
    {
        // The test needs a Qt build that knows this code page; an invalid encoder fails it instead
        // of encoding nothing.
        QStringEncoder encoder("windows-1251");
        QVERIFY(encoder.isValid());
        const QString unit = QStringLiteral("°С/мин");
        const QString folder = QStringLiteral("C:\\Работа");
        const QByteArray bytes = encoder.encode(QStringLiteral("Linear Input Measure Unit = ") + unit +
                                                QStringLiteral("\r\nWork Folder = ") + folder +
                                                QStringLiteral("\r\n"));
        // "Linear Input Measure Unit = " is 28 characters, so index 28 holds the unit's first
        // character; a single byte there shows the code page form, not UTF-8.
        QCOMPARE(bytes.at(28), char(0xB0)); // really the single-byte form
        QCOMPARE(LoadFromBytes(bytes), QStringLiteral("(nothing raised)"));
        QCOMPARE(C().LinearInputMeasureUnit->Value(), unit);
        QCOMPARE(C().WorkFolder->Value(), folder);
    }

    // A writable work file in a folder where no new file may be created:
    // without a temporary file beside it, it is written in place.
    void lockedFolderWritesInPlace()
    {
        const QString folder = Path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = folder + QStringLiteral("/work.trs");
        const QByteArray old = PrepareFailingSave(name);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &before), 0);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        {
            TPermissionsBind bind;
            // The capabilities are dropped only around the save and restored on leaving the block.
            QCOMPARE(ExceptionText([&] { C().SaveCopyToFile(name); }), QStringLiteral("(nothing raised)"));
        }
        // Restoring write permission lets the temporary folder be removed in cleanup().
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray now = ReadBytes(name);
        QVERIFY(now != old);
        QVERIFY(now.contains(QByteArray(QByteArray("Work Folder = ") + QByteArray(6000, 'w') + "\r\n")));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &after), 0);
        // An unchanged inode shows the file was rewritten, not replaced by a renamed new one.
        QCOMPARE(after.st_ino, before.st_ino); // the same file, not a new one renamed over it
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("work.trs")});
    }

    // Written in place, the file cannot be renamed into place whole; still a
    // save that fails must leave the old content, not a file cut off.
    void failedSaveInPlaceKeepsOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("full disk") << true;
        QTest::newRow("file size limit") << false;
    }

    // The folder is locked, so the save has to write in place, and that write is made to fail: on
    // a full tmpfs, or under a 1000-byte file size limit, below the 6000 bytes of the new content.
    // The expected reasons are the system's error texts for those two errors.
    void failedSaveInPlaceKeepsOldFile()
    {
        QFETCH(bool, fullDisk);
        const QString folder = Path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        std::optional<TSmallFileSystem> fileSystem;
        if (fullDisk) {
            fileSystem.emplace(folder);
            if (!fileSystem->Mounted())
                QSKIP("no right to mount a small file system here (needs root)");
        }
        const QString name = folder + QStringLiteral("/work.trs");
        const QByteArray old = PrepareFailingSave(name);
        // Filling comes after PrepareFailingSave, so the old file was written whole.
        if (fileSystem)
            QVERIFY(fileSystem->Fill(0));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &before), 0);
        rlimit previous{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &previous) == 0);
        // Ignoring SIGXFSZ makes a write past the size limit fail with "File too large" instead of
        // killing the test process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 1000;
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        {
            TPermissionsBind bind;
            // The limit is set only inside the block, after the old file was written, and lifted
            // again before the block ends.
            if (!fullDisk)
                QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
            VerifyFailedSave(folder, name, old,
                             fullDisk ? QStringLiteral("No space left on device") : QStringLiteral("File too large"));
            ::setrlimit(RLIMIT_FSIZE, &previous);
        }
        std::signal(SIGXFSZ, previousHandler);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &after), 0);
        // An unchanged inode shows the failure came from the in-place path, which must still leave
        // the old bytes.
        QCOMPARE(after.st_ino, before.st_ino); // it really was written in place
    }

    // Every other failure keeps the old file whole: a file that may not be
    // written in such a folder, and a read-only file system.
    void unwritableKeepsOldFile_data()
    {
        QTest::addColumn<bool>("readOnlyFileSystem");
        QTest::newRow("read-only file in a locked folder") << false;
        QTest::newRow("read-only file system") << true;
    }

    // The read-only file system row needs root and the right to mount; without them it is skipped.
    void unwritableKeepsOldFile()
    {
        QFETCH(bool, readOnlyFileSystem);
        const QString folder = Path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = folder + QStringLiteral("/work.trs");
        std::optional<TSmallFileSystem> fileSystem;
        if (readOnlyFileSystem) {
            if (geteuid() != 0)
                QSKIP("mounting a file system needs root");
            fileSystem.emplace(folder);
            if (!fileSystem->Mounted())
                QSKIP("running as root without the right to mount a file system");
        }
        const QByteArray old = PrepareFailingSave(name);
        // A remount read-only needs no permission changes, so the test ends here with the exact
        // message.
        if (fileSystem) {
            QVERIFY(fileSystem->MakeReadOnly());
            VerifyFailedSave(folder, name, old, QStringLiteral("the file system is read-only"));
            return;
        }
        // A read-only file in a locked folder can be neither written in place nor replaced, so
        // only the message prefix and the untouched old file are checked.
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        {
            TPermissionsBind bind;
            VerifyFailedSave(folder, name, old);
        }
        // Restoring the folder's write permission lets cleanup() remove the read-only file in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Qt's save file can take a short write for a whole one; the save must not.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::newRow("no space at all") << qint64(0);
        // 4096 free bytes hold part of the content of more than 6000 bytes, so a write succeeds
        // partially before the disk is full.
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
        // The folder is writable here, so the save may use a temporary file, and VerifyFailedSave
        // checks that none is left.
        VerifyFailedSave(folder, name, old);
    }

    // The same size-limit failure in a writable folder, where no in-place write is needed.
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

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_workfile.moc"
