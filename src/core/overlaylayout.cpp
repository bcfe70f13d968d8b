/*
 * Computes the band's rectangle, the text's size and the text's position from measurements passed
 * in. No function keeps state, so they may be called in any order, but the band and the baseline
 * must be given the same usable height to agree.
 */
#include "core/overlaylayout.h"

namespace OverlayLayout {

int scaleForWidth(int usableWidth) {
    // A width of 1920 gives 5.64, so step 5, which pointSize() makes 80 points; below 340 the step
    // is 0.
    return static_cast<int>(static_cast<double>(usableWidth) / kPixelsPerScaleStep);
}

QRect bandGeometry(int usableWidth, int usableHeight) {
    const int top = static_cast<int>(usableHeight * 0.4);
    // For a height of 1080 the top is 432 and the height 530, which puts the baseline 530 - 432 =
    // 98 below the band's top.
    const int height = static_cast<int>(usableHeight / 2.0 - 10.0);
    return QRect(10, top, usableWidth - 10, height);
}

QRect bandGeometry(const QRect& usableArea) {
    return bandGeometry(usableArea.width(), usableArea.height()).translated(usableArea.topLeft());
}

double baselineAboveBottom(int usableHeight) {
    return 0.4 * usableHeight;
}

double baselineFromTop(int bandHeight, int usableHeight) {
    return bandHeight - baselineAboveBottom(usableHeight);
}

int fontStep(std::optional<FontSize> size, int scale) {
    if (!size)
        return 0;
    switch (*size) {
    case FontSize::Normal:
        return scale;
    case FontSize::UpOne:
        return scale + 1;
    case FontSize::DownOne:
        return scale - 1;
    }
    return scale;
}

int pointSize(int step) {
    return kPointsPerStep * step;
}

QString textToDraw(const QString& text) {
    if (text.size() <= kMaxCharacters)
        return text;
    int cut = kMaxCharacters;
    // Cutting between the two halves of a surrogate pair would leave a broken
    // character at the end of the line.
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

int textLeft(int bandWidth, double textWidth) {
    // Centring a text wider than the band would give a negative left edge and lose its beginning.
    if (bandWidth < textWidth)
        return kWideTextLeft;
    return static_cast<int>((bandWidth - textWidth) / 2.0);
}

} // namespace OverlayLayout
