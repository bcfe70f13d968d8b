/*
 * Drives the phrase editor window through its buttons, fields, table and menu items, and checks
 * what reaches the store file, the dialogs and whoever receives the table. A typical test writes a
 * store file, calls open() for an editor on it, works the controls gathered in m_ui, closes the
 * window and compares the file's bytes, the table handed over and the log of the fake dialogs.
 * Imports are read in the background, so those tests call importFile() or chooseImport() and then
 * wait for the reading to end. Two tests start the whole program, and others use the table model
 * or the import dialog alone. The members hold one test's state: init() and cleanup() run around
 * each test and each data row, and the order of release in cleanup() matters.
 */
#include "app/app.h"
#include "core/builtinphrases.h"
#include "flash/flashcycle.h"
#include "gui/common/editcommands.h"
#include "gui/common/phrasemessages.h"
#include "gui/control/controlwindow.h"
#include "gui/phrases/importdialog.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/phrases/phrasetablemodel.h"
#include "gui/phrases/phraseview.h"
#include "gui/shell/menubars.h"
#include "core/phrasefile.h"
#include "deckfixtures.h"
#include "platform/fake/fakeservices.h"

#include "appfixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Lets a PhraseList travel inside a QVariant, which is how QTest::addColumn stores the expected
// rows and QFETCH gets them back.
Q_DECLARE_METATYPE(PhraseList)

namespace {

// With ten rows or fewer the numbers have one digit, so sorting on Part A leaves the rows in this
// order. A test that compares rows by position, such as the one with numbered(6), relies on that.
PhraseList numbered(int n, const QString& prefix = QStringLiteral("row")) {
    PhraseList out;
    for (int i = 0; i < n; ++i)
        out.append(Phrase{prefix + QString::number(i), QStringLiteral("answer %1").arg(i)});
    return out;
}

// A file that cannot be opened gives a marker instead of no bytes, so a failed comparison tells a
// missing file from an empty one. A folder standing at the path gives the marker too.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The phrase editor's controls, found by their object names.
struct Controls {
    // The editor owns these widgets. The pointers dangle once it is deleted, so a test that opens
    // a second editor must use the values that the second open() has filled in.
    PhraseView* list = nullptr;
    QLabel* count = nullptr;
    QLineEdit* partA = nullptr;
    QLineEdit* partB = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* load = nullptr;
    QPushButton* save = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* builtIn = nullptr;

    // False when one of them is missing.
    bool find(QWidget* editor) {
        // Looked up by name and type together: a control that is renamed or changes its class in
        // the editor comes back as null here.
        list = child<PhraseView>(editor, "phraseList");
        count = child<QLabel>(editor, "rowCount");
        partA = child<QLineEdit>(editor, "partAField");
        partB = child<QLineEdit>(editor, "partBField");
        add = child<QPushButton>(editor, "addButton");
        remove = child<QPushButton>(editor, "deleteButton");
        load = child<QPushButton>(editor, "loadButton");
        save = child<QPushButton>(editor, "saveButton");
        clear = child<QPushButton>(editor, "clearButton");
        builtIn = child<QPushButton>(editor, "defaultListButton");
        // One missing control fails the whole search. open() then returns null, and the QVERIFY
        // after it ends the test before a null pointer is used.
        return list && count && partA && partB && add && remove && load && save && clear && builtIn;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. init() and cleanup() are names it
// knows, and a slot ending in _data supplies the rows for the slot of the same name without that
// ending. QObject has to stay the first base class, as moc requires.
class TestPhrases : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartWritesBuiltInOrderAndShowsItSorted();
    void closingSavesSortedTableAndHandsItOver();
    void recreationReloadsTheStoreFile();
    void layout();
    void rowCountLabel();
    void addRowRules();
    void addRowLimitsAndCleansFields();
    void defaultButtonMoves();
    void returnAfterCellClickDeletesSelectedRows();
    void deleteRowWithoutSelectionChangesNothing();
    void clearTableAsksFirst();
    void closingEmptyTableRestoresBuiltInList();
    void editingInPlace();
    void loadFile_data();
    void loadFile();
    void loadFileThatGivesNoTableKeepsTable_data();
    void loadFileThatGivesNoTableKeepsTable();
    void saveFileWritesTableInItsOrder();
    void failedSaveKeepsTableAndTells();
    void secondFailedCloseGoesAhead();
    void unreadableStoreFileIsNotReplaced();
    void quitWaitsForATableThatCouldNotBeSaved();
    void emptyStoreFileAtStartUpShowsTheWindow();
    void unchangedTableLeavesStoreFileAlone_data();
    void unchangedTableLeavesStoreFileAlone();
    void everyChangeIsSaved_data();
    void everyChangeIsSaved();
    void changedTableKeepsFullerStoreFile_data();
    void changedTableKeepsFullerStoreFile();
    void storeThatIsNoFileIsNeverReplaced_data();
    void storeThatIsNoFileIsNeverReplaced();
    void loadFileRefusesWhatIsNotText();
    void openCellEditIsKeptBy_data();
    void openCellEditIsKeptBy();
    void f2AndDoubleClickEditButReturnDeletes();
    void modelPassesTheModelTester();
    void millionRows();
    void selectAllSelectsEveryRow_data();
    void selectAllSelectsEveryRow();
    void importAddsOnlyNewPairs_data();
    void importAddsOnlyNewPairs();
    void importCancelledLeavesTableAndStore();
    void importThatFailsTellsAndKeepsTable_data();
    void importThatFailsTellsAndKeepsTable();
    void droppedFileIsImported();
    void closingWhileReadingShowsNoImport();
    void cancelWhileReadingShowsNothing();
    void importRefusesWhatIsNotARegularFile();
    void importDialogFitsItsContents();
    void importDialogListsTheFirstKindsOfNote();
    void importDialogTellsOfCappedClozeNotes();

private:
    // The import dialog the editor shows once the deck is read.
    ImportDialog* importDialog(PhraseEditor* e);
    // A new phrase editor on the table read from the store, as the program opens one; its
    // controls in m_ui, its hand-overs in m_handedOver. Null when a control is missing.
    PhraseEditor* open();
    // The table the editor handed over last.
    PhraseTable handedOver() const;
    void writeStore(const PhraseTable& rows);
    QString storePath() const { return prefsPath(QStringLiteral("glimmora4.txt")); }
    void writeBytes(const QString& path, const QByteArray& bytes);
    QLineEdit* editCell(PhraseEditor* e, int row, int column, const QString& text);

    // Created by the first open() of a test and shared by later ones, so that closing one editor
    // and opening another goes through the same store. It is released after the editors that were
    // given it.
    std::unique_ptr<PhraseStore> m_store;
    // Every editor open() makes is noted here. A closed editor deletes itself, which turns its
    // QPointer null, so cleanup() can delete what is left without deleting anything twice.
    QList<QPointer<PhraseEditor>> m_editors;
    // Replaced at each open(), so its count starts at zero again and covers the newest editor
    // alone.
    std::unique_ptr<QSignalSpy> m_handedOver;
    // Filled by open(), or by calling find() directly where the program itself made the editor.
    Controls m_ui;
    // Handed to the editor as the folder its file dialogs start in, which is why it turns up in
    // the expected dialog log.
    QString m_docs;
};

// The fixture comes first, because m_dir and m_os are used straight after it.
void TestPhrases::init() {
    initFixture();
    m_docs = m_dir->filePath(QStringLiteral("Documents"));
    QDir().mkpath(m_docs);
    m_os->fakeFolders.documents = m_docs;
}

// Releases things in the reverse order of their use: the program, the spy, the control pointers,
// the editors, and then the store they were given. The fixture with its folders and fake services
// goes last, since the editors and the store were built on them.
void TestPhrases::cleanup() {
    m_app.reset(); // the program, where a test started it, goes first
    m_handedOver.reset();
    m_ui = Controls{};
    // A null entry is an editor that closed and deleted itself earlier; deleting null does
    // nothing.
    for (const QPointer<PhraseEditor>& e : std::as_const(m_editors))
        delete e.data();
    m_editors.clear();
    m_store.reset();
    cleanupFixture();
}

// The store is read again at each call, so a second open() in one test sees what the first editor
// saved or what the test has written since. The window is not shown; a test that needs mouse,
// keyboard or focus shows it itself.
PhraseEditor* TestPhrases::open() {
    if (!m_store)
        m_store = std::make_unique<PhraseStore>(m_os->fakeFolders.preferences);
    const PhraseStore::Loaded loaded = m_store->load();
    // Reports problems found while reading through the fake dialogs. With an unreadable store one
    // message is therefore logged before the test touches the editor, and later message counts
    // include it.
    PhraseMessages::tellLoaded(*m_store, loaded, m_os->fakeDialogs, nullptr);
    auto* e = new PhraseEditor(loaded.table, *m_store, m_os->fakeDialogs, m_docs);
    // Noted before the controls are looked up, so cleanup() deletes the editor even when find()
    // fails and null is returned.
    m_editors.append(e);
    m_handedOver = std::make_unique<QSignalSpy>(e, &PhraseEditor::tableHandedOver);
    return m_ui.find(e) ? e : nullptr;
}

// Gives an empty table when nothing was handed over, so an empty result alone does not prove a
// hand-over. Tests that care check the signal count or the number of rows as well.
PhraseTable TestPhrases::handedOver() const {
    return m_handedOver->isEmpty() ? PhraseTable{} : qvariant_cast<PhraseTable>(m_handedOver->last().at(0));
}

// PhraseFile::write() returns an error text, and an empty one means success. A failing QCOMPARE
// inside a helper leaves just the helper: the test is marked as failed but runs on.
void TestPhrases::writeStore(const PhraseTable& rows) {
    QCOMPARE(PhraseFile::write(storePath(), rows), QString());
}

// Creates the folder first, since the preferences folder may not exist before the first save. The
// file is closed as f goes out of scope, so the bytes are on disk when the editor reads them.
void TestPhrases::writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Opens an editor on a cell, as a double-click does, and types into it
// without pressing Return.
QLineEdit* TestPhrases::editCell(PhraseEditor* e, int row, int column, const QString& text) {
    // The window has to be on screen before mouse events are sent, as the cell's position comes
    // from the laid-out view.
    e->show();
    if (!QTest::qWaitForWindowExposed(e))
        return nullptr;
    PhraseView* list = e->view();
    const QModelIndex index = e->model()->index(row, column);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The view keeps an open cell editor as the index widget of that cell. Null means that the
    // double-click opened none, which the caller's QVERIFY reports.
    auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(index));
    if (!editor)
        return nullptr;
    // Selecting the old text makes the typing replace it: "1" becomes "typed", not "1typed".
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

void TestPhrases::firstStartWritesBuiltInOrderAndShowsItSorted() {
    PhraseEditor* e = open();
    QVERIFY(e);
    // The length of the built-in list; the other tests that expect 193 rows rely on it too.
    QCOMPARE(e->rowCount(), 193);
    // The store file holds the built-in order: "The Bahamas" twelfth.
    const QList<QByteArray> lines = fileBytes(storePath()).split('\n');
    QCOMPARE(lines.at(11), QByteArray("The Bahamas\tNassau"));
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    // The table is shown sorted.
    const PhraseList shown = e->table().toList();
    qsizetype t = -1;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown[i].partA == QLatin1String("Thailand"))
            t = i;
    // t stays -1 when Thailand is not found. The word "The" counts in sorting: "Thailand" comes
    // before "The Bahamas" because "a" comes before "e", and "Togo" follows "The Gambia".
    QVERIFY(t > 0);
    QCOMPARE(shown.at(t + 1).partA, QStringLiteral("The Bahamas"));
    QCOMPARE(shown.at(t + 2).partA, QStringLiteral("The Gambia"));
    QCOMPARE(shown.at(t + 3).partA, QStringLiteral("Togo"));
    QCOMPARE(m_ui.count->text(), QStringLiteral("193"));
    // Building the editor does not show it; a test or the program does that.
    QVERIFY(!e->isVisible());
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
    QCOMPARE(m_handedOver->count(), 0); // not before it closes
}

void TestPhrases::closingSavesSortedTableAndHandsItOver() {
    PhraseEditor* e = open();
    QVERIFY(e);
    // Sorting for the view is no change: the first start's file stays as written.
    QVERIFY(e->close());
    // The file is still in built-in order although the editor showed the rows sorted, so closing
    // did not write it.
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    // The hand-over follows the order on screen, unlike the file, so the expected table is the
    // built-in list sorted in the same way.
    PhraseTable sorted = builtInPhrases();
    sorted.sortByPartA();
    QCOMPARE(m_handedOver->count(), 1);
    QCOMPARE(handedOver(), sorted);
    // Delete Row with nothing selected is no change either.
    e = open();
    QVERIFY(e);
    m_ui.remove->click();
    QVERIFY(e->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    // A change saves the table as shown.
    e = open();
    QVERIFY(e);
    m_ui.partA->setText(QStringLiteral("zz"));
    m_ui.partB->setText(QStringLiteral("last"));
    m_ui.add->click();
    QVERIFY(e->close());
    // "zz" sorts behind every built-in entry, so appending it puts it where Add Row does. The file
    // now changes from built-in to sorted order, because a save writes the whole table as shown.
    sorted.append(Phrase{"zz", "last"});
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), sorted);
    QCOMPARE(handedOver(), sorted);
}

void TestPhrases::recreationReloadsTheStoreFile() {
    writeStore({{"b", "2"}, {"A", "1"}});
    // Held weakly, to see the editor vanish after it closes.
    QPointer<PhraseEditor> first = open();
    QVERIFY(first);
    QCOMPARE(first->table().toList(), (PhraseList{{"A", "1"}, {"b", "2"}}));
    QVERIFY(first->close());
    // The closed editor is deleted through a posted event. No event loop is running in the test
    // function, so that event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull()); // a closed editor is gone
    // Written after the first editor is gone. Seeing this row alone in the second editor shows
    // that it reads the file and keeps nothing of the earlier table.
    writeStore({{"z", "26"}});
    PhraseEditor* second = open();
    QVERIFY(second);
    QCOMPARE(second->table().toList(), (PhraseList{{"z", "26"}}));
}

void TestPhrases::layout() {
    PhraseEditor* e = open();
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Flash Text Maintenance"));
    QCOMPARE(e->size(), QSize(622, 385));
    QVERIFY(!e->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!e->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // A null text means that the text is not checked, as for the row count, which depends on the
    // table, or for widgets without one. An empty string is a real expectation: the two fields
    // must start empty.
    struct Control {
        const char* name;
        QRect geometry;
        const char* text;
    };
    const Control controls[] = {
        {"phraseList", {18, 35, 584, 162}, nullptr},
        {"rowCountTitle", {31, 205, 146, 20}, "Number of Rows:"},
        {"rowCount", {189, 205, 65, 20}, nullptr},
        {"deleteButton", {420, 287, 100, 20}, "Delete Row"},
        {"addButton", {116, 287, 100, 20}, "Add Row"},
        {"partAField", {18, 247, 290, 22}, ""},
        {"partBField", {312, 247, 290, 22}, ""},
        {"loadButton", {64, 345, 80, 20}, "Load File"},
        {"separator", {22, 323, 580, 10}, nullptr},
        {"saveButton", {174, 345, 80, 20}, "Save File"},
        {"clearButton", {285, 345, 125, 20}, "Clear Table"},
        {"defaultListButton", {437, 345, 125, 20}, "Use Default List"},
        {"partAFieldTitle", {18, 225, 290, 20}, "Part A"},
        {"partAColumnTitle", {20, 15, 292, 20}, "Part A"},
        {"partBColumnTitle", {312, 15, 290, 20}, "Part B"},
        {"partBFieldTitle", {312, 225, 290, 20}, "Part B"},
    };
    for (const Control& c : controls) {
        QWidget* w = child(e, c.name);
        QVERIFY2(w, c.name);
        // Positions are relative to the widget's parent, so they do not depend on where the window
        // stands on the screen.
        QCOMPARE(w->geometry(), c.geometry);
        if (!c.text)
            continue;
        // Which text() is read depends on the class, since QWidget has no common one. A widget of
        // another class with a text in the table would pass unchecked.
        if (auto* b = qobject_cast<QPushButton*>(w))
            QCOMPARE(b->text(), QLatin1String(c.text));
        else if (auto* l = qobject_cast<QLabel*>(w))
            QCOMPARE(l->text(), QLatin1String(c.text));
        else if (auto* f = qobject_cast<QLineEdit*>(w))
            QCOMPARE(f->text(), QLatin1String(c.text));
    }
    // At the opening no button is the default one, so Return presses nothing until a Part B change
    // or a click on a cell appoints one; see defaultButtonMoves().
    QCOMPARE(e->defaultButton(), nullptr);
}

// The label has two ways of showing no rows. Clear Table gives "0", while deleting the last row
// leaves the label empty, as does loading a file without rows. Other counts get a thousands
// separator, as in "1,234".
void TestPhrases::rowCountLabel() {
    writeStore(numbered(1234));
    PhraseEditor* e = open();
    QVERIFY(e);
    QCOMPARE(m_ui.count->text(), QStringLiteral("1,234"));
    m_ui.builtIn->click();
    QCOMPARE(m_ui.count->text(), QStringLiteral("193"));
    QCOMPARE(e->table(), builtInPhrases()); // built-in order, not sorted
    // Clear Table asks first, and without a scripted answer the fake dialogs cancel, so the table
    // would keep its 193 rows.
    m_os->fakeDialogs.confirmAnswers = {true};
    m_ui.clear->click();
    QCOMPARE(m_ui.count->text(), QStringLiteral("0"));
    m_ui.partA->setText(QStringLiteral("x"));
    m_ui.partB->setText(QStringLiteral("y"));
    m_ui.add->click();
    QCOMPARE(m_ui.count->text(), QStringLiteral("1"));
    m_ui.list->selectAll();
    m_ui.remove->click();
    QCOMPARE(m_ui.count->text(), QString()); // zero through the pattern
}

void TestPhrases::addRowRules() {
    writeStore({{"Brazil", "Brasilia"}, {"Togo", "Lome"}});
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    // Only Part A: nothing added, text kept.
    m_ui.partA->setText(QStringLiteral("Spain"));
    m_ui.add->click();
    // Part B is empty, so the click is ignored: still two rows, and Part A keeps its text for the
    // user to go on with.
    QCOMPARE(e->rowCount(), 2);
    QCOMPARE(m_ui.partA->text(), QStringLiteral("Spain"));
    // Both: added at its sorted place, fields emptied, focus on Part A.
    m_ui.partB->setFocus();
    // The focus was put on Part B just before, so finding it on Part A afterwards shows that
    // adding a row moved it.
    m_ui.partB->setText(QStringLiteral("Madrid"));
    m_ui.add->click();
    QCOMPARE(e->table().toList(),
             (PhraseList{{"Brazil", "Brasilia"}, {"Spain", "Madrid"}, {"Togo", "Lome"}}));
    QVERIFY(m_ui.partA->text().isEmpty() && m_ui.partB->text().isEmpty());
    // A window's own focusWidget() names the child that has the focus within it, whether or not
    // the window is active, so there is no need to wait for activation.
    QCOMPARE(e->focusWidget(), static_cast<QWidget*>(m_ui.partA));
    QCOMPARE(m_ui.count->text(), QStringLiteral("3"));
    // Spaces count as text; duplicates are allowed.
    m_ui.partA->setText(QStringLiteral(" "));
    m_ui.partB->setText(QStringLiteral(" "));
    m_ui.add->click();
    m_ui.partA->setText(QStringLiteral("Togo"));
    m_ui.partB->setText(QStringLiteral("Lome"));
    m_ui.add->click();
    // Three rows, plus the one of single spaces, plus a second Togo/Lome.
    QCOMPARE(e->rowCount(), 5);
}

void TestPhrases::addRowLimitsAndCleansFields() {
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    m_ui.partA->setFocus();
    QTest::keyClicks(m_ui.partA, QString(51, QLatin1Char('a')));
    // The 51st key press is dropped by the field itself. The limit holds for typing here, not for
    // editing in a cell, where editingInPlace() puts in 80 characters.
    QCOMPARE(m_ui.partA->text().size(), 50);
    // A pasted TAB or line break would split the row in the file: it becomes a space.
    m_ui.partA->setText(QStringLiteral("New\tYork"));
    m_ui.partB->setText(QStringLiteral("Albany"));
    m_ui.add->click();
    // The TAB separates the parts in the file. Kept as it was, "New\tYork\tAlbany" would read back
    // as Part A "New" and Part B "York", with "Albany" dropped as a third column.
    QVERIFY(e->table().toList().contains(Phrase{"New York", "Albany"}));
}

// Which button is the default follows from the last event and not just from what the fields hold:
// a change in Part B looks at both fields, a change in Part A does not, and a click on a cell
// hands the role to Delete Row.
void TestPhrases::defaultButtonMoves() {
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    // Part B typed first, Part A second: the default stays where it was.
    QTest::keyClicks(m_ui.partB, QStringLiteral("Madrid"));
    QCOMPARE(e->defaultButton(), nullptr);
    QTest::keyClicks(m_ui.partA, QStringLiteral("Spain"));
    // Both fields are filled now, but the last change was in Part A, so there is still no default
    // button.
    QCOMPARE(e->defaultButton(), nullptr);
    // A Part B change with both filled makes "Add Row" the default; Return adds.
    QTest::keyClick(m_ui.partB, Qt::Key_Backspace);
    // Backspace leaves "Madri", which is a change in Part B with both fields filled.
    QCOMPARE(e->defaultButton(), m_ui.add);
    QTest::keyClick(m_ui.partB, Qt::Key_Return);
    // 193 built-in rows and the new Spain/Madri.
    QCOMPARE(e->rowCount(), 194);
    // Adding empties both fields, but that does not take the default role away from Add Row.
    QCOMPARE(e->defaultButton(), m_ui.add);
    // A click on a cell makes "Delete Row" the default.
    const QRect cell = m_ui.list->visualRect(e->model()->index(0, 1));
    QTest::mouseClick(m_ui.list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(e->defaultButton(), m_ui.remove);
}

// Builds a selection as a user would and deletes it with Return: the click selects row 1, Ctrl
// adds row 3, and Shift extends from there to row 4. Rows 1, 3 and 4 go, and rows 0, 2 and 5 stay.
void TestPhrases::returnAfterCellClickDeletesSelectedRows() {
    writeStore(numbered(6));
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    // Worked out at each call from the current layout, so it must be used while the rows are still
    // in the view.
    const auto rowAt = [&](int row) { return m_ui.list->visualRect(e->model()->index(row, 0)).center(); };
    QTest::mouseClick(m_ui.list->viewport(), Qt::LeftButton, {}, rowAt(1));
    QTest::mouseClick(m_ui.list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowAt(3));
    QTest::mouseClick(m_ui.list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowAt(4));
    // The key goes to the list, not to a button. The cell clicks made Delete Row the default, and
    // that is what Return sets off.
    QTest::keyClick(m_ui.list, Qt::Key_Return);
    QCOMPARE(e->table().toList(),
             (PhraseList{{"row0", "answer 0"}, {"row2", "answer 2"}, {"row5", "answer 5"}}));
    QCOMPARE(m_ui.count->text(), QStringLiteral("3"));
    QVERIFY(m_os->fakeDialogs.log.isEmpty()); // no question asked
}

void TestPhrases::deleteRowWithoutSelectionChangesNothing() {
    writeStore(numbered(3));
    PhraseEditor* e = open();
    QVERIFY(e);
    // A newly opened table has no selected row, and Delete Row does not fall back on the first or
    // current one.
    m_ui.remove->click();
    QCOMPARE(e->rowCount(), 3);
    QCOMPARE(m_ui.count->text(), QStringLiteral("3"));
}

void TestPhrases::clearTableAsksFirst() {
    PhraseEditor* e = open();
    QVERIFY(e);
    m_ui.clear->click(); // no scripted answer: Cancel
    QCOMPARE(e->rowCount(), 193);
    // The log entry holds the kind of dialog and its text, so this also shows that the question
    // was asked once and nothing else was.
    QCOMPARE(m_os->fakeDialogs.log, QStringList{"confirm: Last chance - I'm going to clear the table!"});
    m_os->fakeDialogs.confirmAnswers = {true};
    m_ui.clear->click();
    // Clearing takes effect in the window at once; the file is written when the window closes, not
    // here.
    QCOMPARE(e->rowCount(), 0);
    QCOMPARE(m_ui.count->text(), QStringLiteral("0"));
    // Not saved yet.
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).size(), 193);
}

void TestPhrases::closingEmptyTableRestoresBuiltInList() {
    writeStore(numbered(5));
    PhraseEditor* e = open();
    QVERIFY(e);
    m_os->fakeDialogs.confirmAnswers = {true};
    m_ui.clear->click();
    // When the message shows, the list is already back.
    int rowsWhenTold = -1;
    // Called in the middle of close(), at the moment the message would be on screen. The starting
    // value -1 would remain if no message came, so the check below catches that as well.
    m_os->fakeDialogs.onMessage = [&](const QString&) { rowsWhenTold = e->rowCount(); };
    QVERIFY(e->close());
    QCOMPARE(m_os->fakeDialogs.messages,
             QStringList{"There are no phrases loaded.  I will use the default phrases."});
    QCOMPARE(rowsWhenTold, 193);
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    QCOMPARE(m_handedOver->count(), 1);
    // The list is handed over in built-in order, not sorted, and it is what the file holds.
    QCOMPARE(handedOver(), builtInPhrases());
}

void TestPhrases::editingInPlace() {
    writeStore({{"a", "1"}, {"c", "3"}});
    PhraseEditor* e = open();
    QVERIFY(e);
    PhraseTableModel* model = e->model();
    // The view can open an editor only on cells the model marks as editable.
    QVERIFY(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    // The edits go straight to the model, so this tests the rules of setData() without the view or
    // a cell editor.
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("B\tb"), Qt::EditRole));
    // 80 characters are more than the 50 the fields of Add Row accept; the cell takes them uncut.
    QVERIFY(model->setData(model->index(0, 1), QString(80, QLatin1Char('x')), Qt::EditRole));
    // Taken as typed (a TAB becomes a space), no limit, no re-sort, count unchanged.
    QCOMPARE(e->table().toList(), (PhraseList{{"a", QString(80, QLatin1Char('x'))}, {"B b", "3"}}));
    QCOMPARE(m_ui.count->text(), QStringLiteral("2"));
}

void TestPhrases::loadFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<PhraseList>("expected");
    QTest::addColumn<QString>("count");
    QTest::newRow("LF with final line end")
        << QByteArray("z\t1\na\t2\n") << PhraseList{{"z", "1"}, {"a", "2"}} << "2";
    // Ten rows p0 to p9, followed in the test row by an empty line and one more row. Reading ends
    // at the first empty line, so "after" must not appear and the count is 10.
    QByteArray eleven;
    PhraseList ten;
    for (int i = 0; i < 10; ++i) {
        eleven += "p" + QByteArray::number(i) + "\tq\n";
        ten.append({QStringLiteral("p%1").arg(i), QStringLiteral("q")});
    }
    QTest::newRow("empty line after the tenth") << eleven + "\nafter\tempty\n" << ten << "10";
    // Only the first two columns become a row; "c" is dropped.
    QTest::newRow("three columns") << QByteArray("a\tb\tc\n") << PhraseList{{"a", "b"}} << "1";
    // The empty line comes first, so reading ends before "x" and the table is empty. The label is
    // then empty too, not "0".
    QTest::newRow("first line empty") << QByteArray("\nx\ty\n") << PhraseList{} << "";
    QByteArray many;
    PhraseList manyRows;
    // Counts down, so that the file order w1234, w1233 and so on differs from the sorted one. Load
    // File keeps the order of the file, although the store's table is sorted when the editor
    // opens.
    for (int i = 1234; i > 0; --i) {
        many += "w" + QByteArray::number(i) + "\tm\n";
        manyRows.append({QStringLiteral("w%1").arg(i), QStringLiteral("m")});
    }
    QTest::newRow("1234 lines in file order") << many << manyRows << "1,234";
}

void TestPhrases::loadFile() {
    QFETCH(QByteArray, content);
    QFETCH(PhraseList, expected);
    QFETCH(QString, count);
    const QString path = m_docs + QStringLiteral("/mine.txt");
    writeBytes(path, content);
    // Without a store file the editor starts with the built-in list, so the comparison below also
    // shows that loading replaces the table and does not add to it.
    PhraseEditor* e = open();
    QVERIFY(e);
    m_os->fakeDialogs.openAnswers = {path};
    m_ui.load->click();
    // The entry gives the title and the starting folder, and shows that no message followed.
    QCOMPARE(m_os->fakeDialogs.log, QStringList{"open: Select a Text file | " + m_docs});
    QCOMPARE(e->table().toList(), expected);
    QCOMPARE(m_ui.count->text(), count);
}

void TestPhrases::loadFileThatGivesNoTableKeepsTable_data() {
    QTest::addColumn<QString>("answer"); // the file chosen; empty: Cancel
    QTest::addColumn<bool>("told");
    // With no answer scripted, the fake dialog acts as if Cancel were pressed; nothing was asked
    // for, so nothing is reported.
    QTest::newRow("cancelled") << QString() << false;
    // The name is chosen but no such file is ever written, so the reading fails and the user is
    // told.
    QTest::newRow("file cannot be read") << QStringLiteral("gone.txt") << true;
}

void TestPhrases::loadFileThatGivesNoTableKeepsTable() {
    QFETCH(QString, answer);
    QFETCH(bool, told);
    writeStore(numbered(4));
    PhraseEditor* e = open();
    QVERIFY(e);
    if (!answer.isEmpty())
        m_os->fakeDialogs.openAnswers = {m_docs + u'/' + answer};
    m_ui.load->click();
    QCOMPARE(e->rowCount(), 4);
    QCOMPARE(m_ui.count->text(), QStringLiteral("4"));
    QCOMPARE(m_os->fakeDialogs.messages.size(), told ? 1 : 0);
    if (told)
        QVERIFY(m_os->fakeDialogs.messages.first().contains(answer));
    // Closing now keeps the user's rows, not the built-in list.
    QVERIFY(e->close());
    // Four rows, not 193: a load that came to nothing must not leave an empty table behind, since
    // closing that would bring in the built-in list.
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).size(), 4);
}

void TestPhrases::saveFileWritesTableInItsOrder() {
    PhraseEditor* e = open();
    QVERIFY(e);
    // The editor opens sorted. Going back to built-in order first makes the export show whether it
    // follows the table or sorts again.
    m_ui.builtIn->click(); // built-in order, unsorted
    const QString path = m_docs + QStringLiteral("/export.txt");
    m_os->fakeDialogs.saveAnswers = {path};
    m_ui.save->click();
    QCOMPARE(m_os->fakeDialogs.log, QStringList{"save:  | " + m_docs + " | "});
    QCOMPARE(PhraseFile::parse(fileBytes(path)), builtInPhrases());
    // Export and import give the same rows in the same order.
    m_os->fakeDialogs.openAnswers = {path};
    // The export is read back in through the other button, which replaces the table with the rows
    // just written.
    m_ui.load->click();
    QCOMPARE(e->table(), builtInPhrases());
}

void TestPhrases::failedSaveKeepsTableAndTells() {
    writeStore(numbered(3));
    // Held weakly, because the test has to tell an editor that stayed open from one that was
    // deleted.
    QPointer<PhraseEditor> e = open();
    QVERIFY(e);
    // Export into a folder that cannot exist: a file stands in its way.
    m_os->fakeDialogs.saveAnswers = {storePath() + QStringLiteral("/x.txt")};
    m_ui.save->click();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    // A failed export costs no rows.
    QCOMPARE(e->rowCount(), 3);
    // The store file cannot be written: the window stays, holding the table.
    m_os->fakeDialogs.messages.clear();
    m_ui.partA->setText(QStringLiteral("new"));
    m_ui.partB->setText(QStringLiteral("row"));
    // The added row matters: an unchanged table is not written at close, so the save would not be
    // tried and could not fail.
    m_ui.add->click();
    // A folder in the file's place makes writing fail whatever rights the test runs with, which
    // taking away write permission would not do for an administrator.
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath())); // a folder where the file should be
    QVERIFY(!e->close());
    QVERIFY(e->isVisible()); // open, so that the table can be kept with "Save File"
    // Delivers a deletion that may have been posted by the refused close, so the check that
    // follows would notice it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(e); // and not deleted
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(storePath())));
    QCOMPARE(e->rowCount(), 4);
    // The run still gets the edits.
    QCOMPARE(m_handedOver->count(), 1);
    QCOMPARE(handedOver().size(), 4);
    // Once the folder is gone, the next close saves.
    QVERIFY(QDir().rmdir(storePath()));
    QVERIFY(e->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).size(), 4);
}

// The first failed close keeps the window open with a warning, and the second lets it go even
// though nothing could be saved. Without that the user could not get rid of the window while the
// store stays unwritable.
void TestPhrases::secondFailedCloseGoesAhead() {
    writeStore(numbered(3));
    PhraseEditor* e = open();
    QVERIFY(e);
    // Puts the rows in another order and counts as a change, so closing has something to save.
    m_ui.builtIn->click();
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath()));
    QVERIFY(!e->close());
    QVERIFY(e->close()); // warned once: now it closes
    QCOMPARE(m_os->fakeDialogs.messages.size(), 2);
    QVERIFY(m_os->fakeDialogs.messages.last().contains(QStringLiteral("lost")));
    // The rows are missing from the file but not from the running program.
    QCOMPARE(handedOver().size(), 193);
}

void TestPhrases::unreadableStoreFileIsNotReplaced() {
    // A folder stands where the store file should be: it exists but cannot be read.
    QVERIFY(QDir().mkpath(storePath()));
    PhraseEditor* e = open();
    QVERIFY(e);
    // When the store exists but cannot be read, the built-in list stands in for it, and it is not
    // written over what stands there.
    QCOMPARE(e->rowCount(), 193);
    // This message came from open(), so the count must still be one after closing.
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(e->close()); // unchanged: nothing to save, nothing to tell
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(QFileInfo(storePath()).isDir());
    QCOMPARE(handedOver().size(), 193);
}

// Uses the whole program, because the rule spans two windows: closing the control window asks for
// the phrase table to be saved first, and if that fails, both windows stay.
void TestPhrases::quitWaitsForATableThatCouldNotBeSaved() {
    App& app = start();
    PhraseEditor* e = app.phraseEditor();
    QVERIFY(e);
    // open() was not used, so the controls are looked up in the editor the program made.
    QVERIFY(m_ui.find(e));
    m_ui.builtIn->click(); // a change to save
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath()));
    ControlWindow* control = app.controlWindow();
    QVERIFY(control);
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // The control window refuses to close because the phrase editor's save fails on the folder in
    // the file's place.
    QVERIFY(!control->close()); // the quit stops: the table is still to be kept
    QVERIFY(control->isVisible());
    QVERIFY(e->isVisible());
    QCOMPARE(quitting.count(), 0);
}

void TestPhrases::emptyStoreFileAtStartUpShowsTheWindow() {
    // A file that is there but holds no rows. It differs from a first start, where no file exists
    // and the built-in list is written.
    writeStore({});
    App& app = start();
    PhraseEditor* e = app.existingPhraseEditor();
    QVERIFY(e);
    QVERIFY(e->isVisible());
    QCOMPARE(e->geometry().top(), 47); // beside the control window, not under it
    QVERIFY(!e->geometry().intersects(app.controlWindow()->geometry()));
    QCOMPARE(e->rowCount(), 0);
    // The flashing starts without phrases too: the built-in list does not slip in while the user
    // has the empty table on screen.
    QVERIFY(app.cycle()->phrases().isEmpty());
}

void TestPhrases::unchangedTableLeavesStoreFileAlone_data() {
    QTest::addColumn<QByteArray>("content");
    // Each of these files would come out different if the table were written back: rows or a
    // column would be lost, or the encoding, the order or the line ends would change. That makes
    // an unwanted save visible in the bytes.
    QTest::newRow("lines after an empty line, a third column")
        << QByteArray("Norway\tOslo\nPeru\tLima\tcomment\n\nSpain\tMadrid\nChile\tSantiago\n");
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the "a" would become part of the character code.
    QTest::newRow("Latin-1") << QByteArray("Espa\xF1"
                                           "a\tMadrid\nK\xF6ln\tK\xF6ln\n");
    QTest::newRow("unsorted, CR LF, byte-order mark") << QByteArray("\xEF\xBB\xBFz\t1\r\na\t2\r\n");
}

void TestPhrases::unchangedTableLeavesStoreFileAlone() {
    QFETCH(QByteArray, content);
    writeBytes(storePath(), content);
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    QVERIFY(e->close());
    // Compared byte by byte and not as parsed rows, since parsing would hide a change of encoding
    // or line ends.
    QCOMPARE(fileBytes(storePath()), content);
    QVERIFY(!QFile::exists(storePath() + QStringLiteral(".bak")));
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
    QCOMPARE(m_handedOver->count(), 1); // handed over all the same
    QVERIFY(!handedOver().isEmpty());
}

void TestPhrases::everyChangeIsSaved_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<PhraseList>("saved");
    QTest::newRow("edit a cell") << "edit" << PhraseList{{"a", "one"}, {"b", "2"}};
    QTest::newRow("Add Row") << "add" << PhraseList{{"a", "1"}, {"b", "2"}, {"c", "3"}};
    QTest::newRow("Delete Row") << "delete" << PhraseList{{"b", "2"}};
    // Closing with an empty table puts the built-in list back, so that is what gets saved and not
    // an empty file.
    QTest::newRow("Clear Table") << "clear" << builtInPhrases().toList();
    QTest::newRow("Use Default List") << "default" << builtInPhrases().toList();
    QTest::newRow("Load File") << "load" << PhraseList{{"x", "9"}};
}

// Starts from a/1 and b/2, makes the one change named by the data row, closes and reads the file.
// A name that matches no branch changes nothing, and the comparison then fails, as no data row
// expects the starting rows.
void TestPhrases::everyChangeIsSaved() {
    QFETCH(QString, change);
    QFETCH(PhraseList, saved);
    writeStore({{"a", "1"}, {"b", "2"}});
    PhraseEditor* e = open();
    QVERIFY(e);
    if (change == QLatin1String("edit")) {
        QVERIFY(e->model()->setData(e->model()->index(0, 1), QStringLiteral("one"), Qt::EditRole));
    } else if (change == QLatin1String("add")) {
        m_ui.partA->setText(QStringLiteral("c"));
        m_ui.partB->setText(QStringLiteral("3"));
        m_ui.add->click();
    } else if (change == QLatin1String("delete")) {
        // Selects a/1, which leaves b/2 as the only row to be saved.
        m_ui.list->selectRow(0);
        m_ui.remove->click();
    } else if (change == QLatin1String("clear")) {
        m_os->fakeDialogs.confirmAnswers = {true};
        m_ui.clear->click(); // the empty table becomes the built-in list at close
    } else if (change == QLatin1String("default")) {
        m_ui.builtIn->click();
    } else if (change == QLatin1String("load")) {
        const QString path = m_docs + QStringLiteral("/in.txt");
        writeBytes(path, "x\t9\n");
        m_os->fakeDialogs.openAnswers = {path};
        m_ui.load->click();
    }
    QVERIFY(e->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).toList(), saved);
}

// A copy of the old file is kept when the table did not take in everything the file held, so that
// saving would lose text for good. Differences that cost no text, such as line ends or a
// byte-order mark, need no copy.
void TestPhrases::changedTableKeepsFullerStoreFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("kept");
    QTest::newRow("lines after an empty line")
        << QByteArray("Norway\tOslo\n\nSpain\tMadrid\nChile\tSantiago\n") << true;
    // The editor shows Peru/Lima; "comment" is not in the table and would vanish with the save.
    QTest::newRow("a third column") << QByteArray("Peru\tLima\tcomment\n") << true;
    QTest::newRow("Latin-1") << QByteArray("Espa\xF1"
                                           "a\tMadrid\n")
                             << true;
    // The last byte begins a two-byte character whose second byte is missing, so the text cannot
    // be taken over exactly.
    QTest::newRow("UTF-8 cut inside a character") << QByteArray("Espa\xC3") << true;
    // The reading ends at the empty line here too, but nothing follows it that could be lost.
    QTest::newRow("only empty lines after the last row") << QByteArray("Norway\tOslo\n\n\r\n") << false;
    QTest::newRow("CR LF, byte-order mark, no TAB")
        << QByteArray("\xEF\xBB\xBFNorway\tOslo\r\nPeru\r\n") << false;
    // The length is given because the text holds zero bytes; without it the array would end after
    // the first three bytes. All twelve count: the two-byte mark and five characters of two bytes
    // each.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEN\0o\0\t\0O\0\n\0", 12) << false;
}

void TestPhrases::changedTableKeepsFullerStoreFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, kept);
    writeBytes(storePath(), content);
    PhraseEditor* e = open();
    QVERIFY(e);
    m_ui.partA->setText(QStringLiteral("Cuba"));
    m_ui.partB->setText(QStringLiteral("Havana"));
    // A real change, so that closing writes the file; an unchanged table would leave it alone and
    // make no copy.
    m_ui.add->click();
    QVERIFY(e->close());
    const QString backup = storePath() + QStringLiteral(".bak");
    QCOMPARE(QFile::exists(backup), kept);
    QVERIFY(PhraseFile::parse(fileBytes(storePath())).toList().contains(Phrase{"Cuba", "Havana"}));
    if (kept) {
        // The copy has to be the old file byte for byte, including what the editor could not show.
        QCOMPARE(fileBytes(backup), content);
        QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
        // The closing quotation mark matters: the copy's path begins with the store's path, so
        // without it the mention of the copy alone would satisfy this check.
        QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(storePath()) + u'"'));
        QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(backup)));
        // The file now holds just the table: the next save keeps no second copy.
        QVERIFY(QFile::remove(backup));
        e = open();
        QVERIFY(e);
        m_ui.builtIn->click();
        QVERIFY(e->close());
        QVERIFY(!QFile::exists(backup));
        // Still the one message from the first save; messages add up over both editors of this
        // test.
        QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    } else {
        QVERIFY(m_os->fakeDialogs.messages.isEmpty());
    }
}

void TestPhrases::storeThatIsNoFileIsNeverReplaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // what the messages say is wrong
#ifdef Q_OS_UNIX
    // Pipes made with mkfifo() and the device file exist on Unix alone; the link to nothing is
    // tried everywhere.
    QTest::newRow("a named pipe") << "fifo" << "a pipe, a device or a socket";
    QTest::newRow("a link to a device") << "device" << "a pipe, a device or a socket";
#endif
    QTest::newRow("a link to nothing") << "dangling" << "which does not exist";
}

void TestPhrases::storeThatIsNoFileIsNeverReplaced() {
    // Nothing can be read from it, and the table is never saved in its place.
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The folder must be there first, as neither mkfifo() nor making a link creates it.
    QDir().mkpath(m_os->fakeFolders.preferences);
    // This file is never created. It is checked again at the end, because writing through the link
    // would bring it into being.
    const QString missing = m_dir->filePath(QStringLiteral("gone.txt"));
#ifdef Q_OS_UNIX
    if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(storePath()).constData(), 0600) == 0);
    if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), storePath()));
#endif
    if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(missing, storePath()));
    // Tells whether the thing in the store's place is still what the test put there. A pipe must
    // exist without being a link or a regular file; for the two links it is enough that the link
    // is there and does not lead to a regular file. The QFileInfo is made anew at each call,
    // because it keeps what it has once read.
    const auto unchanged = [&] {
        const QFileInfo store(storePath());
        if (kind == QLatin1String("fifo"))
            return !store.isSymLink() && store.exists() && !store.isFile();
        return store.isSymLink() && !store.isFile();
    };
    PhraseEditor* e = open();
    QVERIFY(e);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1); // could not be read, and why
    QVERIFY2(m_os->fakeDialogs.messages.first().contains(reason), qPrintable(m_os->fakeDialogs.messages.first()));
    QCOMPARE(e->rowCount(), 193);
    // Opened and closed unchanged: left alone, without a word.
    QVERIFY(e->close());
    QVERIFY(unchanged());
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    // A second editor, as the first one closed without trouble. Reading fails again, which brings
    // the second message.
    e = open();
    QVERIFY(e);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 2); // read again at the opening
    // Changed: the save is refused, says why, and the window stays open once.
    m_ui.builtIn->click();
    QVERIFY(!e->close());
    QVERIFY(unchanged());
    // A refused save must not leave a copy behind either.
    QVERIFY(!QFileInfo::exists(storePath() + QStringLiteral(".bak")));
    QVERIFY(!QFileInfo(missing).exists());
    QVERIFY2(m_os->fakeDialogs.messages.last().contains(reason), qPrintable(m_os->fakeDialogs.messages.last()));
    // The second close goes ahead as in secondFailedCloseGoesAhead(), and still without touching
    // what is there.
    QVERIFY(e->close());
    QVERIFY(unchanged());
}

void TestPhrases::loadFileRefusesWhatIsNotText() {
    writeStore({{"Peru", "Lima"}});
    PhraseEditor* e = open();
    QVERIFY(e);
    // A picture whose name, with a right-to-left override, reads as a text file.
    const QString path = m_docs + QStringLiteral("/picture\u202Etxt.png");
    // The length is given because of the zero bytes: 8 bytes of signature, 4 of length and 4
    // letters make 16.
    writeBytes(path, QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    m_os->fakeDialogs.openAnswers = {path};
    m_ui.load->click();
    QCOMPARE(e->rowCount(), 1); // the table is unchanged
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    const QString said = m_os->fakeDialogs.messages.first();
    QVERIFY2(said.contains(QStringLiteral("not a text file")), qPrintable(said));
    // The override character would make the rest of the name run backwards in the message, so it
    // must be shown as a code and not be passed on.
    QVERIFY2(said.contains(QStringLiteral("picture<U+202E>txt.png")) && !said.contains(QChar(0x202E)),
             qPrintable(said));
    // A file with lines far too long: kept, each part cut, and the user told how many.
    const QString longPath = m_docs + QStringLiteral("/long.txt");
    // Three lines: Part B of the first has five million characters, Part A of the second has 2000,
    // and the third is short. The first two are cut, hence the "2 lines of" in the message, and
    // all three become rows.
    writeBytes(longPath, "a\t" + QByteArray(5'000'000, 'b') + "\n" + QByteArray(2000, 'c') + "\td\nok\tfine\n");
    m_os->fakeDialogs.openAnswers = {longPath};
    m_ui.load->click();
    QCOMPARE(e->rowCount(), 3);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 2);
    QVERIFY2(m_os->fakeDialogs.messages.last().startsWith(QStringLiteral("2 lines of")),
             qPrintable(m_os->fakeDialogs.messages.last()));
    // Load File keeps the file's order, so row 0 is the line with five million characters, now cut
    // to 1000.
    QCOMPARE(e->table().partB(0).size(), 1000);
}

void TestPhrases::openCellEditIsKeptBy_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("closing the window") << "close";
    QTest::newRow("Save File") << "save";
    QTest::newRow("Add Row") << "add";
    QTest::newRow("Delete Row") << "delete";
}

// Leaves a cell editor open with text that was not confirmed and then takes one further step. The
// step has to put that text into the table first, or the typing would be lost without a word.
void TestPhrases::openCellEditIsKeptBy() {
    QFETCH(QString, step);
    writeStore({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    PhraseEditor* e = open();
    QVERIFY(e);
    QLineEdit* editor = editCell(e, 0, 1, QStringLiteral("typed"));
    QVERIFY(editor);
    const PhraseList edited{{"a", "typed"}, {"b", "2"}, {"c", "3"}};
    const QString exported = m_docs + QStringLiteral("/export.txt");
    if (step == QLatin1String("close")) {
        QVERIFY(e->close());
        QCOMPARE(PhraseFile::parse(fileBytes(storePath())).toList(), edited);
        QCOMPARE(handedOver().toList(), edited);
        // The window is closed and about to be deleted, so the check at the end must not ask it
        // for its table.
        return;
    }
    if (step == QLatin1String("save")) {
        m_os->fakeDialogs.saveAnswers = {exported};
        // click() presses the button without moving the focus, so the open edit is not ended by a
        // focus change that the press would cause.
        m_ui.save->click();
        QCOMPARE(PhraseFile::parse(fileBytes(exported)).toList(), edited);
    } else if (step == QLatin1String("add")) {
        m_ui.partA->setText(QStringLiteral("d"));
        m_ui.partB->setText(QStringLiteral("4"));
        m_ui.add->click();
        // "d" sorts last, so the edited row is still the first one.
        QCOMPARE(e->table().at(0), (Phrase{"a", "typed"}));
        QCOMPARE(e->rowCount(), 4);
    } else if (step == QLatin1String("delete")) {
        // Selecting through the selection model leaves the current cell and its open editor alone,
        // which a mouse click on another row would not. The Rows flag extends the one cell to the
        // whole of row 2.
        m_ui.list->selectionModel()->select(e->model()->index(2, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_ui.remove->click();
        QCOMPARE(e->table().toList(), (PhraseList{{"a", "typed"}, {"b", "2"}}));
    }
    QCOMPARE(e->table().at(0).partB, QStringLiteral("typed"));
}

void TestPhrases::f2AndDoubleClickEditButReturnDeletes() {
    writeStore(numbered(3));
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    PhraseView* list = e->view();
    const QModelIndex cell = e->model()->index(1, 0);
    // The click selects row 1 and makes Delete Row the default button, which the Return below
    // depends on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
    // Return, with a row selected, presses Delete Row and opens no editor.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(list->isEditing(), false);
    QCOMPARE(e->rowCount(), 2);
    // F2 edits the current cell.
    list->setCurrentIndex(e->model()->index(0, 1));
    QTest::keyClick(list, Qt::Key_F2);
    QCOMPARE(list->isEditing(), true);
    QVERIFY(list->indexWidget(e->model()->index(0, 1)));
    // Sent to the cell editor and not to the list, since the editor has the keyboard while it is
    // open. Escape ends the edit without taking over any text.
    QTest::keyClick(list->indexWidget(e->model()->index(0, 1)), Qt::Key_Escape);
    QCOMPARE(list->isEditing(), false);
    // A double-click edits too.
    QVERIFY(editCell(e, 1, 0, QStringLiteral("new")));
    QCOMPARE(list->isEditing(), true);
}

void TestPhrases::modelPassesTheModelTester() {
    PhraseTableModel model;
    // Watches the model's signals and answers from here on, and reports a broken rule, such as
    // rows that change without the matching signals, as a test failure. It must exist before the
    // first change to see them all.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(numbered(20));
    model.appendRow({"x", "y"});
    // The ranges include both ends, and here they overlap and are out of order. 3 to 5 and 4 to 8
    // together are the six rows 3 to 8, then come the single row 15 and the two rows 10 and 11. Of
    // the 21 rows, 12 remain; counting the overlap twice would give too few.
    model.removeRanges({{3, 5}, {4, 8}, {15, 15}, {10, 11}});
    QCOMPARE(model.rowCount(), 21 - 6 - 2 - 1);
    model.sortByPartA();
    model.setData(model.index(0, 0), QStringLiteral("edited"), Qt::EditRole);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestPhrases::millionRows() {
    // A table of a million rows opens, scrolls, sorts and saves without
    // freezing the window (timings are measured by the benchmarks).
    PhraseTable big;
    // One million rows of nine characters each: "w" with seven digits, and "m".
    big.reserve(1000000, 9000000);
    // Written from the highest number down, so opening has to reverse the whole table. The padding
    // to seven digits makes the text order equal to the number order, which is why w0000000 comes
    // first afterwards.
    for (int i = 999999; i >= 0; --i)
        big.append(Phrase{QStringLiteral("w%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("m")});
    writeStore(big);
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QCOMPARE(m_ui.count->text(), QStringLiteral("1,000,000"));
    QCOMPARE(e->table().first().partA, QStringLiteral("w0000000"));
    m_ui.list->scrollToBottom();
    // Lets the view lay out and paint the last rows before the selection is made.
    QCoreApplication::processEvents();
    m_ui.list->selectAll();
    // All the rows form one selection, so this also tries the removal at full size.
    m_ui.remove->click();
    QCOMPARE(e->rowCount(), 0);
}

void TestPhrases::selectAllSelectsEveryRow_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Ctrl+A") << true;
    QTest::newRow("Edit > Select All") << false;
}

// Select All in the table selects every row: the key, though the window's
// menu bar has the same key for its item, is the table's own; the menu item
// runs the Edit command on the table.
void TestPhrases::selectAllSelectsEveryRow() {
    QFETCH(bool, byKey);
    writeStore({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    PhraseEditor* e = open();
    QVERIFY(e);
    // Gives this window a menu bar of its own with the same key for Select All, so that the two
    // can compete for it.
    MenuBarActions menus(mainMenuBar());
    showMenuBar(e, menus.createBar());
    QStringList chosen;
    // Notes what the menu chose and runs it. An empty list after the key press therefore proves
    // that the key did not go through the menu.
    connect(&menus, &MenuBarActions::commandChosen, e, [&chosen](const QString& name) {
        chosen << name;
        runEditCommand(name);
    });
    e->show();
    // Shortcuts and QApplication::focusWidget() work with the active window, so being visible is
    // not enough here.
    QApplication::setActiveWindow(e);
    QVERIFY(QTest::qWaitForWindowActive(e));
    PhraseView* view = e->view();
    view->setFocus();
    QCOMPARE(QApplication::focusWidget(), view);
    // Nothing is selected beforehand, so the three rows at the end come from the step under test.
    QVERIFY(view->selectionModel()->selectedRows().isEmpty());
    if (byKey) {
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(chosen, QStringList()); // not taken by the menu item
    } else {
        menus.action(QStringLiteral("EditSelectAll"))->trigger();
        QCOMPARE(chosen, QStringList{"EditSelectAll"});
    }
    QCOMPARE(view->selectionModel()->selectedRows().size(), 3);
}

// Waits up to ten seconds for the reading to end, with events running meanwhile so that its result
// can arrive. Returns null when the time is up or when the import ended without a dialog, as a
// failed one does. The dialog is found as a child of the editor, which owns it.
ImportDialog* TestPhrases::importDialog(PhraseEditor* e) {
    if (!QTest::qWaitFor([e] { return !e->importing(); }, 10000))
        return nullptr;
    return e->findChild<ImportDialog*>();
}

void TestPhrases::importAddsOnlyNewPairs_data() {
    QTest::addColumn<bool>("replace");
    // Rows in the table's order, which is sorted, whereas the preview column keeps the order of
    // the file: b comes before a.
    QTest::addColumn<PhraseList>("expected");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("preview"); // its Part A column
    // The table holds a/1 and c/3; the file b/2 twice, c/3, a/9. The
    // preview lists and counts what the import adds, each pair once.
    QTest::newRow("added") << false << PhraseList{{"a", "1"}, {"a", "9"}, {"b", "2"}, {"c", "3"}}
                           << "2 new pairs to add to the table. 2 more that the table holds already, or that "
                              "the file holds twice, are left out."
                           << QStringList{"b", "a"};
    // When replacing, what the table holds no longer counts: b/2, c/3 and a/9 stay, and just the
    // second b/2 is left out. When adding, c/3 is left out as well, while a/9 is new because its
    // Part B differs from that of a/1.
    QTest::newRow("replacing") << true << PhraseList{{"a", "9"}, {"b", "2"}, {"c", "3"}}
                               << "3 pairs: they will replace the table. 1 more that the file holds twice is "
                                  "left out."
                               << QStringList{"b", "c", "a"};
}

// Import... through the file dialog: the preview counts what is new, and
// the table takes each new pair once, sorted as Add Row sorts it, and is
// saved when the window closes.
void TestPhrases::importAddsOnlyNewPairs() {
    QFETCH(bool, replace);
    QFETCH(PhraseList, expected);
    QFETCH(QString, summary);
    QFETCH(QStringList, preview);
    writeStore({{"c", "3"}, {"a", "1"}});
    const QString path = m_docs + QStringLiteral("/deck.txt");
    writeBytes(path, "b\t2\nc\t3\nb\t2\na\t9\n");
    PhraseEditor* e = open();
    QVERIFY(e);
    m_os->fakeDialogs.openAnswers = {path};
    // Runs the menu's way in, with the file dialog; other tests call importFile() with a path and
    // skip it.
    e->chooseImport();
    // It offers the kinds of file it reads, every file last.
    QCOMPARE(m_os->fakeDialogs.log,
             QStringList{"open: Choose a Deck to Import | " + m_docs +
                         " | Flashcard packages (*.apkg *.colpkg);;CSV files (*.csv);;Text files (*.txt "
                         "*.tsv);;All files (*)"});
    ImportDialog* dialog = importDialog(e);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(e->rowCount(), 2); // nothing changes before the user says so
    if (replace)
        child<QRadioButton>(dialog, "replaceChoice")->click();
    // Read after the choice was made, since the summary and the preview change with it.
    QCOMPARE(child<QLabel>(dialog, "summaryLabel")->text(), summary);
    auto* table = child<QTableWidget>(dialog, "previewTable");
    QStringList shown;
    for (int r = 0; r < table->rowCount(); ++r)
        shown.append(table->item(r, 0)->text());
    QCOMPARE(shown, preview);
    // Return imports, wherever the focus is in the dialog.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Puts the focus on a field list, to show that Return reaches the Import button from there
    // too.
    child<QWidget>(dialog, "partAField0")->setFocus();
    QVERIFY(child<QPushButton>(dialog, "importButton")->isDefault());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(e->table().toList(), expected);
    QCOMPARE(m_ui.count->text(), QString::number(expected.size()));
    QVERIFY(e->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).toList(), expected);
}

void TestPhrases::importCancelledLeavesTableAndStore() {
    writeStore({{"a", "1"}});
    // The bytes are kept from before the editor opens, so that any rewriting would show, even one
    // with the same rows.
    const QByteArray before = fileBytes(storePath());
    const QString path = m_docs + QStringLiteral("/deck.txt");
    writeBytes(path, "b\t2\n");
    PhraseEditor* e = open();
    QVERIFY(e);
    e->importFile(path);
    ImportDialog* dialog = importDialog(e);
    QVERIFY(dialog);
    QCOMPARE(child<QLabel>(dialog, "summaryLabel")->text(),
             QStringLiteral("1 new pair to add to the table."));
    // Does what Cancel does. The table counts as unchanged, so closing does not write the store
    // either.
    dialog->reject();
    QCOMPARE(e->table().toList(), PhraseList({{"a", "1"}}));
    QVERIFY(e->close());
    QCOMPARE(fileBytes(storePath()), before);
}

void TestPhrases::importThatFailsTellsAndKeepsTable_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // words the message holds
    // The literal is split because "E" is a hex digit and would be taken into the escape before
    // it. The length of 10 keeps the zero bytes in and at the end.
    QTest::newRow("binary") << QByteArray("\x01\x02\0\0\x7f" "ELF\0\0", 10) << "tool.bin"
                            << "neither a flashcard package nor text";
    // The name decides how the file is read: as .txt this content would be text, but as .apkg it
    // has to be a zip archive.
    QTest::newRow("package that is no zip") << QByteArray("just text") << "deck.apkg" << "not a zip";
    // A well-formed package with one kind of note and no notes, so it fails for its contents and
    // not for its format.
    QTest::newRow("package without notes")
        << DeckFixtures::package(DeckFixtures::Generation::Newest,
                                 {{QStringLiteral("Basic"), {QStringLiteral("Front"), QStringLiteral("Back")}}}, {})
        << "empty.apkg" << "holds no notes";
    // An empty name means that no file is written. The empty reason is found in any text, so for
    // this row the message is checked for the file's name and the closing sentence.
    QTest::newRow("missing") << QByteArray() << "" << "";
}

void TestPhrases::importThatFailsTellsAndKeepsTable() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    writeStore({{"a", "1"}});
    const QString path = m_docs + u'/' + (name.isEmpty() ? QStringLiteral("gone.csv") : name);
    if (!name.isEmpty())
        writeBytes(path, content);
    PhraseEditor* e = open();
    QVERIFY(e);
    e->importFile(path);
    // The failure is found in the background, so the message arrives some time after importFile()
    // has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!e->importing(), 10000);
    QVERIFY(!e->findChild<ImportDialog*>());
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    // Titled with what failed.
    QCOMPARE(m_os->fakeDialogs.messageTitles, QStringList{"Import Phrases"});
    const QString message = m_os->fakeDialogs.messages.first();
    QVERIFY2(message.contains(QFileInfo(path).fileName()) && message.contains(reason) &&
                 message.contains(QLatin1String("The table is unchanged.")),
             qPrintable(message));
    QCOMPARE(e->table().toList(), PhraseList({{"a", "1"}}));
}

// A file dropped on the window is read as Import... reads it; a drag of
// anything but one local file is not taken.
void TestPhrases::droppedFileIsImported() {
    const QString path = m_docs + QStringLiteral("/dropped.txt");
    writeBytes(path, "x\ty\n");
    PhraseEditor* e = open();
    QVERIFY(e);
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QVERIFY(e->acceptDrops());
    // The events are made by hand and sent to the window, as no real drag takes place. They merely
    // point to the mime data, which therefore has to live as long as they do.
    QMimeData text;
    text.setText(QStringLiteral("x\ty"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &refused);
    // Plain text is refused at once, even though it looks like a row with a TAB.
    QVERIFY(!refused.isAccepted());
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    // From here on it is an import like any other: it is read in the background and ends in the
    // dialog.
    QApplication::sendEvent(e, &drop);
    ImportDialog* dialog = importDialog(e);
    QVERIFY(dialog);
    child<QPushButton>(dialog, "importButton")->click();
    QVERIFY(e->table().toList().contains(Phrase{"x", "y"}));
}

// The window waits for a reading under way as it closes, and shows nothing
// of it afterwards.
void TestPhrases::closingWhileReadingShowsNoImport() {
    const QString path = m_docs + QStringLiteral("/deck.txt");
    writeBytes(path, "b\t2\n");
    PhraseEditor* e = open();
    QVERIFY(e);
    const QPointer<PhraseEditor> editor(e);
    e->importFile(path);
    // importFile() returns while the reading goes on, so the close below meets it under way.
    QVERIFY(e->importing());
    QVERIFY(e->close());
    // Events run while waiting, so a late result would have its chance to do harm before the
    // editor is gone.
    QTRY_VERIFY(!editor);
    // The table handed over is the one from before; the deck's pair was never confirmed.
    QVERIFY(handedOver().toList().contains(Phrase{"b", "2"}) == false);
}

// While a deck is read, a window says so with a Cancel button: Cancel ends
// the reading, and nothing of it is shown afterwards.
void TestPhrases::cancelWhileReadingShowsNothing() {
    writeStore({{"a", "1"}});
    // A large deck, so that the reading is still going on when Cancel is pressed.
    const DeckFixtures::SampleDeck sample = DeckFixtures::sampleDeck(20000, false);
    const QString path = m_docs + QStringLiteral("/large.apkg");
    writeBytes(path, DeckFixtures::package(DeckFixtures::Generation::Newest, sample.types, sample.notes));
    PhraseEditor* e = open();
    QVERIFY(e);
    e->importFile(path);
    QVERIFY(e->importing());
    auto* reading = child<QDialog>(e, "importReading");
    QVERIFY(reading);
    QVERIFY(reading->isVisible());
    QCOMPARE(reading->windowTitle(), QStringLiteral("Reading a Deck"));
    child<QPushButton>(reading, "cancelImportButton")->click();
    // The editor is free again at once, while the small window goes a little later through the
    // event loop, hence the wait below.
    QVERIFY(!e->importing());
    QTRY_VERIFY(!e->findChild<QDialog*>(QStringLiteral("importReading")));
    // Long enough for the reading to have ended, had it gone on.
    QTest::qWait(1500);
    QVERIFY(!e->findChild<ImportDialog*>());
    QCOMPARE(m_os->fakeDialogs.messages, QStringList());
    QCOMPARE(e->table().toList(), PhraseList({{"a", "1"}}));
    // The next import goes ahead as usual.
    const QString small = m_docs + QStringLiteral("/deck.txt");
    writeBytes(small, "b\t2\n");
    // A cancelled reading must not block the editor: the next file gets its dialog.
    e->importFile(small);
    QVERIFY(importDialog(e));
}

// A FIFO would hold the reader in open() for ever: it is refused at once,
// as is anything but a regular file.
void TestPhrases::importRefusesWhatIsNotARegularFile() {
    const QString path = m_docs + QStringLiteral("/pipe.csv");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    PhraseEditor* e = open();
    QVERIFY(e);
    e->importFile(path);
    // The time limit turns a reader stuck on the pipe into a failed check.
    QTRY_VERIFY_WITH_TIMEOUT(!e->importing(), 10000);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY2(m_os->fakeDialogs.messages.first().contains(QLatin1String("not a regular file")),
             qPrintable(m_os->fakeDialogs.messages.first()));
    QVERIFY(!e->findChild<ImportDialog*>());
}

// The preview's parts never overlap: the field lists are as wide as the
// names they show (whether the first line names the columns or not), and a
// summary of several lines makes the dialog taller.
void TestPhrases::importDialogFitsItsContents() {
    // The deck is put together by hand, so the dialog is tested without a file or an editor.
    Deck deck;
    deck.format = QStringLiteral("CSV (comma-separated)");
    NoteType rows;
    rows.name = QStringLiteral("Rows");
    rows.fieldNames = {QStringLiteral("Column 1"), QStringLiteral("Column 2")};
    // Two fields to a row: two addField() calls and an endRow() make one note.
    rows.notes = FieldRows(2);
    // 300 times five characters are 1500, more than a part may hold. That part is cut, the summary
    // has to say so, and it grows longer.
    const QString longPart = QStringLiteral("long ").repeated(300);
    for (const auto& [a, b] :
         QList<std::pair<QString, QString>>{{QStringLiteral("Front"), QStringLiteral("Back")},
                                            {QStringLiteral("x"), longPart},
                                            {QStringLiteral("y"), QString()},
                                            {QStringLiteral("z"), QStringLiteral("w")}}) {
        rows.notes.addField(a);
        rows.notes.addField(b);
        rows.notes.endRow();
    }
    rows.headerChoosable = true;
    // The first row serves as the column names at the start, so the click on the header box below
    // switches that off and the lists fall back to "Column 1" and "Column 2".
    rows.firstRowNamesFields = true;
    deck.types.append(rows);
    const PhraseTable table;
    ImportDialog dialog(QStringLiteral("cards.csv"), deck, table);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QCheckBox>(&dialog, "headerBox")->click(); // the first line is a pair too
    // The click changes names and summary; the layout follows through posted events, which have to
    // run before anything is measured.
    QApplication::processEvents();
    for (const char* name : {"partAField0", "partBField0"}) {
        auto* box = child<QComboBox>(&dialog, name);
        QVERIFY(box);
        QCOMPARE(box->currentText(), QString::fromLatin1(name) == QLatin1String("partAField0")
                                         ? QStringLiteral("Column 1")
                                         : QStringLiteral("Column 2"));
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QSize text(box->fontMetrics().horizontalAdvance(box->currentText()),
                         box->fontMetrics().height());
        // Asks the style for the width a list with this text needs, including its frame and arrow,
        // so the check suits whichever style the test runs with.
        const int needed = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
        QVERIFY2(box->width() >= needed, qPrintable(QStringLiteral("%1 is %2 wide, its text needs %3")
                                                        .arg(QLatin1String(name))
                                                        .arg(box->width())
                                                        .arg(needed)));
    }
    auto* summary = child<QLabel>(&dialog, "summaryLabel");
    QVERIFY2(summary->text().contains(QLatin1String("cut")), qPrintable(summary->text()));
    // The label wraps its text. For its present width it must be at least as tall as all its lines
    // need, or the last ones would be cut off.
    QVERIFY(summary->height() >= summary->heightForWidth(summary->width()));
    const QRect summaryRect = summary->geometry();
    const QRect previewRect = child<QWidget>(&dialog, "previewTable")->geometry();
    const QRect addRect = child<QWidget>(&dialog, "addChoice")->geometry();
    // From top to bottom come the summary, the preview and the first choice, each ending above the
    // start of the next.
    QVERIFY2(summaryRect.bottom() < previewRect.top() && previewRect.bottom() < addRect.top(),
             qPrintable(QStringLiteral("summary %1-%2, preview %3-%4, Add at %5")
                            .arg(summaryRect.top())
                            .arg(summaryRect.bottom())
                            .arg(previewRect.top())
                            .arg(previewRect.bottom())
                            .arg(addRect.top())));
}

// A deck of a great many kinds of note lists the first ones only (each row
// is three controls); the summary says so, and the others still give pairs.
void TestPhrases::importDialogListsTheFirstKindsOfNote() {
    Deck deck;
    deck.format = QStringLiteral("Flashcard text export");
    // One note for each kind, all with different texts, so that no pair is dropped as a duplicate
    // and the total equals the number of kinds.
    for (int t = 0; t < 1000; ++t) {
        NoteType type;
        type.name = QStringLiteral("Type %1").arg(t);
        type.fieldNames = {QStringLiteral("Front"), QStringLiteral("Back")};
        type.notes = FieldRows(2);
        type.notes.addField(QStringLiteral("front %1").arg(t));
        type.notes.addField(QStringLiteral("back %1").arg(t));
        type.notes.endRow();
        deck.types.append(type);
    }
    const PhraseTable table;
    ImportDialog dialog(QStringLiteral("many.txt"), deck, table);
    // Two lists, for Part A and Part B, in each row shown. The summary's text below names 50, so
    // it has to be changed together with the constant.
    QCOMPARE(dialog.findChildren<QComboBox*>().size(), 2 * ImportDialog::kShownTypes);
    const QString summary = child<QLabel>(&dialog, "summaryLabel")->text();
    QVERIFY2(summary.contains(QLatin1String(" new pairs to add")) &&
                 summary.contains(QLatin1String("Only the first 50 of the ")),
             qPrintable(summary));
    // The kinds beyond the 50 listed give their pairs as well.
    QCOMPARE(dialog.importedInto(table).size(), 1000);
}

// A cloze note of more deletion numbers than become pairs gives its first
// ones, and the preview says so.
void TestPhrases::importDialogTellsOfCappedClozeNotes() {
    Deck deck;
    deck.format = QStringLiteral("Flashcard package");
    NoteType cloze;
    cloze.name = QStringLiteral("Cloze");
    cloze.fieldNames = {QStringLiteral("Text"), QStringLiteral("Back Extra")};
    // The index of the field with the deletions, here "Text".
    cloze.clozeField = 0;
    cloze.notes = FieldRows(2);
    QString text;
    // Each %1 in the pattern is replaced by the same number, giving {{c1::w1}} to {{c150::w150}}
    // in one field.
    for (int n = 1; n <= 150; ++n)
        text += QStringLiteral("{{c%1::w%1}} ").arg(n);
    cloze.notes.addField(text);
    cloze.notes.addField(QString());
    cloze.notes.endRow();
    deck.types.append(cloze);
    const PhraseTable table;
    ImportDialog dialog(QStringLiteral("clozes.apkg"), deck, table);
    const QString summary = child<QLabel>(&dialog, "summaryLabel")->text();
    QVERIFY2(summary.startsWith(QLatin1String("100 new pairs to add to the table.")) &&
                 summary.contains(QLatin1String("1 cloze note has more deletions than can become pairs")),
             qPrintable(summary));
    // One note with 150 deletion numbers gives 100 pairs. The dialog's words and the table it
    // makes have to agree on that.
    QCOMPARE(dialog.importedInto(table).size(), 100);
}

// Supplies main() with a QApplication, which the widgets need. The include after it is moc's
// output for the class above: Q_OBJECT in a source file needs it in the same file.
QTEST_MAIN(TestPhrases)
#include "tst_phrases.moc"
