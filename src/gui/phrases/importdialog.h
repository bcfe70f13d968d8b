#pragma once

#include "core/phrasetable.h"
#include "decks/deck.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTableWidget;

// "Import Phrases": what a deck read from a file will add to the phrase
// table. It shows how many pairs the deck gives and the first of them, lets
// the user choose for each kind of note which field becomes Part A and which
// Part B (or leave the kind out), whether a text file's first line names its
// columns, and whether the pairs are added to the table or replace it.
class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    // How many pairs the preview shows.
    static constexpr int kPreviewRows = 5;
    // How many kinds of note get a row of choices; the others give pairs as
    // their kind usually does (defaultChoice).
    static constexpr int kShownTypes = 50;

    // `deck` read from the file named `fileName`, for `table` as the phrase
    // editor holds it.
    ImportDialog(const QString& fileName, Deck deck, const PhraseTable& table, QWidget* parent = nullptr);

    // `table` with the pairs added, or replaced by them, as chosen.
    PhraseTable importedInto(const PhraseTable& table) const;

private:
    struct TypeRow {
        QCheckBox* include = nullptr;
        QComboBox* partA = nullptr;
        QComboBox* partB = nullptr; // none for a cloze type
    };
    void addTypeRows(QWidget* box);
    void readChoices();
    void showFieldNames();
    void refresh();
    bool replacesTable() const;
    // Gives the wrapped labels the height their text takes at their width.
    void fitLabels();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Deck m_deck;
    const PhraseTable& m_table;
    QList<FieldChoice> m_choices;
    QList<TypeRow> m_rows;
    DeckPairs m_pairs;       // under the current choices, duplicates kept
    QLabel* m_file = nullptr;
    QLabel* m_summary = nullptr;
    QCheckBox* m_header = nullptr;
    QTableWidget* m_preview = nullptr;
    QRadioButton* m_add = nullptr;
    QRadioButton* m_replace = nullptr;
    QPushButton* m_import = nullptr;
};
