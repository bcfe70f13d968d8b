#include "core/outsidetext.h"

namespace OutsideText {

namespace {

// Whether the character is shown as its code rather than as itself.
bool hidden(char32_t c) {
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    if (c == 0x200C || c == 0x200D) // zero-width non-joiner and joiner
        return false;
    if (c >= 0xD800 && c <= 0xDFFF) // a surrogate without its pair
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control: // C0 and C1 controls
    case QChar::Other_Format:  // bidirectional controls and marks, zero-width space, BOM, tags
        return true;
    default:
        return false;
    }
}

QString codeOf(char32_t c) {
    return QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString visibleText(QStringView text, qsizetype maxChars) {
    QString shown;
    shown.reserve(maxChars >= 0 ? std::min(text.size(), maxChars) + 1 : text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        const QString code = hidden(c) ? codeOf(c) : QString();
        const QStringView piece = code.isEmpty() ? text.sliced(i, length) : QStringView(code);
        if (maxChars >= 0 && shown.size() + piece.size() > maxChars) {
            shown += u'\u2026';
            return shown;
        }
        shown += piece;
        i += length;
    }
    return shown;
}

} // namespace OutsideText
