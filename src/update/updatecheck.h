#pragma once

#include "update/manifestrequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One request for the update manifest. It ends with exactly one of its two
// signals, unless it is cancelled first: then with none.
//
// Failures are reported with a number that stays the same for the same kind
// of failure: Qt's QNetworkReply::NetworkError value (1 connection refused,
// 2 connection closed before the reply was complete, no HTTP, or a body that
// cannot be decoded, 3 host not found, 4 no complete reply within the
// time-out, or no status and header within the header time-out, 10 more than
// kMaxRedirects redirects or a redirect back to an address already asked,
// 11 a redirect elsewhere than the same host over http or to https), or one
// of the two of ManifestRequest's own, which lie beyond Qt's numbers: a body
// longer than the cap, also when it grows past it as it is decompressed, is
// kReplyTooLarge.
class UpdateCheck final : public QObject, public ManifestRequest {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeout = 30000;       // ms, for the whole check
    static constexpr int kDefaultHeaderTimeout = 10000; // ms, for each reply's status and header
    static constexpr qint64 kDefaultBodyCap = 1 << 20;
    static constexpr int kMaxRedirects = 5;

    explicit UpdateCheck(QUrl manifest, QObject* parent = nullptr);
    ~UpdateCheck() override;

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    void setHeaderTimeout(int milliseconds) { m_headerTimeout = milliseconds; }
    void setBodyCap(qint64 bytes) { m_bodyCap = bytes; }

    // Sends the GET.
    void start();
    // Ends the request; no signal follows.
    void cancel() override;

    // Sends the GET, with the signals answered by `answers`.
    void send(Answers answers) override;

signals:
    // The reply's body, whatever its HTTP status; it may be empty.
    void received(const QString& body);
    void failed(int code);

private:
    void get(const QUrl& url);
    void readBody();
    void replyFinished();
    void follow(const QUrl& to);
    bool redirectAllowed(const QUrl& to) const;
    void finish(int code);

    QUrl m_url;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QList<QUrl> m_asked; // every address asked so far, the first one first
    QTimer m_deadline;
    QTimer m_headerDeadline;
    QByteArray m_body;
    int m_timeout = kDefaultTimeout;
    int m_headerTimeout = kDefaultHeaderTimeout;
    qint64 m_bodyCap = kDefaultBodyCap;
    bool m_done = false;
};
