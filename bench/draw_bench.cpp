// Drawing one 50-character phrase on the band, for bench/run-draw: for each
// font size ("Normal", "Up One", "Down One") on a screen of the given size,
// how long the phrase takes to lay out and paint. Prints one line per font
// size and measure, as NAME=VALUE pairs:
//
//   measure=first      the first phrase in that size (the font is loaded then)
//   measure=paint      paintPhrase into a fresh band-sized image, as the band
//                      draws each phrase (image made, cleared, painted)
//   measure=reference  the same image with QPainter::drawText of the same
//                      text in the same font, one line, no word breaks: the
//                      floor that Qt itself gives
//   measure=show       OverlayBand::showText and the band's repaint, with the
//                      band translucent (a compositor runs)
//   measure=shaped     the same, with the band cut to the glyphs (no compositor)
//
// Every measure cycles through 64 different phrases; medians and 99th
// percentiles are in milliseconds.
//
//   draw_bench [ITERATIONS [SCREEN_WIDTH SCREEN_HEIGHT]]    (defaults: 500, 1920 1080)

#include "gui/overlay/overlayband.h"
#include "gui/overlay/phrasepainter.h"
#include "core/overlaylayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// 64 phrases of exactly 50 characters, words between single spaces, the same on every run.
QStringList phrases() {
    static const char* const words[] = {"capital", "river",   "mountain", "language", "currency", "island",
                                        "north",   "ancient", "harbour",  "valley",   "kingdom",  "desert",
                                        "of",      "the",     "and",      "between",  "Oslo",     "Lima",
                                        "Nairobi", "Quito",   "Hanoi",    "Tbilisi",  "Zürich",   "Ålesund"};
    std::uint64_t state = 20240601;
    const auto next = [&state](int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % std::uint64_t(n));
    };
    QStringList out;
    while (out.size() < 64) {
        QString p;
        while (p.size() < OverlayLayout::kMaxCharacters) {
            if (!p.isEmpty())
                p += u' ';
            p += QString::fromUtf8(words[next(int(std::size(words)))]);
        }
        out << p.left(OverlayLayout::kMaxCharacters);
    }
    return out;
}

struct Figures {
    double median = 0;
    double p99 = 0;
};

// Median and 99th percentile (nearest rank) of samples in ms.
Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    size_t rank = (99 * n + 99) / 100; // ceil(0.99 n)
    return {median, samples[std::min(rank, n) - 1]};
}

// Runs `draw` for each of `iterations` phrases and times it.
std::vector<double> timed(int iterations, const QStringList& texts, const std::function<void(const QString&)>& draw,
                          const std::function<void()>& after = {}) {
    std::vector<double> samples;
    samples.reserve(size_t(iterations));
    QElapsedTimer timer;
    for (int i = 0; i < iterations; ++i) {
        const QString& text = texts.at(i % texts.size());
        timer.start();
        draw(text);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (after)
            after();
    }
    return samples;
}

void print(const char* size, const char* measure, const Figures& f, int n, int pixels) {
    std::printf("size=%s px=%d measure=%s n=%d median_ms=%.3f p99_ms=%.3f\n", size, pixels, measure, n, f.median,
                f.p99);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const int iterations = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const QSize screen = argc > 3 ? QSize(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt()) : QSize(1920, 1080);
    if (iterations < 1 || screen.width() < 340 || screen.height() < 100) {
        std::fputs("usage: draw_bench [ITERATIONS [SCREEN_WIDTH SCREEN_HEIGHT]]\n", stderr);
        return 2;
    }
    const QRect bandRect = OverlayLayout::bandGeometry(QRect(QPoint(0, 0), screen));
    const int scale = OverlayLayout::scaleForWidth(screen.width());
    const BandCanvas canvas{bandRect.width(), bandRect.height(), screen.height(), scale};
    const QStringList texts = phrases();

    OverlayBand translucent(true, screen);
    OverlayBand shaped(false, screen);
    if (!translucent.create(bandRect) || !shaped.create(bandRect)) {
        std::fputs("draw_bench: cannot create the band\n", stderr);
        return 1;
    }
    std::printf("screen=%dx%d band=%dx%d iterations=%d phrase_chars=%d\n", screen.width(), screen.height(),
                bandRect.width(), bandRect.height(), iterations, int(texts.first().size()));

    const std::pair<FontSize, const char*> sizes[] = {
        {FontSize::Normal, "Normal"}, {FontSize::UpOne, "Up One"}, {FontSize::DownOne, "Down One"}};
    for (const auto& [fontSize, size] : sizes) {
        TextLook look;
        look.size = fontSize;
        look.bold = true;
        const int pixels = OverlayLayout::pointSize(OverlayLayout::fontStep(look.size, scale));

        // As the band draws a phrase: a fresh image, cleared, painted.
        const auto paint = [&](const QString& text) {
            QImage frame(bandRect.size(), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::TextAntialiasing);
            paintPhrase(painter, text, look, canvas);
        };
        const auto reference = [&](const QString& text) {
            QImage frame(bandRect.size(), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::TextAntialiasing);
            QFont font = painter.font();
            font.setPixelSize(pixels);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(look.color);
            painter.drawText(QPointF(10, OverlayLayout::baselineFromTop(canvas.height, canvas.screenHeight)), text);
        };

        print(size, "first", figures(timed(1, texts, paint)), 1, pixels);
        print(size, "paint", figures(timed(iterations, texts, paint)), iterations, pixels);
        print(size, "reference", figures(timed(iterations, texts, reference)), iterations, pixels);
        for (OverlayBand* band : {&translucent, &shaped}) {
            band->setLook(look);
            const auto show = [band](const QString& text) {
                band->showText(text);
                band->repaint();
            };
            const auto hide = [band] {
                band->hideText();
                QCoreApplication::processEvents();
            };
            print(size, band == &translucent ? "show" : "shaped", figures(timed(iterations, texts, show, hide)),
                  iterations, pixels);
        }
        std::fflush(stdout);
    }
    translucent.allowClosing();
    shaped.allowClosing();
    return 0;
}
