#include "updatecheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateCheck::UpdateCheck(QUrl manifest, QObject* parent)
    : QObject(parent), m_url(std::move(manifest)), m_network(new QNetworkAccessManager(this)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(QNetworkReply::TimeoutError); });
}

UpdateCheck::~UpdateCheck() {
    cancel();
}

void UpdateCheck::start() {
    QNetworkRequest request(m_url);
    // Each redirect is looked at before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& to) {
        if (redirectAllowed(to))
            emit reply->redirectAllowed();
        else
            finish(QNetworkReply::InsecureRedirectError);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_body += reply->read(m_bodyCap + 1 - m_body.size());
        if (m_body.size() > m_bodyCap)
            finish(kReplyTooLarge);
    });
    connect(reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);
    m_deadline.start(m_timeout);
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
    m_body += m_reply->read(m_bodyCap + 1 - m_body.size());
    if (m_body.size() > m_bodyCap) {
        finish(kReplyTooLarge);
        return;
    }
    // An HTTP reply is read whatever its status; only a failure to get one is
    // an error. A redirect that was not followed is one.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = m_reply->error();
    if (status.isValid() && status.toInt() >= 300 && status.toInt() < 400) {
        finish(error == QNetworkReply::TooManyRedirectsError ? error : QNetworkReply::InsecureRedirectError);
        return;
    }
    // An error status (404, 500) still brings a page; a connection that broke
    // off, or a reply that is not HTTP, brings none.
    const bool errorPage =
        status.isValid() &&
        ((error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError));
    if (error != QNetworkReply::NoError && !errorPage) {
        finish(error);
        return;
    }
    const QString body = QString::fromUtf8(m_body);
    m_done = true;
    m_deadline.stop();
    m_reply->deleteLater();
    emit received(body);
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
    if (m_reply) {
        // Nothing the reply still says reaches this check.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}
