#pragma once

#include <QWidget>

class QTextDocument;
class QTextEdit;

// "Help": the built-in help text, read-only, to read, select and copy. While
// it is the frontmost window it takes "Print Help" itself and asks for the
// text to be printed.
class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    // The content area, in pixels.
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 348;

    HelpWindow();

    // The text as shown, for printing.
    const QTextDocument* document() const;

protected:
    // Escape closes the window, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // "Print Help" was chosen while this window was the frontmost one.
    void printRequested();

private:
    QTextEdit* m_text = nullptr;
};
