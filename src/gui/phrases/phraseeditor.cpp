/*
 * Runs the phrase table window: the list, the two fields that add a row, the file buttons and the
 * import of decks. The model holds the working table; the button handlers first commit a cell
 * still being edited, then read or change the model, whose signals raise m_changed. A deck is read
 * on a thread of its own and comes back through its finished signal, where the shared stop flag
 * tells a wanted result from an abandoned one. Closing stops such a reading, saves a changed
 * table, emits tableHandedOver and may be refused once when saving fails.
 */
#include "gui/phrases/phraseeditor.h"

#include "core/builtinphrases.h"
#include "decks/deckreader.h"
#include "gui/common/controls.h"
#include "gui/common/phrasemessages.h"
#include "gui/phrases/importdialog.h"
#include "gui/phrases/phrasetablemodel.h"
#include "gui/phrases/phraseview.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Typed or pasted text beyond this is cut by QLineEdit. In this window the limit holds for the two
// entry fields, not for rows that come from a file.
constexpr int kMaxPartLength = 50;

QString shownPath(const QString& path) {
    return PhraseMessages::shownPath(path);
}

// The one local file a drag carries, or an empty text.
QString droppedFile(const QMimeData* data) {
    // The tests run left to right, so first() is reached only with exactly one URL. Two files
    // dragged together, or a web link, give the empty text that both drag handlers take as a
    // refusal.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return QString();
    return data->urls().first().toLocalFile();
}

QLineEdit* makeField(QWidget* parent, const char* name, const QRect& geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(geometry);
    e->setMaxLength(kMaxPartLength);
    return e;
}

} // namespace

// The store and the dialogs are kept by reference, so both must outlive the window. The table goes
// into the model, which then holds the working state.
PhraseEditor::PhraseEditor(const PhraseTable& table, const PhraseStore& store, platform::Dialogs& dialogs,
                           const QString& documentsFolder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_store(store), m_dialogs(dialogs), m_documents(documentsFolder) {
    setObjectName(QStringLiteral("phraseEditor"));
    setWindowTitle(tr("Flash Text Maintenance"));
    setFixedSize(kWidth, kHeight);
    // An accepted close deletes the window, so it has to be created with new. A close that
    // closeEvent ignores leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    m_model = new PhraseTableModel(this);
    m_view = new PhraseView(this);
    m_view->setObjectName(QStringLiteral("phraseList"));
    m_view->setGeometry(18, 35, 584, 162);
    m_view->setModel(m_model);
    setUpView();

    makeLabel(this, "rowCountTitle", tr("Number of Rows:"), QRect(31, 205, 146, 20), Qt::AlignLeft, true);
    m_count = makeLabel(this, "rowCount", QString(), QRect(189, 205, 65, 20), Qt::AlignLeft, true);
    m_delete = makeButton(this, "deleteButton", tr("Delete Row"), QRect(420, 287, 100, 20));
    m_add = makeButton(this, "addButton", tr("Add Row"), QRect(116, 287, 100, 20));
    m_newPartA = makeField(this, "partAField", QRect(18, 247, 290, 22));
    m_newPartB = makeField(this, "partBField", QRect(312, 247, 290, 22));
    QPushButton* load = makeButton(this, "loadButton", tr("Load File"), QRect(64, 345, 80, 20));
    makeSeparator(this, "separator", QRect(22, 323, 580, 10));
    QPushButton* save = makeButton(this, "saveButton", tr("Save File"), QRect(174, 345, 80, 20));
    QPushButton* clear = makeButton(this, "clearButton", tr("Clear Table"), QRect(285, 345, 125, 20));
    QPushButton* builtIn =
        makeButton(this, "defaultListButton", tr("Use Default List"), QRect(437, 345, 125, 20));
    makeLabel(this, "partAFieldTitle", tr("Part A"), QRect(18, 225, 290, 20), Qt::AlignHCenter, true);
    makeLabel(this, "partAColumnTitle", tr("Part A"), QRect(20, 15, 292, 20), Qt::AlignHCenter, true);
    makeLabel(this, "partBColumnTitle", tr("Part B"), QRect(312, 15, 290, 20), Qt::AlignHCenter, true);
    makeLabel(this, "partBFieldTitle", tr("Part B"), QRect(312, 225, 290, 20), Qt::AlignHCenter, true);

    // Each call links one pair of neighbours, so the nine widgets take eight calls, and the loop
    // starts at 1 because it reads order[i - 1].
    QWidget* order[] = {m_view, m_delete, m_add, m_newPartA, m_newPartB, load, save, clear, builtIn};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_defaults = DefaultButtons({m_add, m_delete});
    m_defaults.set(nullptr);

    // A click in the list makes Return delete; both fields filled make it add.
    connect(m_view, &QAbstractItemView::pressed, this, [this] { m_defaults.set(m_delete); });
    connect(m_newPartB, &QLineEdit::textChanged, this, [this] {
        if (!m_newPartA->text().isEmpty() && !m_newPartB->text().isEmpty())
            m_defaults.set(m_add);
    });
    connect(m_add, &QPushButton::clicked, this, &PhraseEditor::addRow);
    connect(m_delete, &QPushButton::clicked, this, &PhraseEditor::deleteRows);
    connect(clear, &QPushButton::clicked, this, &PhraseEditor::clearTable);
    connect(builtIn, &QPushButton::clicked, this, &PhraseEditor::useDefaultList);
    connect(load, &QPushButton::clicked, this, &PhraseEditor::loadFile);
    connect(save, &QPushButton::clicked, this, &PhraseEditor::saveFile);

    // Filled before the connections below are made: setRows ends in modelReset, which would
    // otherwise mark an untouched table as changed.
    m_model->setRows(table);
    showCount();
    // From here on, any change of the table is one to save.
    const auto changed = [this] { m_changed = true; };
    // Cell edits arrive as dataChanged, Add Row as rowsInserted and Delete Row as rowsRemoved.
    // Loading, clearing, the default list, an import and sorting all arrive as modelReset.
    connect(m_model, &QAbstractItemModel::dataChanged, this, changed);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_model, &QAbstractItemModel::modelReset, this, changed);
}

PhraseEditor::~PhraseEditor() {
    // Covers a window deleted without being closed. After a normal close saveOnClose has already
    // stopped the reading, and this call finds nothing to do.
    stopReading();
    // A cell still being edited is committed while the window goes away, after
    // this part of it is gone: the model's signals must no longer reach it.
    disconnect(m_model, nullptr, this, nullptr);
}

void PhraseEditor::setUpView() {
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->horizontalHeader()->hide();
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Fixed row heights keep a table of a million rows quick to open and scroll.
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed row height has room for one line only, so text is not wrapped: a font 16 pixels
    // high gives rows of 20.
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
}

// A reference to the model's own table, not a copy: it follows later edits and is valid only while
// the window exists.
const PhraseTable& PhraseEditor::table() const {
    return m_model->rows();
}

int PhraseEditor::rowCount() const {
    return m_model->rowCount();
}

void PhraseEditor::showCount() {
    m_count->setText(formatRowCount(rowCount()));
}

// m_changed is cleared only when the save succeeded, so after a failure the next close tries to
// save again.
QString PhraseEditor::saveStore() {
    const PhraseStore::Saved saved = m_store.save(m_model->rows());
    PhraseMessages::tellKeptCopy(m_store, saved, m_dialogs, this);
    if (saved.ok())
        m_changed = false;
    return PhraseMessages::saveFailure(m_store.path(), saved);
}

// Sorting resets the model, so it also raises m_changed, even when the order turns out the same.
void PhraseEditor::sortTable() {
    m_model->sortByPartA();
    m_view->clearSelection();
}

void PhraseEditor::addRow() {
    m_view->commitOpenEditor();
    if (!m_newPartA->text().isEmpty() && !m_newPartB->text().isEmpty()) {
        // The row goes in at the end and sortTable moves it to its place. Clearing the fields
        // leaves the default button alone, because the textChanged handler acts only when both are
        // filled.
        m_model->appendRow(Phrase{cleanPart(m_newPartA->text()), cleanPart(m_newPartB->text())});
        showCount();
        m_newPartA->clear();
        m_newPartB->clear();
        sortTable();
    }
    // Also reached when a field was empty and nothing was added, so typing can go on from Part A.
    m_newPartA->setFocus();
}

void PhraseEditor::deleteRows() {
    m_view->commitOpenEditor();
    QList<std::pair<int, int>> ranges;
    // The row numbers are copied out first, since removing rows changes the selection. They may
    // come in any order, which removeRanges sorts out; with nothing selected the list is empty and
    // no row goes.
    for (const QItemSelectionRange& r : m_view->selectionModel()->selection())
        ranges.append({r.top(), r.bottom()});
    m_model->removeRanges(ranges);
    showCount();
}

void PhraseEditor::clearTable() {
    // Committed before the question, so what was typed in a cell is kept even if the user declines
    // to clear the table.
    m_view->commitOpenEditor();
    if (!m_dialogs.confirm(this, tr("Last chance - I'm going to clear the table!")))
        return;
    m_model->clear();
    m_count->setText(QStringLiteral("0"));
    update();
}

// Replaces the whole table without asking. saveOnClose uses it too, when the list is empty.
void PhraseEditor::useDefaultList() {
    m_view->commitOpenEditor();
    m_model->setRows(builtInPhrases());
    m_count->setText(QString::number(rowCount()));
}

void PhraseEditor::loadFile() {
    m_view->commitOpenEditor();
    const QString path = m_dialogs.openFile(this, tr("Select a Text file"), m_documents);
    if (!path.isEmpty()) {
        // The file is read into a table of its own, and the model is touched only if that
        // succeeded; this is what keeps the old rows after an error.
        PhraseStore::Read read = PhraseStore::readFile(path);
        if (read.error.isEmpty()) {
            m_model->setRows(std::move(read.table));
            showCount();
            if (read.cutLines > 0)
                m_dialogs.message(this, PhraseMessages::cutLines(path, read.cutLines));
        } else
            m_dialogs.message(this, tr("The file \"%1\" could not be read: %2\nThe table is unchanged.")
                                        .arg(shownPath(path), read.error));
    }
    showCount();
}

void PhraseEditor::saveFile() {
    m_view->commitOpenEditor();
    const QString path = m_dialogs.saveFile(this, QString(), m_documents, QString());
    if (path.isEmpty())
        return;
    // Writes a separate file and leaves m_changed as it is, so closing the window still saves the
    // changes to the store.
    const QString error = PhraseStore::writeFile(path, m_model->rows());
    if (!error.isEmpty())
        m_dialogs.message(
            this,
            tr("The table could not be saved to \"%1\": %2").arg(shownPath(path), error));
}

void PhraseEditor::chooseImport() {
    // Tested before the file dialog, so that the user is not asked for a file importFile would
    // then refuse.
    if (importing())
        return;
    m_view->commitOpenEditor();
    const QString path =
        m_dialogs.openFile(this, tr("Choose a Deck to Import"), m_documents,
                           {tr("Flashcard packages (*.apkg *.colpkg)"), tr("CSV files (*.csv)"),
                            tr("Text files (*.txt *.tsv)"), tr("All files (*)")});
    if (!path.isEmpty())
        importFile(path);
}

void PhraseEditor::importFile(const QString& path) {
    if (importing())
        return;
    m_view->commitOpenEditor();
    // What the thread uses is its own: it may outlive the window.
    auto deck = std::make_shared<Deck>();
    // Shared by the window, the thread and the finished handler, so the pointer given to the
    // limits stays valid even after the window is gone. Each reading has its own flag, and its
    // address tells one reading from another.
    auto stop = std::make_shared<std::atomic_bool>(false);
    QThread* reading = QThread::create([deck, stop, path] {
        ReadLimits limits;
        limits.stop = stop.get();
        *deck = readDeck(path, limits);
    });
    m_reading = reading;
    m_stopReading = stop;
    // With the window as context the handler runs in the window's thread, and not at all once the
    // window is destroyed. It is connected before start(), so that a very short reading cannot end
    // unnoticed.
    connect(reading, &QThread::finished, this, [this, stop, deck, path] {
        // A reading that was cancelled, or that the window stopped waiting
        // for as it closed, is not shown. (It is known by its stop flag: the
        // thread itself may be gone by now.)
        if (m_stopReading != stop)
            return;
        // Cleared first, so importing() is already false when the import dialog opens. The thread
        // has finished by now, so its deck can be moved out without a lock.
        m_stopReading.reset();
        m_reading = nullptr;
        delete m_readingWindow;
        unsetCursor();
        showImport(path, std::move(*deck));
    });
    // The thread object is its own receiver here, so it is deleted even when the window has gone
    // before it.
    connect(reading, &QThread::finished, reading, &QObject::deleteLater);
    setCursor(Qt::BusyCursor);
    // The finished handler waits for the event loop, so even a tiny file cannot get there before
    // showReading has set m_readingWindow.
    reading->start();
    showReading(path);
}

void PhraseEditor::showReading(const QString& path) {
    auto* window = new QDialog(this);
    window->setObjectName(QStringLiteral("importReading"));
    window->setWindowTitle(tr("Reading a Deck"));
    auto* layout = new QVBoxLayout(window);
    auto* label = new QLabel(tr("Reading \u201C%1\u201D\u2026").arg(shownPath(QFileInfo(path).fileName())));
    // Plain text, so that a file name containing something like <b> is shown as it is and not
    // taken as formatting.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* bar = new QProgressBar;
    // An empty range makes the bar show activity without a percentage, as the reading reports no
    // progress.
    bar->setRange(0, 0);
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelImportButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    // Cancel, Escape and the window's close button alike.
    connect(window, &QDialog::rejected, this, &PhraseEditor::cancelImport);
    m_readingWindow = window;
    window->show();
}

void PhraseEditor::cancelImport() {
    stopReading();
}

// May be called repeatedly: both members are emptied on the first call, so the next one returns
// early. Cancel, closing and the destructor all come through here.
void PhraseEditor::stopReading() {
    if (m_readingWindow) {
        QDialog* window = m_readingWindow;
        m_readingWindow = nullptr;
        // Cut off before hiding, so that nothing the dialog still emits can call cancelImport
        // again.
        window->disconnect(this);
        window->hide();
        window->deleteLater(); // it may be the one asking, from its signal
    }
    if (!m_stopReading)
        return;
    // The flag is raised before the window drops its share; the thread sees it through its own.
    // With m_stopReading empty, the finished handler no longer finds its flag there and discards
    // the deck.
    m_stopReading->store(true);
    m_stopReading.reset();
    // A QPointer, because the thread deletes itself when done and may already be gone; it then
    // reads as null and there is nothing to wait for.
    const QPointer<QThread> reading = m_reading;
    m_reading = nullptr;
    unsetCursor();
    // A reader stops soon once told to (its loops and SQLite's progress
    // handler look at the flag), but a file system may keep it in a call:
    // the window does not wait for ever. It deletes itself when it ends.
    if (reading)
        reading->wait(QDeadlineTimer(kReaderWaitMs));
}

void PhraseEditor::showImport(const QString& path, Deck deck) {
    const QString fileName = shownPath(QFileInfo(path).fileName());
    if (!deck.ok()) {
        m_dialogs.message(this,
                          tr("The file \"%1\" could not be imported: %2\nThe table is unchanged.")
                              .arg(shownPath(path), deck.error),
                          tr("Import Phrases"));
        return;
    }
    if (deck.types.isEmpty()) {
        m_dialogs.message(
            this,
            tr("The file \"%1\" holds no notes to import.\nThe table is unchanged.").arg(shownPath(path)),
            tr("Import Phrases"));
        return;
    }
    // The dialog gets a reference to the model's own table. That object stays in place when
    // setRows assigns new contents to it.
    auto* dialog = new ImportDialog(fileName, std::move(deck), m_model->rows(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Runs while the dialog still exists, as deletion on close is deferred. importedInto builds a
    // new table from the current rows, so the commit must come first for an open edit to be
    // included.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_view->commitOpenEditor();
        m_model->setRows(dialog->importedInto(m_model->rows()));
        sortTable();
        showCount();
    });
    // Returns at once; the dialog blocks this window, and the result comes through accepted.
    // Rejecting it changes nothing.
    dialog->open();
}

void PhraseEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (!importing() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void PhraseEditor::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    // Tested again, as a reading may have begun since the drag entered the window.
    if (path.isEmpty() || importing())
        return;
    event->acceptProposedAction();
    importFile(path);
}

// Returns whether the window may close. The steps depend on their order: the open edit is
// committed before the rows are counted, and an empty list is filled before it is saved and handed
// over.
bool PhraseEditor::saveOnClose() {
    stopReading(); // a deck still being read is not imported
    m_view->commitOpenEditor();
    if (rowCount() == 0) {
        // The reset this causes raises m_changed, so the default list is also written to the store
        // below.
        useDefaultList();
        m_dialogs.message(this, tr("There are no phrases loaded.  I will use the default phrases."));
    }
    // Opening and closing the window is no reason to rewrite the file.
    const QString error = m_changed ? saveStore() : QString();
    // Emitted even when saving failed, so the run gets the edited phrases although the store lacks
    // them. A refused close means it is emitted again at the next one.
    emit tableHandedOver(m_model->rows());
    if (error.isEmpty())
        return true;
    // With nobody at the screen (the system ends the program), the window
    // cannot wait for Save File.
    if (m_keptAfterFailedSave || m_dialogs.unattended()) {
        m_dialogs.message(this, error + u'\n' + tr("The changes made to the table are lost."));
        return true;
    }
    // The first time, the window stays open, so that the user can keep the
    // table elsewhere with "Save File".
    m_keptAfterFailedSave = true;
    m_dialogs.message(
        this, error + u'\n' +
                  tr("This window stays open so that you can keep the table with Save File. Closing it again "
                     "discards the changes."));
    if (!m_dialogs.unattended())
        return false;
    // The system asked the program to end while the message was up: nobody
    // is there to use Save File. The table is saved once more (the disk may
    // have room by now), or its loss is told.
    if (const QString again = saveStore(); !again.isEmpty())
        m_dialogs.message(this, again + u'\n' + tr("The changes made to the table are lost."));
    return true;
}

void PhraseEditor::closeEvent(QCloseEvent* event) {
    if (saveOnClose()) {
        event->accept();
        return;
    }
    // An ignored close keeps the window and its table alive; showing and raising it puts it back
    // in front of the user.
    event->ignore();
    show();
    raise();
}

void PhraseEditor::keyPressEvent(QKeyEvent* event) {
    // The default button has the first claim on a key; what it does not take is handled as in any
    // widget.
    if (m_defaults.press(event))
        return;
    QWidget::keyPressEvent(event);
}
