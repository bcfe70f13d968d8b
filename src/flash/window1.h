#pragma once

#include "app/defaultbuttons.h"
#include "phrase.h"

#include <QWidget>

class QPushButton;
namespace platform {
class Timer;
}

// The control window "Glimmora": Start/Stop, Pause/Continue and Setup, the
// run-time phrase list the flash cycle reads, and the two run-control timers.
class Window1 final : public QWidget {
    Q_OBJECT
public:
    // The content area, in pixels.
    static constexpr int kWidth = 331;
    static constexpr int kHeight = 64;

    Window1();

    void Event_Open();

    QPushButton* MyRun = nullptr;
    QPushButton* Setup = nullptr;
    QPushButton* PauseContinue = nullptr;
    // The run-time copy of the phrase table that the flash cycle reads: Part A
    // and Part B of each row, in table order. Filled only by the maintenance
    // window's CopyToListBox; it exists before the window does.
    static inline PhraseTable Phrases;
    platform::Timer* Timer2 = nullptr; // polls the down-arrow key every 50 ms
    platform::Timer* Timer1 = nullptr; // enables Pause/Continue again after a second

    void MyRun_Action();
    void PauseContinue_Action();
    void Setup_Action();
    void Timer1_Action();
    void Timer2_Action();

    // The button that Return presses, if any.
    QPushButton* defaultButton() const { return m_defaults.current(); }
    void setDefaultButton(QPushButton* button) { m_defaults.set(button); }

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Event_Moved();
    bool Event_Close();

    DefaultButtons m_defaults;
};
