#include "app/app.h"
#include "gui/common/textlook.h"
#include "gui/overlay/overlayband.h"
#include "gui/overlay/phrasepainter.h"
#include "gui/setup/setupwindow.h"
#include "core/overlaylayout.h"
#include "platform/fake/fakeservices.h"

#include "appfixture.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// The columns and rows of an image where any pixel is at least half opaque.
struct InkBox {
    QRect box;
    int opaquePixels = 0;
};

InkBox ink(const QImage& image) {
    InkBox r;
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) >= 128) {
                ++r.opaquePixels;
                r.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return r;
}

} // namespace

class TestOverlay : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bandSitsAcrossTheMiddle();
    void grabbedBandIsTransparentBesideTheText();
    void shortTextIsCentredOnItsBaseline();
    void tooWideTextStartsAtTenAndShowsItsFirstLineOnly();
    void onlyTheFirstFiftyCharactersAreDrawn();
    void emptyTextDrawsNothing();
    void sizeAndBoldFollowTheSetupControls_data();
    void sizeAndBoldFollowTheSetupControls();
    void colourIsTheLookColour();
    void newPhraseNeverShowsBesideTheOldOne();
    void markNeitherMovesTheTextNorOutlivesIt_data();
    void markNeitherMovesTheTextNorOutlivesIt();
    void bandNeitherTakesFocusNorClicks();
    void withoutCompositorTheBandIsShapedToTheGlyphs();
    void drawnPartHoldsEveryGlyph_data();
    void drawnPartHoldsEveryGlyph();
    void bandThatCannotBeCreatedIsReported_data();
    void bandThatCannotBeCreatedIsReported();
    void nonLatinScriptsAreDrawn_data();
    void nonLatinScriptsAreDrawn();

private:
    // A band on its own, on a main screen with this usable size, drawing
    // "Normal" black text that is not bold.
    void makeBand(QSize usable = QSize(1280, 778));
    // The band on its own, else the program's.
    OverlayBand* band() const { return m_band ? m_band.get() : m_app->band(); }
    // Shows the text on the band and returns what the band shows.
    QImage drawn(const QString& text);

    std::unique_ptr<OverlayBand> m_band;
};

void TestOverlay::init() {
    initFixture();
}

void TestOverlay::cleanup() {
    m_app.reset(); // deletes its windows
    m_band.reset();
    cleanupFixture();
}

void TestOverlay::makeBand(QSize usable) {
    m_band = std::make_unique<OverlayBand>(m_os->fakeScreen.translucent, usable);
    m_band->setLook(TextLook{FontSize::Normal, false, QColor(0, 0, 0)});
    QVERIFY(m_band->create(OverlayLayout::bandGeometry(QRect(QPoint(0, 0), usable))));
}

QImage TestOverlay::drawn(const QString& text) {
    band()->showText(text);
    return band()->grab().toImage();
}

void TestOverlay::bandSitsAcrossTheMiddle() {
    makeBand();
    QCOMPARE(band()->geometry(), QRect(10, 311, 1270, 379));
    const Qt::WindowFlags f = band()->windowFlags();
    QVERIFY(f.testFlag(Qt::FramelessWindowHint));
    QVERIFY(f.testFlag(Qt::WindowStaysOnTopHint));
}

void TestOverlay::grabbedBandIsTransparentBesideTheText() {
    makeBand();
    const QImage image = drawn(QStringLiteral("Paris"));
    QCOMPARE(image.size(), QSize(1270, 379));
    QVERIFY(image.hasAlphaChannel());
    const InkBox text = ink(image);
    QVERIFY2(text.opaquePixels > 200, "the text has opaque pixels");
    // Everywhere outside the text's box is fully transparent.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(1269, 378)), 0);
    QCOMPARE(qAlpha(image.pixel(text.box.left() - 5, text.box.center().y())), 0);
    QCOMPARE(qAlpha(image.pixel(text.box.center().x(), qMax(0, text.box.top() - 5))), 0);
}

void TestOverlay::shortTextIsCentredOnItsBaseline() {
    makeBand();
    const QImage image = drawn(QStringLiteral("HHHH"));
    const InkBox text = ink(image);
    // Centred: equal margins to within a few pixels of side bearing.
    const int leftMargin = text.box.left();
    const int rightMargin = image.width() - 1 - text.box.right();
    QVERIFY2(qAbs(leftMargin - rightMargin) <= 8,
             qPrintable(QStringLiteral("%1 vs %2").arg(leftMargin).arg(rightMargin)));
    // Capital H sits on the baseline: 379 - 311.2 = 67.8 from the band's top.
    QVERIFY2(qAbs(text.box.bottom() + 1 - 67.8) <= 1.5, qPrintable(QString::number(text.box.bottom())));
    // 48 pixels ("Normal" on a screen 1280 wide): a capital is well over half of that tall.
    QVERIFY(text.box.height() >= 30 && text.box.height() <= 48);
}

void TestOverlay::tooWideTextStartsAtTenAndShowsItsFirstLineOnly() {
    makeBand(QSize(680, 778)); // 32-pixel text on a 670-pixel band
    QString words;
    for (int i = 0; i < 9; ++i)
        words += QStringLiteral("WWWW ");
    words.chop(1); // 44 characters, far wider than the band
    const QImage image = drawn(words);
    const InkBox text = ink(image);
    QVERIFY2(text.box.left() >= 10 && text.box.left() <= 14, qPrintable(QString::number(text.box.left())));
    // Only whole words that fit are drawn: the right end stays inside the band
    // and is followed by a clear stretch, not a word cut at the edge.
    QVERIFY(text.box.right() < image.width() - 1);
    QFont font;
    font.setPixelSize(32);
    const double wordWidth = QFontMetricsF(font).horizontalAdvance(QStringLiteral("WWWW "));
    const int wordsDrawn = qRound((text.box.right() - 10) / wordWidth);
    QVERIFY2(wordsDrawn < 9, "not all words are drawn");
    // One line only: nothing below the first line's descent.
    QVERIFY(text.box.bottom() < 67.8 + 16);
}

void TestOverlay::onlyTheFirstFiftyCharactersAreDrawn() {
    makeBand(QSize(3400, 778)); // a wide band so that 60 characters would fit
    const QString fifty(50, QLatin1Char('i'));
    const QImage cut = drawn(fifty + QString(10, QLatin1Char('M')));
    const QImage exact = drawn(fifty);
    QCOMPARE(ink(cut).box, ink(exact).box);
    QCOMPARE(cut, exact);
}

void TestOverlay::emptyTextDrawsNothing() {
    makeBand();
    QCOMPARE(ink(drawn(QString())).opaquePixels, 0);
}

void TestOverlay::sizeAndBoldFollowTheSetupControls_data() {
    // The text the font size box shows, chosen or typed, and Bold: the size
    // the band takes (none: it names no size) and the text's height in pixels
    // on a screen 1280 wide.
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<std::optional<FontSize>>("size");
    QTest::addColumn<int>("pixels");
    QTest::newRow("Normal") << "Normal" << false << std::optional(FontSize::Normal) << 48;
    QTest::newRow("Up One") << "Up One" << false << std::optional(FontSize::UpOne) << 64;
    QTest::newRow("Down One bold") << "Down One" << true << std::optional(FontSize::DownOne) << 32;
    QTest::newRow("typed in any case") << "uP oNE" << false << std::optional(FontSize::UpOne) << 64;
    QTest::newRow("the file's keyword names no item") << "UpOne" << false << std::optional<FontSize>() << 0;
    QTest::newRow("unknown text draws nothing") << "Huge" << false << std::optional<FontSize>() << 0;
    QTest::newRow("empty box draws nothing") << "" << true << std::optional<FontSize>() << 0;
}

void TestOverlay::sizeAndBoldFollowTheSetupControls() {
    QFETCH(QString, box);
    QFETCH(bool, bold);
    QFETCH(std::optional<FontSize>, size);
    QFETCH(int, pixels);
    start();
    SetupWindow* setup = m_app->setupWindow();
    auto* boldBox = child<QCheckBox>(setup, "boldBox");
    auto* fontSizeBox = child<QComboBox>(setup, "fontSizeBox");
    QVERIFY(boldBox && fontSizeBox);
    boldBox->setChecked(bold);
    fontSizeBox->setCurrentText(box);
    QCOMPARE(fontSizeBox->currentText(), box);
    QCOMPARE(band()->look().size, size);
    QCOMPARE(band()->look().bold, bold);
    const InkBox text = ink(drawn(QStringLiteral("HHHH")));
    if (pixels == 0) {
        QCOMPARE(text.opaquePixels, 0);
        return;
    }
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    const QRectF expected = QFontMetricsF(font).tightBoundingRect(QStringLiteral("HHHH"));
    QVERIFY2(qAbs(text.box.height() - expected.height()) <= 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(text.box.height()).arg(expected.height())));
    QVERIFY2(qAbs(text.box.width() - expected.width()) <= 3,
             qPrintable(QStringLiteral("%1 vs %2").arg(text.box.width()).arg(expected.width())));
}

void TestOverlay::colourIsTheLookColour() {
    makeBand();
    band()->setLook(TextLook{FontSize::Normal, false, QColor(200, 30, 40)});
    const QImage image = drawn(QStringLiteral("HHHH")).convertToFormat(QImage::Format_ARGB32);
    // The middle of a stem of the first H is solid text colour.
    const InkBox text = ink(image);
    const QRgb stem = image.pixel(text.box.left() + 2, text.box.center().y());
    QCOMPARE(qAlpha(stem), 255);
    QCOMPARE(QColor(stem).rgb(), QColor(200, 30, 40).rgb());
}

void TestOverlay::newPhraseNeverShowsBesideTheOldOne() {
    makeBand();
    const QImage wide = drawn(QStringLiteral("A long first phrase here"));
    QVERIFY(ink(wide).opaquePixels > 0);
    band()->hideText();
    // Shown again before it is drawn, it shows nothing of the old phrase.
    band()->show();
    QCOMPARE(ink(band()->grab().toImage()).opaquePixels, 0);
    const QImage narrow = drawn(QStringLiteral("Rome"));
    QVERIFY(ink(narrow).box.width() < ink(wide).box.width() / 2);
    // Drawn over the old one with no hiding between (an answer after its
    // prompt), the new phrase shows just as it does on its own.
    QCOMPARE(drawn(QStringLiteral("A long first phrase here")), wide);
    QCOMPARE(drawn(QStringLiteral("Rome")), narrow);
}

void TestOverlay::markNeitherMovesTheTextNorOutlivesIt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("left to right") << QStringLiteral("Madagascar") << false;
    QTest::newRow("right to left") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd") << true;
}

void TestOverlay::markNeitherMovesTheTextNorOutlivesIt() {
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    makeBand();
    const QImage plain = drawn(text);
    const QRect textBox = ink(plain).box;
    band()->showMark(QStringLiteral("\u2718"), QStringLiteral("Sweden"));
    const QImage marked = band()->grab().toImage();
    const QRect markedBox = ink(marked).box;
    // The mark stands beside the text, on the side the text ends on ...
    QVERIFY(markedBox.width() > textBox.width());
    if (rightToLeft)
        QVERIFY(markedBox.left() < textBox.left());
    else
        QVERIFY(markedBox.right() > textBox.right());
    // ... and the text stays where it was, pixel for pixel.
    QCOMPARE(marked.copy(textBox), plain.copy(textBox));
    band()->clearMark();
    QCOMPARE(band()->grab().toImage(), plain);
    // A mark shown on an empty band names what it grades; the next text does not keep it.
    band()->hideText();
    band()->showMark(QStringLiteral("\u2718"), QStringLiteral("Sweden"));
    QVERIFY(band()->isVisible());
    QCOMPARE(band()->mark(), QStringLiteral("\u2718"));
    const QImage alone = band()->grab().toImage();
    QVERIFY(ink(alone).opaquePixels > 0);
    QCOMPARE(drawn(text), plain);
    QVERIFY(band()->mark().isEmpty());
}

void TestOverlay::bandNeitherTakesFocusNorClicks() {
    start();
    QVERIFY(band()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(band()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(band()->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(band()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!band()->close()); // it lives until the program ends
    // ...and does not hold up a quit while it shows a phrase.
    drawn(QStringLiteral("Paris"));
    QTimer::singleShot(0, m_app.get(), [this] { QVERIFY(m_app->quit()); });
    QTimer guard; // never reached unless the program fails to quit
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    drawn(QStringLiteral("Paris"));
    QCOMPARE(QApplication::activeWindow(), &other);
}

void TestOverlay::withoutCompositorTheBandIsShapedToTheGlyphs() {
    m_os->fakeScreen.translucent = false;
    makeBand();
    // Hidden, nothing of it would show.
    QVERIFY(!band()->mask().intersects(band()->rect()));
    const QImage image = drawn(QStringLiteral("Paris"));
    const QRegion shape = band()->mask();
    const InkBox text = ink(image);
    QVERIFY(!shape.isEmpty());
    QVERIFY(text.box.contains(shape.boundingRect()));
    QVERIFY(shape.contains(QPoint(text.box.left() + 2, text.box.center().y())) ||
            shape.boundingRect().width() > text.box.width() / 2);
    QVERIFY(!shape.contains(QPoint(0, 0)));
    band()->hideText();
    QVERIFY(!band()->mask().intersects(band()->rect()));
}

void TestOverlay::drawnPartHoldsEveryGlyph_data() {
    // Without a compositor the band is cut to the glyphs found in the part
    // drawn on; a glyph outside it would not show.
    QTest::addColumn<QString>("text");
    QTest::addColumn<FontSize>("fontSize");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("Latin") << QStringLiteral("Paris") << FontSize::Normal << 1.0;
    QTest::newRow("marks stacked above and below")
        << QString::fromUtf8("A\u0308\u0302\u0301 q\u0327\u0323\u0324") << FontSize::UpOne << 1.0;
    QTest::newRow("Thai, marks above and below") << QString::fromUtf8("ฏิ์ญู ปุ๊") << FontSize::UpOne << 1.0;
    QTest::newRow("Arabic") << QString::fromUtf8("القاهرة") << FontSize::DownOne << 1.0;
    QTest::newRow("wider than the band, first line")
        << QStringLiteral("Llanfairpwllgwyngyll Gogerychwyrndrobwll Wales") << FontSize::UpOne << 1.0;
    QTest::newRow("twice the scale") << QString::fromUtf8("Åjq ÿ") << FontSize::Normal << 2.0;
}

void TestOverlay::drawnPartHoldsEveryGlyph() {
    QFETCH(QString, text);
    QFETCH(FontSize, fontSize);
    QFETCH(qreal, ratio);
    const BandCanvas canvas{1910, 530, 1050, OverlayLayout::scaleForWidth(1920)};
    QImage image(QSize(canvas.width, canvas.height) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QRect part;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        part = paintPhrase(painter, text, TextLook{fontSize, true, Qt::black}, canvas);
    }
    const InkBox drawn = ink(image);
    QVERIFY(drawn.opaquePixels > 0);
    const QRect partInPixels(part.topLeft() * ratio, part.size() * ratio);
    QVERIFY2(partInPixels.contains(drawn.box),
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4 outside the part %5,%6 %7x%8")
                            .arg(drawn.box.x())
                            .arg(drawn.box.y())
                            .arg(drawn.box.width())
                            .arg(drawn.box.height())
                            .arg(partInPixels.x())
                            .arg(partInPixels.y())
                            .arg(partInPixels.width())
                            .arg(partInPixels.height())));
    // A strip of the band, not all of it.
    QVERIFY(part.height() < canvas.height / 2);
}

void TestOverlay::bandThatCannotBeCreatedIsReported_data() {
    QTest::addColumn<QSize>("usable");
    QTest::newRow("no room for a band: width 8 - 10") << QSize(8, 30);
    QTest::newRow("no screen") << QSize(0, 0);
}

void TestOverlay::bandThatCannotBeCreatedIsReported() {
    QFETCH(QSize, usable);
    m_os->fakeScreen.size = usable;
    start();
    // The band is made once the control window is on screen, and so is the word.
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
    QTRY_COMPARE(m_os->fakeDialogs.messages, QStringList{QStringLiteral("Can't create overlay window!")});
}

void TestOverlay::nonLatinScriptsAreDrawn_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << QString::fromUtf8("北京");
    QTest::newRow("Arabic") << QString::fromUtf8("القاهرة");
    QTest::newRow("Cyrillic") << QString::fromUtf8("Москва");
}

void TestOverlay::nonLatinScriptsAreDrawn() {
    QFETCH(QString, text);
    makeBand();
    const QImage image = drawn(text);
    const InkBox box = ink(image);
    QVERIFY2(box.opaquePixels > 100, qPrintable(QString::number(box.opaquePixels)));
    QVERIFY(qAbs(box.box.left() - (image.width() - 1 - box.box.right())) <= 12);
}

QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
