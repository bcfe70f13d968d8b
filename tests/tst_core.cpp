/*
 * Checks layout arithmetic, version texts, the placing of a saved window position and the table of
 * run commands by calling free functions and comparing their results. Qt Test runs the private
 * slots in turn; where a slot has a twin ending in _data, the twin first fills a table, and the
 * slot then runs once for each row, fetching its columns by name and type. The rows share no
 * state, so one can be added without touching the others. Layout and placement results are written
 * out as numbers, not computed a second time.
 */
#include "core/overlaylayout.h"
#include "core/runcommand.h"
#include "core/version.h"
#include "core/windowplacement.h"

#include <QSysInfo>
#include <QTest>

#include <limits>

using namespace OverlayLayout;

// Some slots bear the names of OverlayLayout functions. Inside the class the member hides the
// function brought in by the using directive, so those calls must be written
// OverlayLayout::bandGeometry and OverlayLayout::textLeft, while scaleForWidth or textToDraw need
// no qualifier.
class TestCore : public QObject {
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void bandGeometryOfWorkedExample();
    void bandGeometry_data();
    void bandGeometry();
    void bandFollowsTheMainScreen_data();
    void bandFollowsTheMainScreen();
    void fontSize_data();
    void fontSize();
    void textCut_data();
    void textCut();
    void textLeft_data();
    void textLeft();
    void versionTexts();
    void windowPlacement_data();
    void windowPlacement();
    void runCommandsByNameAndShortcut();
};

// The rows fit whole-number division by 340: 1280 / 340 = 3.76 gives 3, and 1920 / 340 = 5.6 gives
// 5. The rows 340 and 339 pin the edge between steps 1 and 0.
void TestCore::scale_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scale");
    QTest::newRow("1280") << 1280 << 3;
    QTest::newRow("1440") << 1440 << 4;
    QTest::newRow("1920") << 1920 << 5;
    QTest::newRow("exactly 340") << 340 << 1;
    QTest::newRow("below 340") << 339 << 0;
    QTest::newRow("zero") << 0 << 0;
}

void TestCore::scale() {
    QFETCH(int, width);
    QFETCH(int, scale);
    QCOMPARE(scaleForWidth(width), scale);
}

void TestCore::bandGeometryOfWorkedExample() {
    // A usable area of 1280 x 778: band at 10, 311, 1270 x 379; the baseline
    // 311.2 above its bottom edge, 378.8 from the top of the screen.
    const QRect band = OverlayLayout::bandGeometry(1280, 778);
    QCOMPARE(band, QRect(10, 311, 1270, 379));
    QCOMPARE(baselineAboveBottom(778), 311.2);
    // Both ways of giving the baseline must meet: 379 - 311.2 = 67.8 below the band's top, and 311
    // + 67.8 = 378.8. The sum is floating point, hence the fuzzy comparison.
    QVERIFY(qFuzzyCompare(band.top() + baselineFromTop(band.height(), 778), 378.8));
}

void TestCore::bandGeometry_data() {
    QTest::addColumn<QSize>("usable");
    QTest::addColumn<QRect>("band");
    // Fractions of 0.4 x H and H / 2 - 10 are dropped.
    QTest::newRow("1920x1050") << QSize(1920, 1050) << QRect(10, 420, 1910, 515);
    // 0.4 x 767 = 306.8 gives 306 and 383.5 - 10 = 373.5 gives 373, so rounding to the nearest
    // would fail here.
    QTest::newRow("odd height") << QSize(1024, 767) << QRect(10, 306, 1014, 373);
    QTest::newRow("tiny screen") << QSize(12, 21) << QRect(10, 8, 2, 0);
}

void TestCore::bandGeometry() {
    QFETCH(QSize, usable);
    QFETCH(QRect, band);
    QCOMPARE(OverlayLayout::bandGeometry(usable.width(), usable.height()), band);
}

// The band is laid out inside the usable area and shifted by that area's corner: -1280 + 10 =
// -1270 and 200 + 311 = 511. Under the menu bar, 0.4 x 1056 = 422.4 gives 422, and 24 + 422 = 446.
void TestCore::bandFollowsTheMainScreen_data() {
    QTest::addColumn<QRect>("usable");
    QTest::addColumn<QRect>("band");
    QTest::newRow("at the origin") << QRect(0, 0, 1280, 778) << QRect(10, 311, 1270, 379);
    QTest::newRow("right of another monitor") << QRect(1920, 0, 1280, 778) << QRect(1930, 311, 1270, 379);
    QTest::newRow("left of and below another monitor")
        << QRect(-1280, 200, 1280, 778) << QRect(-1270, 511, 1270, 379);
    QTest::newRow("below a menu bar") << QRect(0, 24, 1920, 1056) << QRect(10, 446, 1910, 518);
}

void TestCore::bandFollowsTheMainScreen() {
    QFETCH(QRect, usable);
    QFETCH(QRect, band);
    QCOMPARE(OverlayLayout::bandGeometry(usable), band);
}

void TestCore::fontSize_data() {
    // The font size box's size (none: a typed text that names no size) and
    // the screen's own step: the text size in points.
    QTest::addColumn<std::optional<FontSize>>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("points");
    // Up One and Down One move the screen's step by one, and a step is 16 points: (3 + 1) x 16 =
    // 64 and (3 - 1) x 16 = 32.
    QTest::newRow("Normal at 1280") << std::optional(FontSize::Normal) << 3 << 48;
    QTest::newRow("Up One at 1280") << std::optional(FontSize::UpOne) << 3 << 64;
    QTest::newRow("Down One at 1280") << std::optional(FontSize::DownOne) << 3 << 32;
    QTest::newRow("Up One at 1920") << std::optional(FontSize::UpOne) << 5 << 96;
    QTest::newRow("no size at 1280") << std::optional<FontSize>() << 3 << 0;
    QTest::newRow("no size at 1920") << std::optional<FontSize>() << 5 << 0;
    QTest::newRow("Normal at scale 0") << std::optional(FontSize::Normal) << 0 << 0;
    // The step is not held at 0: (0 - 1) x 16 = -16, so callers can get a negative size.
    QTest::newRow("Down One at scale 0") << std::optional(FontSize::DownOne) << 0 << -16;
}

void TestCore::fontSize() {
    QFETCH(std::optional<FontSize>, size);
    QFETCH(int, scale);
    QFETCH(int, points);
    QCOMPARE(pointSize(fontStep(size, scale)), points);
}

void TestCore::textCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("drawn");
    const QString sixty = QString(50, QLatin1Char('a')) + QString(10, QLatin1Char('b'));
    QTest::newRow("60 characters") << sixty << QString(50, QLatin1Char('a'));
    QTest::newRow("exactly 50") << QString(50, QLatin1Char('x')) << QString(50, QLatin1Char('x'));
    QTest::newRow("short") << "Paris"
                           << "Paris";
    QTest::newRow("empty") << ""
                           << "";
    // A character outside the BMP straddling the cut is dropped whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // The limit counts UTF-16 units. 49 letters and the pair make 51, and a cut at 50 would keep
    // half the pair, so 49 units remain.
    QTest::newRow("surrogate pair at the cut")
        << QString(49, QLatin1Char('c')) + emoji + QStringLiteral("tail") << QString(49, QLatin1Char('c'));
    QTest::newRow("surrogate pair before the cut")
        << QString(48, QLatin1Char('c')) + emoji + QStringLiteral("tail")
        << QString(48, QLatin1Char('c')) + emoji;
}

void TestCore::textCut() {
    QFETCH(QString, text);
    QFETCH(QString, drawn);
    QCOMPARE(textToDraw(text), drawn);
}

void TestCore::textLeft_data() {
    QTest::addColumn<int>("bandWidth");
    QTest::addColumn<double>("textWidth");
    QTest::addColumn<int>("left");
    // Half the spare width: (1270 - 270) / 2 = 500. With 271 it is 499.5, which gives 499.
    QTest::newRow("centred") << 1270 << 270.0 << 500;
    QTest::newRow("centred, fraction dropped") << 1270 << 271.0 << 499;
    QTest::newRow("exactly fits") << 1270 << 1270.0 << 0;
    // Half a pixel too much already counts as too wide; the text then starts at a fixed 10, not at
    // the negative offset centring would give.
    QTest::newRow("too wide") << 1270 << 1270.5 << 10;
}

void TestCore::textLeft() {
    QFETCH(int, bandWidth);
    QFETCH(double, textWidth);
    QFETCH(int, left);
    QCOMPARE(OverlayLayout::textLeft(bandWidth, textWidth), left);
}

void TestCore::versionTexts() {
    const AppVersion& v = appVersion();
    const QString numbers =
        QStringLiteral("%1.%2.%3").arg(v.majorNumber).arg(v.minorNumber).arg(v.patchNumber);
    QCOMPARE(v.shortText, numbers);
    QVERIFY2(v.longText.startsWith(numbers + QLatin1Char(' ')), qPrintable(v.longText));
    // This holds only while neither the OS nor the CPU part contains a space.
    QCOMPARE(v.longText.split(QLatin1Char(' ')).size(), 3); // version, OS, CPU
}

void TestCore::windowPlacement_data() {
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("placed");

    // A 331 x 64 content area. The main screen has a 24-pixel menu bar at its
    // top; a second one lies to its left, 200 pixels lower. No frame yet: the
    // typical one, 30 pixels of title bar and 4 of border, 339 x 98 in all.
    const QRect main(0, 24, 1920, 1056);
    const QList<QRect> both{main, QRect(-1280, 200, 1280, 1024)};
    const QMargins none;
    const QMargins real(1, 22, 1, 1);
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();

    QTest::newRow("on the main screen") << QPoint(200, 300) << none << both << main << QPoint(200, 300);
    QTest::newRow("on the other screen") << QPoint(-1000, 500) << none << both << main << QPoint(-1000, 500);
    QTest::newRow("across both screens") << QPoint(-150, 400) << none << both << main << QPoint(-150, 400);
    // The last place on the main screen where the whole frame fits: 1920 - 4 - 331 = 1585 and 24 +
    // 1056 - 4 - 64 = 1012.
    QTest::newRow("far below right") << QPoint(99999999, 99999999) << none << both << main
                                     << QPoint(1585, 1012);
    QTest::newRow("far above left") << QPoint(-5000, -5000) << none << both << main << QPoint(4, 54);
    // Adding a margin or a size to these values in int would overflow. The results must equal
    // those of the ordinary far corners.
    QTest::newRow("int range, right top") << QPoint(big, small) << none << both << main << QPoint(1585, 54);
    QTest::newRow("int range, left bottom") << QPoint(small, big) << none << both << main << QPoint(4, 1012);
    QTest::newRow("0,0: title bar above the screen") << QPoint(0, 0) << none << both << main << QPoint(4, 54);
    // Only the axis that is off the screen changes: x comes in to 1585, y stays 400.
    QTest::newRow("on a monitor since unplugged")
        << QPoint(2500, 400) << none << both << main << QPoint(1585, 400);
    // At least half the title bar's height must be on a screen...
    QTest::newRow("14 of 30 title bar rows on screen")
        << QPoint(200, 38) << none << both << main << QPoint(200, 54);
    // The title bar covers rows 9 to 38, of which 24 to 38 are on the screen: 15. At y 38 only 14
    // are, and the window moves.
    QTest::newRow("15 of 30 title bar rows on screen")
        << QPoint(200, 39) << none << both << main << QPoint(200, 39);
    // ...and at least 100 pixels of its width.
    QTest::newRow("99 title bar columns on screen")
        << QPoint(1825, 300) << none << both << main << QPoint(1585, 300);
    // The frame starts at 1824 - 4 = 1820, which leaves 1920 - 1820 = 100 columns.
    QTest::newRow("100 title bar columns on screen")
        << QPoint(1824, 300) << none << both << main << QPoint(1824, 300);
    // A frame that exists counts as it is.
    QTest::newRow("11 of 22 real title bar rows")
        << QPoint(200, 35) << real << both << main << QPoint(200, 35);
    QTest::newRow("11 of 30 typical rows") << QPoint(200, 35) << none << both << main << QPoint(200, 54);
    QTest::newRow("real frame brought on") << QPoint(-5000, -5000) << real << both << main << QPoint(1, 46);
    // A screen smaller than the window: its top-left corner shows.
    const QRect tiny(0, 0, 300, 80);
    QTest::newRow("tiny screen, far above left")
        << QPoint(-5000, -5000) << none << QList<QRect>{tiny} << tiny << QPoint(4, 30);
    // Fitting the far edges would give 300 - 4 - 331 = -35 and 80 - 4 - 64 = 12; the near edges
    // win, with 4 and 30.
    QTest::newRow("tiny screen, far below right")
        << QPoint(5000, 5000) << none << QList<QRect>{tiny} << tiny << QPoint(4, 30);
    QTest::newRow("no screen: nowhere better")
        << QPoint(99999999, 99999999) << none << QList<QRect>{} << QRect() << QPoint(99999999, 99999999);
}

// A frame with no top margin stands for a window that has none yet, so reachability is then judged
// with the typical frame. The row without screens skips that check, since nothing can be reached
// there.
void TestCore::windowPlacement() {
    QFETCH(QPoint, saved);
    QFETCH(QMargins, frame);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, main);
    QFETCH(QPoint, placed);
    const QSize content(331, 64);
    QCOMPARE(WindowPlacement::contentPosition(saved, content, frame, screens, main), placed);
    // Wherever it lands, its title bar can be reached there.
    if (!main.isEmpty())
        QVERIFY(WindowPlacement::titleBarReachable(
            placed, content, frame.top() > 0 ? frame : WindowPlacement::kTypicalFrame, screens));
}

void TestCore::runCommandsByNameAndShortcut() {
    // Each command found again by its command-line name, and, where it has
    // one, by its shortcut id; no two share either.
    QStringList names;
    QStringList ids;
    for (const RunCommandInfo& info : runCommands()) {
        QCOMPARE(infoOf(info.command).name, info.name);
        QCOMPARE(runCommandNamed(QString::fromLatin1(info.name)), std::optional(info.command));
        QVERIFY2(!helpOf(info.command).isEmpty(), info.name);
        names << QLatin1String(info.name);
        if (info.shortcutId) {
            QCOMPARE(runCommandOfShortcut(QString::fromLatin1(info.shortcutId)), std::optional(info.command));
            QVERIFY(!shortcutDescriptionOf(info.command).isEmpty());
            ids << QLatin1String(info.shortcutId);
        }
    }
    // A command added to the table has to raise this count. removeDuplicates returns how many
    // entries it dropped, so 0 means no repeats.
    QCOMPARE(names.size(), 9);
    QCOMPARE(names.removeDuplicates(), 0);
    QCOMPARE(ids.removeDuplicates(), 0);
    // The desktop keeps the user's key for pausing under "pause": it pauses or continues.
    QCOMPARE(runCommandOfShortcut(u"pause"), std::optional(RunCommand::Toggle));
    QCOMPARE(runCommandNamed(u"pause"), std::optional(RunCommand::Pause));
    // Names match to the letter: a capital, leading dashes or an underscore are refused.
    for (const QString& unknown : {QString(), QStringLiteral("Start"), QStringLiteral("--start"),
                                   QStringLiteral("show_table")})
        QCOMPARE(runCommandNamed(unknown), std::optional<RunCommand>());
    QCOMPARE(runCommandOfShortcut(u"start"), std::optional<RunCommand>());
}

QTEST_APPLESS_MAIN(TestCore)
#include "tst_core.moc"
