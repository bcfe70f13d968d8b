#include "myoverlaywindowmbs.h"

#include "drawcode.h"

#include "app/app.h"
#include "app/module1.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QPainter>
#include <QRegion>

namespace {
// A shape that covers none of the band: nothing of it shows.
QRegion nothingShows() {
    return QRegion(-1, -1, 1, 1);
}
} // namespace

MyOverlayWindowMBS::MyOverlayWindowMBS(bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      m_translucent(translucent) {
    setObjectName(QStringLiteral("MyOverlayWindowMBS"));
    setWindowTitle(QStringLiteral("Glimmora overlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A tool window would otherwise vanish on macOS whenever another program is in front.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setFocusPolicy(Qt::NoFocus);
}

int MyOverlayWindowMBS::Create(int left, int top, int width, int height) {
    if (width <= 0 || height <= 0)
        return 1;
    setGeometry(left, top, width, height);
    if (!m_translucent)
        setMask(nothingShows());
    create();
    return windowHandle() ? 0 : 1;
}

void MyOverlayWindowMBS::drawwindow() {
    const qreal ratio = devicePixelRatioF();
    QImage frame(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::TextAntialiasing);
        DrawCode::Draw(painter, width(), height());
    }
    m_frame = frame;
    if (!m_translucent)
        shapeToFrame();
    update();
}

void MyOverlayWindowMBS::Show() {
    show();
    // Without a window manager a window opened later would cover the band.
    raise();
}

void MyOverlayWindowMBS::Hide() {
    hide();
    // Nothing of this phrase may show when the band is shown for the next one.
    m_frame.fill(Qt::transparent);
    if (!m_translucent)
        setMask(nothingShows());
}

void MyOverlayWindowMBS::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (!m_frame.isNull())
        painter.drawImage(QPointF(0, 0), m_frame);
}

void MyOverlayWindowMBS::closeEvent(QCloseEvent* event) {
    // The band lives until the program ends; a window manager's close is refused.
    if (!App::isQuitting())
        event->ignore();
}

void MyOverlayWindowMBS::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Event_WindowBoundsChanged();
}

void MyOverlayWindowMBS::Event_WindowBoundsChanged() {
    // A hidden band is drawn when it is next shown; drawing it here as well
    // would only delay that showing.
    if (isVisible())
        drawwindow();
}

void MyOverlayWindowMBS::prepareText() {
    // Loading a font at the band's size takes milliseconds the first time:
    // done ahead, the first phrase of a run shows on time.
    const QString saved = Module1.TheText;
    Module1.TheText = QStringLiteral("Ag");
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    DrawCode::Draw(painter, width(), height());
    Module1.TheText = saved;
}

void MyOverlayWindowMBS::shapeToFrame() {
    // Only the glyphs show; the rest of the band is cut away.
    QImage alpha = m_frame.createAlphaMask(Qt::ThresholdAlphaDither);
    alpha.setDevicePixelRatio(1.0);
    if (!qFuzzyCompare(m_frame.devicePixelRatio(), 1.0))
        alpha = alpha.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRegion glyphs(QBitmap::fromImage(alpha));
    setMask(glyphs.isEmpty() ? nothingShows() : glyphs);
}
