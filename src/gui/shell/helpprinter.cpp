#include "gui/shell/helpprinter.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

// The page is laid out in points from the top-left corner of the printable area.
constexpr qreal kBlockLeft = 36;
constexpr qreal kBlockTop = 36;
constexpr qreal kBlockWidth = 540 - 48;
constexpr qreal kBlockHeight = 720 - 48;
constexpr qreal kFooterBaseline = 720;
constexpr qreal kPageNumberLeft = 40;
constexpr qreal kStampLeft = 100;
// In a space of points a font of 10 points is 10 units high.
constexpr int kFontSize = 10;

QFont bodyFont() {
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFamilies({QStringLiteral("Courier"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    f.setPixelSize(kFontSize);
    f.setBold(true);
    return f;
}

QFont footerFont() {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setFamilies({QStringLiteral("Arial"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    f.setPixelSize(kFontSize);
    f.setBold(false);
    return f;
}

void drawFooter(QPainter& painter, int page, const QString& stamp) {
    painter.setFont(footerFont());
    painter.setPen(Qt::black);
    painter.drawText(QPointF(kPageNumberLeft, kFooterBaseline),
                     QStringLiteral("page ") + QString::number(page));
    painter.drawText(QPointF(kStampLeft, kFooterBaseline), stamp);
}

} // namespace

QString printStamp(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(when.date(), QLocale::ShortFormat);
}

void printHelpPages(QPrinter& printer, const QTextDocument& text, const QString& stamp) {
    // The text again, all in the body font, laid out in blocks of whole lines:
    // a line that would cross the foot of a block moves to the next one.
    const std::unique_ptr<QTextDocument> blocks(text.clone());
    blocks->setDocumentMargin(0);
    blocks->setDefaultFont(bodyFont());
    blocks->setPlainText(text.toPlainText());
    blocks->setPageSize(QSizeF(kBlockWidth, kBlockHeight));
    const int pageCount = blocks->pageCount();

    // Each line goes on the page of its block, and only there: a paragraph
    // that runs on to the next page is not drawn twice, clipped.
    struct PlacedLine {
        QTextLine line;
        QPointF layoutPosition;
    };
    QList<QList<PlacedLine>> pages(pageCount);
    for (QTextBlock block = blocks->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal middle = layout->position().y() + line.y() + line.height() / 2;
            const int page = std::clamp(int(middle / kBlockHeight), 0, pageCount - 1);
            pages[page].append({line, layout->position()});
        }
    }

    QPainter painter;
    if (!painter.begin(&printer))
        return; // the platform tells of printer errors
    // One unit a point, whatever the printer's resolution.
    const qreal scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);

    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            printer.newPage();
        const QPointF blockOrigin(kBlockLeft, kBlockTop - page * kBlockHeight);
        painter.setFont(bodyFont());
        painter.setPen(Qt::black);
        for (const PlacedLine& placed : std::as_const(pages[page]))
            placed.line.draw(&painter, blockOrigin + placed.layoutPosition);
        drawFooter(painter, page + 1, stamp);
    }
    painter.end();
}
