#include "help/VersionChecker.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// The version document is a few dozen bytes; anything far larger is not it.
constexpr qint64 MaxDocumentSize = 64 * 1024;

// The numbers of a dotted version text, or an empty list when it is not one.
QList<qulonglong> VersionNumbers(const QString &AVersion)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,18}(\\.\\d{1,18})*$"));
    QList<qulonglong> numbers;
    if (!dotted.match(AVersion).hasMatch())
        return numbers;
    for (const QStringView part : QStringView(AVersion).split(u'.'))
        numbers.append(part.toULongLong());
    return numbers;
}

} // namespace

bool IsNewerVersion(const QString &ALastVersion, const QString &ACurrentVersion)
{
    const QList<qulonglong> last = VersionNumbers(ALastVersion);
    const QList<qulonglong> current = VersionNumbers(ACurrentVersion);
    if (last.isEmpty() || current.isEmpty())
        return ALastVersion > ACurrentVersion;
    // Missing trailing numbers count as 0: "2.6" and "2.6.0" are one version.
    for (qsizetype i = 0; i < qMax(last.size(), current.size()); ++i) {
        const qulonglong l = last.value(i), c = current.value(i);
        if (l != c)
            return l > c;
    }
    return false;
}

QString ParseVersionDocument(const QByteArray &ADocument)
{
    QXmlStreamReader reader(ADocument);
    if (!reader.readNextStartElement())
        return QString();
    const QString version = reader.attributes().value(QLatin1String("version")).toString().trimmed();
    // The whole document must be well-formed, not only its first tag.
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? QString() : version;
}

TVersionChecker::TVersionChecker(const QString &ACurrentVersion, const QUrl &AnURL,
                                 std::chrono::milliseconds ATimeout, QObject *AParent)
    : QObject(AParent), FCurrentVersion(ACurrentVersion), FNetwork(new QNetworkAccessManager(this))
{
    // The technician's proxy settings apply as they do for the browser.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkRequest request(AnURL);
    request.setTransferTimeout(int(ATimeout.count()));
    FReply = FNetwork->get(request);
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 AReceived, qint64) {
        if (AReceived > MaxDocumentSize)
            FReply->abort();
    });
    connect(FReply, &QNetworkReply::finished, this, &TVersionChecker::ReplyFinished);
}

TVersionChecker::~TVersionChecker()
{
    if (FReply) {
        // No late answer may report anything.
        FReply->disconnect(this);
        FReply->abort();
    }
}

void TVersionChecker::ReplyFinished()
{
    QNetworkReply *reply = std::exchange(FReply, nullptr);
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray document = reply->read(MaxDocumentSize + 1);
        if (document.size() <= MaxDocumentSize)
            FLastVersion = ParseVersionDocument(document);
    }
    if (!FLastVersion.isEmpty() && IsNewerVersion(FLastVersion, FCurrentVersion))
        emit NewerVersion(FLastVersion);
    emit Checked();
}
