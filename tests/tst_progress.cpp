/*
 * Drives a ProgressWindow by itself and checks what its widgets hold and what its signals report.
 * Each test builds a new window with FakeDialogs, feeds it through showSummary, showOptions or
 * showKeyProblem, and finds its widgets by object name with child(). Clicks and key presses then
 * play the user; small lambdas count or collect optionsChanged and resetRequested, and the fake
 * dialogs keep what the user would have been told or asked. The object names and the exact texts
 * are therefore relied on here: changing one in the window means changing it in the tests too.
 */
#include "appfixture.h"
#include "gui/progress/progresswindow.h"
#include "core/learningoptions.h"
#include "learning/progressbook.h"
#include "platform/fake/fakeservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>

#include <cmath>

// Failed comparisons show the whole record.
char* toString(const LearningOptions& o) {
    // QTest frees the text with delete[], which is what qstrdup allocates for. The temporary byte
    // array lives until the end of the statement, so it is copied in time. Both keys go into one
    // arg() call, so a "%" in the first is not taken for the place of the second.
    return qstrdup(QStringLiteral("{grading %1, restLearned %2, knew \"%3\", missed \"%4\"}")
                       .arg(o.grading)
                       .arg(o.restLearned)
                       .arg(o.knewKey, o.missedKey)
                       .toUtf8()
                       .constData());
}

namespace {

using Boxes = std::array<qsizetype, 5>;
using Grades = QList<std::pair<qint64, qint64>>; // knew, missed, oldest first

// What the book would give: `dayCount` days up to `today`, the last ones with `grades`.
ProgressSummary summaryOf(const Boxes& boxes, const Grades& grades = {},
                          const QList<ProgressSummary::Missed>& mostMissed = {},
                          const QDate& today = QDate(2026, 3, 15), int dayCount = ProgressSummary::kDays) {
    ProgressSummary s;
    s.inBox = boxes;
    for (int i = 0; i < dayCount; ++i) {
        DayGrades day;
        // Oldest day first, `today` last. With 30 days up to 15 March 2026, i = 0 gives 29 days
        // back, 14 February, and i = 29 gives 15 March.
        day.day = today.addDays(i - dayCount + 1);
        // Lines the grades up with the end of the list. With 30 days and two grades, i = 28 is 2
        // from the end and takes grades[0], i = 29 takes grades[1]; the days before keep the
        // counts of a new DayGrades. If there are more grades than days, the oldest are left out.
        const qsizetype fromEnd = dayCount - i;
        if (fromEnd <= grades.size()) {
            day.knew = grades[grades.size() - fromEnd].first;
            day.missed = grades[grades.size() - fromEnd].second;
        }
        s.days.append(day);
    }
    s.mostMissed = mostMissed;
    return s;
}

LearningOptions optionsOf(bool grading, bool restLearned, const QString& knewKey, const QString& missedKey) {
    // Starts from the defaults, so a field added to LearningOptions would keep its default in all
    // these tests until it gets a parameter here.
    LearningOptions o;
    o.grading = grading;
    o.restLearned = restLearned;
    o.knewKey = knewKey;
    o.missedKey = missedKey;
    return o;
}

// As a QList the values can be given to QCOMPARE whole, which names the first index that differs.
QList<qreal> valuesOf(const QBarSet* set) {
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    return values;
}

// A count axis: from 0, above `largest`, every tick a whole number.
void checkCountAxis(const QValueAxis* axis, qint64 largest) {
    // A failed check returns from this helper only. A caller that goes on afterwards asks
    // QTest::currentTestFailed() first.
    QVERIFY(axis);
    QCOMPARE(axis->min(), 0.0);
    // Strictly above, so the tallest bar stops short of the top. With all counts at 0 it also
    // demands an axis that still has a length.
    QVERIFY2(
        axis->max() > double(largest),
        qPrintable(QStringLiteral("axis ends at %1, the largest bar is %2").arg(axis->max()).arg(largest)));
    // At least two ticks, or the division below would be by zero.
    QVERIFY(axis->tickCount() >= 2);
    // n ticks make n - 1 gaps: an axis up to 50 with 6 ticks has steps of 10. One up to 2 with 5
    // ticks would have steps of 0.5, and labels without decimals would then repeat or mislead.
    const double step = axis->max() / (axis->tickCount() - 1);
    QVERIFY2(step >= 1 && step == std::floor(step),
             qPrintable(QStringLiteral("ticks %1 apart up to %2").arg(step).arg(axis->max())));
    // Either a floating format without decimals or an integer one will do.
    QVERIFY2(axis->labelFormat().contains(QLatin1String(".0f")) || axis->labelFormat().contains(u'd'),
             qPrintable(axis->labelFormat()));
}

// Null when the chart has no vertical axis or its first one is of another kind; checkCountAxis
// reports that as a failure.
QValueAxis* countAxisOf(const QChartView* view) {
    const QList<QAbstractAxis*> axes = view->chart()->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

// Presses `key` ("Ctrl+Alt+J", "K", "Backspace") in a key field, as a user does.
void press(QWidget* field, const QString& key) {
    // Only the first combination of the sequence is pressed. PortableText reads names such as
    // "Ctrl" and "Del" alike in every locale.
    const QKeyCombination combination = QKeySequence::fromString(key, QKeySequence::PortableText)[0];
    // The event goes straight to the widget, so most tests need neither a visible window nor
    // focus.
    QTest::keyClick(field, combination.key(), combination.keyboardModifiers());
}

} // namespace

// These macros have to stand at global scope, which is why the unnamed namespace is closed before
// them and opened again after. Boxes is given by its alias, as the comma in std::array<qsizetype,
// 5> would split the macro's argument. Grades needs no line, since Qt already knows QList and
// std::pair of types it knows.
Q_DECLARE_METATYPE(Boxes)
Q_DECLARE_METATYPE(LearningOptions)
Q_DECLARE_METATYPE(ProgressSummary)

namespace {

// The usual starting point: grading is on, so the key fields are enabled. The rows about refused
// and duplicate keys are written for just these two keys, so a change here has to be carried over
// to them.
const LearningOptions kShown =
    optionsOf(true, false, QStringLiteral("Ctrl+Alt+K"), QStringLiteral("Ctrl+Alt+M"));

} // namespace

// The class has no members, so no test depends on another and each can be run alone.
class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void chartsHoldTheSummary_data();
    void chartsHoldTheSummary();
    void dayAxisNamesAFewDates_data();
    void dayAxisNamesAFewDates();
    void emptyStateUntilSomethingIsGraded_data();
    void emptyStateUntilSomethingIsGraded();
    void emptyStateNamesTheCurrentKeys_data();
    void emptyStateNamesTheCurrentKeys();
    void showOptionsReportsNothing();
    void userChangesReportTheWholeRecord_data();
    void userChangesReportTheWholeRecord();
    void keyWithoutCtrlAltOrMetaIsRefused_data();
    void keyWithoutCtrlAltOrMetaIsRefused();
    void escapeInAKeyFieldClosesTheWindow();
    void sameKeyForBothGradesIsRefused_data();
    void sameKeyForBothGradesIsRefused();
    void resetOnlyWhenConfirmed_data();
    void resetOnlyWhenConfirmed();
    void mostMissedAsPlainText();
    void keyProblemLine();
    void everythingFitsAndTabFollowsTheOptions();
    void preview();
};

void TestProgress::chartsHoldTheSummary_data() {
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<Grades>("grades");
    QTest::newRow("nothing graded") << Boxes{12, 0, 0, 0, 0} << Grades{};
    // No phrase at all: each count is 0, and both axes must still be proper ones.
    QTest::newRow("empty table") << Boxes{0, 0, 0, 0, 0} << Grades{};
    QTest::newRow("spread") << Boxes{3, 7, 11, 2, 40} << Grades{{5, 1}, {0, 0}, {12, 9}, {3, 0}};
    // A largest box of 123457 beside a busiest day of 3700 has each chart scale by its own data.
    QTest::newRow("large") << Boxes{0, 1, 0, 0, 123457} << Grades{{2500, 1200}, {0, 7}};
    // The largest values, 100 in a box and 10 on a day, are round numbers, where an axis rounded
    // up to the next tick would end exactly at the bar. checkCountAxis asks for more.
    QTest::newRow("exact tens") << Boxes{10, 20, 50, 100, 0} << Grades{{10, 0}, {0, 10}};
}

void TestProgress::chartsHoldTheSummary() {
    QFETCH(Boxes, boxes);
    QFETCH(Grades, grades);
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    // An earlier summary is replaced, not added to.
    w.showSummary(summaryOf({1, 2, 3, 4, 5}, {{9, 9}, {8, 8}}));
    const ProgressSummary summary = summaryOf(boxes, grades);
    w.showSummary(summary);

    auto* boxChart = child<QChartView>(&w, "boxChart");
    auto* daysChart = child<QChartView>(&w, "daysChart");
    QVERIFY(boxChart && daysChart);
    // The bar sets are looked up below the chart and not the view, by their object names.
    auto* boxSet = child<QBarSet>(boxChart->chart(), "boxSet");
    auto* knewSet = child<QBarSet>(daysChart->chart(), "knewSet");
    auto* missedSet = child<QBarSet>(daysChart->chart(), "missedSet");
    QVERIFY(boxSet && knewSet && missedSet);

    QList<qreal> expectedBoxes;
    for (qsizetype n : boxes)
        expectedBoxes.append(qreal(n));
    QCOMPARE(valuesOf(boxSet), expectedBoxes);
    QList<qreal> expectedKnew, expectedMissed;
    qint64 busiest = 0;
    for (const DayGrades& day : summary.days) {
        expectedKnew.append(qreal(day.knew));
        expectedMissed.append(qreal(day.missed));
        // Both grades of a day count together: in the "spread" row the busiest day is 12 + 9 = 21,
        // although neither set goes above 12, and the axis has to end above 21.
        busiest = std::max(busiest, day.knew + day.missed);
    }
    QCOMPARE(valuesOf(knewSet), expectedKnew);
    QCOMPARE(valuesOf(missedSet), expectedMissed);

    checkCountAxis(countAxisOf(boxChart), *std::max_element(boxes.begin(), boxes.end()));
    // Without this the second call would go on after a failure and could bury the message that
    // matters.
    if (QTest::currentTestFailed())
        return;
    checkCountAxis(countAxisOf(daysChart), busiest);
}

void TestProgress::dayAxisNamesAFewDates_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("dayCount");
    // The dates fall 0, 7, 14, 21 and 28 days back, so at bars 29, 22, 15, 8 and 1: from 15
    // February up to 15 March.
    QTest::newRow("30 days") << QDate(2026, 3, 15) << 30;
    // The labels run from 6 December to 3 January; they name no year, and the order must still be
    // by day.
    QTest::newRow("across a new year") << QDate(2027, 1, 3) << 30;
    // The day seven back would lie just before the first bar, so only today is named, at bar 6.
    QTest::newRow("a week") << QDate(2026, 2, 28) << 7;
    // The shortest axis: one bar at 0, between -0.5 and 0.5.
    QTest::newRow("one day") << QDate(2026, 2, 28) << 1;
}

// Today and every seventh day before it carry their dates, at their bars.
void TestProgress::dayAxisNamesAFewDates() {
    QFETCH(QDate, today);
    QFETCH(int, dayCount);
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    // A first summary with other dates, so that labels left behind by it would turn up in `seen`.
    w.showSummary(summaryOf({1, 0, 0, 0, 0}, {}, {}, QDate(2025, 6, 30), 30));
    w.showSummary(summaryOf({1, 0, 0, 0, 0}, {{1, 1}}, {}, today, dayCount));
    auto* axis = child<QCategoryAxis>(child<QChartView>(&w, "daysChart")->chart(), "dayAxis");
    QVERIFY(axis);
    // Bar i is centred on i and has half a unit on either side, so 30 days reach from -0.5 to
    // 29.5.
    QCOMPARE(axis->min(), -0.5);
    QCOMPARE(axis->max(), dayCount - 0.5);
    QStringList seen;
    // A category axis puts each label at the end value of its category, so that value has to be
    // the bar's index. Categories are known by their label, which must therefore be unique; day
    // and month are, within so few days.
    for (const QString& label : axis->categoriesLabels())
        seen.append(QStringLiteral("%1 at %2").arg(label).arg(axis->endValue(label)));
    QStringList expected;
    // Goes back from today, and prepend turns the result into the axis's order, oldest first. For
    // 15 March and 30 days the first round gives position 29, the next 8 March at 22.
    for (int daysBack = 0; daysBack < dayCount; daysBack += 7) {
        const QDate day = today.addDays(-daysBack);
        expected.prepend(QStringLiteral("%1 at %2")
                             .arg(QLocale().toString(day, QStringLiteral("d MMM")))
                             .arg(dayCount - 1 - daysBack));
    }
    QCOMPARE(seen, expected);
}

void TestProgress::emptyStateUntilSomethingIsGraded_data() {
    QTest::addColumn<ProgressSummary>("summary");
    QTest::addColumn<QString>("shown"); // which of the three shows in "Missed most"
    const QList<ProgressSummary::Missed> oneMissed{{QStringLiteral("cat"), QStringLiteral("gato"), 2, 0, 1}};
    QTest::newRow("nothing graded") << summaryOf({5, 0, 0, 0, 0}) << "emptyState";
    QTest::newRow("no phrases") << summaryOf({0, 0, 0, 0, 0}) << "emptyState";
    QTest::newRow("known today") << summaryOf({4, 1, 0, 0, 0}, {{1, 0}}) << "noneMissed";
    // No grade falls in the days shown, but the phrases in box 3 can only have got there by being
    // graded, so the empty state would be wrong.
    QTest::newRow("known long ago") << summaryOf({3, 0, 2, 0, 0}) << "noneMissed";
    QTest::newRow("missed today") << summaryOf({5, 0, 0, 0, 0}, {{0, 1}}, oneMissed) << "missedTable";
    // The other sign of an old grade: all phrases are in box 1 and the days are empty, and only
    // the list of missed phrases tells.
    QTest::newRow("missed long ago") << summaryOf({5, 0, 0, 0, 0}, {}, oneMissed) << "missedTable";
}

void TestProgress::emptyStateUntilSomethingIsGraded() {
    QFETCH(ProgressSummary, summary);
    QFETCH(QString, shown);
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    // From either end: a fresh book, and one with grades (as before a reset).
    const QList<ProgressSummary::Missed> before{{QStringLiteral("a"), QStringLiteral("b"), 1, 0, 1}};
    // Each row is reached from both sides, as a part that is shown correctly in a new window may
    // still fail to be hidden again when the summary changes back.
    for (const ProgressSummary& earlier :
         {summaryOf({1, 0, 0, 0, 0}), summaryOf({1, 1, 0, 0, 0}, {{1, 1}}, before)}) {
        w.showSummary(earlier);
        w.showSummary(summary);
        QStringList visible;
        for (const char* name : {"emptyState", "noneMissed", "missedTable"}) {
            QWidget* part = child(&w, name);
            QVERIFY(part);
            // The window is never shown in this test, so isVisible() would be false throughout.
            // isVisibleTo() tells whether the part would show if the window did.
            if (part->isVisibleTo(&w))
                visible.append(QLatin1String(name));
        }
        // Exactly one part: two at once or none fails as well.
        QCOMPARE(visible, QStringList{shown});
    }
}

void TestProgress::emptyStateNamesTheCurrentKeys_data() {
    QTest::addColumn<LearningOptions>("options");
    QTest::addColumn<QString>("text");
    // The wanted text is spelled out here and not taken from the window, with %1 for the knew key
    // and %2 for the missed key.
    const QString pressKeys = QStringLiteral(
        "No phrase has been graded yet. While a phrase shows, press %1 if you knew it, %2 if you missed it.");
    QTest::newRow("the usual keys") << kShown
                                    << pressKeys.arg(QStringLiteral("Ctrl+Alt+K"),
                                                     QStringLiteral("Ctrl+Alt+M"));
    QTest::newRow("keys of the user's")
        << optionsOf(true, false, QStringLiteral("Meta+F9"), QStringLiteral("Ctrl+Alt+2"))
        << pressKeys.arg(QStringLiteral("Meta+F9"), QStringLiteral("Ctrl+Alt+2"));
    // Both keys are set, yet they must not be named: with grading off they would do nothing.
    QTest::newRow("grading off")
        << optionsOf(false, false, QStringLiteral("Ctrl+Alt+K"), QStringLiteral("Ctrl+Alt+M"))
        << QStringLiteral("No phrase has been graded yet. Turn on \"Grade phrases with the keys "
                          "below\" to grade the phrases while they show.");
    // One missing key is enough for this text, although the other is set.
    QTest::newRow("a key missing") << optionsOf(true, false, QString(), QStringLiteral("Ctrl+Alt+M"))
                                   << QStringLiteral(
                                          "No phrase has been graded yet. Set the two keys below to grade "
                                          "the phrases while they show.");
}

void TestProgress::emptyStateNamesTheCurrentKeys() {
    QFETCH(LearningOptions, options);
    QFETCH(QString, text);
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    // The summary comes first and the options after it, so the text has to follow the options
    // without another summary.
    w.showSummary(summaryOf({3, 0, 0, 0, 0}));
    w.showOptions(options);
    auto* emptyState = child<QLabel>(&w, "emptyState");
    QVERIFY(emptyState);
    QCOMPARE(emptyState->text(), text);
    QCOMPARE(emptyState->textFormat(), Qt::PlainText);

    // A key the user sets shows at once.
    w.showOptions(kShown);
    press(child(&w, "missedKeyField"), QStringLiteral("Ctrl+Alt+J"));
    // Only the missed key was pressed, so the text must join the new key with the knew key from
    // before.
    QVERIFY2(emptyState->text().contains(QLatin1String("press Ctrl+Alt+K if you knew it, Ctrl+Alt+J if")),
             qPrintable(emptyState->text()));
}

void TestProgress::showOptionsReportsNothing() {
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    int reports = 0;
    // Connected before the first showOptions, so even a report during the first filling would be
    // counted.
    connect(&w, &ProgressWindow::optionsChanged, this, [&reports] { ++reports; });
    auto* grading = child<QCheckBox>(&w, "gradingBox");
    auto* rest = child<QCheckBox>(&w, "restLearnedBox");
    auto* knew = child<QKeySequenceEdit>(&w, "knewKeyField");
    auto* missed = child<QKeySequenceEdit>(&w, "missedKeyField");
    QVERIFY(grading && rest && knew && missed);

    // The first two records differ in all four fields, so filling in the second changes each
    // control. Such changes by the program must not come out as if the user had made them. The
    // first also has an empty key, which has to be accepted without a message.
    const LearningOptions shown[] = {
        optionsOf(false, true, QStringLiteral("Ctrl+Shift+F1"), QString()),
        optionsOf(true, false, QStringLiteral("Meta+K"), QStringLiteral("Alt+M")),
        LearningOptions(),
    };
    for (const LearningOptions& o : shown) {
        w.showOptions(o);
        QCOMPARE(grading->isChecked(), o.grading);
        QCOMPARE(rest->isChecked(), o.restLearned);
        QCOMPARE(knew->keySequence().toString(QKeySequence::PortableText), o.knewKey);
        QCOMPARE(missed->keySequence().toString(QKeySequence::PortableText), o.missedKey);
        // The keys are set only while grading is on.
        QCOMPARE(knew->isEnabled(), o.grading);
        QCOMPARE(missed->isEnabled(), o.grading);
    }
    // Checked after all three records: were the window to report what it is shown, whoever stores
    // the reports would be answered with its own data.
    QCOMPARE(reports, 0);
    QVERIFY(dialogs.log.isEmpty());
}

void TestProgress::userChangesReportTheWholeRecord_data() {
    QTest::addColumn<LearningOptions>("shown");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action"); // "click", a key to press, or "clear" (the field's clear button)
    QTest::addColumn<LearningOptions>("reported");
    // Differs from kShown in the second box and in both keys, so a report filled with the usual
    // values instead of the ones shown would be noticed.
    const LearningOptions mine =
        optionsOf(true, true, QStringLiteral("Ctrl+Alt+1"), QStringLiteral("Ctrl+Alt+2"));
    QTest::newRow("grading off") << mine << "gradingBox"
                                 << "click"
                                 << optionsOf(false, true, QStringLiteral("Ctrl+Alt+1"),
                                              QStringLiteral("Ctrl+Alt+2"));
    // Grading can be turned on while a key is still missing: the record is reported as it stands,
    // with no message.
    QTest::newRow("grading on") << optionsOf(false, false, QStringLiteral("Alt+F9"), QString())
                                << "gradingBox"
                                << "click" << optionsOf(true, false, QStringLiteral("Alt+F9"), QString());
    QTest::newRow("rest learned off")
        << mine << "restLearnedBox"
        << "click" << optionsOf(true, false, QStringLiteral("Ctrl+Alt+1"), QStringLiteral("Ctrl+Alt+2"));
    QTest::newRow("rest learned on") << kShown << "restLearnedBox"
                                     << "click"
                                     << optionsOf(true, true, QStringLiteral("Ctrl+Alt+K"),
                                                  QStringLiteral("Ctrl+Alt+M"));
    QTest::newRow("knew key") << mine << "knewKeyField"
                              << "Ctrl+Alt+J"
                              << optionsOf(true, true, QStringLiteral("Ctrl+Alt+J"),
                                           QStringLiteral("Ctrl+Alt+2"));
    QTest::newRow("missed key with Meta")
        << mine << "missedKeyField"
        << "Meta+F9" << optionsOf(true, true, QStringLiteral("Ctrl+Alt+1"), QStringLiteral("Meta+F9"));
    QTest::newRow("missed key with Alt")
        << kShown << "missedKeyField"
        << "Alt+Home" << optionsOf(true, false, QStringLiteral("Ctrl+Alt+K"), QStringLiteral("Alt+Home"));
    // Backspace and Delete in a key field mean "no key"; they are not recorded as keys themselves,
    // nor refused for having no modifier.
    QTest::newRow("knew key emptied by Backspace")
        << mine << "knewKeyField"
        << "Backspace" << optionsOf(true, true, QString(), QStringLiteral("Ctrl+Alt+2"));
    QTest::newRow("missed key emptied by Delete")
        << mine << "missedKeyField"
        << "Del" << optionsOf(true, true, QStringLiteral("Ctrl+Alt+1"), QString());
    QTest::newRow("knew key emptied by the clear button")
        << mine << "knewKeyField"
        << "clear" << optionsOf(true, true, QString(), QStringLiteral("Ctrl+Alt+2"));
}

void TestProgress::userChangesReportTheWholeRecord() {
    QFETCH(LearningOptions, shown);
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(LearningOptions, reported);
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    w.showOptions(shown);
    QList<LearningOptions> reports;
    connect(&w, &ProgressWindow::optionsChanged, this,
            [&reports](const LearningOptions& o) { reports.append(o); });
    // The temporary Latin-1 copy of the name lives until this call returns, which is as long as
    // the pointer is needed.
    QWidget* target = child(&w, control.toLatin1().constData());
    QVERIFY(target);
    if (action == QLatin1String("click")) {
        auto* box = qobject_cast<QAbstractButton*>(target);
        QVERIFY(box);
        // click() toggles the box and sends its signals as a user's click does, where setChecked()
        // would not send clicked().
        box->click();
    } else if (action == QLatin1String("clear")) {
        // The clear button empties the field's line edit.
        auto* line = target->findChild<QLineEdit*>();
        QVERIFY(line);
        line->clear();
    } else {
        press(target, action);
    }
    // One action, one report: a key field must not also report a state halfway through the entry.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first(), reported);
    QVERIFY2(dialogs.log.isEmpty(), qPrintable(dialogs.log.join(u'\n')));
    if (auto* field = qobject_cast<QKeySequenceEdit*>(target)) {
        // The field holds that one combination, and the entry has ended: a next key replaces it.
        const QString now = control == QLatin1String("knewKeyField") ? reported.knewKey : reported.missedKey;
        QCOMPARE(field->keySequence().toString(QKeySequence::PortableText), now);
        // A QKeySequenceEdit left to itself takes further keys into the same sequence for a short
        // while, up to four. Were the entry still open, this press could give "Ctrl+Alt+J,
        // Ctrl+Alt+F5" in the "knew key" row and not the new key alone.
        press(field, QStringLiteral("Ctrl+Alt+F5"));
        QCOMPARE(field->keySequence().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Alt+F5"));
        // The second key is a change of its own and is reported on its own.
        QCOMPARE(reports.size(), 2);
    }
}

void TestProgress::keyWithoutCtrlAltOrMetaIsRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("named"); // as the message names it
    QTest::newRow("a letter") << "knewKeyField"
                              << "K"
                              << "K";
    // Shift alone does not make a key acceptable, as Shift+K is ordinary typing; the message has
    // to name the whole combination.
    QTest::newRow("a shifted letter") << "missedKeyField"
                                      << "Shift+K"
                                      << "Shift+K";
    QTest::newRow("a function key") << "knewKeyField"
                                    << "F5"
                                    << "F5";
    QTest::newRow("space") << "missedKeyField"
                           << "Space"
                           << "Space";
    QTest::newRow("a digit") << "knewKeyField"
                             << "1"
                             << "1";
}

void TestProgress::keyWithoutCtrlAltOrMetaIsRefused() {
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, named);
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    w.showOptions(kShown);
    QList<LearningOptions> reports;
    connect(&w, &ProgressWindow::optionsChanged, this,
            [&reports](const LearningOptions& o) { reports.append(o); });
    auto* edit = child<QKeySequenceEdit>(&w, field.toLatin1().constData());
    QVERIFY(edit);
    // Taken from the field itself, so the comparison after the refusal does not depend on how the
    // key is written.
    const QKeySequence before = edit->keySequence();

    press(edit, key);
    // The list is compared whole: one press gives one message, opening with the refused key.
    QCOMPARE(dialogs.messages,
             QStringList{named + QStringLiteral(
                                     " cannot be a grading key: while phrases flash it would be taken from "
                                     "every program, so typing it would no longer work anywhere. Choose a "
                                     "combination with Ctrl, Alt or Meta, such as Ctrl+Alt+K.")});
    // The refused key is gone from the field again, and nothing was reported, so what is shown and
    // what is stored stay the same.
    QCOMPARE(edit->keySequence(), before);
    QVERIFY(reports.isEmpty());

    // The field takes a good key after the refusal.
    press(edit, QStringLiteral("Ctrl+Alt+J"));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(field == QLatin1String("knewKeyField") ? reports.first().knewKey : reports.first().missedKey,
             QStringLiteral("Ctrl+Alt+J"));
    // Still only the message of the refused key.
    QCOMPARE(dialogs.messages.size(), 1);
}

// Escape is no key to grade with: it leaves the field as it was and closes the window.
void TestProgress::escapeInAKeyFieldClosesTheWindow() {
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    w.showOptions(kShown);
    int reports = 0;
    connect(&w, &ProgressWindow::optionsChanged, this, [&reports] { ++reports; });
    // The window has to be really shown here, since the test is about its closing; the other key
    // tests do without.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* edit = child<QKeySequenceEdit>(&w, "knewKeyField");
    QVERIFY(edit);
    // Sent to the field and not to the window: the field must neither record Escape nor keep it
    // from the window.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(edit->keySequence().toString(QKeySequence::PortableText), kShown.knewKey);
    // Nor may Escape be refused with the message for keys without a modifier.
    QVERIFY2(dialogs.log.isEmpty(), qPrintable(dialogs.log.join(u'\n')));
    QCOMPARE(reports, 0);
}

void TestProgress::sameKeyForBothGradesIsRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    // The message names the grade that already has the key, not the one being changed, so the two
    // rows have different texts.
    QTest::newRow("knew as missed")
        << "knewKeyField"
        << "Ctrl+Alt+M"
        << "Ctrl+Alt+M is already the key for \"I missed it\". Give each grade a key of its own.";
    QTest::newRow("missed as knew")
        << "missedKeyField"
        << "Ctrl+Alt+K"
        << "Ctrl+Alt+K is already the key for \"I knew it\". Give each grade a key of its own.";
}

void TestProgress::sameKeyForBothGradesIsRefused() {
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, message);
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    w.showOptions(kShown);
    int reports = 0;
    connect(&w, &ProgressWindow::optionsChanged, this, [&reports] { ++reports; });
    auto* edit = child<QKeySequenceEdit>(&w, field.toLatin1().constData());
    QVERIFY(edit);
    const QKeySequence before = edit->keySequence();
    press(edit, key);
    QCOMPARE(dialogs.messages, QStringList{message});
    QCOMPARE(edit->keySequence(), before);
    QCOMPARE(reports, 0);
    // Pressing the key it already has is no change and no refusal.
    press(edit, before.toString(QKeySequence::PortableText));
    // Still the one message from the refused key. A check that compared the new key with both
    // fields, its own included, would give a second one here.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(reports, 0);
}

void TestProgress::resetOnlyWhenConfirmed_data() {
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("resets");
    QTest::newRow("OK") << QList<bool>{true} << 1;
    QTest::newRow("Cancel") << QList<bool>{false} << 0;
    // No answer is prepared for the question, and that must count as a no.
    QTest::newRow("closed unanswered") << QList<bool>{} << 0;
}

void TestProgress::resetOnlyWhenConfirmed() {
    QFETCH(QList<bool>, answers);
    QFETCH(int, resets);
    platform::FakeDialogs dialogs;
    // Set before the click, which asks the question and acts on the answer before it returns.
    dialogs.confirmAnswers = answers;
    ProgressWindow w(dialogs);
    int requests = 0;
    connect(&w, &ProgressWindow::resetRequested, this, [&requests] { ++requests; });
    auto* reset = child<QPushButton>(&w, "resetButton");
    QVERIFY(reset);
    QCOMPARE(reset->text(), QStringLiteral("Reset Progress..."));
    QTest::mouseClick(reset, Qt::LeftButton);
    // The question is asked once in each row, whatever the answer; only the signal depends on it.
    QCOMPARE(dialogs.log,
             QStringList{QStringLiteral("confirm: Reset the progress of every phrase? All phrases go back to "
                                        "box 1 and their counts are cleared. This cannot be undone.")});
    // The window's part ends with the signal, so the signal is all that is counted.
    QCOMPARE(requests, resets);
}

void TestProgress::mostMissedAsPlainText() {
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    // Texts with tags and entities, which a label left to guess would take for rich text. They
    // must reach the cells character by character.
    const QList<ProgressSummary::Missed> missed{
        {QStringLiteral("<b>x</b>"), QStringLiteral("a &amp; <i>b</i>"), 12, 3, 1},
        {QStringLiteral("<img src=\"y.png\">"), QStringLiteral("Hund"), 5, 40, 4},
        {QStringLiteral("猫"), QStringLiteral("cat"), 1, 0, 2},
    };
    // The missed phrases are shown in the order given; the rows are compared by index below.
    w.showSummary(summaryOf({3, 0, 0, 1, 0}, {{0, 4}}, missed));
    w.showKeyProblem(QStringLiteral("<b>Ctrl+Alt+K</b> is used by another program"));
    auto* table = child<QTableWidget>(&w, "missedTable");
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers.append(table->horizontalHeaderItem(c)->text());
    QCOMPARE(headers, (QStringList{"Part A", "Part B", "Times missed", "Box"}));
    for (int row = 0; row < missed.size(); ++row) {
        const QStringList cells{table->item(row, 0)->text(), table->item(row, 1)->text(),
                                table->item(row, 2)->text(), table->item(row, 3)->text()};
        // Counts are compared as plain digits, with no grouping by locale.
        QCOMPARE(cells, (QStringList{missed[row].partA, missed[row].partB,
                                     QString::number(missed[row].missed), QString::number(missed[row].box)}));
        for (int c = 0; c < 4; ++c)
            QVERIFY(!(table->item(row, c)->flags() & Qt::ItemIsEditable));
    }
    // Goes through all labels in the window, those without user text too. A QLabel guesses its
    // format by default, so a label added to the window fails here until it is set to plain text.
    for (const QLabel* label : w.findChildren<QLabel*>())
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
}

void TestProgress::keyProblemLine() {
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    auto* problem = child<QLabel>(&w, "keyProblem");
    QVERIFY(problem);
    // Hidden from the start, before anything was reported. The window is not shown, hence
    // isVisibleTo().
    QVERIFY(!problem->isVisibleTo(&w));
    const QString text = QStringLiteral("Ctrl+Alt+K is used by another program: <b>xbindkeys</b>");
    w.showKeyProblem(text);
    QVERIFY(problem->isVisibleTo(&w));
    QCOMPARE(problem->text(), text);
    QCOMPARE(problem->textFormat(), Qt::PlainText);
    // Showing an empty text is how the line is taken away again; there is no separate call for it
    // in this test.
    w.showKeyProblem(QString());
    QVERIFY(!problem->isVisibleTo(&w));
}

// What a user sees at the window's first size: every caption whole, the
// window on a small screen, and Tab going through the options in order.
void TestProgress::everythingFitsAndTabFollowsTheOptions() {
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    QCOMPARE(w.windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(w.objectName(), QStringLiteral("progressWindow"));
    const QList<ProgressSummary::Missed> missed{{QStringLiteral("cat"), QStringLiteral("gato"), 2, 0, 1}};
    // Filled with grades, a missed phrase and a key problem, so the table and the problem line
    // take up their room when the sizes are measured.
    w.showSummary(summaryOf({3, 1, 0, 0, 0}, {{1, 2}}, missed));
    w.showKeyProblem(QStringLiteral("Ctrl+Alt+K is used by another program."));
    w.show();
    // Sizes and positions are final only after the window has been laid out and put on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(w.width() <= 1024 && w.height() <= 720,
             qPrintable(QStringLiteral("%1 x %2 pixels").arg(w.width()).arg(w.height())));
    for (QWidget* c : w.findChildren<QWidget*>()) {
        // Names beginning with "qt_" are those Qt gives to inner parts of its own widgets, which
        // the window does not lay out itself.
        if (!c->isVisible() || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The widget's rectangle in the window's coordinates, as its own position is relative to
        // its parent.
        const QRect inWindow(c->mapTo(&w, QPoint(0, 0)), c->size());
        QVERIFY2(w.rect().contains(inWindow),
                 qPrintable(c->objectName() + QStringLiteral(" lies outside the window")));
        QString text;
        // The width left for a caption. A check box loses the width of its indicator; a label that
        // wraps is passed over, as its text need not fit on one line. A widget without a caption
        // keeps an empty text, which is 0 wide and fits.
        int room = c->width();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            text = b->text();
            if (qobject_cast<QCheckBox*>(c))
                room -= c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c);
        } else if (auto* l = qobject_cast<QLabel*>(c); l && !l->wordWrap()) {
            text = l->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
            text = g->title();
        }
        // An "&" marks the shortcut letter and is not drawn, so it must not be measured.
        text.remove(u'&');
        QVERIFY2(QFontMetrics(c->font()).horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("\"%1\" does not fit in %2 (%3 pixels wide)")
                                .arg(text, c->objectName())
                                .arg(c->width())));
    }

    // Tab moves the focus only within the active window, and focusWidget() gives null while no
    // window of the program is active.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    child(&w, "gradingBox")->setFocus();
    QStringList order{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
    // Five presses visit the five stops after the grading box. No options were shown to this
    // window, so the key fields have to be enabled in a new one or Tab would pass over them; they
    // must also let Tab through and not record it as a key.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    QCOMPARE(order, (QStringList{"gradingBox", "knewKeyField", "missedKeyField", "restLearnedBox",
                                 "resetButton", "missedTable"}));
}

// With GLIMMORA_PROGRESS_PREVIEW set to a file name, the window with a
// realistic summary is saved there as a picture, for a person to look at,
// and beside it ("-empty" before the suffix) the window before any grade.
void TestProgress::preview() {
    const QString file = qEnvironmentVariable("GLIMMORA_PROGRESS_PREVIEW");
    if (file.isEmpty())
        QSKIP("GLIMMORA_PROGRESS_PREVIEW names no file");
    platform::FakeDialogs dialogs;
    ProgressWindow w(dialogs);
    Grades grades;
    // Fixed arithmetic, so each run draws the same bars. Every sixth day, from i = 2, has no
    // grades; the others have 8 to 30 known and 2 to 10 missed. For i = 1 that is 8 + 7 = 15 and 2
    // + 5 = 7.
    for (int i = 0; i < ProgressSummary::kDays; ++i)
        grades.append(i % 6 == 2 ? std::pair<qint64, qint64>{0, 0}
                                 : std::pair<qint64, qint64>{8 + (i * 7) % 23, 2 + (i * 5) % 9});
    // Chosen for the eye: long words, accents, Chinese characters and a text that looks like
    // markup, with every box from 1 to 5 present.
    const QList<ProgressSummary::Missed> missed{
        {QStringLiteral("Ouagadougou"), QStringLiteral("Burkina Faso"), 14, 3, 1},
        {QStringLiteral("die Eichhörnchen"), QStringLiteral("the squirrels"), 11, 6, 1},
        {QStringLiteral("Bishkek"), QStringLiteral("Kyrgyzstan"), 9, 4, 2},
        {QStringLiteral("le parapluie"), QStringLiteral("the umbrella"), 8, 9, 1},
        {QStringLiteral("猫"), QStringLiteral("cat (Chinese, māo)"), 7, 2, 1},
        {QStringLiteral("Nay Pyi Taw"), QStringLiteral("Myanmar"), 6, 5, 3},
        {QStringLiteral("la bibliothèque municipale"), QStringLiteral("the public library of the town"), 5, 8,
         2},
        {QStringLiteral("<b>x</b>"), QStringLiteral("stays literal"), 4, 1, 1},
        {QStringLiteral("Tegucigalpa"), QStringLiteral("Honduras"), 3, 7, 4},
        {QStringLiteral("ephemeral"), QStringLiteral("lasting a very short time"), 2, 12, 5},
    };
    // Ends today, so the dates under the bars change from day to day while the bars do not.
    w.showSummary(summaryOf({86, 54, 47, 31, 22}, grades, missed, QDate::currentDate()));
    w.showOptions(kShown);
    w.showKeyProblem(QStringLiteral("Ctrl+Alt+M is used by another program: choose another key."));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The picture's format follows from the file name's suffix, so a name with a suffix Qt cannot
    // write fails here.
    QVERIFY2(w.grab().save(file), qPrintable(file));

    // The same 240 phrases as before (86 + 54 + 47 + 31 + 22), now all in box 1 and without a
    // grade.
    w.showSummary(summaryOf({240, 0, 0, 0, 0}, {}, {}, QDate::currentDate()));
    w.showKeyProblem(QString());
    // The charts lay themselves out again from posted events, as they do before a window is painted.
    QCoreApplication::processEvents();
    const QFileInfo info(file);
    // completeBaseName() goes up to the last dot, so "progress.new.png" becomes
    // "progress.new-empty.png" in the same directory.
    const QString emptyFile =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("-empty.") + info.suffix());
    QVERIFY2(w.grab().save(emptyFile), qPrintable(emptyFile));
}

// Makes a QApplication, which widgets need, before the tests run.
QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
