#pragma once

#include "core/phrasestore.h"
#include "core/phrasetable.h"
#include "gui/common/defaultbuttons.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>

class PhraseTableModel;
class QDialog;

struct Deck;
class PhraseView;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class Dialogs;
}

// "Flash Text Maintenance": the phrase table as an editable list. The window
// is made when it is opened, on the table it is handed, and deleted when it
// is closed. While it exists its list is the table; closing it saves the
// table to the store when it changed, and hands it over.
class PhraseEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 622;
    static constexpr int kHeight = 385;

    // `table` as the store holds it; Load File and Save File start in
    // `documentsFolder`; messages and file dialogs go through `dialogs`.
    PhraseEditor(const PhraseTable& table, const PhraseStore& store, platform::Dialogs& dialogs,
                 const QString& documentsFolder);
    ~PhraseEditor() override;

    const PhraseTable& table() const;
    int rowCount() const;
    PhraseTableModel* model() const { return m_model; }
    PhraseView* view() const { return m_view; }
    QPushButton* defaultButton() const { return m_defaults.current(); }

    // Import...: asks for a deck file and imports it (see importFile).
    void chooseImport();
    // Reads the deck at `path` without holding up the window, then shows
    // what it holds in an "Import Phrases" dialog; the pairs the user
    // accepts join the table. A file that cannot be read leaves the table
    // as it was, and the user is told why.
    void importFile(const QString& path);
    // Whether a deck is being read. Meanwhile a small "Import Phrases"
    // window says so, with a Cancel button (cancelImport).
    bool importing() const { return m_stopReading != nullptr; }
    // Stops reading the deck, if one is being read; nothing of it is shown.
    void cancelImport();

    // How long closing the window waits for a reading told to stop; after
    // that it is left to end (and tidy up) on its own.
    static constexpr int kReaderWaitMs = 2000;

signals:
    // The table as the window closes, for the run to take its phrases from.
    void tableHandedOver(const PhraseTable& table);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A file dropped on the window is imported.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setUpView();
    bool saveOnClose();
    // Saves the table in the list to the store; an empty text, or what to
    // tell the user about the failure.
    QString saveStore();
    void showCount();
    void sortTable();
    void addRow();
    void deleteRows();
    void clearTable();
    void useDefaultList();
    void loadFile();
    void saveFile();
    void showImport(const QString& path, Deck deck);
    void showReading(const QString& path);
    // Tells a reading under way to stop, waits for it at most kReaderWaitMs
    // and lets it go.
    void stopReading();

    const PhraseStore& m_store;
    platform::Dialogs& m_dialogs;
    const QString m_documents;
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
    QPointer<QThread> m_reading;        // reads a deck to import; deletes itself once done
    std::shared_ptr<std::atomic_bool> m_stopReading; // tells it to stop; none when no deck is being read
    QPointer<QDialog> m_readingWindow;               // "Reading ...", with Cancel
};
