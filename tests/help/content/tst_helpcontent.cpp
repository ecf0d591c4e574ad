// The built-in help documents as the program carries them: every path of the
// table present in both languages, pages that are well-formed XHTML, links
// and pictures that resolve inside the help, pictures of the kind their name
// says, and the two languages saying the same things in their own words.

#include "help/HelpResource.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// Row names are built from these, indexed 0 and 1 just as Table() chooses its language.
const char *const LanguageName[] = {"english", "bulgarian"};

// Language 0 is English; any other value gives the Bulgarian table. Both tables are indexed by the
// same position as HelpResource_id, so one index names the same path in either language.
const THelpTable &Table(int ALanguage)
{
    return ALanguage == 0 ? HelpResource_english() : HelpResource_bulgarian();
}

// The id entries have data() and size(), and the QString is built from both, so the path does not
// depend on a terminating zero.
QString PathAt(int AIndex)
{
    return QString::fromLatin1(HelpResource_id[AIndex].data(), qsizetype(HelpResource_id[AIndex].size()));
}

bool IsPage(const QString &APath)
{
    return APath.endsWith(QLatin1String(".html"));
}

// A page read as XML: its references (href and src) and its text.
struct TPage {
    QString Error;
    QString Doctype;
    QString Encoding;
    QString Title;
    QStringList References;
    QString Text;
};

// Collects everything the checks need in one pass over the page. element holds only the name of
// the last opened element and is cleared at any end tag, so Title gets text only while directly
// inside title, not after a nested child closes. Text gathers all character data, title included.
// The loop also ends on a parse error, and the error text and line go into Error.
TPage ReadPage(const QByteArray &AData)
{
    TPage page;
    QXmlStreamReader xml(AData);
    QString element;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            page.Encoding = xml.documentEncoding().toString();
            break;
        case QXmlStreamReader::DTD:
            page.Doctype = xml.text().toString();
            break;
        case QXmlStreamReader::StartElement:
            element = xml.name().toString();
            // Both attributes are read from every element, so one element with href and src adds
            // two references.
            for (const char *attribute : {"href", "src"})
                if (xml.attributes().hasAttribute(QLatin1String(attribute)))
                    page.References.append(xml.attributes().value(QLatin1String(attribute)).toString());
            break;
        case QXmlStreamReader::Characters:
            page.Text += xml.text();
            if (element == QLatin1String("title"))
                page.Title += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            element.clear();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        page.Error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return page;
}

// The url(...) references of a style sheet.
QStringList StyleSheetReferences(const QByteArray &AData)
{
    // For example, url('images/a.gif') or url( images/a.gif ) both give images/a.gif: quotes and
    // spaces around the value are dropped.
    QStringList references;
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*['"]?([^'")\s]+)['"]?\s*\))"));
    for (auto match = url.globalMatch(QString::fromUtf8(AData)); match.hasNext();)
        references.append(match.next().captured(1));
    return references;
}

QStringList References(const QString &APath, const QByteArray &AData)
{
    // Any document that is not a page is read as a style sheet, so only pages and the style sheet
    // should be passed in.
    return IsPage(APath) ? ReadPage(AData).References : StyleSheetReferences(AData);
}

bool IsWebsite(const QString &AReference)
{
    // Website references are recognised by their address prefix alone and are skipped or counted
    // apart from in-help links.
    return AReference.startsWith(QLatin1String(VELMOR_WEBSITE));
}

// A relative reference made absolute against the document's path, without
// fragment; empty for an address outside the help.
QString Resolve(const QString &ADocumentPath, const QString &AReference)
{
    // A reference with a scheme, such as http: or mailto:, is not a help document, and the empty
    // result marks it as outside.
    const QUrl reference(AReference);
    if (!reference.scheme().isEmpty())
        return QString();
    const QUrl base(QStringLiteral("http://help") + ADocumentPath);
    return base.resolved(reference).adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).path();
}

// Pictures the program cannot draw yet (a window that does not exist). Each
// entry is a gap to close by running scripts/make-help-pictures.sh once the
// window is there.
const QSet<QString> KnownMissing = {};

// The range 0x0400 to 0x04FF is the basic Cyrillic block of Unicode; letters outside it are not
// counted.
bool HasCyrillic(const QString &AText)
{
    for (const QChar c : AText)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

} // namespace

// Each data function fans a check out over languages, documents or pages, so a failure names the
// exact document.
class tst_HelpContent : public QObject {
    Q_OBJECT

private slots:
    // Every document of the table, in both languages.
    void document_data();
    void document();
    void page_data();
    void page();
    void samePagesInBothLanguages_data();
    void samePagesInBothLanguages();
    void websiteLinks_data();
    void websiteLinks();
    void everyPageWithinTwoClicks_data();
    void everyPageWithinTwoClicks();
    void everyPictureShown_data();
    void everyPictureShown();
    void bulletsAreIdentical();
};

void tst_HelpContent::document_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("index");
    // Row names join the language and the path, as in "english/index.html".
    for (int language = 0; language < 2; ++language)
        for (int i = 0; i < HelpResourceCount; ++i)
            QTest::addRow("%s%s", LanguageName[language], HelpResource_id[i].data()) << language << i;
}

void tst_HelpContent::document()
{
    QFETCH(int, language);
    QFETCH(int, index);
    const QString path = PathAt(index);
    // A listed missing picture must be absent; once it exists the check fails, so the list has to
    // shrink.
    const THelpDocument &document = Table(language)[index];
    if (KnownMissing.contains(path)) {
        QVERIFY2(!document, "a picture listed as missing exists now: take it off the list");
        QSKIP("not generated yet (see KnownMissing)");
    }
    QVERIFY2(document && !document->isEmpty(), "the help has no such document");

    const QString suffix = path.section(QLatin1Char('.'), -1);
    // QImageReader judges the format from the bytes, since the buffer has no file name, so a file
    // whose suffix lies fails here. Qt reports JPEG as "jpeg", hence the mapping.
    if (suffix == QLatin1String("gif") || suffix == QLatin1String("jpg") || suffix == QLatin1String("png")) {
        QBuffer buffer;
        buffer.setData(*document);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray expected = suffix == QLatin1String("jpg") ? QByteArray("jpeg") : suffix.toLatin1();
        QCOMPARE(reader.format(), expected);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        return;
    }

    // Pages and the style sheet: every relative reference is a document of the help.
    for (const QString &reference : References(path, *document)) {
        // Website links lead off the help on purpose and are left to websiteLinks.
        if (IsWebsite(reference))
            continue;
        const QString target = Resolve(path, reference);
        QVERIFY2(!target.isEmpty(), qPrintable(QStringLiteral("%1 leads outside the help").arg(reference)));
        QVERIFY2(HelpResourceIndex(target.toStdString()) >= 0,
                 qPrintable(QStringLiteral("%1 (%2) is not a help document").arg(reference, target)));
    }
}

void tst_HelpContent::page_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("index");
    for (int language = 0; language < 2; ++language)
        for (int i = 0; i < HelpResourceCount; ++i)
            if (IsPage(PathAt(i)))
                QTest::addRow("%s%s", LanguageName[language], HelpResource_id[i].data()) << language << i;
}

void tst_HelpContent::page()
{
    QFETCH(int, language);
    QFETCH(int, index);
    const THelpDocument &document = Table(language)[index];
    QVERIFY(document);
    const QByteArray bom("\xEF\xBB\xBF");
    // Only the Bulgarian index page may begin with the bom bytes; every other page must not. The
    // declaration check therefore looks past them only there.
    const bool bulgarianStart = language == 1 && PathAt(index) == QLatin1String("/index.html");
    QCOMPARE(document->startsWith(bom), bulgarianStart);
    const QByteArray xml = document->mid(bulgarianStart ? bom.size() : 0);
    QVERIFY2(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), "no UTF-8 declaration first");

    const TPage page = ReadPage(*document);
    QVERIFY2(page.Error.isEmpty(), qPrintable(page.Error));
    QCOMPARE(page.Encoding, QStringLiteral("UTF-8"));
    QVERIFY2(page.Doctype.contains(QLatin1String("\"-//W3C//DTD XHTML 1.0 Transitional//EN\"")), qPrintable(page.Doctype));
    QVERIFY2(document->contains("<html xmlns=\"http://www.w3.org/1999/xhtml\""), "not an XHTML document element");
    QVERIFY2(document->contains("content=\"text/html; charset=utf-8\""), "no charset in the page's head");
    QVERIFY(!page.Title.trimmed().isEmpty());
    QVERIFY(document->contains("href=\"css/style.css\""));
    // The frame marks the page's own entry in the navigation, and no mark of
    // the frame is left over.
    const QByteArray name = PathAt(index).mid(1).toUtf8();
    QVERIFY2(document->contains(QByteArray("<a href=\"" + name + "\" class=\"current\">")), "own entry not marked");
    // The own entry is one of exactly two current marks; a third would mean another entry was left
    // marked.
    QCOMPARE(document->count("class=\"current\""), 2);
    QVERIFY(!document->contains("<!--"));
    // Nothing in the help speaks of another system's tools ("регистъра" alone
    // is also the device register, so the system registry by its full name).
    for (const char *foreign : {"on Windows", "под Windows", "registry", "системния регистър", "Device Manager"})
        QVERIFY2(!page.Text.contains(QString::fromUtf8(foreign)), foreign);
    // A forgotten passage of the other language shows here.
    QCOMPARE(HasCyrillic(page.Text), language == 1);
}

void tst_HelpContent::samePagesInBothLanguages_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < HelpResourceCount; ++i)
        if (IsPage(PathAt(i)))
            QTest::addRow("%s", HelpResource_id[i].data()) << i;
}

void tst_HelpContent::samePagesInBothLanguages()
{
    QFETCH(int, index);
    const QString path = PathAt(index);
    QSet<QString> targets[2];
    for (int language = 0; language < 2; ++language) {
        QVERIFY(Table(language)[index]);
        // Website references are kept as written, because Resolve would turn them all into the
        // same empty path.
        for (const QString &reference : References(path, *Table(language)[index]))
            targets[language].insert(IsWebsite(reference) ? reference : Resolve(path, reference));
    }
    // Both differences are compared, so a failure shows which language has the extra target.
    QCOMPARE(targets[1] - targets[0], QSet<QString>());
    QCOMPARE(targets[0] - targets[1], QSet<QString>());
}

void tst_HelpContent::websiteLinks_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("english") << 0;
    QTest::newRow("bulgarian") << 1;
}

// The maker's web site is reached from exactly two places of each language.
void tst_HelpContent::websiteLinks()
{
    QFETCH(int, language);
    int links = 0;
    for (int i = 0; i < HelpResourceCount; ++i)
        if (IsPage(PathAt(i)) && Table(language)[i]) {
            const TPage page = ReadPage(*Table(language)[i]);
            for (const QString &reference : page.References) {
                // Any absolute address other than the maker's site fails here and names the page
                // and its link.
                QVERIFY2(IsWebsite(reference) || QUrl(reference).scheme().isEmpty(),
                         qPrintable(QStringLiteral("%1 links to %2").arg(PathAt(i), reference)));
                // The bool adds 0 or 1, so links counts website references across all pages of the
                // language.
                links += IsWebsite(reference);
            }
        }
    QCOMPARE(links, 2);
}

void tst_HelpContent::everyPageWithinTwoClicks_data()
{
    websiteLinks_data();
}

void tst_HelpContent::everyPageWithinTwoClicks()
{
    QFETCH(int, language);
    auto linked = [&](const QString &APath) {
        QSet<QString> pages;
        const int index = HelpResourceIndex(APath.toStdString());
        // A path that is not in the table, or has no document in this language, adds no pages
        // rather than failing here. The final check reports the unreached page instead.
        if (index < 0 || !Table(language)[index])
            return pages;
        for (const QString &reference : ReadPage(*Table(language)[index]).References) {
            const QString target = Resolve(APath, reference);
            if (IsPage(target))
                pages.insert(target);
        }
        return pages;
    };
    const QString start = QStringLiteral("/index.html");
    QSet<QString> reached = linked(start);
    // The loop runs over a copy because reached grows inside it. Pages found on this second step
    // are not followed further, so the limit is index plus two clicks.
    for (const QString &page : QSet<QString>(reached))
        reached += linked(page);
    // The start page is added last, so it is not walked again and still counts as reached.
    reached.insert(start);
    for (int i = 0; i < HelpResourceCount; ++i)
        if (IsPage(PathAt(i)))
            QVERIFY2(reached.contains(PathAt(i)), qPrintable(PathAt(i)));
}

void tst_HelpContent::everyPictureShown_data()
{
    websiteLinks_data();
}

// A picture no page or style rule shows is dead weight, or a lost reference.
void tst_HelpContent::everyPictureShown()
{
    QFETCH(int, language);
    QSet<QString> shown;
    // Pictures are left out as sources, so a picture can only count as shown through a page or the
    // style sheet.
    for (int i = 0; i < HelpResourceCount; ++i)
        if (!PathAt(i).startsWith(QLatin1String("/images/")) && Table(language)[i])
            for (const QString &reference : References(PathAt(i), *Table(language)[i]))
                shown.insert(Resolve(PathAt(i), reference));
    for (int i = 0; i < HelpResourceCount; ++i)
        if (PathAt(i).startsWith(QLatin1String("/images/")))
            QVERIFY2(shown.contains(PathAt(i)), qPrintable(PathAt(i)));
}

void tst_HelpContent::bulletsAreIdentical()
{
    for (int language = 0; language < 2; ++language) {
        // The two files must be byte for byte equal in each language; a change to one alone fails
        // here.
        const THelpDocument &bullet = Table(language)[HelpResourceIndex("/images/content/bullet.gif")];
        const THelpDocument &bullet1 = Table(language)[HelpResourceIndex("/images/content/bullet_1.gif")];
        QVERIFY(bullet && bullet1);
        QCOMPARE(*bullet1, *bullet);
    }
}

QTEST_MAIN(tst_HelpContent)
#include "tst_helpcontent.moc"
