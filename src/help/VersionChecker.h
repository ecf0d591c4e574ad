#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// True when ALastVersion names a newer version than ACurrentVersion. Dotted
// numbers are compared number by number ("2.10" is newer than "2.6", "2.6.0"
// equals "2.6"); other texts fall back to comparing the texts.
bool IsNewerVersion(const QString &ALastVersion, const QString &ACurrentVersion);

// The newest version named by a version document: the "version" attribute of
// its document element, blanks trimmed. Empty when the attribute is missing
// or the document is not well-formed XML.
QString ParseVersionDocument(const QByteArray &ADocument);

// Asks the web site once, in the background, which version is the newest.
// The request starts on creation (through the system's proxy settings,
// HTTP or HTTPS, redirects followed) and gives up after ATimeout. When the
// published version is newer than ACurrentVersion, NewerVersion is emitted;
// every failure ends silently. Destroying the checker abandons the request:
// nothing is reported after that.
class TVersionChecker : public QObject {
    Q_OBJECT
public:
    TVersionChecker(const QString &ACurrentVersion, const QUrl &AnURL,
                    std::chrono::milliseconds ATimeout = std::chrono::seconds(30), QObject *AParent = nullptr);
    ~TVersionChecker() override;

    QString CurrentVersion() const { return FCurrentVersion; }
    // The version the document names; empty until read.
    QString LastVersion() const { return FLastVersion; }
    // The check has ended, with or without a newer version.
    bool Done() const { return FReply == nullptr; }

signals:
    void NewerVersion(const QString &ALastVersion);
    // The check has ended; emitted after NewerVersion when there is one.
    void Checked();

private:
    void ReplyFinished();

    QString FCurrentVersion;
    QString FLastVersion;
    QNetworkAccessManager *FNetwork;
    QNetworkReply *FReply;
};
