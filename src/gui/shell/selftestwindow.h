#pragma once

#include "gui/common/defaultbuttons.h"

#include <QWidget>

class QPushButton;

// "Self Test": the running version, and "Check for Updates" (also Return),
// which asks for the update check.
class SelfTestWindow final : public QWidget {
    Q_OBJECT
public:
    // The content area, in pixels.
    static constexpr int kWidth = 231;
    static constexpr int kHeight = 99;

    SelfTestWindow();

    QPushButton* checkButton() const { return m_check; }

signals:
    void checkRequested();

protected:
    // Return presses "Check for Updates"; Escape closes the window, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_check = nullptr;
    DefaultButtons m_defaults;
};
