#include "update/updatecheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// How much of the body Qt hands over at a time. It also bounds what a
// compressed body grows to at one step, before its size is looked at: a
// kilobyte of gzip or deflate data inflates to about a megabyte at most.
constexpr qint64 kReadStep = 4096;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

UpdateCheck::UpdateCheck(QUrl manifest, QObject* parent)
    : QObject(parent), m_url(std::move(manifest)), m_network(new QNetworkAccessManager(this)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(QNetworkReply::TimeoutError); });
    // Qt keeps a reply's header in memory, however long, until it ends, and
    // says nothing of it before: the time it may take is the only bound there is.
    m_headerDeadline.setSingleShot(true);
    connect(&m_headerDeadline, &QTimer::timeout, this, [this] { finish(QNetworkReply::TimeoutError); });
}

UpdateCheck::~UpdateCheck() {
    cancel();
}

void UpdateCheck::start() {
    m_deadline.start(m_timeout);
    get(m_url);
}

void UpdateCheck::get(const QUrl& url) {
    m_asked.append(url);
    m_body.clear();
    QNetworkRequest request(url);
    // Each redirect is looked at, and followed, here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadStep);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { m_headerDeadline.stop(); });
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateCheck::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);
    m_headerDeadline.start(m_headerTimeout);
}

void UpdateCheck::readBody() {
    if (m_done || !m_reply)
        return;
    m_body += m_reply->read(m_bodyCap + 1 - m_body.size());
    if (m_body.size() > m_bodyCap)
        finish(kReplyTooLarge);
}

bool UpdateCheck::redirectAllowed(const QUrl& to) const {
    const QString scheme = to.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && to.host().compare(m_url.host(), Qt::CaseInsensitive) == 0;
}

void UpdateCheck::replyFinished() {
    if (m_done || !m_reply)
        return;
    readBody();
    if (m_done)
        return;
    // An HTTP reply is read whatever its status; only a failure to get one is
    // an error.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = m_reply->error();
    if (status.isValid() && status.toInt() >= 300 && status.toInt() < 400) {
        // A redirect that is not followed is a failure too.
        const QByteArray location = m_reply->rawHeader("Location");
        const QUrl to = m_reply->url().resolved(QUrl(QString::fromUtf8(location)));
        if (!isRedirect(status.toInt()) || location.isEmpty() || !to.isValid())
            finish(QNetworkReply::InsecureRedirectError);
        else
            follow(to);
        return;
    }
    // An error status (404, 500) still brings a page to read. A connection
    // that broke off, a reply that is not HTTP, or a body that does not
    // decompress brings none.
    const bool errorPage = status.isValid() && status.toInt() >= 400;
    if (error != QNetworkReply::NoError && !errorPage) {
        finish(error == QNetworkReply::UnknownContentError ? QNetworkReply::RemoteHostClosedError : error);
        return;
    }
    const QString body = QString::fromUtf8(m_body);
    m_done = true;
    m_deadline.stop();
    m_headerDeadline.stop();
    m_reply->deleteLater();
    emit received(body);
}

void UpdateCheck::follow(const QUrl& to) {
    if (!redirectAllowed(to)) {
        finish(QNetworkReply::InsecureRedirectError);
        return;
    }
    // m_asked holds the first address and every redirect followed so far.
    if (m_asked.contains(to) || m_asked.size() > kMaxRedirects) {
        finish(QNetworkReply::TooManyRedirectsError);
        return;
    }
    m_reply->disconnect(this);
    m_reply->deleteLater();
    get(to);
}

void UpdateCheck::finish(int code) {
    if (m_done)
        return;
    cancel();
    emit failed(code);
}

void UpdateCheck::send(Answers answers) {
    connect(this, &UpdateCheck::received, this, std::move(answers.received));
    connect(this, &UpdateCheck::failed, this, std::move(answers.failed));
    start();
}

void UpdateCheck::cancel() {
    m_done = true;
    m_deadline.stop();
    m_headerDeadline.stop();
    if (m_reply) {
        // Nothing the reply still says reaches this check.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}
