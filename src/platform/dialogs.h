#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;
class QWidget;

namespace platform {

// The program's modal dialogs. Every text is shown as plain text.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with one OK button, titled `title` (the program's name
    // when empty): the action that failed, say.
    virtual void message(QWidget* parent, const QString& text, const QString& title = QString()) = 0;

    // A caution question with OK and Cancel; Cancel is the default button.
    // True when the user pressed OK.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;

    // The colour picker; no value when the user cancelled.
    virtual std::optional<QColor> pickColor(QWidget* parent, const QColor& initial,
                                            const QString& prompt) = 0;

    // Open and save dialogs; an empty text when cancelled. They start in
    // `folder`, or in the home folder when it does not exist, with no file
    // name filled in. `filters` are the kinds of file to offer
    // ("CSV files (*.csv)"), the first one chosen; none offers every file.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder,
                             const QStringList& filters = {}) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& suggestedName) = 0;

    // An alert with an action button (OK), a cancel button and an alternate button.
    enum class AlertButton { Action, Cancel, Alternate };
    struct Alert {
        QString title;
        QString message;
        QString explanation;
        QString alternateCaption;
    };
    virtual AlertButton alert(QWidget* parent, const Alert& alert) = 0;

    // The print dialog; true when the user chose to print.
    virtual bool print(QWidget* parent, QPrinter& printer) = 0;

    // Once nobody may be at the screen to answer (the system asked the
    // program to end), a message is written to standard error instead of
    // shown, and a question or alert takes its cancel answer at once. The
    // dialogs open at that moment are closed so: a message waiting for its
    // OK would otherwise hold the program up for ever.
    void setUnattended(bool unattended) {
        m_unattended = unattended;
        if (unattended)
            dismissOpen();
    }
    bool unattended() const { return m_unattended; }

protected:
    // Closes the dialogs open now, each with its cancel answer; the text of
    // a message goes to standard error.
    virtual void dismissOpen() {}

private:
    bool m_unattended = false;
};

} // namespace platform
