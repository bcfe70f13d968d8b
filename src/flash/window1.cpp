#include "window1.h"

#include "app/app.h"
#include "app/controls.h"
#include "app/module1.h"
#include "app/windows.h"
#include "overlay/myoverlaywindowmbs.h"
#include "phrases/maintenance.h"
#include "phrases/phrasetablemodel.h"
#include "platform/services.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <optional>

namespace {

bool captionIs(const QPushButton* button, const char* caption) {
    return button->text().compare(QLatin1String(caption), Qt::CaseInsensitive) == 0;
}

} // namespace

Window1::Window1()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(tr("Glimmora"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_DeleteOnClose);

    MyRun = makeButton(this, "MyRun", tr("Start"), QRect(20, 20, 80, 20));
    Setup = makeButton(this, "Setup", tr("Setup"), QRect(231, 20, 80, 20));
    PauseContinue = makeButton(this, "PauseContinue", tr("Pause"), QRect(125, 20, 80, 20));
    setTabOrder(MyRun, Setup);
    setTabOrder(Setup, PauseContinue);
    MyRun->setEnabled(false);
    PauseContinue->setEnabled(false);
    m_defaults = DefaultButtons({MyRun, PauseContinue, Setup});
    setDefaultButton(Setup);

    connect(MyRun, &QPushButton::clicked, this, &Window1::MyRun_Action);
    connect(PauseContinue, &QPushButton::clicked, this, &Window1::PauseContinue_Action);
    connect(Setup, &QPushButton::clicked, this, &Window1::Setup_Action);

    platform::Services& os = platform::services();
    Timer2 = os.createTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setPeriod(50);
    Timer2->setMode(platform::Timer::Mode::Multiple);
    connect(Timer2, &platform::Timer::action, this, &Window1::Timer2_Action);

    Timer1 = os.createTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setPeriod(1000);
    connect(Timer1, &platform::Timer::action, this, &Window1::Timer1_Action);
}

void Window1::Event_Open() {
    // The saved position is the content area's top-left corner. Where the title
    // bar could not be reached there (a monitor since unplugged, a hand-edited
    // file), the window comes onto the main screen, and that place is kept.
    const QRect frame = frameGeometry();
    const QMargins frameMargins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                                frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    platform::Screen& screen = platform::services().screen();
    const QPoint at = WindowPlacement::contentPosition(
        QPoint(prefModule.Window1Left, prefModule.Window1Top), QSize(kWidth, kHeight), frameMargins,
        screen.usableGeometries(), screen.mainUsableGeometry());
    prefModule.Window1Left = at.x();
    prefModule.Window1Top = at.y();
    setGeometry(at.x(), at.y(), kWidth, kHeight);
    moveOutOfSight(SingleInstance<Window2>::get(), prefModule.Window1Left + 20);
}

void Window1::Event_Moved() {
    prefModule.Window1Top = geometry().top();
    prefModule.Window1Left = geometry().left();
}

bool Window1::Event_Close() {
    return App::quitApplication();
}

void Window1::MyRun_Action() {
    Window2* setup = SingleInstance<Window2>::get();
    if (captionIs(MyRun, "Start")) {
        MyRun->setText(tr("Stop"));
        Module1.MyIndex = -1;
        Module1.TablePointer = QStringLiteral("Phrases");
        PauseContinue->setEnabled(true);
        PauseContinue->setText(tr("Pause"));
        setDefaultButton(PauseContinue);
        Setup->setEnabled(false);
        Module1.LastN = int(Phrases.size()) - 1;
        // The first phrase comes 100 ms after the click.
        setup->FlashTimer->setPeriod(100);
        setup->FlashTimer->setMode(platform::Timer::Mode::Multiple);
    } else {
        MyRun->setText(tr("Start"));
        Setup->setEnabled(true);
        PauseContinue->setEnabled(false);
        setDefaultButton(MyRun);
        setup->FlashTimer->setMode(platform::Timer::Mode::Off);
        // The phrase under way still ends its Part A and shows its Part B.
        Module1.w->Hide();
    }
}

void Window1::PauseContinue_Action() {
    Window2* setup = SingleInstance<Window2>::get();
    if (captionIs(PauseContinue, "Pause")) {
        PauseContinue->setText(tr("Continue"));
        setDefaultButton(PauseContinue);
        setup->FlashTimer->setMode(platform::Timer::Mode::Off);
    } else {
        PauseContinue->setText(tr("Pause"));
        // A new phrase at once, taken from the maintenance window's table
        // (or, when that window has been closed, the same rows as handed over).
        const Maintenance* maintenance = SingleInstance<Maintenance>::existing();
        const PhraseTable& table = maintenance ? maintenance->model()->rows() : Phrases;
        std::optional<qsizetype> row;
        if (Module1.RandomSeqMode.compare(QLatin1String("StepThrough"), Qt::CaseInsensitive) == 0) {
            Module1.MyIndex += 1;
            if (Module1.MyIndex > Module1.LastN)
                Module1.MyIndex = 0;
            row = Module1.MyIndex;
        } else if (Module1.RandomSeqMode.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0) {
            if (!table.isEmpty()) {
                Module1.N = int(Module1.R->bounded(qint64(table.size())));
                row = Module1.N;
            } else {
                row = -1;
            }
        }
        if (row) {
            // A table cut down while the run was paused may lack the row:
            // then no phrase shows until the next one is due.
            if (*row >= 0 && *row < table.size()) {
                Module1.MyPartA = table.partA(*row).toString();
                Module1.MyPartB = table.partB(*row).toString();
                Module1.TheText = Module1.MyPartA;
                setup->endEarlierPhrase();
                setup->AFlashTime->setMode(platform::Timer::Mode::Single);
                Module1.w->Show();
                Module1.w->drawwindow();
            }
            setup->FlashTimer->setMode(platform::Timer::Mode::Multiple);
        }
    }
    // One toggle a second at most, by click or by key.
    PauseContinue->setEnabled(false);
    Timer1->setMode(platform::Timer::Mode::Single);
    update();
}

void Window1::Setup_Action() {
    MyRun->setText(tr("Start"));
    Window2* setup = SingleInstance<Window2>::get();
    setup->FlashTimer->setMode(platform::Timer::Mode::Off);
    placeWindow(setup, geometry().left() + 20, geometry().top() + 20);
    setup->show();
    setup->raise();
    setup->activateWindow();
}

void Window1::Timer1_Action() {
    PauseContinue->setEnabled(true);
}

void Window1::Timer2_Action() {
    // The key state is read only during a run, so an idle program costs nothing.
    if (captionIs(MyRun, "Stop") && platform::services().keyState().downArrowHeld())
        PauseContinue->click();
}

void Window1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Event_Moved();
}

void Window1::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && !Event_Close())
        event->ignore();
}

void Window1::keyPressEvent(QKeyEvent* event) {
    if (m_defaults.press(event))
        return;
    QWidget::keyPressEvent(event);
}
