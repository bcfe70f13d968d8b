#include "gui/common/deferrediconstyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace {

// One of the style's icons, asked of it the first time it is drawn.
class DeferredIcon final : public QIconEngine {
public:
    DeferredIcon(QStyle::StandardPixmap which, const QStyle* style) : m_which(which), m_style(style) {}

    QIconEngine* clone() const override { return new DeferredIcon(m_which, m_style); }
    QString key() const override { return QStringLiteral("DeferredIcon"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return real().pixmap(size, scale, mode, state);
    }
    // What a layout asks before anything is drawn: the size offered, which the
    // drawn icon fits in, without reading the image.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return real().availableSizes(mode, state);
    }

private:
    const QIcon& real() {
        if (m_real.isNull() && m_style)
            m_real = m_style->standardIcon(m_which);
        return m_real;
    }

    QStyle::StandardPixmap m_which;
    QPointer<const QStyle> m_style;
    QIcon m_real;
};

} // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton)
        return QIcon(new DeferredIcon(icon, baseStyle()));
    return QProxyStyle::standardIcon(icon, option, widget);
}
