#include "app/app.h"
#include "app/module1.h"
#include "app/windows.h"
#include "builtinphrases.h"
#include "flash/window1.h"
#include "phrasefile.h"
#include "phrases/maintenance.h"
#include "phrases/phrasetablemodel.h"
#include "phrases/phraseview.h"
#include "platform/fake/fakeservices.h"
#include "settings/window2.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(PhraseList)

namespace {

PhraseList numbered(int n, const QString& prefix = QStringLiteral("row")) {
    PhraseList out;
    for (int i = 0; i < n; ++i)
        out.append(Phrase{prefix + QString::number(i), QStringLiteral("answer %1").arg(i)});
    return out;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestPhrases : public QObject {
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
    void loadFileThatCannotBeReadKeepsTable();
    void loadFileCancelledKeepsTable();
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
    void unreadableStoreFileIsMovedAsideWhenReplaced();
    void openCellEditIsKeptBy_data();
    void openCellEditIsKeptBy();
    void f2AndDoubleClickEditButReturnDeletes();
    void modelPassesTheModelTester();
    void millionRows();

private:
    Maintenance* open();
    void writeStore(const PhraseTable& rows);
    QString storePath() const { return m_prefs + QStringLiteral("/glimmora4.txt"); }
    void writeBytes(const QString& path, const QByteArray& bytes);
    QLineEdit* editCell(Maintenance* m, int row, int column, const QString& text);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::FakeServices> m_os;
    QString m_prefs;
    QString m_docs;
};

void TestPhrases::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_os = std::make_unique<platform::FakeServices>();
    m_prefs = m_dir->filePath(QStringLiteral("prefs"));
    m_docs = m_dir->filePath(QStringLiteral("Documents"));
    QDir().mkpath(m_docs);
    m_os->fakeFolders.preferences = m_prefs;
    m_os->fakeFolders.documents = m_docs;
    Module1 = FlashState{};
    Window1::Phrases.clear();
}

void TestPhrases::cleanup() {
    delete SingleInstance<Window1>::existing();
    delete SingleInstance<Window2>::existing();
    delete SingleInstance<Maintenance>::existing();
    m_os.reset();
    m_dir.reset();
}

Maintenance* TestPhrases::open() {
    return SingleInstance<Maintenance>::get();
}

void TestPhrases::writeStore(const PhraseTable& rows) {
    QCOMPARE(PhraseFile::write(storePath(), rows), QString());
}

void TestPhrases::writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Opens an editor on a cell, as a double-click does, and types into it
// without pressing Return.
QLineEdit* TestPhrases::editCell(Maintenance* m, int row, int column, const QString& text) {
    m->show();
    if (!QTest::qWaitForWindowExposed(m))
        return nullptr;
    const QModelIndex index = m->model()->index(row, column);
    const QPoint at = m->Wordwell->visualRect(index).center();
    QTest::mouseClick(m->Wordwell->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m->Wordwell->viewport(), Qt::LeftButton, {}, at);
    auto* editor = qobject_cast<QLineEdit*>(m->Wordwell->indexWidget(index));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

void TestPhrases::firstStartWritesBuiltInOrderAndShowsItSorted() {
    Maintenance* m = open();
    QCOMPARE(m->rowCount(), 193);
    // The store file holds the built-in order: "The Bahamas" twelfth.
    const QList<QByteArray> lines = fileBytes(storePath()).split('\n');
    QCOMPARE(lines.at(11), QByteArray("The Bahamas\tNassau"));
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    // The table is shown sorted.
    const PhraseList shown = m->model()->rows().toList();
    qsizetype t = -1;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown[i].partA == QLatin1String("Thailand"))
            t = i;
    QVERIFY(t > 0);
    QCOMPARE(shown.at(t + 1).partA, QStringLiteral("The Bahamas"));
    QCOMPARE(shown.at(t + 2).partA, QStringLiteral("The Gambia"));
    QCOMPARE(shown.at(t + 3).partA, QStringLiteral("Togo"));
    QCOMPARE(m->NumWords->text(), QStringLiteral("193"));
    QVERIFY(!m->isVisible());
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
}

void TestPhrases::closingSavesSortedTableAndHandsItOver() {
    Maintenance* m = open();
    m->CopyToListBox();
    QCOMPARE(Module1.LastN, 192);
    QCOMPARE(Window1::Phrases.size(), 193);
    // Sorting for the view is no change: the first start's file stays as written.
    QVERIFY(m->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    PhraseTable sorted = builtInPhrases();
    sorted.sortByPartA();
    QCOMPARE(Window1::Phrases, sorted);
    // A change saves the table as shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m = open();
    m->DeleteWord->click(); // nothing selected: not a change
    QVERIFY(m->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m = open();
    m->NewWord->setText(QStringLiteral("zz"));
    m->NewAnswer->setText(QStringLiteral("last"));
    m->AddWord->click();
    QVERIFY(m->close());
    sorted.append(Phrase{"zz", "last"});
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), sorted);
    QCOMPARE(Window1::Phrases, sorted);
}

void TestPhrases::recreationReloadsTheStoreFile() {
    writeStore({{"b", "2"}, {"A", "1"}});
    Maintenance* first = open();
    QCOMPARE(first->model()->rows().toList(), (PhraseList{{"A", "1"}, {"b", "2"}}));
    QVERIFY(first->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!SingleInstance<Maintenance>::existing());
    writeStore({{"z", "26"}});
    QCOMPARE(open()->model()->rows().toList(), (PhraseList{{"z", "26"}}));
}

void TestPhrases::layout() {
    Maintenance* m = open();
    QCOMPARE(m->windowTitle(), QStringLiteral("Flash Text Maintenance"));
    QCOMPARE(m->size(), QSize(622, 385));
    QVERIFY(!m->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!m->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Control {
        const char* name;
        QRect geometry;
        const char* text;
    };
    const Control controls[] = {
        {"Wordwell", {18, 35, 584, 162}, nullptr},
        {"StaticText1", {31, 205, 146, 20}, "Number of Rows:"},
        {"NumWords", {189, 205, 65, 20}, nullptr},
        {"DeleteWord", {420, 287, 100, 20}, "Delete Row"},
        {"AddWord", {116, 287, 100, 20}, "Add Row"},
        {"NewWord", {18, 247, 290, 22}, ""},
        {"NewAnswer", {312, 247, 290, 22}, ""},
        {"AddFile", {64, 345, 80, 20}, "Load File"},
        {"Separator1", {22, 323, 580, 10}, nullptr},
        {"SaveFile", {174, 345, 80, 20}, "Save File"},
        {"ClearTable", {285, 345, 125, 20}, "Clear Table"},
        {"SortTable", {695, 205, 96, 20}, "Sort Table"},
        {"UseDefaultList", {437, 345, 125, 20}, "Use Default List"},
        {"StaticText2", {18, 225, 290, 20}, "Part A"},
        {"StaticText3", {20, 15, 292, 20}, "Part A"},
        {"StaticText4", {312, 15, 290, 20}, "Part B"},
        {"StaticText5", {312, 225, 290, 20}, "Part B"},
    };
    for (const Control& c : controls) {
        QWidget* w = m->findChild<QWidget*>(QLatin1String(c.name));
        QVERIFY2(w, c.name);
        QCOMPARE(w->geometry(), c.geometry);
        if (!c.text)
            continue;
        if (auto* b = qobject_cast<QPushButton*>(w))
            QCOMPARE(b->text(), QLatin1String(c.text));
        else if (auto* l = qobject_cast<QLabel*>(w))
            QCOMPARE(l->text(), QLatin1String(c.text));
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            QCOMPARE(e->text(), QLatin1String(c.text));
    }
    QVERIFY(!m->rect().intersects(m->SortTable->geometry())); // the user never sees it
    QCOMPARE(m->defaultButton(), nullptr);
}

void TestPhrases::rowCountLabel() {
    writeStore(numbered(1234));
    Maintenance* m = open();
    QCOMPARE(m->NumWords->text(), QStringLiteral("1,234"));
    m->UseDefaultList->click();
    QCOMPARE(m->NumWords->text(), QStringLiteral("193"));
    QCOMPARE(m->model()->rows(), builtInPhrases()); // built-in order, not sorted
    m_os->fakeDialogs.confirmAnswers = {true};
    m->ClearTable->click();
    QCOMPARE(m->NumWords->text(), QStringLiteral("0"));
    m->NewWord->setText(QStringLiteral("x"));
    m->NewAnswer->setText(QStringLiteral("y"));
    m->AddWord->click();
    QCOMPARE(m->NumWords->text(), QStringLiteral("1"));
    m->Wordwell->selectAll();
    m->DeleteWord->click();
    QCOMPARE(m->NumWords->text(), QString()); // zero through the pattern
}

void TestPhrases::addRowRules() {
    writeStore({{"Brazil", "Brasilia"}, {"Togo", "Lome"}});
    Maintenance* m = open();
    m->show();
    // Only Part A: nothing added, text kept.
    m->NewWord->setText(QStringLiteral("Spain"));
    m->AddWord->click();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->NewWord->text(), QStringLiteral("Spain"));
    // Both: added at its sorted place, fields emptied, focus on Part A.
    m->NewAnswer->setFocus();
    m->NewAnswer->setText(QStringLiteral("Madrid"));
    m->AddWord->click();
    QCOMPARE(m->model()->rows().toList(),
             (PhraseList{{"Brazil", "Brasilia"}, {"Spain", "Madrid"}, {"Togo", "Lome"}}));
    QVERIFY(m->NewWord->text().isEmpty() && m->NewAnswer->text().isEmpty());
    QCOMPARE(m->focusWidget(), static_cast<QWidget*>(m->NewWord));
    QCOMPARE(m->NumWords->text(), QStringLiteral("3"));
    // Spaces count as text; duplicates are allowed.
    m->NewWord->setText(QStringLiteral(" "));
    m->NewAnswer->setText(QStringLiteral(" "));
    m->AddWord->click();
    m->NewWord->setText(QStringLiteral("Togo"));
    m->NewAnswer->setText(QStringLiteral("Lome"));
    m->AddWord->click();
    QCOMPARE(m->rowCount(), 5);
}

void TestPhrases::addRowLimitsAndCleansFields() {
    Maintenance* m = open();
    m->show();
    m->NewWord->setFocus();
    QTest::keyClicks(m->NewWord, QString(51, QLatin1Char('a')));
    QCOMPARE(m->NewWord->text().size(), 50);
    // A pasted TAB or line break would split the row in the file: it becomes a space.
    m->NewWord->setText(QStringLiteral("New\tYork"));
    m->NewAnswer->setText(QStringLiteral("Albany"));
    m->AddWord->click();
    bool found = false;
    for (const Phrase& p : m->model()->rows())
        found = found || p == Phrase{"New York", "Albany"};
    QVERIFY(found);
}

void TestPhrases::defaultButtonMoves() {
    Maintenance* m = open();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    // Part B typed first, Part A second: the default stays where it was.
    QTest::keyClicks(m->NewAnswer, QStringLiteral("Madrid"));
    QCOMPARE(m->defaultButton(), nullptr);
    QTest::keyClicks(m->NewWord, QStringLiteral("Spain"));
    QCOMPARE(m->defaultButton(), nullptr);
    // A Part B change with both filled makes "Add Row" the default; Return adds.
    QTest::keyClick(m->NewAnswer, Qt::Key_Backspace);
    QCOMPARE(m->defaultButton(), m->AddWord);
    QTest::keyClick(m->NewAnswer, Qt::Key_Return);
    QCOMPARE(m->rowCount(), 194);
    QCOMPARE(m->defaultButton(), m->AddWord);
    // A click on a cell makes "Delete Row" the default.
    const QRect cell = m->Wordwell->visualRect(m->model()->index(0, 1));
    QTest::mouseClick(m->Wordwell->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m->defaultButton(), m->DeleteWord);
}

void TestPhrases::returnAfterCellClickDeletesSelectedRows() {
    writeStore(numbered(6));
    Maintenance* m = open();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    QTest::mouseClick(m->Wordwell->viewport(), Qt::LeftButton, {},
                      m->Wordwell->visualRect(m->model()->index(1, 0)).center());
    QTest::mouseClick(m->Wordwell->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      m->Wordwell->visualRect(m->model()->index(3, 0)).center());
    QTest::mouseClick(m->Wordwell->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      m->Wordwell->visualRect(m->model()->index(4, 0)).center());
    QTest::keyClick(m->Wordwell, Qt::Key_Return);
    QCOMPARE(m->model()->rows().toList(),
             (PhraseList{{"row0", "answer 0"}, {"row2", "answer 2"}, {"row5", "answer 5"}}));
    QCOMPARE(m->NumWords->text(), QStringLiteral("3"));
    QVERIFY(m_os->fakeDialogs.log.isEmpty()); // no question asked
}

void TestPhrases::deleteRowWithoutSelectionChangesNothing() {
    writeStore(numbered(3));
    Maintenance* m = open();
    m->DeleteWord->click();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->NumWords->text(), QStringLiteral("3"));
}

void TestPhrases::clearTableAsksFirst() {
    Maintenance* m = open();
    m->ClearTable->click(); // no scripted answer: Cancel
    QCOMPARE(m->rowCount(), 193);
    QCOMPARE(m_os->fakeDialogs.log, QStringList{"confirm: Last chance - I'm going to clear the table!"});
    m_os->fakeDialogs.confirmAnswers = {true};
    m->ClearTable->click();
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(m->NumWords->text(), QStringLiteral("0"));
    // Not saved yet.
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).size(), 193);
}

void TestPhrases::closingEmptyTableRestoresBuiltInList() {
    writeStore(numbered(5));
    Maintenance* m = open();
    m_os->fakeDialogs.confirmAnswers = {true};
    m->ClearTable->click();
    // When the message shows, the list is already back.
    int rowsWhenTold = -1;
    m_os->fakeDialogs.onMessage = [&](const QString&) { rowsWhenTold = m->rowCount(); };
    QVERIFY(m->close());
    QCOMPARE(m_os->fakeDialogs.messages,
             QStringList{"There are no phrases loaded.  I will use the default phrases."});
    QCOMPARE(rowsWhenTold, 193);
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    QCOMPARE(Window1::Phrases, builtInPhrases());
    QCOMPARE(Module1.LastN, 192);
}

void TestPhrases::editingInPlace() {
    writeStore({{"a", "1"}, {"c", "3"}});
    Maintenance* m = open();
    PhraseTableModel* model = m->model();
    QVERIFY(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("B\tb"), Qt::EditRole));
    QVERIFY(model->setData(model->index(0, 1), QString(80, QLatin1Char('x')), Qt::EditRole));
    // Taken as typed (a TAB becomes a space), no limit, no re-sort, count unchanged.
    QCOMPARE(model->rows().toList(), (PhraseList{{"a", QString(80, QLatin1Char('x'))}, {"B b", "3"}}));
    QCOMPARE(m->NumWords->text(), QStringLiteral("2"));
}

void TestPhrases::loadFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<PhraseList>("expected");
    QTest::addColumn<QString>("count");
    QTest::newRow("LF with final line end")
        << QByteArray("z\t1\na\t2\n") << PhraseList{{"z", "1"}, {"a", "2"}} << "2";
    QByteArray eleven;
    PhraseList ten;
    for (int i = 0; i < 10; ++i) {
        eleven += "p" + QByteArray::number(i) + "\tq\n";
        ten.append({QStringLiteral("p%1").arg(i), QStringLiteral("q")});
    }
    QTest::newRow("empty line after the tenth") << eleven + "\nafter\tempty\n" << ten << "10";
    QTest::newRow("three columns") << QByteArray("a\tb\tc\n") << PhraseList{{"a", "b"}} << "1";
    QTest::newRow("first line empty") << QByteArray("\nx\ty\n") << PhraseList{} << "";
    QByteArray many;
    PhraseList manyRows;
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
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    Maintenance* m = open();
    m_os->fakeDialogs.openAnswers = {path};
    m->AddFile->click();
    QCOMPARE(m_os->fakeDialogs.log, QStringList{"open: Select a Text file | " + m_docs});
    QCOMPARE(m->model()->rows().toList(), expected);
    QCOMPARE(m->NumWords->text(), count);
}

void TestPhrases::loadFileThatCannotBeReadKeepsTable() {
    writeStore(numbered(4));
    Maintenance* m = open();
    m_os->fakeDialogs.openAnswers = {m_docs + QStringLiteral("/gone.txt")};
    m->AddFile->click();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QStringLiteral("gone.txt")));
    // Closing now keeps the user's rows, not the built-in list.
    QVERIFY(m->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).size(), 4);
}

void TestPhrases::loadFileCancelledKeepsTable() {
    writeStore(numbered(4));
    Maintenance* m = open();
    m->AddFile->click();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->NumWords->text(), QStringLiteral("4"));
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

void TestPhrases::saveFileWritesTableInItsOrder() {
    Maintenance* m = open();
    m->UseDefaultList->click(); // built-in order, unsorted
    const QString path = m_docs + QStringLiteral("/export.txt");
    m_os->fakeDialogs.saveAnswers = {path};
    m->SaveFile->click();
    QCOMPARE(m_os->fakeDialogs.log, QStringList{"save:  | " + m_docs + " | "});
    QCOMPARE(PhraseFile::parse(fileBytes(path)), builtInPhrases());
    // Export and import give the same rows in the same order.
    m_os->fakeDialogs.openAnswers = {path};
    m->AddFile->click();
    QCOMPARE(m->model()->rows(), builtInPhrases());
}

void TestPhrases::failedSaveKeepsTableAndTells() {
    writeStore(numbered(3));
    Maintenance* m = open();
    // Export into a folder that cannot exist: a file stands in its way.
    m_os->fakeDialogs.saveAnswers = {storePath() + QStringLiteral("/x.txt")};
    m->SaveFile->click();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QCOMPARE(m->rowCount(), 3);
    // The store file cannot be written: the window stays, holding the table.
    m_os->fakeDialogs.messages.clear();
    m->NewWord->setText(QStringLiteral("new"));
    m->NewAnswer->setText(QStringLiteral("row"));
    m->AddWord->click();
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath())); // a folder where the file should be
    QVERIFY(!m->close());
    QVERIFY(m->isVisible()); // open, so that the table can be kept with "Save File"
    QCOMPARE(SingleInstance<Maintenance>::existing(), m);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(storePath())));
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(Window1::Phrases.size(), 4); // the flash cycle still gets the edits
    // Once the folder is gone, the next close saves.
    QVERIFY(QDir().rmdir(storePath()));
    QVERIFY(m->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).size(), 4);
}

void TestPhrases::secondFailedCloseGoesAhead() {
    writeStore(numbered(3));
    Maintenance* m = open();
    m->UseDefaultList->click();
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath()));
    QVERIFY(!m->close());
    QVERIFY(m->close()); // warned once: now it closes
    QCOMPARE(m_os->fakeDialogs.messages.size(), 2);
    QVERIFY(m_os->fakeDialogs.messages.last().contains(QStringLiteral("lost")));
    QCOMPARE(Window1::Phrases.size(), 193);
}

void TestPhrases::unreadableStoreFileIsNotReplaced() {
    // A folder stands where the store file should be: it exists but cannot be read.
    QVERIFY(QDir().mkpath(storePath()));
    Maintenance* m = open();
    QCOMPARE(m->rowCount(), 193);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m->close()); // unchanged: nothing to save, nothing to tell
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QCOMPARE(Window1::Phrases.size(), 193);
}

void TestPhrases::quitWaitsForATableThatCouldNotBeSaved() {
    App app;
    app.Event_Open();
    Maintenance* m = SingleInstance<Maintenance>::existing();
    m->UseDefaultList->click(); // a change to save
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath()));
    Window1* control = SingleInstance<Window1>::existing();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QVERIFY(!control->close()); // the quit stops: the table is still to be kept
    QVERIFY(control->isVisible());
    QVERIFY(m->isVisible());
    QCOMPARE(quitting.count(), 0);
}

void TestPhrases::emptyStoreFileAtStartUpShowsTheWindow() {
    writeStore({});
    App app;
    app.Event_Open();
    Maintenance* m = SingleInstance<Maintenance>::existing();
    QVERIFY(m);
    QVERIFY(m->isVisible());
    QCOMPARE(m->geometry().topLeft(), QPoint(340, 47));
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(Module1.LastN, -1);
    QVERIFY(Window1::Phrases.isEmpty());
}

void TestPhrases::unchangedTableLeavesStoreFileAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("lines after an empty line, a third column")
        << QByteArray("Norway\tOslo\nPeru\tLima\tcomment\n\nSpain\tMadrid\nChile\tSantiago\n");
    QTest::newRow("Latin-1") << QByteArray("Espa\xF1"
                                           "a\tMadrid\nK\xF6ln\tK\xF6ln\n");
    QTest::newRow("unsorted, CR LF, byte-order mark") << QByteArray("\xEF\xBB\xBFz\t1\r\na\t2\r\n");
}

void TestPhrases::unchangedTableLeavesStoreFileAlone() {
    QFETCH(QByteArray, content);
    writeBytes(storePath(), content);
    Maintenance* m = open();
    m->show();
    QVERIFY(m->close());
    QCOMPARE(fileBytes(storePath()), content);
    QVERIFY(!QFile::exists(storePath() + QStringLiteral(".bak")));
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
    QVERIFY(!Window1::Phrases.isEmpty()); // handed over all the same
}

void TestPhrases::everyChangeIsSaved_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<PhraseList>("saved");
    QTest::newRow("edit a cell") << "edit" << PhraseList{{"a", "one"}, {"b", "2"}};
    QTest::newRow("Add Row") << "add" << PhraseList{{"a", "1"}, {"b", "2"}, {"c", "3"}};
    QTest::newRow("Delete Row") << "delete" << PhraseList{{"b", "2"}};
    QTest::newRow("Clear Table") << "clear" << builtInPhrases().toList();
    QTest::newRow("Use Default List") << "default" << builtInPhrases().toList();
    QTest::newRow("Load File") << "load" << PhraseList{{"x", "9"}};
}

void TestPhrases::everyChangeIsSaved() {
    QFETCH(QString, change);
    QFETCH(PhraseList, saved);
    writeStore({{"a", "1"}, {"b", "2"}});
    Maintenance* m = open();
    if (change == QLatin1String("edit")) {
        QVERIFY(m->model()->setData(m->model()->index(0, 1), QStringLiteral("one"), Qt::EditRole));
    } else if (change == QLatin1String("add")) {
        m->NewWord->setText(QStringLiteral("c"));
        m->NewAnswer->setText(QStringLiteral("3"));
        m->AddWord->click();
    } else if (change == QLatin1String("delete")) {
        m->Wordwell->selectRow(0);
        m->DeleteWord->click();
    } else if (change == QLatin1String("clear")) {
        m_os->fakeDialogs.confirmAnswers = {true};
        m->ClearTable->click(); // the empty table becomes the built-in list at close
    } else if (change == QLatin1String("default")) {
        m->UseDefaultList->click();
    } else if (change == QLatin1String("load")) {
        const QString path = m_docs + QStringLiteral("/in.txt");
        writeBytes(path, "x\t9\n");
        m_os->fakeDialogs.openAnswers = {path};
        m->AddFile->click();
    }
    QVERIFY(m->close());
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())).toList(), saved);
}

void TestPhrases::changedTableKeepsFullerStoreFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("kept");
    QTest::newRow("lines after an empty line")
        << QByteArray("Norway\tOslo\n\nSpain\tMadrid\nChile\tSantiago\n") << true;
    QTest::newRow("a third column") << QByteArray("Peru\tLima\tcomment\n") << true;
    QTest::newRow("Latin-1") << QByteArray("Espa\xF1"
                                           "a\tMadrid\n")
                             << true;
    QTest::newRow("UTF-8 cut inside a character") << QByteArray("Espa\xC3") << true;
    QTest::newRow("only empty lines after the last row") << QByteArray("Norway\tOslo\n\n\r\n") << false;
    QTest::newRow("CR LF, byte-order mark, no TAB")
        << QByteArray("\xEF\xBB\xBFNorway\tOslo\r\nPeru\r\n") << false;
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEN\0o\0\t\0O\0\n\0", 12) << false;
}

void TestPhrases::changedTableKeepsFullerStoreFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, kept);
    writeBytes(storePath(), content);
    Maintenance* m = open();
    m->NewWord->setText(QStringLiteral("Cuba"));
    m->NewAnswer->setText(QStringLiteral("Havana"));
    m->AddWord->click();
    QVERIFY(m->close());
    const QString backup = storePath() + QStringLiteral(".bak");
    QCOMPARE(QFile::exists(backup), kept);
    QVERIFY(PhraseFile::parse(fileBytes(storePath())).toList().contains(Phrase{"Cuba", "Havana"}));
    if (kept) {
        QCOMPARE(fileBytes(backup), content);
        QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
        QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(storePath()) + u'"'));
        QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(backup)));
        // The file now holds just the table: the next save keeps no second copy.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFile::remove(backup));
        m = open();
        m->UseDefaultList->click();
        QVERIFY(m->close());
        QVERIFY(!QFile::exists(backup));
        QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    } else {
        QVERIFY(m_os->fakeDialogs.messages.isEmpty());
    }
}

void TestPhrases::unreadableStoreFileIsMovedAsideWhenReplaced() {
#ifdef Q_OS_UNIX
    // A named pipe where the store file should be: nothing can be read from it.
    QDir().mkpath(m_prefs);
    QVERIFY(::mkfifo(QFile::encodeName(storePath()).constData(), 0600) == 0);
    Maintenance* m = open();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1); // could not be read
    QCOMPARE(m->rowCount(), 193);
    m->UseDefaultList->click();
    QVERIFY(m->close());
    const QString backup = storePath() + QStringLiteral(".bak");
    QVERIFY(QFileInfo(backup).exists());
    QVERIFY(!QFileInfo(backup).isFile()); // the pipe itself, moved aside
    QCOMPARE(PhraseFile::parse(fileBytes(storePath())), builtInPhrases());
    QCOMPARE(m_os->fakeDialogs.messages.size(), 2);
    QVERIFY(m_os->fakeDialogs.messages.last().contains(QDir::toNativeSeparators(backup)));
#else
    QSKIP("Named pipes are a Unix thing");
#endif
}

void TestPhrases::openCellEditIsKeptBy_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("closing the window") << "close";
    QTest::newRow("Save File") << "save";
    QTest::newRow("Add Row") << "add";
    QTest::newRow("Delete Row") << "delete";
}

void TestPhrases::openCellEditIsKeptBy() {
    QFETCH(QString, step);
    writeStore({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    Maintenance* m = open();
    QLineEdit* editor = editCell(m, 0, 1, QStringLiteral("typed"));
    QVERIFY(editor);
    const PhraseList edited{{"a", "typed"}, {"b", "2"}, {"c", "3"}};
    const QString exported = m_docs + QStringLiteral("/export.txt");
    if (step == QLatin1String("close")) {
        QVERIFY(m->close());
        QCOMPARE(PhraseFile::parse(fileBytes(storePath())).toList(), edited);
        QCOMPARE(Window1::Phrases.toList(), edited);
        return;
    }
    if (step == QLatin1String("save")) {
        m_os->fakeDialogs.saveAnswers = {exported};
        m->SaveFile->click();
        QCOMPARE(PhraseFile::parse(fileBytes(exported)).toList(), edited);
    } else if (step == QLatin1String("add")) {
        m->NewWord->setText(QStringLiteral("d"));
        m->NewAnswer->setText(QStringLiteral("4"));
        m->AddWord->click();
        QCOMPARE(m->model()->rows().at(0), (Phrase{"a", "typed"}));
        QCOMPARE(m->rowCount(), 4);
    } else if (step == QLatin1String("delete")) {
        m->Wordwell->selectionModel()->select(m->model()->index(2, 0), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
        m->DeleteWord->click();
        QCOMPARE(m->model()->rows().toList(), (PhraseList{{"a", "typed"}, {"b", "2"}}));
    }
    QCOMPARE(m->model()->rows().at(0).partB, QStringLiteral("typed"));
}

void TestPhrases::f2AndDoubleClickEditButReturnDeletes() {
    writeStore(numbered(3));
    Maintenance* m = open();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    const QModelIndex cell = m->model()->index(1, 0);
    QTest::mouseClick(m->Wordwell->viewport(), Qt::LeftButton, {}, m->Wordwell->visualRect(cell).center());
    // Return, with a row selected, presses Delete Row and opens no editor.
    QTest::keyClick(m->Wordwell, Qt::Key_Return);
    QCOMPARE(m->Wordwell->isEditing(), false);
    QCOMPARE(m->rowCount(), 2);
    // F2 edits the current cell.
    m->Wordwell->setCurrentIndex(m->model()->index(0, 1));
    QTest::keyClick(m->Wordwell, Qt::Key_F2);
    QCOMPARE(m->Wordwell->isEditing(), true);
    QVERIFY(m->Wordwell->indexWidget(m->model()->index(0, 1)));
    QTest::keyClick(m->Wordwell->indexWidget(m->model()->index(0, 1)), Qt::Key_Escape);
    QCOMPARE(m->Wordwell->isEditing(), false);
    // A double-click edits too.
    QVERIFY(editCell(m, 1, 0, QStringLiteral("new")));
    QCOMPARE(m->Wordwell->isEditing(), true);
}

void TestPhrases::modelPassesTheModelTester() {
    PhraseTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(numbered(20));
    model.appendRow({"x", "y"});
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
    big.reserve(1000000, 9000000);
    for (int i = 999999; i >= 0; --i)
        big.append(Phrase{QStringLiteral("w%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("m")});
    writeStore(big);
    Maintenance* m = open();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    QCOMPARE(m->NumWords->text(), QStringLiteral("1,000,000"));
    QCOMPARE(m->model()->rows().first().partA, QStringLiteral("w0000000"));
    m->Wordwell->scrollToBottom();
    QCoreApplication::processEvents();
    m->Wordwell->selectAll();
    m->DeleteWord->click();
    QCOMPARE(m->rowCount(), 0);
}

QTEST_MAIN(TestPhrases)
#include "tst_phrases.moc"
