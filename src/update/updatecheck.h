#pragma once

#include "manifestrequest.h"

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
// 2 connection closed, 3 host not found, 4 no complete reply within the
// time-out, 10 too many redirects, 11 a redirect elsewhere than the same host
// over http or to https), or one of the two of ManifestRequest's own, which
// lie beyond Qt's numbers.
class UpdateCheck final : public QObject, public ManifestRequest {
    Q_OBJECT
public:

    static constexpr int kDefaultTimeout = 30000; // ms
    static constexpr qint64 kDefaultBodyCap = 1 << 20;

    explicit UpdateCheck(QUrl manifest, QObject* parent = nullptr);
    ~UpdateCheck() override;

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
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
    void finish(int code);
    void replyFinished();
    bool redirectAllowed(const QUrl& to) const;

    QUrl m_url;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QByteArray m_body;
    int m_timeout = kDefaultTimeout;
    qint64 m_bodyCap = kDefaultBodyCap;
    bool m_done = false;
};
