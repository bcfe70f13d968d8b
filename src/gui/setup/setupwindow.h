#pragma once

#include "gui/common/defaultbuttons.h"
#include "gui/common/textlook.h"
#include "core/settings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
namespace platform {
class Desktop;
class Dialogs;
}

// "Glimmora Setup": the three flash times, font size, bold, text colour and
// selection mode. It shows the settings it was given and reports every change
// at once; "Done" (or Return) only leaves it. Made when it is first needed, it
// then lives, out of sight when not in use, for the rest of the program's run.
class SetupWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 335;
    static constexpr int kHeight = 465;

    // `settings` as the program works with them (see settle()). The order
    // page opens through `desktop`, the colour picker through `dialogs`.
    SetupWindow(const Settings& settings, platform::Desktop& desktop, platform::Dialogs& dialogs);

    const Settings& settings() const { return m_settings; }
    // The look of the flashed text: the size the font size box's text names, Bold, the colour.
    // Until a control is changed, lookOf(settings) of the settings it was given.
    TextLook look() const;

    // From now on a close is no longer taken as "Done": the program is quitting.
    void allowClosing() { m_closable = true; }

signals:
    void settingsChanged(const Settings& settings);
    void lookChanged(const TextLook& look);
    void done();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Return presses "Done"; Escape leaves the window as "Done" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void timeChanged(int Settings::*field, int milliseconds);
    void showTimes();
    void fontSizeChanged();
    void chooseColor();
    void showColor();
    void report(bool lookToo);

    platform::Dialogs& m_dialogs;
    Settings m_settings;
    QColor m_color;
    QSlider* m_partA = nullptr;
    QSlider* m_period = nullptr;
    QSlider* m_partB = nullptr;
    QLabel* m_partALabel = nullptr;
    QLabel* m_periodLabel = nullptr;
    QLabel* m_partBLabel = nullptr;
    QFrame* m_colorSample = nullptr;
    QCheckBox* m_bold = nullptr;
    QComboBox* m_fontSize = nullptr;
    QComboBox* m_focusSink = nullptr;
    QRadioButton* m_random = nullptr;
    QRadioButton* m_stepThrough = nullptr;
    DefaultButtons m_defaults;
    bool m_closable = false;
};

// A time in milliseconds as the setup window shows it: whole seconds,
// rounded to the nearest, followed by " sec".
QString secondsLabel(int milliseconds);
