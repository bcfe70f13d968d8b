#include "gui/overlay/phrasepainter.h"

#include "core/overlaylayout.h"

#include <QPainter>
#include <QTextLayout>

QRect paintPhrase(QPainter& painter, const QString& phrase, const TextLook& look, const BandCanvas& canvas) {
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
    const QRectF line(x, baseline - first.ascent(), first.naturalTextWidth(), first.height());
    const int room = size / 2 + 1;
    return line.toAlignedRect()
        .adjusted(-room, -room, room, room)
        .intersected(QRect(0, 0, canvas.width, canvas.height));
}
