#include "drawcode.h"

#include "app/module1.h"
#include "app/windows.h"
#include "overlaylayout.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"

#include <QCheckBox>
#include <QComboBox>

#include <QPainter>
#include <QTextLayout>

namespace DrawCode {

namespace {

std::function<TextLook()>& lookSource() {
    static std::function<TextLook()> source;
    return source;
}

QString shownFontSize(const QString& keyword) {
    if (keyword.compare(QLatin1String("UpOne"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Up One");
    if (keyword.compare(QLatin1String("DownOne"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Down One");
    return QStringLiteral("Normal");
}

} // namespace

void setLookSource(std::function<TextLook()> source) {
    lookSource() = std::move(source);
}

TextLook currentLook() {
    if (lookSource())
        return lookSource()();
    if (const Window2* setup = SingleInstance<Window2>::existing())
        return TextLook{setup->FontSize->currentText(), setup->MyBold->isChecked()};
    return TextLook{shownFontSize(prefModule.MyFontSize),
                    prefModule.MyFontBold.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0};
}

void Draw(QPainter& context, int width, int bandHeight) {
    const TextLook look = currentLook();
    Module1.TextScale = look.fontSizeBox;
    const int step = OverlayLayout::fontStep(Module1.TextScale, Module1.Scale);
    const int size = OverlayLayout::pointSize(step);
    const QString text = OverlayLayout::textToDraw(Module1.TheText);
    if (text.isEmpty() || size <= 0 || width <= 0)
        return;

    // One point of text size is one screen pixel, as the band's geometry is.
    QFont font = context.font();
    font.setPixelSize(size);
    font.setBold(look.bold);

    // The whole text as one line gives its width; a layout wrapped to the
    // band's width gives the words of the first line. Breaks fall between
    // words, or anywhere within a word too long for the band by itself.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    QTextLayout whole(text, font, context.device());
    whole.setTextOption(option);
    whole.beginLayout();
    QTextLine wholeLine = whole.createLine();
    whole.endLayout();
    const double measured = wholeLine.isValid() ? wholeLine.naturalTextWidth() : 0.0;

    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout wrapped(text, font, context.device());
    wrapped.setTextOption(option);
    wrapped.beginLayout();
    QTextLine first = wrapped.createLine();
    if (first.isValid())
        first.setLineWidth(width);
    wrapped.endLayout();
    if (!first.isValid() || first.textLength() == 0)
        return;

    const int x = OverlayLayout::textLeft(width, measured);
    const double baseline = OverlayLayout::baselineFromTop(bandHeight, Module1.UserScreenHeight);
    context.setPen(Module1.myColor);
    first.draw(&context, QPointF(x - first.x(), baseline - first.ascent() - first.y()));
}

} // namespace DrawCode
