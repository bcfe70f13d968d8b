#include "gui/overlay/overlayband.h"

#include "gui/overlay/phrasepainter.h"
#include "core/overlaylayout.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace {
// A shape that covers none of the band: nothing of it shows.
QRegion nothingShows() {
    return QRegion(-1, -1, 1, 1);
}

// A part of the band, in the pixels of a frame drawn at `ratio`.
QRectF inPixels(const QRect& part, qreal ratio) {
    return QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio);
}
} // namespace

OverlayBand::OverlayBand(bool translucent, QSize usableScreen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      m_screen(usableScreen), m_translucent(translucent) {
    setObjectName(QStringLiteral("overlayBand"));
    setWindowTitle(QStringLiteral("Glimmora overlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A tool window would otherwise vanish on macOS whenever another program is in front.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setFocusPolicy(Qt::NoFocus);
}

bool OverlayBand::create(const QRect& geometry) {
    if (geometry.width() <= 0 || geometry.height() <= 0)
        return false;
    setGeometry(geometry);
    if (!m_translucent)
        setMask(nothingShows());
    QWidget::create();
    return windowHandle() != nullptr;
}

void OverlayBand::showText(const QString& text) {
    m_text = text;
    // A mark belongs to what it was shown with, never to the next text.
    m_mark.clear();
    m_markAlone = false;
    show();
    // Without a window manager a window opened later would cover the band.
    raise();
    redraw();
}

void OverlayBand::hideText() {
    m_mark.clear();
    m_markAlone = false;
    hide();
    // Nothing of this phrase may show when the band is shown for the next one.
    clearDrawn();
    if (!m_translucent)
        setMask(nothingShows());
}

void OverlayBand::showMark(const QString& mark, const QString& subject) {
    m_markAlone = m_markAlone || !isVisible();
    m_mark = mark;
    m_markSubject = subject;
    show();
    raise();
    redraw();
}

void OverlayBand::clearMark() {
    if (m_mark.isEmpty())
        return;
    if (m_markAlone) {
        hideText();
        return;
    }
    m_mark.clear();
    redraw();
}

void OverlayBand::clearDrawn() {
    if (m_drawn.isEmpty())
        return;
    QPainter painter(&m_frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(m_drawn, Qt::transparent);
    m_drawn = QRect();
}

void OverlayBand::redraw() {
    // One frame for the band's life, unless its size changes: a phrase clears
    // only the strip the last one was drawn on. A band is a few megabytes,
    // which a frame made anew for each phrase would fault in page by page.
    const qreal ratio = devicePixelRatioF();
    const QRect before = m_drawn;
    if (!frameFits() || !qFuzzyCompare(m_frame.devicePixelRatio(), ratio)) {
        m_frame = QImage(inPixels(rect(), ratio).size().toSize(), QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(ratio);
        m_frame.fill(Qt::transparent);
        m_drawn = QRect();
    } else {
        clearDrawn();
    }
    {
        QPainter painter(&m_frame);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const BandCanvas canvas{width(), height(), m_screen.height(), OverlayLayout::scaleForWidth(m_screen.width())};
        m_drawn = m_markAlone ? paintPhrase(painter, m_mark + u' ' + m_markSubject, m_look, canvas)
                              : paintPhrase(painter, m_text, m_look, canvas, m_mark);
    }
    if (!m_translucent)
        shapeToFrame();
    // What changed: the old strip, now cleared, and the new one.
    update(before.united(m_drawn));
}

void OverlayBand::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    if (!frameFits())
        painter.fillRect(area, Qt::transparent); // not drawn at this size yet
    if (!m_frame.isNull())
        painter.drawImage(area, m_frame, inPixels(area, m_frame.devicePixelRatio()));
}

bool OverlayBand::frameFits() const {
    return m_frame.size() == inPixels(rect(), m_frame.devicePixelRatio()).size().toSize();
}

void OverlayBand::closeEvent(QCloseEvent* event) {
    // The band lives until the program ends; a window manager's close is refused.
    if (!m_closable)
        event->ignore();
}

void OverlayBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A hidden band is drawn when it is next shown; drawing it here as well
    // would only delay that showing.
    if (isVisible())
        redraw();
}

void OverlayBand::prepareText() {
    // Loading a font at the band's size takes milliseconds the first time:
    // done ahead, the first phrase of a run shows on time.
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    paintPhrase(
        painter, QStringLiteral("Ag"), m_look,
        BandCanvas{width(), height(), m_screen.height(), OverlayLayout::scaleForWidth(m_screen.width())});
}

void OverlayBand::shapeToFrame() {
    // Only the glyphs show; the rest of the band is cut away. They lie in the
    // part drawn on, a strip of the band: only that is looked at.
    if (m_drawn.isEmpty()) {
        setMask(nothingShows());
        return;
    }
    const qreal ratio = m_frame.devicePixelRatio();
    const QRect pixels = inPixels(m_drawn, ratio).toAlignedRect().intersected(m_frame.rect());
    QImage alpha = m_frame.copy(pixels).createAlphaMask(Qt::ThresholdAlphaDither);
    alpha.setDevicePixelRatio(1.0);
    if (!qFuzzyCompare(ratio, 1.0))
        alpha = alpha.scaled(m_drawn.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRegion glyphs = QRegion(QBitmap::fromImage(alpha)).translated(m_drawn.topLeft());
    setMask(glyphs.isEmpty() ? nothingShows() : glyphs);
}
