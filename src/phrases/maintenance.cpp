/*
 * Edits the phrase table in a window and carries it between the store file, files the user picks
 * and the flash cycle. The rows live in the model, which the button slots change, while PhraseFile
 * reads and writes them. Event_Open has to follow the constructor: it fills the table and then
 * starts watching it, so that m_changed tells Event_Close whether the store file needs writing.
 * The code also presses its own buttons with click(), so loading, adding and closing reuse the
 * slots.
 */
#include "maintenance.h"

#include "app/controls.h"
#include "app/module1.h"
#include "builtinphrases.h"
#include "flash/window1.h"
#include "phrasefile.h"
#include "phrases/phrasetablemodel.h"
#include "phrases/phraseview.h"
#include "platform/services.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The limit for each of the two entry fields; QLineEdit cuts longer text off.
constexpr int kMaxPartLength = 50;

QLineEdit* makeField(QWidget* parent, const char* name, const QRect& geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(geometry);
    e->setMaxLength(kMaxPartLength);
    return e;
}

} // namespace

Maintenance::Maintenance()
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Maintenance"));
    setWindowTitle(tr("Flash Text Maintenance"));
    // The children are placed by fixed coordinates without a layout, so the window must not change
    // size.
    setFixedSize(kWidth, kHeight);
    // An accepted close deletes the object, so it must be created with new, and pointers to it end
    // there. A refused close leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);

    m_model = new PhraseTableModel(this);
    Wordwell = new PhraseView(this);
    Wordwell->setObjectName(QStringLiteral("Wordwell"));
    Wordwell->setGeometry(18, 35, 584, 162);
    Wordwell->setModel(m_model);
    Wordwell_Open();

    StaticText1 =
        makeLabel(this, "StaticText1", tr("Number of Rows:"), QRect(31, 205, 146, 20), Qt::AlignLeft, true);
    NumWords = makeLabel(this, "NumWords", QString(), QRect(189, 205, 65, 20), Qt::AlignLeft, true);
    DeleteWord = makeButton(this, "DeleteWord", tr("Delete Row"), QRect(420, 287, 100, 20));
    AddWord = makeButton(this, "AddWord", tr("Add Row"), QRect(116, 287, 100, 20));
    NewWord = makeField(this, "NewWord", QRect(18, 247, 290, 22));
    NewAnswer = makeField(this, "NewAnswer", QRect(312, 247, 290, 22));
    AddFile = makeButton(this, "AddFile", tr("Load File"), QRect(64, 345, 80, 20));
    Separator1 = makeSeparator(this, "Separator1", QRect(22, 323, 580, 10));
    SaveFile = makeButton(this, "SaveFile", tr("Save File"), QRect(174, 345, 80, 20));
    ClearTable = makeButton(this, "ClearTable", tr("Clear Table"), QRect(285, 345, 125, 20));
    // Pressed only by the window itself; it lies beyond the right edge.
    SortTable = makeButton(this, "SortTable", tr("Sort Table"), QRect(695, 205, 96, 20));
    UseDefaultList = makeButton(this, "UseDefaultList", tr("Use Default List"), QRect(437, 345, 125, 20));
    StaticText2 =
        makeLabel(this, "StaticText2", tr("Part A"), QRect(18, 225, 290, 20), Qt::AlignHCenter, true);
    StaticText3 =
        makeLabel(this, "StaticText3", tr("Part A"), QRect(20, 15, 292, 20), Qt::AlignHCenter, true);
    StaticText4 =
        makeLabel(this, "StaticText4", tr("Part B"), QRect(312, 15, 290, 20), Qt::AlignHCenter, true);
    StaticText5 =
        makeLabel(this, "StaticText5", tr("Part B"), QRect(312, 225, 290, 20), Qt::AlignHCenter, true);

    QWidget* order[] = {Wordwell, DeleteWord, AddWord,    NewWord,       NewAnswer,
                        AddFile,  SaveFile,   ClearTable, UseDefaultList};
    // Each call links a widget to the one before it, so nine widgets take eight calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_defaults = DefaultButtons({AddWord, DeleteWord});
    // No button is the default until a row is pressed or both entry fields hold text.
    m_defaults.set(nullptr);

    // These connections must exist before Event_Open runs: it clicks SortTable, and at times
    // UseDefaultList, and a click reaches the table through them.
    connect(Wordwell, &QTableView::pressed, this, &Maintenance::Wordwell_CellClick);
    connect(NewAnswer, &QLineEdit::textChanged, this, &Maintenance::NewAnswer_TextChange);
    connect(AddWord, &QPushButton::clicked, this, &Maintenance::AddWord_Action);
    connect(DeleteWord, &QPushButton::clicked, this, &Maintenance::DeleteWord_Action);
    connect(ClearTable, &QPushButton::clicked, this, &Maintenance::ClearTable_Action);
    connect(UseDefaultList, &QPushButton::clicked, this, &Maintenance::UseDefaultList_Action);
    connect(SortTable, &QPushButton::clicked, this, &Maintenance::SortTable_Action);
    connect(AddFile, &QPushButton::clicked, this, &Maintenance::AddFile_Action);
    connect(SaveFile, &QPushButton::clicked, this, &Maintenance::SaveFile_Action);
}

void Maintenance::Wordwell_Open() {
    Wordwell->setSelectionBehavior(QAbstractItemView::SelectRows);
    Wordwell->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Wordwell->horizontalHeader()->hide();
    Wordwell->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Fixed row heights keep a table of a million rows quick to open and scroll.
    Wordwell->verticalHeader()->hide();
    Wordwell->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get the height of the font plus 4 pixels: a font 16 pixels high gives rows of 20.
    Wordwell->verticalHeader()->setDefaultSectionSize(Wordwell->fontMetrics().height() + 4);
    Wordwell->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Wordwell->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Wordwell->setWordWrap(false);
    Wordwell->setSortingEnabled(false);
}

// Meant to run once per window; a second call would connect the change signals again.
void Maintenance::Event_Open() {
    // Loading comes before the signals are connected, so the rows it puts in do not count as a
    // change. This is what spares an unreadable store file: the built-in list shown in its place
    // leaves m_changed false, and a close without edits skips saveStore().
    getPlistDictionary();
    showCount();
    // From here on, any change of the table is one to save.
    m_changed = false;
    const auto changed = [this] { m_changed = true; };
    connect(m_model, &QAbstractItemModel::dataChanged, this, changed);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
    // layoutChanged is not among the watched signals, so a reordering announced that way alone
    // does not mark the table as changed.
    connect(m_model, &QAbstractItemModel::modelReset, this, changed);
}

QString Maintenance::storeFilePath() {
    return QDir(platform::services().folders().preferencesFolder()).filePath(QStringLiteral("glimmora4.txt"));
}

int Maintenance::rowCount() const {
    return m_model->rowCount();
}

void Maintenance::showCount() {
    NumWords->setText(formatRowCount(rowCount()));
}

void Maintenance::getPlistDictionary() {
    const QString path = storeFilePath();
    if (QFileInfo::exists(path)) {
        PhraseTable rows;
        QString error;
        if (PhraseFile::read(path, rows, &error)) {
            m_model->setRows(std::move(rows));
        } else {
            // The file is there but cannot be read: the built-in list serves
            // meanwhile, and the file is not replaced by it.
            platform::services().dialogs().message(
                this,
                tr("The phrase table \"%1\" could not be read: %2\nThe built-in list is used for now; the "
                   "file is not replaced unless you change the table.")
                    .arg(QDir::toNativeSeparators(path), error));
            UseDefaultList->click();
        }
    } else {
        UseDefaultList->click();
        // Written before the sort below, so the new file holds the built-in list in the list's own
        // order. The result can be dropped because a failure has already been shown.
        savePlistDictionary();
    }
    SortTable->click();
}

// Saves and reports a failure at once. Event_Close calls saveStore() directly instead, because it
// adds to the message what becomes of the window or the changes.
bool Maintenance::savePlistDictionary() {
    const QString error = saveStore();
    if (!error.isEmpty())
        platform::services().dialogs().message(this, saveFailure(error));
    return error.isEmpty();
}

QString Maintenance::saveStore() {
    const QString path = storeFilePath();
    // The table must not silently replace a file that held more than it could read.
    const PhraseFile::KeptCopy kept = PhraseFile::keepCopyIfFuller(path);
    // Without the copy nothing is written, and m_changed keeps its value.
    if (!kept.error.isEmpty())
        return tr("the old file could not be kept as \"%1\" (%2), so it was not replaced")
            .arg(QDir::toNativeSeparators(kept.path), kept.error);
    if (!kept.path.isEmpty())
        platform::services().dialogs().message(
            this, tr("The phrase file \"%1\" held more than the table could read: lines after an empty line, "
                     "a third column, or text that is not UTF-8. It was kept as \"%2\" before the table was "
                     "saved in its place.")
                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept.path)));
    const QString error = PhraseFile::write(path, m_model->rows());
    // Cleared after a successful write and not before, so that after a failure the next close
    // tries again.
    if (error.isEmpty())
        m_changed = false;
    return error;
}

QString Maintenance::saveFailure(const QString& reason) const {
    return tr("The phrase table could not be saved to \"%1\": %2")
        .arg(QDir::toNativeSeparators(storeFilePath()), reason);
}

void Maintenance::CopyToListBox() {
    // The list shares its text with the table until either changes.
    Window1::Phrases = m_model->rows();
    // This is the index of the last phrase, not the count: 120 phrases give 119, and an empty
    // table gives -1. Event_Close fills an empty table with the built-in list before it gets here.
    Module1.LastN = int(Window1::Phrases.size()) - 1;
}

void Maintenance::getNewFileData() {
    // A cell edit still open belongs to the present rows, so it is finished before the dialog
    // opens and the rows are replaced.
    Wordwell->commitOpenEditor();
    platform::Services& os = platform::services();
    const QString path =
        os.dialogs().openFile(this, tr("Select a Text file"), os.folders().documentsFolder());
    if (path.isEmpty())
        return;
    // Read into a table of its own, so that a file that fails halfway leaves the shown rows alone.
    PhraseTable rows;
    QString error;
    if (!PhraseFile::read(path, rows, &error)) {
        os.dialogs().message(this, tr("The file \"%1\" could not be read: %2\nThe table is unchanged.")
                                       .arg(QDir::toNativeSeparators(path), error));
        return;
    }
    // The loaded rows take the place of the old ones. No click on SortTable follows, unlike after
    // adding a row.
    m_model->setRows(std::move(rows));
}

void Maintenance::saveFileData() {
    Wordwell->commitOpenEditor();
    platform::Services& os = platform::services();
    const QString path = os.dialogs().saveFile(this, QString(), os.folders().documentsFolder(), QString());
    if (path.isEmpty())
        return;
    // m_changed stays as it is: a file saved elsewhere does not stand in for the store file, which
    // is still written on closing.
    const QString error = PhraseFile::write(path, m_model->rows());
    if (!error.isEmpty())
        os.dialogs().message(
            this,
            tr("The table could not be saved to \"%1\": %2").arg(QDir::toNativeSeparators(path), error));
}

void Maintenance::Wordwell_CellClick() {
    m_defaults.set(DeleteWord);
}

void Maintenance::NewAnswer_TextChange() {
    // When a field is emptied the test fails and the default stays as it was. After AddWord_Action
    // clears both fields, AddWord is thus still the default for the next phrase.
    if (!NewWord->text().isEmpty() && !NewAnswer->text().isEmpty())
        m_defaults.set(AddWord);
}

void Maintenance::AddWord_Action() {
    Wordwell->commitOpenEditor();
    if (!NewWord->text().isEmpty() && !NewAnswer->text().isEmpty()) {
        m_model->appendRow(Phrase{cleanPart(NewWord->text()), cleanPart(NewAnswer->text())});
        showCount();
        NewWord->clear();
        NewAnswer->clear();
        // Moves the appended row to its sorted place and drops the selection.
        SortTable->click();
    }
    // Also done when nothing was added, so that typing can go on in the first field.
    NewWord->setFocus();
}

void Maintenance::DeleteWord_Action() {
    Wordwell->commitOpenEditor();
    QList<std::pair<int, int>> ranges;
    // Both ends are inclusive: rows 2 to 4 and row 7 selected give (2, 4) and (7, 7). The ranges
    // are copied out first because removing rows changes the selection being walked. They come in
    // the selection's order, which need not run from top to bottom.
    for (const QItemSelectionRange& r : Wordwell->selectionModel()->selection())
        ranges.append({r.top(), r.bottom()});
    m_model->removeRanges(ranges);
    showCount();
}

void Maintenance::ClearTable_Action() {
    Wordwell->commitOpenEditor();
    // Cancel leaves the table alone. OK empties the table in the window, while the store file
    // keeps its rows until closing, when Event_Close puts the built-in list into a table that is
    // still empty.
    if (!platform::services().dialogs().confirm(this, tr("Last chance - I'm going to clear the table!")))
        return;
    m_model->clear();
    NumWords->setText(QStringLiteral("0"));
    update();
}

// Replaces the rows without asking, also when the window itself clicks the button for a missing or
// unreadable store file or an empty table.
void Maintenance::UseDefaultList_Action() {
    Wordwell->commitOpenEditor();
    m_model->setRows(builtInPhrases());
    NumWords->setText(QString::number(rowCount()));
}

void Maintenance::SortTable_Action() {
    m_model->sortByPartA();
    // A selection kept across the sort could cover other phrases than those picked, and DeleteWord
    // would then remove them.
    Wordwell->clearSelection();
}

void Maintenance::AddFile_Action() {
    getNewFileData();
    showCount();
}

void Maintenance::SaveFile_Action() {
    saveFileData();
}

// Returns whether the window may close. The order matters: the open edit is finished, an empty
// table is filled, the store file is written if needed, and the flash cycle gets the rows. If
// saving fails, the first close returns false and sets m_keptAfterFailedSave; a second failure
// returns true, so a store file that cannot be written does not hold the window open for good.
bool Maintenance::Event_Close() {
    Wordwell->commitOpenEditor();
    if (rowCount() == 0) {
        // Once Event_Open has connected the signals, a model change made by this click sets
        // m_changed, so the built-in list is saved below.
        UseDefaultList->click();
        platform::services().dialogs().message(
            this, tr("There are no phrases loaded.  I will use the default phrases."));
    }
    // Opening and closing the window is no reason to rewrite the file.
    const QString error = m_changed ? saveStore() : QString();
    // Done before the error is looked at, so the flash cycle gets the current rows even when the
    // store file could not be written.
    CopyToListBox();
    if (error.isEmpty())
        return true;
    if (m_keptAfterFailedSave) {
        platform::services().dialogs().message(this, saveFailure(error) + u'\n' +
                                                         tr("The changes made to the table are lost."));
        return true;
    }
    // The first time, the window stays open, so that the user can keep the
    // table elsewhere with "Save File".
    m_keptAfterFailedSave = true;
    platform::services().dialogs().message(
        this, saveFailure(error) + u'\n' +
                  tr("This window stays open so that you can keep the table with Save File. Closing it again "
                     "discards the changes."));
    return false;
}

void Maintenance::closeEvent(QCloseEvent* event) {
    if (Event_Close()) {
        event->accept();
        return;
    }
    // Ignoring the event also holds off the deletion asked for by WA_DeleteOnClose; the window is
    // then brought back to the front.
    event->ignore();
    show();
    raise();
}

void Maintenance::keyPressEvent(QKeyEvent* event) {
    // A key typed in a child widget arrives here if that child left it unhandled. What the default
    // button does not take goes on to QWidget.
    if (m_defaults.press(event))
        return;
    QWidget::keyPressEvent(event);
}
