/*
 * Wraps one help page's source in a shared frame. FramedHelpPage strips a leading byte-order mark,
 * splits the first-line title from the body, then resolves the frame's conditions for the page
 * name, then its navigation sections, and last fills the title and body marks. Conditions come
 * first, so a section inside a dropped branch is gone before sections are read. Title and body are
 * filled last, so marks written in a page's own body are never resolved. Every malformed input
 * ends in Fail, which throws std::runtime_error carrying the reason.
 */
#include "velmor-helpframe/HelpFrame.h"

#include <QList>
#include <algorithm>
#include <stdexcept>

namespace {

const QByteArray ByteOrderMark("\xEF\xBB\xBF");

[[noreturn]] void Fail(const QString &AReason)
{
    throw std::runtime_error(AReason.toStdString());
}

// Every <!--if NAME-->A<!--else-->B<!--end if--> resolved for APageName.
QByteArray ResolveConditions(QByteArray AText, const QByteArray &APageName)
{
    static const QByteArray Begin("<!--if "), Else("<!--else-->"), End("<!--end if-->");
    // After a replacement, at points just past the chosen text, so that text is not scanned again.
    // The first <!--end if--> after a mark closes it, so conditions do not nest.
    for (qsizetype at = AText.indexOf(Begin); at >= 0; at = AText.indexOf(Begin, at)) {
        // The first "-->" after the mark is the one closing the <!--if NAME--> mark itself.
        const qsizetype nameEnd = AText.indexOf("-->", at);
        const qsizetype end = AText.indexOf(End, at);
        if (nameEnd < 0 || end < 0)
            Fail(QStringLiteral("an <!--if--> without <!--end if-->"));
        const QByteArray name = AText.mid(at + Begin.size(), nameEnd - at - Begin.size());
        // 3 is the length of "-->".
        const qsizetype thenStart = nameEnd + 3;
        qsizetype elseAt = AText.indexOf(Else, thenStart);
        // An <!--else--> after this condition's end belongs to a later condition, so it is ignored
        // and the other pages get nothing.
        if (elseAt > end)
            elseAt = -1;
        const QByteArray whenThis = AText.mid(thenStart, (elseAt < 0 ? end : elseAt) - thenStart);
        const QByteArray otherwise = elseAt < 0 ? QByteArray() : AText.mid(elseAt + Else.size(), end - elseAt - Else.size());
        // For example, "<!--if a.html-->X<!--else-->Y<!--end if-->" gives X on a.html and Y on
        // every other page.
        const QByteArray chosen = name == APageName ? whenThis : otherwise;
        // Replaces the whole span, from the if mark through the end mark inclusive, with the
        // chosen branch.
        AText.replace(at, end + End.size() - at, chosen);
        at += chosen.size();
    }
    return AText;
}

QByteArray LinkTo(const QByteArray &AName)
{
    // Leaves out the closing '>' so MarkCurrent can insert an attribute right after the href. It
    // matches only when href is written first, in exactly this form.
    return "<a href=\"" + AName + "\"";
}

// Marks the first link to AName in AText, if any, as the current one.
void MarkCurrent(QByteArray &AText, const QByteArray &AName)
{
    const QByteArray link = LinkTo(AName);
    const qsizetype at = AText.indexOf(link);
    if (at >= 0)
        AText.insert(at + link.size(), " class=\"current\"");
}

struct TSection {
    qsizetype Start, End; // the whole part, marks included
    QByteArray Name, Content;
};

QList<TSection> Sections(const QByteArray &AText)
{
    static const QByteArray Begin("<!--section "), End("<!--end section-->");
    QList<TSection> sections;
    // Each search resumes after the previous <!--end section-->, so sections do not nest either.
    for (qsizetype at = AText.indexOf(Begin); at >= 0; at = AText.indexOf(Begin, at)) {
        const qsizetype nameEnd = AText.indexOf("-->", at);
        const qsizetype end = AText.indexOf(End, at);
        if (nameEnd < 0 || end < 0)
            Fail(QStringLiteral("a <!--section--> without <!--end section-->"));
        const QByteArray name = AText.mid(at + Begin.size(), nameEnd - at - Begin.size());
        // Start and End bound the span to cut out, marks included. Content holds only what lies
        // between the marks.
        sections.append({at, end + End.size(), name, AText.mid(nameEnd + 3, end - nameEnd - 3)});
        at = end + End.size();
    }
    return sections;
}

// Keeps the page's navigation part and marks the current links.
QByteArray ResolveSections(QByteArray AText, const QByteArray &APageName)
{
    const QList<TSection> sections = Sections(AText);
    if (sections.isEmpty())
        return AText;
    qsizetype kept = -1;
    // The first part that links to the page wins; a page linked from two parts keeps only the
    // first.
    for (qsizetype i = 0; i < sections.size() && kept < 0; ++i)
        if (sections[i].Content.contains(LinkTo(APageName)))
            kept = i;
    // A page outside the navigation shows the first part, with no link current.
    const bool listed = kept >= 0;
    // When the page is unlisted, kept is -1 and becomes 0.
    kept = std::max<qsizetype>(kept, 0);
    QByteArray section = sections[kept].Content;
    if (listed)
        MarkCurrent(section, APageName);
    // From the last part back, so that the earlier positions stay valid.
    for (qsizetype i = sections.size() - 1; i >= 0; --i)
        AText.replace(sections[i].Start, sections[i].End - sections[i].Start, i == kept ? section : QByteArray());
    // The top navigation comes before the parts.
    QByteArray head = AText.left(sections.first().Start);
    // The head is the text before the first part. For example, on a page listed in the part named
    // tools.html, the top link to tools.html is marked.
    if (listed)
        MarkCurrent(head, sections[kept].Name);
    // The text before the first part is untouched by the replacements, since every one starts at
    // or after it.
    return head + AText.mid(sections.first().Start);
}

void Fill(QByteArray &AText, const QByteArray &AMark, const QByteArray &AValue)
{
    // Only the first occurrence of the mark is filled. A missing mark throws.
    const qsizetype at = AText.indexOf(AMark);
    if (at < 0)
        Fail(QStringLiteral("the frame lacks %1").arg(QString::fromLatin1(AMark)));
    AText.replace(at, AMark.size(), AValue);
}

} // namespace

QByteArray FramedHelpPage(const QByteArray &AFrame, const QByteArray &APage, const QString &APageName)
{
    QByteArray source = APage;
    const bool byteOrderMark = source.startsWith(ByteOrderMark);
    if (byteOrderMark)
        source.remove(0, ByteOrderMark.size());
    static const QByteArray TitleBegin("<title>"), TitleEnd("</title>\n");
    const qsizetype titleEnd = source.indexOf(TitleEnd);
    // The source must start with "<title>", and the first "</title>\n" must end its first line.
    // "<title>Find</title>\nX" gives title Find and body X. A first line ending in "\r\n" does not
    // match.
    if (!source.startsWith(TitleBegin) || titleEnd < 0 || source.left(titleEnd).contains('\n'))
        Fail(QStringLiteral("%1 does not begin with a line <title>...</title>").arg(APageName));
    const QByteArray title = source.mid(TitleBegin.size(), titleEnd - TitleBegin.size());
    const QByteArray body = source.mid(titleEnd + TitleEnd.size());

    const QByteArray name = APageName.toUtf8();
    QByteArray page = ResolveSections(ResolveConditions(AFrame, name), name);
    Fill(page, "<!--title-->", title);
    Fill(page, "<!--body-->", body);
    // The mark removed from the source is put back in front of the framed page.
    return byteOrderMark ? ByteOrderMark + page : page;
}
