#include "gui/tray/trayicon.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cmath>

namespace {

// The sizes a tray asks for, from a 16-pixel panel to a large one at twice the scale.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

std::size_t slot(RunState state) {
    switch (state) {
    case RunState::Stopped:
        return 0;
    case RunState::Running:
        return 1;
    case RunState::Paused:
    case RunState::Held:
        return 2;
    }
    return 0;
}

// The program's icon at `size` pixels, from the pictures drawn for the
// desktop (data/icons, built into the program).
QImage appIcon(int size) {
    QImage icon(QStringLiteral(":/icons/hicolor/%1x%1/apps/glimmora.png").arg(size));
    if (icon.isNull())
        icon = QImage(QStringLiteral(":/icons/hicolor/64x64/apps/glimmora.png"));
    if (icon.isNull()) {
        // Built without the pictures: a plain card, so that the badges still show.
        icon = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x46, 0x49, 0xe0));
        p.drawRoundedRect(QRectF(size * 0.12, size * 0.1, size * 0.65, size * 0.8), size * 0.1, size * 0.1);
    }
    if (icon.width() != size)
        icon = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The icon in greys, faded: nothing is going on.
QImage greyedOut(QImage icon) {
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < icon.width(); ++x) {
            // Lightened towards a mid grey, so that it reads on light and dark panels alike.
            const int grey = 64 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 4);
        }
    }
    return icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A round badge in the bottom right corner, over most of a quarter of the
// icon, so that its mark reads at 16 pixels; `mark` draws on it in white,
// given the badge's square.
template <typename Mark> QImage withBadge(QImage icon, const QColor& colour, Mark mark) {
    const qreal size = icon.width();
    const qreal diameter = std::round(size * 0.62);
    const QRectF badge(size - diameter, size - diameter, diameter, diameter);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    // A white rim keeps the badge apart from the card under it.
    const qreal rim = std::max<qreal>(1.0, size / 20.0);
    p.setPen(QPen(Qt::white, rim));
    p.setBrush(colour);
    p.drawEllipse(badge.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    mark(p, badge);
    return icon;
}

QImage runningPicture(int size) {
    return withBadge(appIcon(size), QColor(0x1f, 0x9d, 0x3a), [](QPainter& p, const QRectF& badge) {
        // A "play" triangle, its weight a little right of the middle as the eye expects.
        const QPointF c = badge.center();
        const qreal d = badge.width();
        const QPointF corners[] = {{c.x() - d * 0.17, c.y() - d * 0.26},
                                   {c.x() - d * 0.17, c.y() + d * 0.26},
                                   {c.x() + d * 0.28, c.y()}};
        p.drawPolygon(corners, 3);
    });
}

QImage pausedPicture(int size) {
    return withBadge(appIcon(size), QColor(0xd9, 0x7a, 0x00), [](QPainter& p, const QRectF& badge) {
        // Two bars, whole pixels wide where the badge is small, so that they stay apart.
        const QPointF c = badge.center();
        const qreal d = badge.width();
        const qreal w = std::max<qreal>(1.5, std::round(d * 0.17));
        const qreal gap = std::max<qreal>(1.5, std::round(d * 0.14));
        const qreal h = d * 0.5;
        p.drawRect(QRectF(c.x() - gap / 2 - w, c.y() - h / 2, w, h));
        p.drawRect(QRectF(c.x() + gap / 2, c.y() - h / 2, w, h));
    });
}

QIcon drawPicture(RunState state) {
    QIcon picture;
    for (int size : kSizes) {
        QImage image;
        switch (state) {
        case RunState::Stopped:
            image = greyedOut(appIcon(size));
            break;
        case RunState::Running:
            image = runningPicture(size);
            break;
        case RunState::Paused:
        case RunState::Held:
            image = pausedPicture(size);
            break;
        }
        picture.addPixmap(QPixmap::fromImage(image));
    }
    return picture;
}

} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)), m_menu(new QMenu) {
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    for (RunState state : {RunState::Stopped, RunState::Running, RunState::Paused})
        m_pictures[slot(state)] = drawPicture(state);

    auto addAction = [this](const char* name) {
        QAction* action = m_menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        return action;
    };
    m_start = addAction("trayStart");
    m_pause = addAction("trayPause");
    m_menu->addSeparator();
    m_phrases = addAction("trayPhrases");
    m_phrases->setText(tr("Phrase Table"));
    m_setup = addAction("traySetup");
    m_setup->setText(tr("Setup..."));
    m_menu->addSeparator();
    m_quit = addAction("trayQuit");
    m_quit->setText(tr("Quit"));

    connect(m_start, &QAction::triggered, this, &TrayIcon::startChosen);
    connect(m_pause, &QAction::triggered, this, &TrayIcon::pauseChosen);
    connect(m_phrases, &QAction::triggered, this, [this] { emit commandRequested(RunCommand::ShowTable); });
    connect(m_setup, &QAction::triggered, this, &TrayIcon::setupRequested);
    connect(m_quit, &QAction::triggered, this, [this] { emit commandRequested(RunCommand::Quit); });
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit controlWindowRequested();
    });

    m_icon->setContextMenu(m_menu);
    showRunState(RunState::Stopped);
}

TrayIcon::~TrayIcon() {
    delete m_menu;
}

bool TrayIcon::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setVisible(bool visible) {
    m_icon->setVisible(visible);
}

bool TrayIcon::isVisible() const {
    return m_icon->isVisible();
}

QIcon TrayIcon::picture(RunState state) const {
    return m_pictures[slot(state)];
}

void TrayIcon::showRunState(RunState state) {
    m_state = state;
    m_icon->setIcon(picture(state));
    switch (state) {
    case RunState::Stopped:
        m_icon->setToolTip(tr("Glimmora: stopped"));
        break;
    case RunState::Running:
        m_icon->setToolTip(tr("Glimmora: running"));
        break;
    case RunState::Paused:
        m_icon->setToolTip(tr("Glimmora: paused"));
        break;
    case RunState::Held:
        m_icon->setToolTip(tr("Glimmora: held while the phrase table is open"));
        break;
    }
    updateActions();
}

void TrayIcon::showStartAllowed(bool allowed) {
    m_startAllowed = allowed;
    updateActions();
}

void TrayIcon::updateActions() {
    const bool stopped = m_state == RunState::Stopped;
    m_start->setText(stopped ? tr("Start") : tr("Stop"));
    // A run that is on can always be stopped.
    m_start->setEnabled(!stopped || m_startAllowed);
    m_pause->setText(m_state == RunState::Paused || m_state == RunState::Held ? tr("Continue") : tr("Pause"));
    m_pause->setEnabled(!stopped);
    // The setup waits for the end of the run, as the control window's button does.
    m_setup->setEnabled(stopped);
}

void TrayIcon::startChosen() {
    if (m_state == RunState::Stopped) {
        if (m_startAllowed)
            emit commandRequested(RunCommand::Start);
    } else
        emit commandRequested(RunCommand::Stop);
}

void TrayIcon::pauseChosen() {
    if (m_state == RunState::Running)
        emit commandRequested(RunCommand::Pause);
    else if (m_state == RunState::Paused || m_state == RunState::Held)
        emit commandRequested(RunCommand::Continue);
}
