#include "gui/control/controlwindow.h"

#include "gui/common/controls.h"
#include "gui/common/placement.h"
#include "platform/keystate.h"
#include "platform/timer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

ControlWindow::ControlWindow(platform::KeyState& keys, const platform::TimerFactory& makeTimer)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_keys(keys) {
    setObjectName(QStringLiteral("controlWindow"));
    setWindowTitle(tr("Glimmora"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_DeleteOnClose);
    // Widened for its menu bar, it keeps its buttons where the user knows them.
    keepContentAtLeft(this);

    m_run = makeButton(this, "runButton", tr("Start"), QRect(20, 20, 80, 20));
    m_setup = makeButton(this, "setupButton", tr("Setup"), QRect(231, 20, 80, 20));
    m_pause = makeButton(this, "pauseButton", tr("Pause"), QRect(125, 20, 80, 20));
    // Below the content, shown by showNote(): the window then grows by its height.
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("runNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setGeometry(20, kHeight, kWidth - 40, kNoteHeight);
    m_note->hide();
    setTabOrder(m_run, m_setup);
    setTabOrder(m_setup, m_pause);
    // Start waits until the user has been through the setup window once.
    m_run->setEnabled(false);
    m_pause->setEnabled(false);
    m_defaults = DefaultButtons({m_run, m_pause, m_setup});
    m_defaults.set(m_setup);

    connect(m_run, &QPushButton::clicked, this, &ControlWindow::runPressed);
    connect(m_pause, &QPushButton::clicked, this, &ControlWindow::pausePressed);
    connect(m_setup, &QPushButton::clicked, this, &ControlWindow::setupRequested);

    m_keyPoll = makeTimer(this);
    m_keyPoll->setObjectName(QStringLiteral("keyPollTimer"));
    m_keyPoll->setPeriod(kKeyPollPeriod);
    // Off until a run begins: a program at rest is not woken 20 times a second.
    connect(m_keyPoll, &platform::Timer::action, this, &ControlWindow::pollKey);

    m_pauseLock = makeTimer(this);
    m_pauseLock->setObjectName(QStringLiteral("pauseLockTimer"));
    m_pauseLock->setPeriod(kPauseLock);
    connect(m_pauseLock, &platform::Timer::action, this, [this] { m_pause->setEnabled(true); });
}

void ControlWindow::showRunState(RunState state) {
    const RunState before = m_state;
    m_state = state;
    // The key is looked at only while a run is on, paused or not. It is switched
    // on once, when the run begins, so that pausing does not restart its wait.
    if (state == RunState::Stopped) {
        m_keyPoll->setMode(platform::Timer::Mode::Off);
        m_keys.rest();
    } else if (before == RunState::Stopped)
        m_keyPoll->setMode(platform::Timer::Mode::Repeating);
    switch (state) {
    case RunState::Running:
        m_run->setText(tr("Stop"));
        m_pause->setText(tr("Pause"));
        m_setup->setEnabled(false);
        if (before == RunState::Stopped)
            m_pause->setEnabled(true);
        m_defaults.set(m_pause);
        break;
    case RunState::Paused:
    case RunState::Held:
        m_pause->setText(tr("Continue"));
        m_setup->setEnabled(false);
        if (before == RunState::Stopped)
            m_pause->setEnabled(true);
        m_defaults.set(m_pause);
        break;
    case RunState::Stopped:
        // Pause/Continue keeps its caption, greyed out.
        m_run->setText(tr("Start"));
        m_setup->setEnabled(true);
        m_pause->setEnabled(false);
        m_defaults.set(m_run);
        break;
    }
    updateNote();
}

void ControlWindow::showStartAllowed(bool allowed) {
    m_run->setEnabled(allowed);
    if (allowed)
        m_defaults.set(m_run);
}

void ControlWindow::showNote(const QString& text) {
    m_noteText = text;
    updateNote();
}

void ControlWindow::updateNote() {
    const QString text = m_state == RunState::Held
                             ? tr("Held while the phrase table is open; the run goes on when it closes.")
                             : m_noteText;
    m_note->setText(text);
    if (text.isEmpty() == m_note->isHidden())
        return;
    const int grow = text.isEmpty() ? -kNoteHeight : kNoteHeight;
    m_note->setVisible(!text.isEmpty());
    setFixedSize(width(), height() + grow);
}

QString ControlWindow::note() const {
    return m_note->isHidden() ? QString() : m_note->text();
}

void ControlWindow::runPressed() {
    if (m_state == RunState::Stopped)
        emit commandRequested(RunCommand::Start);
    else
        emit commandRequested(RunCommand::Stop);
}

void ControlWindow::pausePressed() {
    // A second after a Pause the button comes back even if Stop came in
    // between; with no run to continue, the press does nothing.
    if (m_state == RunState::Running)
        emit commandRequested(RunCommand::Pause);
    else if (m_state == RunState::Paused || m_state == RunState::Held)
        emit commandRequested(RunCommand::Continue);
    // One press a second at most, by click or by key.
    m_pause->setEnabled(false);
    m_pauseLock->setMode(platform::Timer::Mode::Single);
}

void ControlWindow::pollKey() {
    // The poll runs only during a run; the state is checked all the same.
    if (m_state != RunState::Stopped && m_keys.downArrowHeld())
        m_pause->click();
}

void ControlWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        emit firstPainting();
    }
}

void ControlWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit moved(geometry().topLeft());
}

void ControlWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_closeHandler && !m_closeHandler())
        event->ignore();
}

void ControlWindow::keyPressEvent(QKeyEvent* event) {
    if (m_defaults.press(event))
        return;
    QWidget::keyPressEvent(event);
}
