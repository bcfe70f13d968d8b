#pragma once

#include "core/runcommand.h"
#include "flash/runstate.h"
#include "gui/common/defaultbuttons.h"
#include "platform/timer.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
namespace platform {
class KeyState;
}

// The control window "Glimmora": Start/Stop, Pause/Continue and Setup. It
// shows the state of the run it is told, and says what the user asked for.
// Holding the down-arrow key, in whatever program, works Pause/Continue
// during a run; either way the button takes one press a second at most. The
// key is polled only while a run is on (running or paused).
class ControlWindow final : public QWidget {
    Q_OBJECT
public:
    // The content area, in pixels.
    static constexpr int kWidth = 331;
    static constexpr int kHeight = 64;
    // How often the down-arrow key is looked at, and how long Pause/Continue rests after a press, in ms.
    static constexpr int kKeyPollPeriod = 50;
    static constexpr int kPauseLock = 1000;
    // The height of the note below the buttons, when there is one.
    static constexpr int kNoteHeight = 52;

    // The down-arrow key is read through `keys`; its timers come from `makeTimer`.
    ControlWindow(platform::KeyState& keys, const platform::TimerFactory& makeTimer);

    // Shows the run's state on the buttons.
    void showRunState(RunState state);
    // Whether Start may be used (the program allows it once the user has
    // been through Setup); Return presses it once it may.
    void showStartAllowed(bool allowed);
    // A line below the buttons about the run (the window grows to show it);
    // an empty text takes it away. While the run is held, the window says
    // that instead.
    void showNote(const QString& text);
    QString note() const;

    // Closing this window quits the program; `handler` quits, or says that a
    // window refused to close, and then this one stays open.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

    QPushButton* runButton() const { return m_run; }
    QPushButton* pauseButton() const { return m_pause; }
    QPushButton* setupButton() const { return m_setup; }
    // The button that Return presses, if any.
    QPushButton* defaultButton() const { return m_defaults.current(); }

signals:
    // Start, Stop, Pause or Continue, as the buttons and the down-arrow key ask.
    void commandRequested(RunCommand command);
    void setupRequested();
    // The content area's top-left corner, after every move.
    void moved(QPoint topLeft);
    // The window is being drawn for the first time; its frame is on screen
    // once the events now waiting are handled.
    void firstPainting();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runPressed();
    void pausePressed();
    void pollKey();
    void updateNote();

    platform::KeyState& m_keys;
    QPushButton* m_run = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_setup = nullptr;
    QLabel* m_note = nullptr;
    QString m_noteText; // as showNote() gave it
    platform::Timer* m_keyPoll = nullptr;
    platform::Timer* m_pauseLock = nullptr;
    DefaultButtons m_defaults;
    RunState m_state = RunState::Stopped;
    std::function<bool()> m_closeHandler;
    bool m_painted = false;
};
