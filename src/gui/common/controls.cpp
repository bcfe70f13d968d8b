/*
 * Builds controls at fixed positions and adjusts their fonts. The make functions give each new
 * control to its parent widget, which then owns it, and return it for further setup; makeButton
 * and makeLabel get their bold type from makeBold. fitSideBySide comes later, once both labels
 * hold their texts, since it measures their size hints.
 */
#include "gui/common/controls.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QPushButton>

void useArial(QWidget* widget, int pixelSize) {
    QFont f = widget->font();
    f.setFamilies({QStringLiteral("Arial"), f.family()});
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    widget->setFont(f);
}

void makeBold(QWidget* widget) {
    QFont f = widget->font();
    f.setBold(true);
    widget->setFont(f);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    // Inside a dialog a push button is auto-default from the start, and Return could press it
    // without setDefault().
    b->setAutoDefault(false);
    makeBold(b);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  Qt::Alignment horizontal, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(horizontal | Qt::AlignVCenter);
    if (bold)
        makeBold(l);
    return l;
}

QFrame* makeSeparator(QWidget* parent, const char* name, const QRect& geometry) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(geometry);
    return f;
}

void fitSideBySide(QLabel* caption, QLabel* value, int width) {
    const int captionWidth = std::max(caption->width(), caption->sizeHint().width());
    const int valueWidth = std::max(value->width(), value->sizeHint().width());
    if (captionWidth == caption->width() && valueWidth == value->width())
        return;
    constexpr int kGap = 4;
    const int total = captionWidth + kGap + valueWidth;
    int left = caption->x();
    // With width 200, a caption at 40 and text widths of 60 and 100, total is 164; 40 + 164 passes
    // 196, so left becomes 18 and the value starts at 82.
    if (left + total > width - kGap)
        left = std::max(kGap, (width - total) / 2);
    caption->setGeometry(left, caption->y(), captionWidth, caption->height());
    value->setGeometry(left + captionWidth + kGap, value->y(), valueWidth, value->height());
}
