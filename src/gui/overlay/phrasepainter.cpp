#include "gui/overlay/phrasepainter.h"

#include "core/overlaylayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {
// Where a mark of `markWidth` goes beside a line from `left` to `right`:
// two spaces after it, or before it right to left, kept on the band.
int markLeft(int left, int right, int markWidth, int gap, bool rightToLeft, int bandWidth) {
    const int x = rightToLeft ? left - gap - markWidth : right + gap;
    return std::clamp(x, 0, std::max(0, bandWidth - markWidth));
}
} // namespace

QRect paintPhrase(QPainter& painter, const QString& phrase, const TextLook& look, const BandCanvas& canvas,
                  const QString& mark) {
    const int step = OverlayLayout::fontStep(look.size, canvas.scale);
    const int size = OverlayLayout::pointSize(step);
    const QString text = OverlayLayout::textToDraw(phrase);
    if (text.isEmpty() || size <= 0 || canvas.width <= 0)
        return {};

    // One point of text size is one screen pixel, as the band's geometry is.
    QFont font = painter.font();
    font.setPixelSize(size);
    font.setBold(look.bold);

    // The whole text as one line gives its width; a layout wrapped to the
    // band's width gives the words of the first line. Breaks fall between
    // words, or anywhere within a word too long for the band by itself.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    QTextLayout whole(text, font, painter.device());
    whole.setTextOption(option);
    whole.beginLayout();
    QTextLine wholeLine = whole.createLine();
    whole.endLayout();
    const double measured = wholeLine.isValid() ? wholeLine.naturalTextWidth() : 0.0;

    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout wrapped(text, font, painter.device());
    wrapped.setTextOption(option);
    wrapped.beginLayout();
    QTextLine first = wrapped.createLine();
    if (first.isValid())
        first.setLineWidth(canvas.width);
    wrapped.endLayout();
    if (!first.isValid() || first.textLength() == 0)
        return {};

    const int x = OverlayLayout::textLeft(canvas.width, measured);
    const double baseline = OverlayLayout::baselineFromTop(canvas.height, canvas.screenHeight);
    painter.setPen(look.color);
    first.draw(&painter, QPointF(x - first.x(), baseline - first.ascent() - first.y()));
    // The line's box, widened by half the text size all round: marks above
    // the ascent or below the descent, and glyphs wider than their advance.
    QRectF line(x, baseline - first.ascent(), first.naturalTextWidth(), first.height());
    if (!mark.isEmpty()) {
        const QFontMetricsF metrics(font, painter.device());
        const int markWidth = qCeil(metrics.horizontalAdvance(mark));
        const int gap = qCeil(2 * metrics.horizontalAdvance(u' '));
        const int left = markLeft(int(line.left()), qCeil(line.right()), markWidth, gap, text.isRightToLeft(),
                                  canvas.width);
        painter.setFont(font);
        painter.drawText(QPointF(left, baseline), mark);
        line = line.united(QRectF(left, baseline - metrics.ascent(), markWidth, metrics.height()));
    }
    const int room = size / 2 + 1;
    return line.toAlignedRect()
        .adjusted(-room, -room, room, room)
        .intersected(QRect(0, 0, canvas.width, canvas.height));
}
