/*
 * Lays out the setup controls at fixed positions, fills them from the settings it is given and
 * reports the user's changes. The constructor sets the values before it connects the controls, so
 * the first filling reports nothing. After that the handlers write to m_settings and call report,
 * which emits settingsChanged and, where the look of the text is concerned, lookChanged. The three
 * times also go through withPeriodRule, which can move the period slider in turn. A close is
 * turned into the done signal unless m_closable is set.
 */
#include "gui/setup/setupwindow.h"

#include "core/addresses.h"
#include "gui/common/controls.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>

namespace {

// The font size box's items, in order.
struct FontSizeItem {
    FontSize size;
    const char* text;
};
// The context named here must stay that of the window's own tr(), with which the constructor
// translates these texts.
constexpr FontSizeItem kFontSizeItems[] = {
    {FontSize::Normal, QT_TRANSLATE_NOOP("SetupWindow", "Normal")},
    {FontSize::UpOne, QT_TRANSLATE_NOOP("SetupWindow", "Up One")},
    {FontSize::DownOne, QT_TRANSLATE_NOOP("SetupWindow", "Down One")},
};

// A label showing a slider's time, in bold Arial, or the usual font where
// there is no Arial.
QLabel* makeValueLabel(QWidget* parent, const char* name, const QRect& geometry) {
    QLabel* l = makeLabel(parent, name, QString(), geometry, Qt::AlignHCenter, true);
    useArial(l);
    return l;
}

QLabel* makeTick(QWidget* parent, const char* name, const char* text, const QRect& geometry) {
    return makeLabel(parent, name, QLatin1String(text), geometry, Qt::AlignHCenter, false);
}

QSlider* makeSlider(QWidget* parent, const char* name, const QRect& geometry, int minimum, int maximum,
                    int pageStep) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(geometry);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    s->setPageStep(pageStep);
    // The value changes during a drag, so the time labels follow the handle and the settings are
    // reported as it moves.
    s->setTracking(true);
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

} // namespace

// Rounds to the nearest whole second: 1499 gives "1 sec", 1500 gives "2 sec". The setting keeps
// its milliseconds, so a label may stay the same while the slider moves.
QString secondsLabel(int milliseconds) {
    return QString::number(qRound(milliseconds / 1000.0)) + QStringLiteral(" sec");
}

// `desktop` is captured by reference for the order button, so it must outlive the window. The
// window flags leave a title bar without the usual buttons.
SetupWindow::SetupWindow(const Settings& settings, platform::Desktop& desktop, platform::Dialogs& dialogs)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dialogs(dialogs),
      m_settings(settings) {
    setObjectName(QStringLiteral("setupWindow"));
    setWindowTitle(tr("Glimmora Setup"));
    setFixedSize(kWidth, kHeight);

    makeLabel(this, "partATitle", tr("Part A On-Screen Time"), {23, 20, 179, 20}, Qt::AlignHCenter, true);
    m_partALabel = makeValueLabel(this, "partALabel", {217, 20, 60, 20});
    makeTick(this, "partATick1", "1 sec", {14, 40, 40, 20});
    makeTick(this, "partATick5", "5 sec", {135, 40, 40, 20});
    makeTick(this, "partATick10", "10 sec", {285, 40, 40, 20});
    m_partA = makeSlider(this, "partASlider", {24, 63, 291, 16}, kShortestOnScreen, kLongestOnScreen, 1);
    QPushButton* order = makeButton(this, "orderButton", tr("Support Tarnwell"), {19, 94, 130, 20});
    m_periodLabel = makeValueLabel(this, "periodLabel", {203, 94, 80, 20});
    makeLabel(this, "periodTitle", tr("Period Between Part A Displays"), {17, 129, 296, 20}, Qt::AlignHCenter,
              true);
    makeTick(this, "periodTick5", "5 sec", {6, 149, 50, 20});
    makeTick(this, "periodTick10", "10 sec", {60, 149, 50, 20});
    makeTick(this, "periodTick20", "20 sec", {168, 149, 50, 20});
    makeTick(this, "periodTick30", "30 sec", {275, 149, 50, 20});
    m_period = makeSlider(this, "periodSlider", {21, 171, 291, 16}, kShortestPeriod, kLongestPeriod, 20);
    makeSeparator(this, "timesSeparator", {22, 198, 291, 7});
    makeLabel(this, "partBTitle", tr("Part B On-Screen Time"), {23, 217, 179, 20}, Qt::AlignHCenter, true);
    m_partBLabel = makeValueLabel(this, "partBLabel", {217, 217, 60, 20});
    makeTick(this, "partBTick1", "1 sec", {13, 234, 40, 20});
    makeTick(this, "partBTick5", "5 sec", {134, 234, 40, 20});
    makeTick(this, "partBTick10", "10 sec", {285, 234, 40, 20});
    m_partB = makeSlider(this, "partBSlider", {23, 256, 291, 16}, kShortestOnScreen, kLongestOnScreen, 1);
    makeSeparator(this, "lookSeparator", {22, 284, 291, 7});
    makeLabel(this, "fontSizeTitle", tr("Font Size"), {224, 299, 88, 20}, Qt::AlignHCenter, true);
    QPushButton* color = makeButton(this, "colorButton", tr("Set Text Color"), {12, 319, 115, 20});
    m_colorSample = new QFrame(this);
    m_colorSample->setObjectName(QStringLiteral("colorSample"));
    m_colorSample->setGeometry(140, 319, 20, 20);
    m_colorSample->setFrameShape(QFrame::Box);
    m_colorSample->setLineWidth(1);
    // Without this the frame would not paint the palette colour that showColor sets.
    m_colorSample->setAutoFillBackground(true);
    m_bold = new QCheckBox(tr("Bold"), this);
    m_bold->setObjectName(QStringLiteral("boldBox"));
    m_bold->setGeometry(171, 319, 50, 20);
    m_fontSize = new QComboBox(this);
    m_fontSize->setObjectName(QStringLiteral("fontSizeBox"));
    m_fontSize->setGeometry(226, 319, 88, 20);
    m_fontSize->setEditable(true);
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const FontSizeItem& item : kFontSizeItems)
        m_fontSize->addItem(tr(item.text), QVariant::fromValue(int(item.size)));
    auto* modes = new QGroupBox(tr("Selection Mode"), this);
    modes->setObjectName(QStringLiteral("modeGroup"));
    modes->setGeometry(19, 351, 196, 94);
    makeBold(modes);
    m_random = new QRadioButton(tr("Random"), modes);
    m_random->setObjectName(QStringLiteral("randomButton"));
    // A child's position counts from the corner of the group box, which is at 19, 351 in the
    // window, so 32 - 19 puts the button 13 inside it.
    m_random->setGeometry(32 - 19, 381 - 351, 167, 20);
    m_stepThrough = new QRadioButton(tr("Step Through"), modes);
    m_stepThrough->setObjectName(QStringLiteral("stepThroughButton"));
    m_stepThrough->setGeometry(30 - 19, 413 - 351, 171, 20);
    QPushButton* doneButton = makeButton(this, "doneButton", tr("Done"), {234, 399, 80, 20});
    // Beyond the right edge: it only takes the focus away from the font size box.
    m_focusSink = new QComboBox(this);
    // It has to stay shown, though out of sight, because a hidden widget cannot take the focus.
    m_focusSink->setObjectName(QStringLiteral("focusSink"));
    m_focusSink->setGeometry(389, 75, 80, 20);

    m_defaults = DefaultButtons({doneButton});
    m_defaults.set(doneButton);

    // The settings as given, before any change is reported.
    m_partA->setValue(m_settings.partATime);
    m_partB->setValue(m_settings.partBTime);
    m_period->setValue(m_settings.period);
    // The sliders must be set first, as the labels are read from them. A slider moves a value
    // outside its range to the nearest end, while m_settings keeps it as given.
    showTimes();
    (m_settings.mode == SelectionMode::Random ? m_random : m_stepThrough)->setChecked(true);
    m_bold->setChecked(m_settings.bold);
    m_fontSize->setCurrentIndex(m_fontSize->findData(int(m_settings.fontSize)));
    m_color = m_settings.color;
    showColor();

    connect(m_partA, &QSlider::valueChanged, this, [this](int v) { timeChanged(&Settings::partATime, v); });
    connect(m_period, &QSlider::valueChanged, this, [this](int v) { timeChanged(&Settings::period, v); });
    connect(m_partB, &QSlider::valueChanged, this, [this](int v) { timeChanged(&Settings::partBTime, v); });
    connect(order, &QPushButton::clicked, this,
            [&desktop] { desktop.openUrl(QUrl(QStringLiteral(GLIMMORA_ORDER_URL))); });
    connect(color, &QPushButton::clicked, this, &SetupWindow::chooseColor);
    connect(doneButton, &QPushButton::clicked, this, &SetupWindow::done);
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.bold = on;
        m_settings.asRead.bold.reset();
        report(true);
    });
    // Picking an item changes both the index and the text, so the slot can run twice for one
    // choice. It takes no argument and reads the box itself each time.
    connect(m_fontSize, &QComboBox::currentIndexChanged, this, &SetupWindow::fontSizeChanged);
    connect(m_fontSize, &QComboBox::editTextChanged, this, &SetupWindow::fontSizeChanged);
    // A switch toggles both buttons, one off and one on. Only the one turned on acts, so the mode
    // is stored and reported once.
    connect(m_random, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        m_settings.mode = SelectionMode::Random;
        m_settings.asRead.mode.reset();
        report(false);
    });
    connect(m_stepThrough, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        m_settings.mode = SelectionMode::StepThrough;
        m_settings.asRead.mode.reset();
        report(false);
    });
}

// Gives the look as the controls show it, which can differ from m_settings: typing "up one" gives
// the size UpOne here, while fontSizeChanged, which matches exactly, leaves the setting alone. A
// text that names no item leaves the size unset.
TextLook SetupWindow::look() const {
    // A size typed in counts as the item it names, whatever its case.
    const int item = m_fontSize->findText(m_fontSize->currentText(), Qt::MatchFixedString);
    std::optional<FontSize> size;
    if (item >= 0)
        size = FontSize(m_fontSize->itemData(item).toInt());
    return TextLook{size, m_bold->isChecked(), m_color};
}

// Runs for a move of any of the three sliders; `field` says which time it is. The rule is applied
// before showTimes, so the period slider stands at the corrected value before anything is
// reported.
void SetupWindow::timeChanged(int Settings::*field, int milliseconds) {
    m_settings.*field = milliseconds;
    // Raising a time may push the period up; the period cannot go below them.
    m_settings = withPeriodRule(m_settings);
    showTimes();
    report(false);
}

void SetupWindow::showTimes() {
    // Moving the period slider from here would otherwise call timeChanged again and report the
    // settings twice.
    const QSignalBlocker blocker(m_period);
    m_period->setValue(m_settings.period);
    m_partALabel->setText(secondsLabel(m_partA->value()));
    m_periodLabel->setText(secondsLabel(m_period->value()));
    m_partBLabel->setText(secondsLabel(m_partB->value()));
}

// Reports the look even when the setting stays, since look() reads the box and not m_settings.
void SetupWindow::fontSizeChanged() {
    // A text typed into the box that is none of its items leaves the setting
    // as it was; the band draws what the box shows all the same.
    const int item = m_fontSize->findText(m_fontSize->currentText(), Qt::MatchExactly);
    if (item >= 0) {
        m_settings.fontSize = FontSize(m_fontSize->itemData(item).toInt());
        m_settings.asRead.fontSize.reset();
    }
    report(true);
    m_focusSink->setFocus();
}

void SetupWindow::chooseColor() {
    // If no colour is picked the old one stays, but the steps below still run, so asRead.color is
    // reset and the look reported in that case too.
    if (const auto chosen = m_dialogs.pickColor(this, m_color, tr("Select a Color")))
        m_color = *chosen;
    showColor();
    m_settings.color = m_color;
    m_settings.asRead.color.reset();
    report(true);
}

void SetupWindow::showColor() {
    QPalette p = m_colorSample->palette();
    p.setColor(QPalette::Window, m_color);
    m_colorSample->setPalette(p);
}

// `lookToo` is false for the times and the mode, which are not part of TextLook. The settings go
// out before the look.
void SetupWindow::report(bool lookToo) {
    emit settingsChanged(m_settings);
    if (lookToo)
        emit lookChanged(look());
}

void SetupWindow::closeEvent(QCloseEvent* event) {
    // The window lives for the whole run; a close works as "Done".
    if (m_closable)
        return;
    // Ignoring the event keeps the window open, and whoever listens to done decides what follows.
    // With m_closable set the event stays accepted and the window closes.
    event->ignore();
    emit done();
}

void SetupWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes it, which is taken as "Done".
    if (!m_defaults.pressOrClose(this, event))
        QWidget::keyPressEvent(event);
}
