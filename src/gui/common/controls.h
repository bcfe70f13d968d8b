#pragma once

#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Controls placed at fixed positions, as the program's windows lay them out.
// Each gets its object name, so that it can be found by name.

// A push button with a bold caption that Return presses only when it is made
// the window's default button.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);

// A plain-text label, vertically centred.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  Qt::Alignment horizontal, bool bold);

// Sets a control's text in Arial, or the usual font where there is no
// Arial; with a size, that many pixels high (a point counted as a pixel, like
// the windows' positions, so that a text fits its box at any resolution).
void useArial(QWidget* widget, int pixelSize = 0);

// Makes a control's caption bold.
void makeBold(QWidget* widget);

// A caption and its value side by side ("Version:" and the version). Where
// either text is too long for its box, both are widened to their texts and
// laid out on the same line, moved left as far as it takes to stay within
// `width`: a text is never cut off.
void fitSideBySide(QLabel* caption, QLabel* value, int width);

// A horizontal separator line.
QFrame* makeSeparator(QWidget* parent, const char* name, const QRect& geometry);
