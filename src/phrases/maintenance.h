#pragma once

#include "app/defaultbuttons.h"

#include <QWidget>

class PhraseTableModel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class PhraseView;

// "Flash Text Maintenance": the phrase table as an editable list. While this
// window exists its list is the table; closing it saves the table to the
// store file and hands it to the flash cycle.
class Maintenance final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 622;
    static constexpr int kHeight = 385;

    Maintenance();

    void Event_Open();

    // The table in the store file "glimmora4.txt" of the Preferences folder.
    void getPlistDictionary();
    // Writes the table to the store file; false (after telling the user) when that failed.
    bool savePlistDictionary();
    QString saveFailure(const QString& reason) const;
    // Hands the table to the flash cycle's run-time list.
    void CopyToListBox();
    // "Load File" and "Save File".
    void getNewFileData();
    void saveFileData();

    int rowCount() const;
    PhraseTableModel* model() const { return m_model; }
    static QString storeFilePath();

    PhraseView* Wordwell = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* NumWords = nullptr;
    QPushButton* DeleteWord = nullptr;
    QPushButton* AddWord = nullptr;
    QLineEdit* NewWord = nullptr;
    QLineEdit* NewAnswer = nullptr;
    QPushButton* AddFile = nullptr;
    QFrame* Separator1 = nullptr;
    QPushButton* SaveFile = nullptr;
    QPushButton* ClearTable = nullptr;
    QPushButton* SortTable = nullptr;
    QPushButton* UseDefaultList = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;

    void Wordwell_CellClick();
    void NewAnswer_TextChange();
    void AddWord_Action();
    void DeleteWord_Action();
    void ClearTable_Action();
    void UseDefaultList_Action();
    void SortTable_Action();
    void AddFile_Action();
    void SaveFile_Action();

    QPushButton* defaultButton() const { return m_defaults.current(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Wordwell_Open();
    bool Event_Close();
    void showCount();
    // Writes the table to the store file, keeping the old file first when it
    // held more than the table; an empty text or the reason it failed.
    QString saveStore();

    PhraseTableModel* m_model = nullptr;
    DefaultButtons m_defaults;
    bool m_changed = false;             // the table changed since it was read or last saved
    bool m_keptAfterFailedSave = false; // a close was refused once because saving failed
};
