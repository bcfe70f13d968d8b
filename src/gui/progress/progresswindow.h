#pragma once

#include "core/learningoptions.h"
#include "learning/progressbook.h"

#include <QWidget>

class QBarSet;
class QCategoryAxis;
class QChartView;
class QCheckBox;
class QKeySequence;
class QLabel;
class QPushButton;
class QTableWidget;
class QValueAxis;
class KeyField;
namespace platform {
class Dialogs;
}

// "Progress": how many phrases are in each box, the grades of the last 30
// days and the phrases missed most, beside the learning options and "Reset
// Progress...". It shows what it is given and reports what the user changes.
class ProgressWindow final : public QWidget {
    Q_OBJECT
public:
    // Refusals and the reset warning are shown through `dialogs`.
    explicit ProgressWindow(platform::Dialogs& dialogs);

    // Redraws the charts and the list of the phrases missed most.
    void showSummary(const ProgressSummary& summary);
    // Sets the controls to `options` without reporting them.
    void showOptions(const LearningOptions& options);
    // A line under the keys saying what is wrong with them; an empty text hides it.
    void showKeyProblem(const QString& text);

signals:
    // The whole record, whenever the user changes one of the options.
    void optionsChanged(const LearningOptions& options);
    // Only after the user confirmed the warning.
    void resetRequested();

protected:
    // Escape closes the window, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keyChosen(QString LearningOptions::*field, const QKeySequence& key);
    void confirmReset();
    void showKeys();
    void showEmptyState();

    platform::Dialogs& m_dialogs;
    LearningOptions m_options;
    bool m_graded = false;
    bool m_missed = false;

    QChartView* m_boxChart = nullptr;
    QBarSet* m_boxSet = nullptr;
    QValueAxis* m_boxCount = nullptr;
    QChartView* m_daysChart = nullptr;
    QBarSet* m_knewSet = nullptr;
    QBarSet* m_missedSet = nullptr;
    QCategoryAxis* m_dayAxis = nullptr;
    QValueAxis* m_dayCount = nullptr;
    QTableWidget* m_missedTable = nullptr;
    QLabel* m_emptyState = nullptr;
    QLabel* m_noneMissed = nullptr;
    QCheckBox* m_grading = nullptr;
    QCheckBox* m_restLearned = nullptr;
    KeyField* m_knewKey = nullptr;
    KeyField* m_missedKey = nullptr;
    QLabel* m_keyProblem = nullptr;
    QPushButton* m_reset = nullptr;
};
