#pragma once

#include "app/defaultbuttons.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
namespace platform {
class Timer;
}

// "Glimmora Setup": the three flash times, font size, bold, text colour and
// selection mode, each in effect at once. It also owns the four timers of
// the flash cycle, and lives (out of sight when not in use) for the whole run.
class Window2 final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 335;
    static constexpr int kHeight = 465;

    Window2();

    void Event_Open();

    QLabel* StaticText2 = nullptr;
    QLabel* ATime = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* Medium = nullptr;
    QLabel* High = nullptr;
    QSlider* Slider1 = nullptr;
    QPushButton* Kagi1 = nullptr;
    QLabel* Time1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText10 = nullptr;
    QLabel* StaticText6 = nullptr;
    QSlider* Slider2 = nullptr;
    QFrame* Separator1 = nullptr;
    QLabel* StaticText15 = nullptr;
    QLabel* BTime = nullptr;
    QLabel* StaticText16 = nullptr;
    QLabel* Medium1 = nullptr;
    QLabel* High1 = nullptr;
    QSlider* Slider3 = nullptr;
    QFrame* Separator2 = nullptr;
    QLabel* StaticText14 = nullptr;
    QPushButton* TextColor = nullptr;
    QFrame* MyText = nullptr;
    QCheckBox* MyBold = nullptr;
    QComboBox* FontSize = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* UseRandom = nullptr;
    QRadioButton* StepThrough = nullptr;
    QPushButton* Win2Close = nullptr;
    QComboBox* ComboBox1 = nullptr;

    platform::Timer* FlashTimer = nullptr;   // next phrase
    platform::Timer* AFlashTime = nullptr;   // end of Part A
    platform::Timer* PartB = nullptr;        // Part B, one second after Part A ends
    platform::Timer* PartBTurnOff = nullptr; // end of Part B

    void Slider1_ValueChanged();
    void Slider2_ValueChanged();
    void Slider3_ValueChanged();
    void Kagi1_Action();
    void TextColor_Action();
    void Win2Close_Action();
    void MyBold_Action();
    void FontSize_Open();
    void FontSize_Change();
    void UseRandom_Action();
    void StepThrough_Action();

    void FlashTimer_Action();
    void AFlashTime_Action();
    void PartB_Action();
    void PartBTurnOff_Action();

    // Cancels what is left of the phrase before: called as a new one starts.
    void endEarlierPhrase();

    QColor sampleColor() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyPeriodRule();
    void sliderChanged(QSlider* slider, QLabel* label, int& field, platform::Timer* timer);
    void fillSample(const QColor& color);

    DefaultButtons m_defaults;
};

// A time in milliseconds as the setup window shows it: whole seconds,
// rounded to the nearest, followed by " sec".
QString secondsLabel(int milliseconds);
