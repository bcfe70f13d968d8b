#pragma once

#include "gui/common/defaultbuttons.h"
#include "core/phrasetable.h"

#include <QWidget>

class PhraseTableModel;
class PhraseView;
class QLabel;
class QLineEdit;
class QPushButton;

// "Flash Text Maintenance": the phrase table as an editable list. The window
// is made when it is opened and deleted when it is closed. While it exists
// its list is the table; closing it saves the table to the store file
// "glimmora4.txt" when it changed, and hands it over to the run.
class PhraseEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 622;
    static constexpr int kHeight = 385;

    PhraseEditor();
    ~PhraseEditor() override;

    // The table in the store file, sorted by Part A: what the run flashes
    // while no editor is open. The first time, when there is no store file
    // yet, the built-in list, which is then written as one. What goes wrong
    // is told in a message over `parent`.
    static PhraseTable readStore(QWidget* parent);

    // Fills the list from the store file, as readStore() reads it.
    void load();

    const PhraseTable& table() const;
    int rowCount() const;
    PhraseTableModel* model() const { return m_model; }
    PhraseView* view() const { return m_view; }
    QPushButton* defaultButton() const { return m_defaults.current(); }

    // The store file in the Preferences folder.
    static QString storeFilePath();

signals:
    // The table as the window closes, for the run to take its phrases from.
    void tableHandedOver(const PhraseTable& table);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpView();
    bool saveOnClose();
    // Writes rows to the store file, keeping the old file first when it held
    // more than the table; an empty text or the reason it failed.
    static QString writeStore(const PhraseTable& rows, QWidget* parent);
    // The same for the table in the list, which is then no longer changed.
    QString saveStore();
    static QString saveFailure(const QString& reason);
    // Says that `lines` lines of the file at path had a part cut.
    static QString cutLinesMessage(const QString& path, qsizetype lines);
    void showCount();
    void sortTable();
    void addRow();
    void deleteRows();
    void clearTable();
    void useDefaultList();
    void loadFile();
    void saveFile();

    PhraseTableModel* m_model = nullptr;
    PhraseView* m_view = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_newPartA = nullptr;
    QLineEdit* m_newPartB = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    DefaultButtons m_defaults;
    bool m_changed = false;             // the table changed since it was read or last saved
    bool m_keptAfterFailedSave = false; // a close was refused once because saving failed
};
