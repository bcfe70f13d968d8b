#include "core/windowplacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {

// Edges in 64 bits: a saved position near the end of the int range plus a
// window's width does not fit in an int.
struct Span {
    qint64 begin = 0; // first pixel
    qint64 end = 0;   // one past the last pixel
};

qint64 overlap(Span a, Span b) {
    return std::max<qint64>(0, std::min(a.end, b.end) - std::max(a.begin, b.begin));
}

Span horizontal(const QRect& r) {
    return {r.x(), qint64(r.x()) + r.width()};
}

Span vertical(const QRect& r) {
    return {r.y(), qint64(r.y()) + r.height()};
}

QMargins frameOrTypical(QMargins frame) {
    return frame.top() > 0 ? frame : kTypicalFrame;
}

// Where an edge goes so that a span of the given length lies within [begin, end),
// moving it as little as possible; a span that is too long starts at begin.
qint64 clampInto(qint64 edge, qint64 length, Span area) {
    return std::max(area.begin, std::min(edge, area.end - length));
}

} // namespace

bool titleBarReachable(QPoint contentTopLeft, QSize contentSize, QMargins frame,
                       const QList<QRect>& usableAreas) {
    const Span across{qint64(contentTopLeft.x()) - frame.left(),
                      qint64(contentTopLeft.x()) + contentSize.width() + frame.right()};
    const Span down{qint64(contentTopLeft.y()) - frame.top(), contentTopLeft.y()};
    const qint64 neededWidth = std::min<qint64>(kGripWidth, across.end - across.begin);
    const qint64 neededHeight = (frame.top() + 1) / 2;
    if (neededWidth <= 0 || neededHeight <= 0)
        return false;
    return std::any_of(usableAreas.cbegin(), usableAreas.cend(), [&](const QRect& area) {
        return overlap(across, horizontal(area)) >= neededWidth &&
               overlap(down, vertical(area)) >= neededHeight;
    });
}

QPoint contentPosition(QPoint savedTopLeft, QSize contentSize, QMargins frame,
                       const QList<QRect>& usableAreas, const QRect& mainUsableArea) {
    const QMargins f = frameOrTypical(frame);
    QList<QRect> areas = usableAreas;
    if (!mainUsableArea.isEmpty())
        areas.append(mainUsableArea);
    if (titleBarReachable(savedTopLeft, contentSize, f, areas) || mainUsableArea.isEmpty())
        return savedTopLeft;

    const qint64 frameWidth = qint64(contentSize.width()) + f.left() + f.right();
    const qint64 frameHeight = qint64(contentSize.height()) + f.top() + f.bottom();
    const qint64 left =
        clampInto(qint64(savedTopLeft.x()) - f.left(), frameWidth, horizontal(mainUsableArea));
    const qint64 top = clampInto(qint64(savedTopLeft.y()) - f.top(), frameHeight, vertical(mainUsableArea));
    return QPoint(int(left + f.left()), int(top + f.top()));
}

} // namespace WindowPlacement
