#include "window1.h"

#include "app/app.h"
#include "platform/services.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"
#include "app/windows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    return button;
}

bool captionIs(const QPushButton* button, const char* caption)
{
    return button->text().compare(QLatin1String(caption), Qt::CaseInsensitive) == 0;
}

} // namespace

Window1::Window1()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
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

void Window1::Event_Open()
{
    // The saved position is the content area's top-left corner.
    setGeometry(prefModule.Window1Left, prefModule.Window1Top, kWidth, kHeight);
    moveOutOfSight(SingleInstance<Window2>::get(), prefModule.Window1Left + 20);
}

void Window1::Event_Moved()
{
    prefModule.Window1Top = geometry().top();
    prefModule.Window1Left = geometry().left();
}

void Window1::Event_Close()
{
    App::quitApplication();
}

void Window1::MyRun_Action() {}

void Window1::PauseContinue_Action() {}

void Window1::Setup_Action()
{
    MyRun->setText(tr("Start"));
    Window2* setup = SingleInstance<Window2>::get();
    setup->FlashTimer->setMode(platform::Timer::Mode::Off);
    placeWindow(setup, geometry().left() + 20, geometry().top() + 20);
    setup->show();
    setup->raise();
    setup->activateWindow();
}

void Window1::Timer1_Action()
{
    PauseContinue->setEnabled(true);
}

void Window1::Timer2_Action()
{
    // The key state is read only during a run, so an idle program costs nothing.
    if (captionIs(MyRun, "Stop") && platform::services().keyState().downArrowHeld())
        PauseContinue->click();
}

void Window1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Event_Moved();
}

void Window1::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Event_Close();
}

void Window1::keyPressEvent(QKeyEvent* event)
{
    if (m_defaults.press(event))
        return;
    QWidget::keyPressEvent(event);
}
