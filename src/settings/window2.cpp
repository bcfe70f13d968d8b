/*
 * Builds the setup window, keeps its controls and the settings in step, and runs the flash cycle.
 * The constructor sets up controls and timers first and connects them afterwards; Event_Open()
 * then loads the saved settings into the controls, whose handlers write changes back to Module1 or
 * prefModule and, for the times, to the timers. In a run FlashTimer picks a phrase and shows Part
 * A, and three single-shot timers follow one another: AFlashTime hides it, PartB shows Part B,
 * PartBTurnOff hides that.
 */
#include "window2.h"

#include "addresses.h"
#include "app/app.h"
#include "app/controls.h"
#include "app/module1.h"
#include "app/windows.h"
#include "flash/window1.h"
#include "overlay/myoverlaywindowmbs.h"
#include "phrases/maintenance.h"
#include "phrases/phrasetablemodel.h"
#include "platform/services.h"
#include "settings/prefmodule.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QUrl>

#include <algorithm>

namespace {

// A label showing a slider's time, in bold Arial, or the usual font where
// there is no Arial.
QLabel* makeValueLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    QLabel* l = makeLabel(parent, name, text, geometry, Qt::AlignHCenter, true);
    QFont f = l->font();
    f.setFamilies({QStringLiteral("Arial"), f.family()});
    l->setFont(f);
    return l;
}

QSlider* makeSlider(QWidget* parent, const char* name, const QRect& geometry, int minimum, int maximum,
                    int value, int pageStep) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(geometry);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(pageStep);
    s->setTracking(true);
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

bool equalsIgnoringCase(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

platform::Timer* makeTimer(QObject* parent, const char* name, int period) {
    platform::Timer* t = platform::services().createTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setPeriod(period);
    return t;
}

// The two lists run in parallel, shown text and stored keyword matched by index, and the loops
// over them count on three entries. The shown texts must stay the same as the box's items:
// Event_Open() puts one into the box and FontSize_Change() has to find it there.
const char* const kFontSizeItems[] = {"Normal", "Up One", "Down One"};
const char* const kFontSizeKeywords[] = {"Normal", "UpOne", "DownOne"};

} // namespace

QString secondsLabel(int milliseconds) {
    return QString::number(qRound(milliseconds / 1000.0)) + QStringLiteral(" sec");
}

Window2::Window2() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Window2"));
    setWindowTitle(tr("Glimmora Setup"));
    setFixedSize(kWidth, kHeight);

    StaticText2 = makeLabel(this, "StaticText2", tr("Part A On-Screen Time"), {23, 20, 179, 20},
                            Qt::AlignHCenter, true);
    ATime = makeValueLabel(this, "ATime", QStringLiteral("5 sec"), {217, 20, 60, 20});
    StaticText1 =
        makeLabel(this, "StaticText1", QStringLiteral("1 sec"), {14, 40, 40, 20}, Qt::AlignHCenter, false);
    Medium = makeLabel(this, "Medium", QStringLiteral("5 sec"), {135, 40, 40, 20}, Qt::AlignHCenter, false);
    High = makeLabel(this, "High", QStringLiteral("10 sec"), {285, 40, 40, 20}, Qt::AlignHCenter, false);
    Slider1 = makeSlider(this, "Slider1", {24, 63, 291, 16}, 1000, 10000, 5000, 1);
    Kagi1 = makeButton(this, "Kagi1", tr("Support Tarnwell"), {19, 94, 130, 20});
    Time1 = makeValueLabel(this, "Time1", QStringLiteral("10 sec"), {203, 94, 80, 20});
    StaticText3 = makeLabel(this, "StaticText3", tr("Period Between Part A Displays"), {17, 129, 296, 20},
                            Qt::AlignHCenter, true);
    StaticText5 =
        makeLabel(this, "StaticText5", QStringLiteral("5 sec"), {6, 149, 50, 20}, Qt::AlignHCenter, false);
    StaticText4 =
        makeLabel(this, "StaticText4", QStringLiteral("10 sec"), {60, 149, 50, 20}, Qt::AlignHCenter, false);
    StaticText10 = makeLabel(this, "StaticText10", QStringLiteral("20 sec"), {168, 149, 50, 20},
                             Qt::AlignHCenter, false);
    StaticText6 =
        makeLabel(this, "StaticText6", QStringLiteral("30 sec"), {275, 149, 50, 20}, Qt::AlignHCenter, false);
    Slider2 = makeSlider(this, "Slider2", {21, 171, 291, 16}, 5000, 30000, 20000, 20);
    Separator1 = makeSeparator(this, "Separator1", {22, 198, 291, 7});
    StaticText15 = makeLabel(this, "StaticText15", tr("Part B On-Screen Time"), {23, 217, 179, 20},
                             Qt::AlignHCenter, true);
    BTime = makeValueLabel(this, "BTime", QStringLiteral("2 sec"), {217, 217, 60, 20});
    StaticText16 =
        makeLabel(this, "StaticText16", QStringLiteral("1 sec"), {13, 234, 40, 20}, Qt::AlignHCenter, false);
    Medium1 =
        makeLabel(this, "Medium1", QStringLiteral("5 sec"), {134, 234, 40, 20}, Qt::AlignHCenter, false);
    High1 = makeLabel(this, "High1", QStringLiteral("10 sec"), {285, 234, 40, 20}, Qt::AlignHCenter, false);
    Slider3 = makeSlider(this, "Slider3", {23, 256, 291, 16}, 1000, 10000, 5000, 1);
    Separator2 = makeSeparator(this, "Separator2", {22, 284, 291, 7});
    StaticText14 =
        makeLabel(this, "StaticText14", tr("Font Size"), {224, 299, 88, 20}, Qt::AlignHCenter, true);
    TextColor = makeButton(this, "TextColor", tr("Set Text Color"), {12, 319, 115, 20});
    MyText = new QFrame(this);
    MyText->setObjectName(QStringLiteral("MyText"));
    MyText->setGeometry(140, 319, 20, 20);
    MyText->setFrameShape(QFrame::Box);
    MyText->setLineWidth(1);
    MyText->setAutoFillBackground(true);
    fillSample(Qt::white);
    MyBold = new QCheckBox(tr("Bold"), this);
    MyBold->setObjectName(QStringLiteral("MyBold"));
    MyBold->setGeometry(171, 319, 50, 20);
    MyBold->setChecked(true);
    FontSize = new QComboBox(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setGeometry(226, 319, 88, 20);
    FontSize->setEditable(true);
    // Typed text is not added to the list, so indexes 0 to 2 stay matched to the keywords.
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : kFontSizeItems)
        FontSize->addItem(QLatin1String(item));
    FontSize->setCurrentIndex(0);
    GroupBox1 = new QGroupBox(tr("Selection Mode"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(19, 351, 196, 94);
    QFont groupFont = GroupBox1->font();
    groupFont.setBold(true);
    GroupBox1->setFont(groupFont);
    UseRandom = new QRadioButton(tr("Random"), GroupBox1);
    UseRandom->setObjectName(QStringLiteral("UseRandom"));
    UseRandom->setGeometry(32 - 19, 381 - 351, 167, 20);
    UseRandom->setChecked(true);
    StepThrough = new QRadioButton(tr("Step Through"), GroupBox1);
    StepThrough->setObjectName(QStringLiteral("StepThrough"));
    StepThrough->setGeometry(30 - 19, 413 - 351, 171, 20);
    Win2Close = makeButton(this, "Win2Close", tr("Done"), {234, 399, 80, 20});
    // Beyond the right edge: it only takes the focus away from the font size box.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(389, 75, 80, 20);

    m_defaults = DefaultButtons({Win2Close});
    m_defaults.set(Win2Close);

    // Event_Open() replaces the periods of FlashTimer, AFlashTime and PartBTurnOff with the
    // sliders' values; PartB keeps its 1000 ms, the blank gap between the parts.
    FlashTimer = makeTimer(this, "FlashTimer", 35000);
    AFlashTime = makeTimer(this, "AFlashTime", 35);
    PartB = makeTimer(this, "PartB", 1000);
    PartBTurnOff = makeTimer(this, "PartBTurnOff", 1000);
    connect(FlashTimer, &platform::Timer::action, this, &Window2::FlashTimer_Action);
    connect(AFlashTime, &platform::Timer::action, this, &Window2::AFlashTime_Action);
    connect(PartB, &platform::Timer::action, this, &Window2::PartB_Action);
    connect(PartBTurnOff, &platform::Timer::action, this, &Window2::PartBTurnOff_Action);

    // Connected only now, so the initial values set above ran no handler and could not overwrite
    // the settings.
    connect(Slider1, &QSlider::valueChanged, this, &Window2::Slider1_ValueChanged);
    connect(Slider2, &QSlider::valueChanged, this, &Window2::Slider2_ValueChanged);
    connect(Slider3, &QSlider::valueChanged, this, &Window2::Slider3_ValueChanged);
    connect(Kagi1, &QPushButton::clicked, this, &Window2::Kagi1_Action);
    connect(TextColor, &QPushButton::clicked, this, &Window2::TextColor_Action);
    connect(Win2Close, &QPushButton::clicked, this, &Window2::Win2Close_Action);
    connect(MyBold, &QCheckBox::toggled, this, &Window2::MyBold_Action);
    connect(FontSize, &QComboBox::currentIndexChanged, this, &Window2::FontSize_Change);
    connect(FontSize, &QComboBox::editTextChanged, this, &Window2::FontSize_Change);
    connect(UseRandom, &QRadioButton::toggled, this, [this](bool on) {
        // Checking one button unchecks the other and both report it; only the one switched on may
        // write the mode.
        if (on)
            UseRandom_Action();
    });
    connect(StepThrough, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            StepThrough_Action();
    });

    FontSize_Open();
}

void Window2::FontSize_Open() {
    for (int i = 0; i < 3; ++i) {
        if (equalsIgnoringCase(prefModule.MyFontSize, kFontSizeKeywords[i])) {
            FontSize->setCurrentIndex(i);
            return;
        }
    }
}

void Window2::Event_Open() {
    placeWindow(this, prefModule.Window1Left + 20, y());

    // Each slider brings its value into range; its handler stores the result.
    // The saved period is taken before the other sliders' handlers can push
    // it up, so that a period longer than the sum survives a restart.
    const int savedPeriod = Module1.PeriodBetweenFlashes;
    // Suppose 10000, 10000 and 25000 were saved. Slider1 gives 10000 + 5000 + 3000 = 18000, below
    // the 20000 Slider2 was made with; Slider3 then gives 23000, which moves Slider2 and
    // overwrites Module1.PeriodBetweenFlashes. Setting savedPeriod last brings back 25000.
    Slider1->setValue(Module1.AOnscreenTime);
    Slider3->setValue(Module1.BOnScreenTime);
    Slider2->setValue(savedPeriod);
    // A slider whose loaded value equals its value at creation ran no handler.
    ATime->setText(secondsLabel(Slider1->value()));
    Time1->setText(secondsLabel(Slider2->value()));
    BTime->setText(secondsLabel(Slider3->value()));
    Module1.AOnscreenTime = Slider1->value();
    Module1.PeriodBetweenFlashes = Slider2->value();
    Module1.BOnScreenTime = Slider3->value();

    // The timers need the same care: with a saved Part A time of 5000 ms Slider1 ran no handler,
    // and AFlashTime would still hold the 35 ms it was made with.
    AFlashTime->setPeriod(Slider1->value());
    PartBTurnOff->setPeriod(Slider3->value());
    FlashTimer->setPeriod(Slider2->value());

    // UseRandom is checked at creation, so any word but "Random" switches to StepThrough, whose
    // handler then replaces an unknown mode with "StepThrough".
    if (equalsIgnoringCase(Module1.RandomSeqMode, "Random"))
        UseRandom->setChecked(true);
    else
        StepThrough->setChecked(true);

    Maintenance* maintenance = SingleInstance<Maintenance>::get();
    if (maintenance->rowCount() == 0) {
        platform::services().dialogs().message(
            this,
            tr("There are no phrases loaded.  I will open the Phrase Maintenance window so that you can add "
               "phrases."));
        FlashTimer->setMode(platform::Timer::Mode::Off);
        maintenance->show();
    }

    // Fields count from 1, and the clamp keeps the colour valid: "300,0,40" becomes 255, 0, 40,
    // where QColor would take 300 as invalid.
    const auto component = [](int n) {
        return std::clamp(directiveNumber(directiveField(prefModule.RGBcolor, n)), 0, 255);
    };
    Module1.myColor = QColor(component(1), component(2), component(3));
    fillSample(Module1.myColor);

    MyBold->setChecked(equalsIgnoringCase(prefModule.MyFontBold, "True"));

    for (int i = 0; i < 3; ++i) {
        if (equalsIgnoringCase(prefModule.MyFontSize, kFontSizeKeywords[i])) {
            // TextScale takes the shown text ("Up One"), not the stored keyword ("UpOne"). An
            // unknown keyword leaves both TextScale and the box as they were.
            Module1.TextScale = QLatin1String(kFontSizeItems[i]);
            FontSize->setEditText(Module1.TextScale);
            break;
        }
    }
    update();
}

// Keeps the period long enough for a whole phrase. Part A, the one-second gap and Part B take A +
// B + 1000 ms, so adding 3000 leaves at least two seconds blank before the next phrase. With both
// times at their maximum of 10000 the least period is 23000, within Slider2's limit of 30000.
void Window2::applyPeriodRule() {
    const int least = Slider1->value() + Slider3->value() + 3000;
    if (least >= Slider2->value())
        Slider2->setValue(least);
}

// The rule runs first because it may move the very slider being handled. If Slider2 is dragged to
// 8000 while A and B are 5000 each, setValue(13000) runs Slider2's handler again inside this call;
// there 13000 meets 13000, setValue() sends no signal and the recursion ends. Back here the slider
// is read afresh, so the label, field and timer get 13000, not 8000.
void Window2::sliderChanged(QSlider* slider, QLabel* label, int& field, platform::Timer* timer) {
    applyPeriodRule();
    label->setText(secondsLabel(slider->value()));
    field = slider->value();
    // A new period restarts a running timer's wait, so moving Slider2 during a run puts the next
    // phrase off by the full new period.
    timer->setPeriod(slider->value());
}

void Window2::Slider1_ValueChanged() {
    sliderChanged(Slider1, ATime, Module1.AOnscreenTime, AFlashTime);
}

void Window2::Slider2_ValueChanged() {
    sliderChanged(Slider2, Time1, Module1.PeriodBetweenFlashes, FlashTimer);
}

void Window2::Slider3_ValueChanged() {
    sliderChanged(Slider3, BTime, Module1.BOnScreenTime, PartBTurnOff);
}

void Window2::Kagi1_Action() {
    platform::services().desktop().openUrl(QUrl(QStringLiteral(GLIMMORA_ORDER_URL)));
}

// When no colour is chosen the old one stays and is stored again unchanged. The "r,g,b" text is
// what Event_Open() takes apart at the next start, and it carries no alpha.
void Window2::TextColor_Action() {
    if (const auto chosen =
            platform::services().dialogs().pickColor(this, Module1.myColor, tr("Select a Color")))
        Module1.myColor = *chosen;
    fillSample(Module1.myColor);
    prefModule.RGBcolor = QStringLiteral("%1,%2,%3")
                              .arg(Module1.myColor.red())
                              .arg(Module1.myColor.green())
                              .arg(Module1.myColor.blue());
}

void Window2::Win2Close_Action() {
    Window1* control = SingleInstance<Window1>::get();
    control->MyRun->setEnabled(true);
    control->setDefaultButton(control->MyRun);
    control->show();
    control->raise();
    control->activateWindow();
    moveOutOfSight(this, x());
}

void Window2::MyBold_Action() {
    prefModule.MyFontBold = MyBold->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

// Text that matches no item exactly, such as a half-typed "Up", leaves the stored keyword alone.
// The focus moves off in either case, so one typed character is enough to leave the box.
void Window2::FontSize_Change() {
    const int item = FontSize->findText(FontSize->currentText(), Qt::MatchExactly);
    if (item >= 0 && item < 3)
        prefModule.MyFontSize = QLatin1String(kFontSizeKeywords[item]);
    ComboBox1->setFocus();
}

void Window2::UseRandom_Action() {
    Module1.RandomSeqMode = QStringLiteral("Random");
}

void Window2::StepThrough_Action() {
    Module1.RandomSeqMode = QStringLiteral("StepThrough");
}

QColor Window2::sampleColor() const {
    return MyText->palette().color(QPalette::Window);
}

void Window2::fillSample(const QColor& color) {
    QPalette p = MyText->palette();
    p.setColor(QPalette::Window, color);
    MyText->setPalette(p);
}

// Close events start out accepted, so returning early while quitting lets the window close.
void Window2::closeEvent(QCloseEvent* event) {
    // The window lives for the whole run; "Done" is the way out of it.
    if (App::isQuitting())
        return;
    event->ignore();
    Win2Close_Action();
}

void Window2::keyPressEvent(QKeyEvent* event) {
    if (m_defaults.press(event))
        return;
    QWidget::keyPressEvent(event);
}

void Window2::FlashTimer_Action() {
    // If the timer already has this period nothing changes, and the next firing that fire() has
    // scheduled stands; a different period is replaced and counted from now.
    FlashTimer->setPeriod(Slider2->value());
    const PhraseTable& phrases = Window1::Phrases;
    // MyIndex steps in random mode too, since passing LastN is what renews LastN from the table:
    // rows added meanwhile count only from the next wrap. With three phrases LastN is 2, so index
    // 3 wraps to 0. With none LastN becomes -1, which an index from 0 up always passes, so the
    // table is looked at again at each firing.
    Module1.MyIndex += 1;
    if (Module1.MyIndex > Module1.LastN) {
        Module1.MyIndex = 0;
        Module1.TablePointer = QStringLiteral("Phrases");
        Module1.LastN = int(phrases.size()) - 1;
    }
    // The row can lie past the end when rows were removed since LastN was taken: with LastN 9 and
    // five rows left, a 7 skips this firing and leaves the earlier phrase's timers alone.
    int row;
    if (equalsIgnoringCase(Module1.RandomSeqMode, "StepThrough")) {
        row = Module1.MyIndex;
    } else {
        if (Module1.LastN < 0)
            return; // nothing to draw from
        // bounded() excludes its limit, so a LastN of 2 draws from 0, 1 and 2. The sum is made in
        // 64 bits so that the largest int cannot overflow.
        Module1.N = int(Module1.R->bounded(qint64(Module1.LastN) + 1));
        row = Module1.N;
    }
    // An empty list shows nothing; the run goes on and finds the rows once
    // the table has some again.
    if (row < 0 || row >= phrases.size())
        return;
    if (Module1.TablePointer == QLatin1String("Phrases")) {
        Module1.MyPartA = phrases.partA(row).toString();
        Module1.MyPartB = phrases.partB(row).toString();
        Module1.TheText = Module1.MyPartA;
    }
    // AFlashTime is left out of this call, since setting its mode next restarts any wait it still
    // has.
    endEarlierPhrase();
    AFlashTime->setMode(platform::Timer::Mode::Single);
    Module1.w->Show();
    Module1.w->drawwindow();
}

void Window2::endEarlierPhrase() {
    // A phrase left unfinished by Stop or Pause must not show its Part B, or
    // hide the band, in the middle of the phrase that starts now.
    PartB->setMode(platform::Timer::Mode::Off);
    PartBTurnOff->setMode(platform::Timer::Mode::Off);
}

// With Part A at 5000 ms, Part B at 2000 and a period of 20000, Part A shows from 0 to 5000, Part
// B from 6000 to 8000, and nothing more until 20000.
void Window2::AFlashTime_Action() {
    Module1.w->Hide();
    PartB->setMode(platform::Timer::Mode::Single);
}

void Window2::PartB_Action() {
    Module1.TheText = Module1.MyPartB;
    PartBTurnOff->setMode(platform::Timer::Mode::Single);
    Module1.w->Show();
    Module1.w->drawwindow();
}

void Window2::PartBTurnOff_Action() {
    // The chain ends here with no timer started; the next phrase comes with FlashTimer's next
    // firing.
    Module1.w->Hide();
}
