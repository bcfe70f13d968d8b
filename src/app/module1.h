#pragma once

#include <QColor>
#include <QRandomGenerator>
#include <QString>

#include <optional>

class MyOverlayWindowMBS;

// The flash state: one record for the whole running application. Every field
// is zero or empty until start-up fills it in.
struct FlashState {
    int UserScreenWidth = 0;           // usable width of the main screen, pixels
    int UserScreenHeight = 0;          // usable height of the main screen, pixels
    int Scale = 0;                     // text size step: UserScreenWidth / 340
    std::optional<QRandomGenerator> R; // the application's one random source
    MyOverlayWindowMBS* w = nullptr;   // the overlay band
    QString TheText;                   // the text the overlay shows
    QString TextScale;                 // font-size step as the setup window shows it
    QString RandomSeqMode;             // "Random" or "StepThrough"
    QString TablePointer;              // the list a run reads from: "Phrases"
    QString MyPartA;
    QString MyPartB;
    int LastN = 0;                // last row of the run-time phrase list
    int MyIndex = 0;              // position of the run
    int N = 0;                    // row drawn at random
    int AOnscreenTime = 0;        // ms Part A stays on screen
    int BOnScreenTime = 0;        // ms Part B stays on screen
    int PeriodBetweenFlashes = 0; // ms from one Part A to the next
    QColor myColor{0, 0, 0};      // colour of the flashed text
};

extern FlashState Module1;
