/*
 * Builds a window of two bar charts, a table of missed phrases and a box of options, and keeps
 * them in step with the data it is handed. The constructor creates the widgets, connects their
 * signals, then fills everything from default options and a default summary. Later data comes in
 * through showSummary and showOptions, neither of which emits a signal. User edits go the other
 * way: they change m_options first, then the whole record leaves through optionsChanged.
 * showEmptyState joins the two paths, choosing from m_options, m_graded and m_missed what the
 * group of missed phrases shows.
 */
#include "gui/progress/progresswindow.h"
#include "gui/common/defaultbuttons.h"

#include "gui/progress/keyfield.h"
#include "platform/dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

const QColor kBoxColor(0x3b, 0x78, 0xc4);
const QColor kKnewColor(0x3f, 0x9c, 0x4a);
const QColor kMissedColor(0xd9, 0x4f, 0x3d);

QLabel* makeText(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QChartView* makeChartView(QWidget* parent, const char* name, QChart* chart, const QString& title) {
    chart->setTitle(title);
    QFont titleFont = parent->font();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The chart's white panel fills its view, lined up with the boxes below.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setFrameShape(QFrame::NoFrame);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFocusPolicy(Qt::NoFocus);
    view->setMinimumSize(300, 260);
    return view;
}

QValueAxis* makeCountAxis(QWidget* parent) {
    auto* axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setLabelsFont(parent->font());
    axis->setMinorTickCount(0);
    return axis;
}

// A count axis from 0 in at most five whole steps of 1, 2 or 5 times a power
// of ten, with room above `largest` for the label over the highest bar.
void showCountRange(QValueAxis* axis, qint64 largest) {
    largest = std::max<qint64>(largest, 0);
    // The room above the bar is an eighth of its height but at least 1, so a chart without counts
    // still gets a range of 0 to 1 instead of an empty one.
    const qint64 needed = largest + std::max<qint64>(1, largest / 8);
    qint64 step = 1;
    // Tries steps of 1, 2, 5, 10, 20, 50 and so on until five of them cover `needed`; adding step
    // - 1 before dividing rounds up. For a largest count of 40, needed is 45: step 5 would take 9
    // steps, step 10 takes 5, so the axis runs from 0 to 50. The inner break leaves `step` at the
    // value that fits, and the outer test then ends the search.
    for (qint64 unit = 1; (needed + step - 1) / step > 5; unit *= 10) {
        for (qint64 factor : {1, 2, 5}) {
            step = factor * unit;
            if ((needed + step - 1) / step <= 5)
                break;
        }
    }
    // `needed` is at least 1, so there is at least one step. The ticks include the one at 0, hence
    // one more than the steps.
    const qint64 steps = (needed + step - 1) / step;
    axis->setRange(0, double(steps * step));
    axis->setTickCount(int(steps) + 1);
}

QTableWidgetItem* makeCell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// LearningOptions holds keys as portable text, so a stored key must be read in that format and not
// in the native one, which varies with the platform.
QKeySequence keyOf(const QString& portable) {
    return QKeySequence::fromString(portable, QKeySequence::PortableText);
}

QString nativeText(const QString& portable) {
    return keyOf(portable).toString(QKeySequence::NativeText);
}

} // namespace

// `dialogs` is kept by reference and must outlive the window. The child widgets must all exist
// before showOptions and showSummary run at the end, since these write to them without a null
// check.
ProgressWindow::ProgressWindow(platform::Dialogs& dialogs)
    : QWidget(nullptr, Qt::Window), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(tr("Progress"));

    // Phrases in each box.
    auto* boxChart = new QChart;
    m_boxSet = new QBarSet(tr("Phrases"));
    m_boxSet->setObjectName(QStringLiteral("boxSet"));
    m_boxSet->setColor(kBoxColor);
    m_boxSet->setBorderColor(kBoxColor);
    m_boxSet->setLabelColor(palette().color(QPalette::WindowText));
    m_boxSet->setLabelFont(font());
    auto* boxSeries = new QBarSeries;
    boxSeries->setObjectName(QStringLiteral("boxSeries"));
    boxSeries->append(m_boxSet);
    boxSeries->setLabelsVisible(true);
    boxSeries->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    boxSeries->setLabelsPrecision(15);
    boxChart->addSeries(boxSeries);
    auto* boxes = new QBarCategoryAxis;
    // Categories stand at 0 to 4 in the order added, so the first value of inBox is drawn over
    // "Box 1".
    for (int box = 1; box <= 5; ++box)
        boxes->append(tr("Box %1").arg(box));
    boxes->setLabelsFont(font());
    boxes->setGridLineVisible(false);
    boxChart->addAxis(boxes, Qt::AlignBottom);
    // An axis can be attached only after both it and the series have been added to the chart.
    boxSeries->attachAxis(boxes);
    m_boxCount = makeCountAxis(this);
    boxChart->addAxis(m_boxCount, Qt::AlignLeft);
    boxSeries->attachAxis(m_boxCount);
    boxChart->legend()->setVisible(false);
    m_boxChart = makeChartView(this, "boxChart", boxChart, tr("Phrases in each box"));

    // Grades in the last 30 days.
    auto* daysChart = new QChart;
    m_knewSet = new QBarSet(tr("Knew"));
    m_knewSet->setObjectName(QStringLiteral("knewSet"));
    m_missedSet = new QBarSet(tr("Missed"));
    m_missedSet->setObjectName(QStringLiteral("missedSet"));
    for (auto [set, color] : {std::pair{m_knewSet, kKnewColor}, std::pair{m_missedSet, kMissedColor}}) {
        set->setColor(color);
        set->setBorderColor(color);
    }
    auto* daysSeries = new QStackedBarSeries;
    daysSeries->setObjectName(QStringLiteral("daysSeries"));
    daysSeries->append(m_knewSet);
    daysSeries->append(m_missedSet);
    daysSeries->setBarWidth(0.7);
    daysChart->addSeries(daysSeries);
    // Bar i stands at i; a few of them are labelled with their dates.
    m_dayAxis = new QCategoryAxis;
    m_dayAxis->setObjectName(QStringLiteral("dayAxis"));
    m_dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_dayAxis->setLabelsFont(font());
    m_dayAxis->setGridLineVisible(false);
    daysChart->addAxis(m_dayAxis, Qt::AlignBottom);
    daysSeries->attachAxis(m_dayAxis);
    m_dayCount = makeCountAxis(this);
    daysChart->addAxis(m_dayCount, Qt::AlignLeft);
    daysSeries->attachAxis(m_dayCount);
    daysChart->legend()->setAlignment(Qt::AlignBottom);
    daysChart->legend()->setFont(font());
    // makeChartView sets equal margins, so the wider right one must be set after this call or it
    // would be lost.
    m_daysChart = makeChartView(this, "daysChart", daysChart, tr("Grades in the last 30 days"));
    // Room for today's date, which stands under the last bar.
    daysChart->setMargins(QMargins(4, 4, 24, 4));

    // Missed most.
    auto* missedGroup = new QGroupBox(tr("Missed most"), this);
    missedGroup->setObjectName(QStringLiteral("missedGroup"));
    m_emptyState = makeText(missedGroup, "emptyState", QString());
    m_emptyState->setWordWrap(true);
    m_emptyState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_noneMissed = makeText(missedGroup, "noneMissed", tr("No phrase has been missed yet."));
    m_noneMissed->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_missedTable = new QTableWidget(0, 4, missedGroup);
    m_missedTable->setObjectName(QStringLiteral("missedTable"));
    m_missedTable->setHorizontalHeaderLabels({tr("Part A"), tr("Part B"), tr("Times missed"), tr("Box")});
    m_missedTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_missedTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_missedTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_missedTable->setWordWrap(false);
    m_missedTable->setTextElideMode(Qt::ElideRight);
    m_missedTable->verticalHeader()->setVisible(false);
    m_missedTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_missedTable->setTabKeyNavigation(false);
    QHeaderView* header = m_missedTable->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setHighlightSections(false);
    auto* missedLayout = new QVBoxLayout(missedGroup);
    missedLayout->addWidget(m_emptyState);
    missedLayout->addWidget(m_noneMissed);
    missedLayout->addWidget(m_missedTable, 1);

    // Options.
    auto* optionsGroup = new QGroupBox(tr("Options"), this);
    optionsGroup->setObjectName(QStringLiteral("optionsGroup"));
    m_grading = new QCheckBox(tr("Grade phrases with the keys below"), optionsGroup);
    m_grading->setObjectName(QStringLiteral("gradingBox"));
    m_restLearned = new QCheckBox(tr("Rest learned phrases (box 5)"), optionsGroup);
    m_restLearned->setObjectName(QStringLiteral("restLearnedBox"));
    m_knewKey = new KeyField(optionsGroup);
    m_knewKey->setObjectName(QStringLiteral("knewKeyField"));
    m_missedKey = new KeyField(optionsGroup);
    m_missedKey->setObjectName(QStringLiteral("missedKeyField"));
    const QString keyHint = tr("Click here, then press the new key combination, such as Ctrl+Alt+K. "
                               "Backspace empties the field.");
    for (KeyField* field : {m_knewKey, m_missedKey}) {
        field->setToolTip(keyHint);
        field->setMinimumWidth(160);
    }
    QLabel* knewCaption = makeText(optionsGroup, "knewKeyCaption", tr("I knew it:"));
    knewCaption->setBuddy(m_knewKey);
    QLabel* missedCaption = makeText(optionsGroup, "missedKeyCaption", tr("I missed it:"));
    missedCaption->setBuddy(m_missedKey);
    m_keyProblem = makeText(optionsGroup, "keyProblem", QString());
    m_keyProblem->setWordWrap(true);
    QPalette warning = m_keyProblem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xa8, 0x1c, 0x10));
    m_keyProblem->setPalette(warning);
    m_keyProblem->hide();
    m_reset = new QPushButton(tr("Reset Progress..."), optionsGroup);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    m_reset->setAutoDefault(false);

    auto* keys = new QGridLayout;
    keys->setContentsMargins(20, 0, 0, 0); // under the check box they belong to
    keys->addWidget(knewCaption, 0, 0);
    keys->addWidget(m_knewKey, 0, 1);
    keys->addWidget(missedCaption, 1, 0);
    keys->addWidget(m_missedKey, 1, 1);
    keys->addWidget(m_keyProblem, 2, 0, 1, 2);
    keys->setColumnStretch(1, 1);
    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(m_reset);
    resetRow->addStretch(1);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    optionsLayout->addWidget(m_grading);
    optionsLayout->addLayout(keys);
    optionsLayout->addWidget(m_restLearned);
    optionsLayout->addStretch(1);
    optionsLayout->addLayout(resetRow);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_boxChart, 0, 0);
    grid->addWidget(m_daysChart, 0, 1);
    grid->addWidget(optionsGroup, 1, 0);
    grid->addWidget(missedGroup, 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);

    // Tab would otherwise follow the order of creation, reaching the table first and the rest box
    // before the key fields.
    setTabOrder(m_grading, m_knewKey);
    setTabOrder(m_knewKey, m_missedKey);
    setTabOrder(m_missedKey, m_restLearned);
    setTabOrder(m_restLearned, m_reset);
    setTabOrder(m_reset, m_missedTable);

    connect(m_grading, &QCheckBox::toggled, this, [this](bool on) {
        m_options.grading = on;
        showKeys();
        showEmptyState();
        emit optionsChanged(m_options);
    });
    connect(m_restLearned, &QCheckBox::toggled, this, [this](bool on) {
        m_options.restLearned = on;
        emit optionsChanged(m_options);
    });
    connect(m_knewKey, &KeyField::keyChosen, this,
            [this](const QKeySequence& key) { keyChosen(&LearningOptions::knewKey, key); });
    connect(m_missedKey, &KeyField::keyChosen, this,
            [this](const QKeySequence& key) { keyChosen(&LearningOptions::missedKey, key); });
    connect(m_reset, &QPushButton::clicked, this, &ProgressWindow::confirmReset);

    showOptions(m_options);
    showSummary(ProgressSummary());
    m_grading->setFocus();
    resize(sizeHint().expandedTo(QSize(900, 660)));
}

// Can be called again at any time: old bars, date labels and rows are replaced, then m_graded and
// m_missed are worked out anew. showEmptyState must come last because it reads both.
void ProgressWindow::showSummary(const ProgressSummary& summary) {
    // append adds behind the values already there, so without this a second call would draw the
    // new bars after the old ones.
    m_boxSet->remove(0, m_boxSet->count());
    qint64 fullest = 0;
    for (qsizetype count : summary.inBox) {
        m_boxSet->append(double(count));
        fullest = std::max<qint64>(fullest, count);
    }
    showCountRange(m_boxCount, fullest);

    m_knewSet->remove(0, m_knewSet->count());
    m_missedSet->remove(0, m_missedSet->count());
    qint64 busiest = 0;
    bool gradedLately = false;
    for (const DayGrades& day : summary.days) {
        m_knewSet->append(double(day.knew));
        m_missedSet->append(double(day.missed));
        // The two parts of a bar are stacked, so the axis has to fit their sum: 12 known and 5
        // missed need room for 17, which showCountRange turns into an axis up to 20.
        busiest = std::max(busiest, day.knew + day.missed);
        gradedLately = gradedLately || day.knew > 0 || day.missed > 0;
    }
    showCountRange(m_dayCount, busiest);
    // categoriesLabels returns a copy, so removing inside the loop does not disturb it. The old
    // labels have to go first because the axis refuses a label it already has and a value that is
    // not above the last one.
    for (const QString& label : m_dayAxis->categoriesLabels())
        m_dayAxis->remove(label);
    const qsizetype dayCount = summary.days.size();
    m_dayAxis->setStartValue(-0.5);
    // Today and every seventh day before it.
    const QLocale locale;
    // Starting at the remainder makes the last label fall on the last day: 30 days give 29 % 7 =
    // 1, so labels stand at 1, 8, 15, 22 and 29. Without days, -1 % 7 is -1 and the loop does not
    // run.
    for (qsizetype i = (dayCount - 1) % 7; i >= 0 && i < dayCount; i += 7)
        m_dayAxis->append(locale.toString(summary.days[i].day, QStringLiteral("d MMM")), double(i));
    // With 30 days the axis ends at 29.5. Counting at least one day keeps the range from
    // collapsing to nothing when the list is empty.
    m_dayAxis->setRange(-0.5, double(std::max<qsizetype>(dayCount, 1)) - 0.5);

    // Rows beyond the new count are deleted with their items, and setItem deletes the item it
    // replaces. Sorting has to stay off here: with it on, a row could move between two setItem
    // calls.
    m_missedTable->setRowCount(int(summary.mostMissed.size()));
    int row = 0;
    for (const ProgressSummary::Missed& phrase : summary.mostMissed) {
        m_missedTable->setItem(row, 0, makeCell(phrase.partA, Qt::AlignLeft));
        m_missedTable->setItem(row, 1, makeCell(phrase.partB, Qt::AlignLeft));
        m_missedTable->setItem(row, 2, makeCell(locale.toString(phrase.missed), Qt::AlignRight));
        m_missedTable->setItem(row, 3, makeCell(locale.toString(phrase.box), Qt::AlignHCenter));
        ++row;
    }

    // A phrase leaves box 1 only when it was known; a missed one is in the list.
    qsizetype beyondFirstBox = 0;
    // Index 0 is box 1, so the sum starts at index 1. It catches grades older than the days shown:
    // two phrases in box 3 count as graded even if no day in the list has a grade.
    for (size_t box = 1; box < summary.inBox.size(); ++box)
        beyondFirstBox += summary.inBox[box];
    m_missed = !summary.mostMissed.isEmpty();
    m_graded = gradedLately || m_missed || beyondFirstBox > 0;
    showEmptyState();
}

// m_options is replaced first, since showKeys and showEmptyState read it. They are called by hand
// because the blocked check boxes do not run their handlers.
void ProgressWindow::showOptions(const LearningOptions& options) {
    m_options = options;
    {
        // Without the blockers, setChecked would run the handlers and send the options back
        // through optionsChanged. They end with this block.
        const QSignalBlocker blockGrading(m_grading);
        const QSignalBlocker blockRest(m_restLearned);
        m_grading->setChecked(options.grading);
        m_restLearned->setChecked(options.restLearned);
    }
    m_knewKey->showKey(keyOf(options.knewKey));
    m_missedKey->showKey(keyOf(options.missedKey));
    showKeys();
    showEmptyState();
}

void ProgressWindow::showKeyProblem(const QString& text) {
    m_keyProblem->setText(text);
    m_keyProblem->setVisible(!text.isEmpty());
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    if (!closeOnCancel(this, event))
        QWidget::keyPressEvent(event);
}

// Takes a new key from either field: stores and reports it if gradingKeyFault finds nothing wrong,
// otherwise says why and puts the old key back. Keys are compared and stored as portable text and
// shown to the user as native text.
void ProgressWindow::keyChosen(QString LearningOptions::*field, const QKeySequence& key) {
    const bool knew = field == &LearningOptions::knewKey;
    KeyField* edit = knew ? m_knewKey : m_missedKey;
    const QString previous = m_options.*field;
    const QString chosen = key.toString(QKeySequence::PortableText);
    if (chosen == previous)
        return;
    const QString shown = key.toString(QKeySequence::NativeText);
    QString refusal;
    const QString otherKey = knew ? m_options.missedKey : m_options.knewKey;
    switch (gradingKeyFault(key, QKeySequence::fromString(otherKey, QKeySequence::PortableText))) {
    case GradingKeyFault::None:
        break;
    case GradingKeyFault::NoCommandModifier:
        refusal =
            tr("%1 cannot be a grading key: while phrases flash it would be taken from every program, "
               "so typing it would no longer work anywhere. Choose a combination with Ctrl, Alt or Meta, "
               "such as Ctrl+Alt+K.")
                .arg(shown);
        break;
    case GradingKeyFault::SameAsOther:
        refusal = tr("%1 is already the key for \"%2\". Give each grade a key of its own.")
                      .arg(shown, knew ? tr("I missed it") : tr("I knew it"));
        break;
    }
    if (!refusal.isEmpty()) {
        m_dialogs.message(this, refusal);
        // m_options was not touched, so `previous` is still in force. showKey does not report, so
        // this does not bring control back here.
        edit->showKey(keyOf(previous));
        return;
    }
    m_options.*field = chosen;
    showEmptyState();
    emit optionsChanged(m_options);
}

// Changes nothing in the window itself: the old charts and rows stay until showSummary is called
// with new data.
void ProgressWindow::confirmReset() {
    if (m_dialogs.confirm(this,
                          tr("Reset the progress of every phrase? All phrases go back to box 1 and their "
                             "counts are cleared. This cannot be undone.")))
        emit resetRequested();
}

void ProgressWindow::showKeys() {
    m_knewKey->setEnabled(m_options.grading);
    m_missedKey->setEnabled(m_options.grading);
}

// Sets the hint even while it is hidden, then chooses what the group shows. Must run after a
// change to the grading option, either key, m_graded or m_missed. Grading off is tested first
// because the key fields are disabled then, so asking for keys would not help.
void ProgressWindow::showEmptyState() {
    if (!m_options.grading) {
        m_emptyState->setText(
            tr("No phrase has been graded yet. Turn on \"Grade phrases with the keys below\" "
               "to grade the phrases while they show."));
    } else if (m_options.knewKey.isEmpty() || m_options.missedKey.isEmpty()) {
        m_emptyState->setText(tr(
            "No phrase has been graded yet. Set the two keys below to grade the phrases while they show."));
    } else {
        m_emptyState->setText(
            tr("No phrase has been graded yet. While a phrase shows, press %1 if you knew it, "
               "%2 if you missed it.")
                .arg(nativeText(m_options.knewKey), nativeText(m_options.missedKey)));
    }
    // Exactly one of the three is set visible: the hint if nothing was graded, the short note if
    // nothing was missed, otherwise the table. This holds because showSummary never sets m_missed
    // without m_graded.
    m_emptyState->setVisible(!m_graded);
    m_noneMissed->setVisible(m_graded && !m_missed);
    m_missedTable->setVisible(m_missed);
}
