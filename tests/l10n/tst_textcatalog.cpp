/*
 * Tests the text catalogue: a run of TTextEntry records between TextCatalogBegin and
 * TextCatalogEnd, where each record names one global QString and holds one UTF-8 C string per
 * language. SelectLanguage copies the chosen language's column into every variable, rebuilds the
 * Language name table and reports the language index to any help-content selector that has been
 * set. The tests check the table's shape, the texts that are empty, the format of the
 * translations, sample texts, how switching languages behaves, and that unknown identifiers change
 * nothing. Slot order matters, because only the first slot runs before any language has been
 * selected.
 */
#include "l10n/Resources.h"

#include <QSet>
#include <QtTest>

// Every language switch must refill all variables from the table beside it:
// the 242 texts the program's windows and messages are built from, then the
// texts of our own messages appended after them. These tests hold the table
// and the switch to what the program shows.
class TestTextCatalog : public QObject {
    Q_OBJECT

    static QList<const TTextEntry *> Entries()
    {
        QList<const TTextEntry *> list;
        // The walk steps a pointer from the begin address to the end address, so the catalogue
        // must be one contiguous array; the list is built again on every call.
        for (const TTextEntry *e = TextCatalogBegin(); e != TextCatalogEnd(); ++e)
            list.append(e);
        return list;
    }

private Q_SLOTS:
    void emptyBeforeAnyLanguageIsSelected()
    {
        // Runs first: nothing has selected a language yet.
        for (const TTextEntry *e : Entries())
            QVERIFY2(e->Variable->isEmpty(), e->Name);
        // An empty identifier selects nothing, and the name table that is rebuilt stays empty
        // because no language has been chosen yet.
        SelectLanguage(QString());
        QVERIFY(Language[0].isEmpty());
        QVERIFY(Language[1].isEmpty());
        QVERIFY(Application_Title.isEmpty());
    }

    void catalogueShape()
    {
        const auto entries = Entries();
        // The bound is a minimum, because the program's own messages are appended after the 242
        // texts.
        QVERIFY(entries.size() >= 242);
        // The program's 242 window and message texts come first, in their
        // order; our own messages follow the last of them.
        QCOMPARE(QString::fromLatin1(entries.first()->Name), QStringLiteral("ConfigurationForm_Caption"));
        // Index 241 is the 242nd entry, the last of the program's own window and message texts.
        QCOMPARE(QString::fromLatin1(entries.at(241)->Name), QStringLiteral("Language_BG"));
        QSet<QString> names;
        QSet<const QString *> variables;
        for (const TTextEntry *e : entries) {
            names.insert(QString::fromLatin1(e->Name));
            variables.insert(e->Variable);
        }
        // Sets drop duplicates, so equal sizes show that no name repeats and that no two records
        // share a variable, where the later record would overwrite the earlier one.
        QCOMPARE(names.size(), entries.size());
        QCOMPARE(variables.size(), entries.size());
    }

    void exactlyFourTextsEmptyInBothLanguages()
    {
        const QSet<QString> expected{QStringLiteral("ConfigurationUnit_ErrorCode_b0"),
                                     QStringLiteral("MainForm_FileMenu_Hint"),
                                     QStringLiteral("MainForm_ConfigurationMenu_Hint"),
                                     QStringLiteral("MainForm_WindowsMenu_Hint")};
        // The same four names must be empty in every language column, not only in one.
        for (int language = 0; language < LanguageCount; ++language) {
            QSet<QString> empty;
            for (const TTextEntry *e : Entries())
                if (*e->Texts[language] == '\0')
                    empty.insert(QString::fromLatin1(e->Name));
            // The sets are compared whole, so both an extra empty text and one of the four being
            // filled make the test fail.
            QCOMPARE(empty, expected);
        }
    }

    void bulgarianIsTranslated()
    {
        // Only signal names and the program title may read the same in both.
        const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        for (const TTextEntry *e : Entries()) {
            const QString bg = QString::fromUtf8(e->Texts[1]);
            const QString name = QString::fromLatin1(e->Name);
            // The empty texts skipped here are the four checked in the slot above.
            if (bg.isEmpty() || name == QLatin1String("Application_Title")
                || name.startsWith(QLatin1String("ConfigurationUnit_AnalogSignal_")))
                continue;
            QVERIFY2(bg.contains(cyrillic), e->Name);
        }
    }

    void formatOfTranslations()
    {
        // A translation keeps what the program relies on: the hint separator,
        // an accelerator where the English caption has one, and the same
        // placeholders in the same order.
        const QRegularExpression placeholder(QStringLiteral("%[sd]"));
        for (const TTextEntry *e : Entries()) {
            const QString en = QString::fromUtf8(e->Texts[0]);
            const QString bg = QString::fromUtf8(e->Texts[1]);
            // Only the counts of the separator and accelerator characters are compared, not where
            // they stand.
            QCOMPARE(bg.count(QLatin1Char('|')), en.count(QLatin1Char('|')));
            QCOMPARE(bg.count(QLatin1Char('&')), en.count(QLatin1Char('&')));
            QStringList enArgs, bgArgs;
            for (const auto &m : placeholder.globalMatch(en))
                enArgs << m.captured();
            for (const auto &m : placeholder.globalMatch(bg))
                bgArgs << m.captured();
            QVERIFY2(enArgs == bgArgs, e->Name);
        }
    }

    void texts_data()
    {
        QTest::addColumn<QString *>("variable");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("bulgarian");
        // Each row picks an entry whose content could be damaged on the way in: a trailing blank,
        // CR LF pairs, the hint separator, an accelerator, quotes, placeholders, a degree sign and
        // a percent sign.
        QTest::newRow("trailing blank") << &MainForm_PVStr
            << QStringLiteral("Downloading measured output value from transmitter ... ")
            << QStringLiteral("Зарежда измерената стойност ...");
        QTest::newRow("line breaks") << &MainForm_Fail
            << QStringLiteral("Wrong transmitter parameters\r\n\r\nDo you want to upload the default configuration?")
            << QStringLiteral("Параметрите на трансмитера са повредени\r\n\r\nИскате ли първо да се запишат стойности по подразбиране?");
        QTest::newRow("hint") << &MainForm_AutoModeAction_Hint
            << QStringLiteral("Switch to auto mode|Auto mode - Transmitter output depends on the input")
            << QStringLiteral("Превключи в автоматичен режим|Автоматичен режим - изходът на трансмитера зависи от входа");
        QTest::newRow("hint, misspelt") << &MainForm_PVAction_Hint
            << QStringLiteral("Show input/output actual values|Show inpiut/output actual values")
            << QStringLiteral("Покажи измерените стойности на входа и изхода|Покажи измерените стойности на входа и изхода");
        QTest::newRow("accelerator") << &MainForm_ConfigurationMenu_Caption
            << QStringLiteral("&Configuration") << QStringLiteral("&Конфигурация");
        QTest::newRow("quotes") << &ConfigurationUnit_TryLoad_m2
            << QStringLiteral("Attempting writing %s = %s, the transmitter answered \"%s\"")
            << QStringLiteral("При опит за запис на %s с %s трансмитера отговори \"%s\"");
        QTest::newRow("format") << &MainForm_CantOpenComStr
            << QStringLiteral("%s cannot be opened") << QStringLiteral("%s не се отваря");
        QTest::newRow("degree sign") << &ConfigurationUnit_AnalogSignal_PTC2k
            << QStringLiteral("PTC 2000 Ohm @ 25 °C") << QStringLiteral("PTC 2000 Ohm @ 25 °C");
        QTest::newRow("percent") << &ConfigurationUnit_AnalogSignal_Channel2_20_100
            << QStringLiteral("Channel 2, Linear 20...100%") << QStringLiteral("Канал 2, линеен 20...100%");
        QTest::newRow("typo kept") << &MainForm_AutoModeStr
            << QStringLiteral("Switching tranmitter in automatic mode ...")
            << QStringLiteral("Превключва трансмитера в автоматичен режим ...");
        QTest::newRow("dialog") << &OptionsForm_SelectWorkDirectory
            << QStringLiteral("Select Working Directory") << QStringLiteral("Избери работна директория:");
        // A null QString compares equal to an empty one, so this row passes when the variable
        // holds an empty text.
        QTest::newRow("empty") << &ConfigurationUnit_ErrorCode_b0 << QString() << QString();
        QTest::newRow("title") << &Application_Title << QStringLiteral("Velmor") << QStringLiteral("Velmor");
        QTest::newRow("window caption") << &ConfigurationForm_FilterBandLabel_Caption
            << QStringLiteral("Filter Action &Zone") << QStringLiteral("&Зона на действие");
    }
    void texts()
    {
        QFETCH(QString *, variable);
        QFETCH(QString, english);
        QFETCH(QString, bulgarian);
        // Both languages are selected in every row, so the result does not depend on the language
        // earlier slots left selected.
        SelectLanguage(QStringLiteral("english"));
        QCOMPARE(*variable, english);
        SelectLanguage(QStringLiteral("bulgarian"));
        QCOMPARE(*variable, bulgarian);
    }

    void switchingRefillsEveryVariable()
    {
        const auto entries = Entries();
        // Going back to english after bulgarian shows that every variable is overwritten, not just
        // filled while it is still empty.
        for (const QString &id : {QStringLiteral("english"), QStringLiteral("bulgarian"), QStringLiteral("english")}) {
            const int index = id == QLatin1String("english") ? 0 : 1;
            SelectLanguage(id);
            for (const TTextEntry *e : entries)
                QVERIFY2(*e->Variable == QString::fromUtf8(e->Texts[index]), e->Name);
        }
        // The last selection was english, so the name table holds the English names.
        QCOMPARE(Language[0], QStringLiteral("English"));
        QCOMPARE(Language[1], QStringLiteral("Bulgarian"));
    }

    void unknownIdentifierChangesNothing_data()
    {
        QTest::addColumn<QString>("id");
        // Identifiers are matched exactly: a capital letter, an empty string, a trailing blank and
        // an unknown name are all rejected.
        QTest::newRow("capital") << QStringLiteral("English");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("bulgarian ");
        QTest::newRow("other") << QStringLiteral("german");
    }
    void unknownIdentifierChangesNothing()
    {
        QFETCH(QString, id);
        SelectLanguage(QStringLiteral("bulgarian"));
        // Language[0] reads "Английски" again afterwards, which shows that SelectLanguage rebuilt
        // the table in the current language even though the identifier is not known.
        Language[0].clear(); // the name table is rebuilt whatever the identifier
        SelectLanguage(id);
        // A catalogue variable still holds its Bulgarian text after the unknown identifier.
        QCOMPARE(MainForm_FileMenu_Caption, QStringLiteral("Файл"));
        QCOMPARE(Language[0], QStringLiteral("Английски"));
        QCOMPARE(Language[1], QStringLiteral("Български"));
    }

    void helpContentFollowsTheLanguage()
    {
        QList<int> selected;
        SetHelpContentSelector([&](int index) { selected.append(index); });
        SelectLanguage(QStringLiteral("bulgarian"));
        // "Bulgarian" with a capital letter is unknown, so the selector is not called for it.
        SelectLanguage(QStringLiteral("Bulgarian"));
        SelectLanguage(QStringLiteral("english"));
        // After the selector is cleared with an empty function, the next switch records nothing,
        // which leaves exactly {1, 0}.
        SetHelpContentSelector({});
        SelectLanguage(QStringLiteral("bulgarian"));
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(selected, (QList<int>{1, 0}));
    }
};

QTEST_GUILESS_MAIN(TestTextCatalog)
#include "tst_textcatalog.moc"
