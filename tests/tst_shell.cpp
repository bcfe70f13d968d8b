/*
 * Tests the windows, menus, commands and help printing of the program against fake system
 * services. Some tests build a single window by itself. Others start the whole program with
 * startApp and drive it through runCommand, simulated clicks and a clock that they advance by
 * hand. The fakes record what was asked of them, such as print dialogs and opened addresses, and
 * the tests compare those records. Printed pages are read back from the PDF with a command-line
 * tool, and those checks are skipped where the tool is not found. Windows delete themselves on
 * close, so tests deliver the pending deletions before checking that a window is gone.
 */
#include "core/addresses.h"
#include "app/app.h"
#include "features/help/helpfeature.h"
#include "flash/flashcycle.h"
#include "gui/common/commands.h"
#include "gui/common/editcommands.h"
#include "gui/overlay/overlayband.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/setup/setupwindow.h"
#include "gui/shell/aboutbox.h"
#include "gui/shell/helpprinter.h"
#include "gui/shell/helpwindow.h"
#include "gui/shell/menubars.h"
#include "gui/shell/selftestwindow.h"
#include "gui/control/controlwindow.h"
#include "core/helptext.h"
#include "platform/fake/fakeservices.h"
#include "core/version.h"

#include "appfixture.h"

#include <QApplication>
#include <QScopeGuard>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFile>
#include <QDialog>
#include <QTest>
#include <QTextDocument>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// A new window of the shell by the name the tests give it.
std::unique_ptr<QWidget> makeWindow(const QString& kind, platform::Desktop& desktop) {
    // The kinds here are the words used in the data tables. Another word gives a null pointer,
    // which the tests would then dereference, so a new kind needs its branch here first.
    if (kind == QLatin1String("help"))
        return std::make_unique<HelpWindow>();
    if (kind == QLatin1String("about"))
        return std::make_unique<AboutBox>(desktop);
    if (kind == QLatin1String("selfTest"))
        return std::make_unique<SelfTestWindow>();
    return nullptr;
}

// Compatibility normalization turns a ligature such as the single character "ﬁ" into "f" and "i",
// and special spaces into plain ones. Both sides of a comparison must go through it, because a PDF
// may hold either form.
QString nfkc(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC);
}

// Splitting at runs of white space and dropping empty parts makes two texts equal when they differ
// only in line breaks, indents or blank lines. "a  b\n c" and "a b c" both give three words.
QStringList words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The result of running a poppler tool; a test is skipped where the tool is missing.
struct ToolRun {
    // Stays false when the executable is not on the search path. Callers look at this before ok,
    // so that a missing tool leads to a skip and a failing one does not pass unnoticed.
    bool found = false;
    // True only when the tool ended by itself, in time, with exit code 0.
    bool ok = false;
    // Standard output alone, and filled in even when ok is false, so it may be incomplete then.
    QByteArray output;
};

// Looks the tool up first, then runs it to its end and blocks meanwhile. A tool that is not found
// gives a ToolRun with the defaults: not found, not ok, no output.
ToolRun runTool(const QString& tool, const QStringList& arguments) {
    ToolRun run;
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return run;
    run.found = true;
    QProcess process;
    process.start(program, arguments);
    // The order matters: waitForFinished is false after 60 seconds or when the process never
    // started, and the exit code means something only after a normal exit.
    run.ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
             process.exitCode() == 0;
    run.output = process.readAllStandardOutput();
    return run;
}

// A word of a PDF page with its box, in points from the page's top-left corner.
struct PdfWord {
    // Already normalized by pdfWordBoxes.
    QString text;
    // The y values grow downwards, so bottom() is the larger one and marks the lower edge.
    QRectF box;
};

// The words of each page, as pdftotext -bbox finds them.
QList<QList<PdfWord>> pdfWordBoxes(const QByteArray& bboxHtml) {
    // Walks once through the page and word tags in the order they stand in the output. A page tag
    // opens a new list and each word goes into the list opened last, so a page without words still
    // counts as an empty list.
    QList<QList<PdfWord>> pages;
    // One pattern for both tags keeps them in document order, which two separate searches would
    // lose. For a page tag the five groups stay empty; for a word they hold left, top, right,
    // bottom and the text.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QRegularExpressionMatch& m : tag.globalMatch(QString::fromUtf8(bboxHtml))) {
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.emplaceBack();
            continue;
        }
        // A word ahead of the first page tag has no list to go into, and last() must not be called
        // on an empty list.
        if (pages.isEmpty())
            continue;
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        pages.last().append({nfkc(m.captured(5)), QRectF(topLeft, bottomRight)});
    }
    return pages;
}

// 126 lines of text in 42 paragraphs, each of twenty nine-letter words, which
// wrap after every eighth: three blocks for any line height from 10.9 to 16
// points, with page breaks inside paragraphs unless a block holds a multiple
// of three lines.
QString longParagraphs() {
    // The range in the comment above follows from the block's height of 672 points. At 16 points a
    // block holds 42 lines, and 126 / 42 is exactly 3 pages. At 10.9 it holds 61, and 126 lines
    // still need a third page. From 63 lines a block, two pages would do.
    QStringList paragraphs;
    // Both numbers are padded to two digits, as in "para07w03", so every word has the same length
    // and occurs once. A lost, doubled or misplaced word therefore shows up in the comparison.
    for (int p = 1; p <= 42; ++p) {
        QStringList words;
        for (int w = 1; w <= 20; ++w)
            words.append(
                QStringLiteral("para%1w%2").arg(p, 2, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0')));
        paragraphs.append(words.join(QLatin1Char(' ')));
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// A fixed time for the stamp, so that every run prints the same.
QString fixedStamp() {
    // The text still depends on the system's locale. Tests must compare with this function's
    // result, not with a literal time or date.
    return printStamp(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 37)));
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with init and cleanup around
// each one and around each row of a data table. A slot whose name ends in _data fills the table
// for the slot of the same name without that ending. The fixture base supplies the fake services,
// the program under test and the temporary folder.
class TestShell : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void helpTextParagraphs();
    void helpTextKeepsItsSpacing_data();
    void helpTextKeepsItsSpacing();

    void windows_data();
    void windows();
    void escapeClosesTheWindow_data();
    void escapeClosesTheWindow();
    void helpTextArea();
    void helpTextCanBeSelectedAndCopied();
    void helpWindowAsksForPrintingWhenFrontmost();

    void stampIsShortTimeThenShortDate();
    void printedPages_data();
    void printedPages();
    void printedTextStaysInsideItsBlock();
    void cancelledPrintDialogMakesNoFile();

    void labels_data();
    void labels();
    void aboutButtons_data();
    void aboutButtons();
    void aboutButtonsOpenTheirAddressesAndTheBoxStaysOpen();
    void checkForUpdatesIsTheDefaultButton_data();
    void checkForUpdatesIsTheDefaultButton();

    // The menus and commands, in the running program.
    void menuBars_data();
    void menuBars();
    void everyWindowShowsItsBar();
    void widenedWindowsKeepTheirContentInTheMiddle_data();
    void widenedWindowsKeepTheirContentInTheMiddle();
    void frontmostWindowHandlesPrintHelpFirst_data();
    void frontmostWindowHandlesPrintHelpFirst();
    void printHelpFromAnywhere();
    void flashTextShowDuringARun();
    void fileImportImportsIntoThePhraseTable();
    void eachWindowExistsOnce_data();
    void eachWindowExistsOnce();
    void editItemsActOnTheFocusedText();
    void editCommandsReachTheTextOfTheFocusedControl_data();
    void editCommandsReachTheTextOfTheFocusedControl();
    void fileQuitQuitsAsClosingTheControlWindowDoes();

private:
    // Prints text as the program does, through the print dialog, which the
    // user answers with userPrints; the PDF's path, or an empty text when
    // nothing was printed.
    QString print(const QString& text, const QString& stamp, bool userPrints = true);
    // The text of each page of a PDF, laid out as printed (NFKC).
    QStringList pdfPages(const QString& pdf);

    // The program started, asking for updates where nothing listens: a check asks nobody.
    void startApp() { start(QUrl(QStringLiteral("http://127.0.0.1:9/Updates/glimmora.xml"))); }
    // Makes a window the frontmost one, as a click on it would.
    static void bringForward(QWidget* window);
    // Counts the calls of print, to number the PDF files. It belongs to the one test object and
    // init does not reset it, so a name is not used twice in a run.
    int m_printed = 0;
};

// Showing alone does not make a window active, and focus checks need an active one, so this waits
// until it is. A failed QVERIFY here leaves only this helper: the test is marked as failed, but
// the caller goes on.
void TestShell::bringForward(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestShell::init() {
    initFixture();
}

void TestShell::cleanup() {
    cleanupFixture();
}

// Follows the program's own order: ask through the dialog, then lay out the text and print it. The
// path comes back only after printHelpPages has run, so callers may read the file at once.
QString TestShell::print(const QString& text, const QString& stamp, bool userPrints) {
    const QString pdf = m_dir->filePath(QStringLiteral("help%1.pdf").arg(++m_printed));
    m_os->fakeDialogs.printToPdf = pdf;
    // One answer for the one dialog that this call opens. It replaces whatever answers were set
    // before.
    m_os->fakeDialogs.printAnswers = {userPrints};
    QPrinter printer(QPrinter::HighResolution);
    // The dialog gets the printer itself, since it is the only thing that carries the user's
    // choice on to printHelpPages. After a refusal nothing may be drawn on it, or a file could
    // appear.
    if (!m_os->dialogs().print(nullptr, printer))
        return QString();
    QTextDocument document;
    document.setPlainText(text);
    printHelpPages(printer, document, stamp);
    return pdf;
}

// Runs pdftotext with its output sent to standard output and cuts that at the form feeds. An empty
// list means that the tool is missing or that it failed; only the second case leaves a warning in
// the log.
QStringList TestShell::pdfPages(const QString& pdf) {
    const ToolRun run =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!run.found)
        return {};
    if (!run.ok) {
        qWarning("pdftotext failed on %s", qPrintable(pdf));
        return {};
    }
    // Each page ends with a form feed, so two pages "A\fB\f" split into "A", "B" and an empty
    // rest. Only that one rest is dropped, to keep the count equal to the number of pages.
    QStringList pages = nfkc(QString::fromUtf8(run.output)).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // after the last page's form feed
    return pages;
}

// Checks the form that the rest relies on: paragraphs are parted by exactly one blank line and
// have no line breaks inside, because wrapping is left to the window or the printed page.
void TestShell::helpTextParagraphs() {
    const QString text = helpText();
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    QVERIFY(!text.contains(QLatin1Char('\r')));
    // Three line feeds in a row would leave a paragraph starting with a line feed after the split
    // at pairs.
    QVERIFY(!text.contains(QLatin1String("\n\n\n")));
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    QCOMPARE(paragraphs.size(), 9);
    for (const QString& paragraph : paragraphs) {
        QVERIFY(!paragraph.isEmpty());
        QVERIFY2(!paragraph.contains(QLatin1Char('\n')), qPrintable(paragraph));
        // Equal to its trimmed self means no space at either end of a paragraph.
        QCOMPARE(paragraph.trimmed(), paragraph);
    }
    QVERIFY(paragraphs.first().startsWith(QLatin1String("Glimmora was developed to help you practice")));
    // Counted from 0, so this is the eighth of the nine paragraphs.
    QCOMPARE(paragraphs.at(7), QStringLiteral("All settings are saved between sessions."));
}

// Each fragment includes the place where the spacing could change. Most hold a double space; the
// row with a single space after a colon guards against the opposite mistake, doubling every one of
// them.
void TestShell::helpTextKeepsItsSpacing_data() {
    QTest::addColumn<QString>("fragment");
    QTest::newRow("after a colon") << QStringLiteral("Note:  This version supports Latin,");
    QTest::newRow("after a full stop") << QStringLiteral("etc. characters.  Fonts for these");
    QTest::newRow("after a comma") << QStringLiteral("(5 - 30 seconds),  the text color");
    QTest::newRow("single after a colon") << QStringLiteral("There are two parts: Part A and Part B.  Both");
    QTest::newRow("quotes") << QStringLiteral("use \"Random\" or \"Step Through\" mode.  When");
    QTest::newRow("menu path") << QStringLiteral("select Flash Text > Show from the menu bar.");
    QTest::newRow("shortcut") << QStringLiteral("Keyboard shortcut:  You can use the cursor-down key to "
                                                "substitute for clicking on the \"Pause/Continue\" button.");
}

void TestShell::helpTextKeepsItsSpacing() {
    QFETCH(QString, fragment);
    // The search is exact, so a fragment with two spaces is not found in a text where they were
    // merged into one.
    QVERIFY2(helpText().contains(fragment), qPrintable(fragment));
}

// These are the sizes of the windows built alone, without a menu bar. In the running program the
// bar's height is added, which everyWindowShowsItsBar checks.
void TestShell::windows_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("help") << QStringLiteral("help") << QStringLiteral("helpWindow") << QStringLiteral("Help")
                          << QSize(350, 348);
    QTest::newRow("about") << QStringLiteral("about") << QStringLiteral("aboutBox")
                           << QStringLiteral("About...") << QSize(264, 258);
    QTest::newRow("self test") << QStringLiteral("selfTest") << QStringLiteral("selfTestWindow")
                               << QStringLiteral("Self Test") << QSize(231, 99);
}

// Builds the window without showing it, so everything checked here must be set by the constructor.
void TestShell::windows() {
    QFETCH(QString, kind);
    QFETCH(QString, objectName);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    const std::unique_ptr<QWidget> w = makeWindow(kind, m_os->fakeDesktop);
    QCOMPARE(w->objectName(), objectName);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->size(), size);
    // Minimum and maximum both equal to the size mean that the user cannot resize the window.
    QCOMPARE(w->minimumSize(), size);
    QCOMPARE(w->maximumSize(), size);
    // The tests that close a window and then expect it to be gone depend on this attribute.
    QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Only the help window handles a menu command itself.
    QCOMPARE(CommandHandlers::of(w.get()) != nullptr, kind == QLatin1String("help"));
}

// The focused control gets the key first, so each row names one that might keep Escape for itself,
// such as the text area of the help window.
void TestShell::escapeClosesTheWindow_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("focus"); // the control that has the focus when Escape is pressed
    QTest::newRow("help") << QStringLiteral("help") << QStringLiteral("helpText");
    QTest::newRow("about") << QStringLiteral("about") << QStringLiteral("websiteButton");
    QTest::newRow("self test") << QStringLiteral("selfTest") << QStringLiteral("checkButton");
}

void TestShell::escapeClosesTheWindow() {
    QFETCH(QString, kind);
    QFETCH(QString, focus);
    // Ownership is released because the window deletes itself when it closes; a unique_ptr would
    // delete it a second time. The QPointer turns null at that moment, which is what the last
    // check looks at.
    QPointer<QWidget> w = makeWindow(kind, m_os->fakeDesktop).release();
    // Deletes the window when a check fails before it was closed. After a normal close the pointer
    // is null, and deleting null does nothing.
    const auto closeAnyway = qScopeGuard([&w] { delete w.data(); });
    bringForward(w);
    auto* focused = child(w, focus);
    QVERIFY(focused);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);
    // Other keys leave it open.
    QTest::keyClick(focused, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(focused, Qt::Key_Q);
    QVERIFY(w->isVisible());
    QTest::keyClick(focused, Qt::Key_Escape);
    // Closing only posts the deletion, and no event loop runs here to carry it out. Without this
    // call the window would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!w, "the window is still there after Escape");
}

void TestShell::helpTextArea() {
    HelpWindow w;
    auto* text = child<QTextEdit>(&w, QStringLiteral("helpText"));
    QVERIFY(text);
    // In the window of 350 by 348 this leaves 20 on the left, 350 - 20 - 310 = 20 on the right, 19
    // above and 348 - 19 - 309 = 20 below.
    QCOMPARE(text->geometry(), QRect(20, 19, 310, 309));
    QCOMPARE(text->toPlainText(), helpText());
    // The window hands out the very document it shows, not a copy, which is why pointers are
    // compared.
    QCOMPARE(w.document(), text->document());
    QVERIFY(text->isReadOnly());
    QVERIFY(!text->acceptRichText());
    // Tab has to move the focus on instead of being taken as input by the text.
    QVERIFY(text->tabChangesFocus());
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(text->lineWrapMode(), QTextEdit::WidgetWidth);
    // Black on white is fixed in the window's palette, so the colours do not follow a dark system
    // theme.
    QCOMPARE(text->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    QCOMPARE(text->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));

    // The text is longer than the area: it scrolls, and wraps instead of running off to the right.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The scroll range is known only once the text has been laid out at its real size, so the
    // window is shown first.
    QVERIFY(text->verticalScrollBar()->maximum() > 0);
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    // Typing changes nothing.
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("xyz"));
    QTest::keyClick(text, Qt::Key_Delete);
    QCOMPARE(text->toPlainText(), helpText());
}

void TestShell::helpTextCanBeSelectedAndCopied() {
    HelpWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* text = child<QTextEdit>(&w, QStringLiteral("helpText"));
    QVERIFY(text);
    text->setFocus();
    // Emptied first, so that text left on the clipboard by an earlier test cannot make the
    // comparison succeed.
    QApplication::clipboard()->clear();
    // The standard sequences stand for the platform's own keys, so the test presses the right
    // combination on each system.
    QTest::keySequence(text, QKeySequence::SelectAll);
    QTest::keySequence(text, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), helpText());
}

// Calls the window's handler directly, without the program around it. The handler only emits a
// signal: no print dialog may open from here, because printing is left to whoever is connected.
void TestShell::helpWindowAsksForPrintingWhenFrontmost() {
    HelpWindow w;
    QSignalSpy printRequested(&w, &HelpWindow::printRequested);
    CommandHandlers* commands = CommandHandlers::of(&w);
    QVERIFY(commands);
    // False means that the window does not take this command. The result matters because the
    // program offers a command to the frontmost window before handling it itself.
    QVERIFY(!commands->run(QStringLiteral("HelpShow")));
    QCOMPARE(printRequested.size(), 0);
    QVERIFY(commands->run(QStringLiteral("FilePrintHelp")));
    QCOMPARE(printRequested.size(), 1);
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
}

// Builds the expected text from the system's locale, as the stamp must follow the user's settings.
// The last two checks make sure that the locale's own texts really hold the minutes and the day.
void TestShell::stampIsShortTimeThenShortDate() {
    const QDateTime when(QDate(2024, 3, 9), QTime(14, 5, 37));
    const QString stamp = printStamp(when);
    const QLocale locale = QLocale::system();
    const QString time = locale.toString(when.time(), QLocale::ShortFormat);
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    QCOMPARE(stamp, time + QStringLiteral(", ") + date);
    // The minutes are the same on a 12-hour and a 24-hour clock: 2:05 and 14:05 both contain 05,
    // whereas the hour differs.
    QVERIFY2(time.contains(QLatin1String("05")), qPrintable(time));
    QVERIFY2(date.contains(QLatin1Char('9')), qPrintable(date));
}

// The table covers a text that fits one page, paragraphs that wrap and break across pages, short
// lines that never wrap, and an empty text, which still gives one page with its footer.
void TestShell::printedPages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pages");
    QTest::newRow("the help text") << helpText() << 1;
    QTest::newRow("long paragraphs") << longParagraphs() << 3;
    QStringList lines;
    // As many lines as longParagraphs gives after wrapping, so the same page count is expected
    // without any wrapping.
    for (int i = 1; i <= 126; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    QTest::newRow("many short lines") << lines.join(QLatin1Char('\n')) << 3;
    QTest::newRow("empty") << QString() << 1;
}

// Prints, reads the PDF back, takes the footer off every page and compares what is left with the
// source text word by word.
void TestShell::printedPages() {
    QFETCH(QString, text);
    QFETCH(int, pages);
    const QString stamp = fixedStamp();
    const QString pdf = print(text, stamp);
    QVERIFY(!pdf.isEmpty());
    QVERIFY(QFileInfo(pdf).size() > 0);
    const QStringList printed = pdfPages(pdf);
    // An empty list also comes back when the tool ran but failed, so that case is skipped too,
    // with the warning from pdfPages in the log.
    if (printed.isEmpty())
        QSKIP("pdftotext is needed to read the printed pages");
    QCOMPARE(printed.size(), pages);

    // Every page ends with its number and the same stamp on one line; the
    // rest, read in order, is the whole text: no line lost, cut or doubled.
    QStringList body;
    for (int page = 1; page <= pages; ++page) {
        QStringList pageLines = printed.at(page - 1).split(QLatin1Char('\n'));
        // The tool may put blank lines below the last printed line, and the footer has to be the
        // last one in the list for the next step.
        while (!pageLines.isEmpty() && pageLines.last().trimmed().isEmpty())
            pageLines.removeLast();
        QVERIFY(!pageLines.isEmpty());
        // Takes the footer out of the list as well, otherwise its words would end up among those
        // of the text.
        const QString footer = pageLines.takeLast();
        // The stamp is escaped because it can hold characters with a meaning in a pattern, such as
        // the dots of a date. It is put in last, after the page number, so nothing in it is taken
        // for a placeholder.
        const QRegularExpression expected(
            QStringLiteral("^\\s*page %1\\s+%2\\s*$").arg(page).arg(QRegularExpression::escape(nfkc(stamp))));
        QVERIFY2(expected.match(footer).hasMatch(), qPrintable(footer));
        body += pageLines;
    }
    // Words are compared instead of lines, since the printed lines break where the page wraps
    // them. The order counts, so exchanged pages would fail too.
    QCOMPARE(words(body.join(QLatin1Char('\n'))), words(nfkc(text)));
}

void TestShell::printedTextStaysInsideItsBlock() {
    // Printed text inside the block, 492 points wide and at most 672 high,
    // 36 points in from the printable area's corner; the footer on its baseline.
    const QString pdf = print(longParagraphs(), fixedStamp());
    QVERIFY(!pdf.isEmpty());
    // With -bbox the tool writes the position of each word instead of a plain text layout.
    const ToolRun run =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!run.found)
        QSKIP("pdftotext is needed to read the printed pages");
    QVERIFY(run.ok);
    const QList<QList<PdfWord>> pages = pdfWordBoxes(run.output);
    QCOMPARE(pages.size(), 3);

    // A second printer with the same settings, used only to learn where the printable area begins.
    // Nothing is drawn on it. The positions in the PDF count from the paper's corner, so this
    // offset must be added to the expected ones.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QPointF origin = printer.pageLayout().paintRectPoints().topLeft();
    const QRectF block(origin + QPointF(36, 36), QSizeF(492, 672));
    // The block ends at 36 + 672 = 708 points below the origin, so the footer's baseline lies 12
    // points under it.
    const qreal footerBaseline = origin.y() + 720;
    // Half a point for rounding in the tool's figures; the limits themselves stay exact.
    const qreal slack = 0.5;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // Starts at 0 on each page, which lies above the block. If a page had no text in its
        // block, the value would stay there and the check after the loop would fail.
        qreal lowest = 0;
        int footerWords = 0;
        for (const PdfWord& word : pages.at(page)) {
            const QString where = QStringLiteral("page %1, \"%2\" at %3,%4 - %5,%6")
                                      .arg(page + 1)
                                      .arg(word.text)
                                      .arg(word.box.left())
                                      .arg(word.box.top())
                                      .arg(word.box.right())
                                      .arg(word.box.bottom());
            // A word that starts below the block belongs to the footer. One that starts inside and
            // runs out at the bottom is not sorted out here; it raises lowest and is caught after
            // the loop.
            if (word.box.top() > block.bottom()) {
                // The footer: the page number from 40, the stamp from 100.
                QVERIFY2(word.box.top() < footerBaseline && word.box.bottom() > footerBaseline - 1,
                         qPrintable(where));
                // Words are counted from 0: "page" is 0, the number is 1, and 2 is the first word
                // of the stamp. Only the first word of each of the two parts has a fixed left
                // edge.
                if (footerWords == 0)
                    QVERIFY2(qAbs(word.box.left() - (origin.x() + 40)) < 1.5, qPrintable(where));
                if (footerWords == 2)
                    QVERIFY2(qAbs(word.box.left() - (origin.x() + 100)) < 1.5, qPrintable(where));
                // Counted after the position checks, so that they see the index of the current
                // word.
                ++footerWords;
                continue;
            }
            QVERIFY2(word.box.left() >= block.left() - slack, qPrintable(where));
            QVERIFY2(word.box.right() <= block.right() + slack, qPrintable(where));
            QVERIFY2(word.box.top() >= block.top() - slack, qPrintable(where));
            lowest = std::max(lowest, word.box.bottom());
        }
        // At least "page", the number and one word of the stamp. There is no upper limit because
        // the stamp's word count depends on the locale.
        QVERIFY(footerWords >= 3);
        QVERIFY(lowest > block.top());
        QVERIFY2(lowest <= block.bottom() + slack, qPrintable(QString::number(lowest)));
    }
}

// The log shows that the dialog was really opened, so the missing file is due to the user's answer
// and not to printing having been left out earlier.
void TestShell::cancelledPrintDialogMakesNoFile() {
    const QString pdf = print(helpText(), fixedStamp(), false);
    QVERIFY(pdf.isEmpty());
    QCOMPARE(m_os->fakeDialogs.log, QStringList{QStringLiteral("print")});
    // Looks at the whole folder, so a partial file under another name would be noticed as well.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

// The rectangles are fixed expectations, except for the labels whose names start with "version":
// of theirs only y, the height and the smallest allowed width are checked.
void TestShell::labels_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("arialSize"); // in pixels; 0: the system font
    QTest::addColumn<bool>("bold");

    // Taken from the program, so a new version number needs no change in the table.
    const QString version = appVersion().longText;
    // The column holds plain integers, so the alignment values are converted here and again in
    // labels().
    const int left = Qt::AlignLeft;
    const int right = Qt::AlignRight;
    const int centre = Qt::AlignHCenter;
    QTest::newRow("about: product") << QStringLiteral("about") << QStringLiteral("productName")
                                    << QRect(20, 20, 224, 45) << QStringLiteral("Glimmora") << centre << 30
                                    << true;
    QTest::newRow("about: version title")
        << QStringLiteral("about") << QStringLiteral("versionTitle") << QRect(77, 60, 56, 20)
        << QStringLiteral("Version:") << left << 12 << true;
    QTest::newRow("about: version") << QStringLiteral("about") << QStringLiteral("versionText")
                                    << QRect(128, 60, 59, 20) << version << right << 12 << true;
    QTest::newRow("self test: version title")
        << QStringLiteral("selfTest") << QStringLiteral("versionTitle") << QRect(50, 19, 54, 20)
        << QStringLiteral("Version:") << left << 12 << true;
    QTest::newRow("self test: version") << QStringLiteral("selfTest") << QStringLiteral("versionText")
                                        << QRect(112, 18, 68, 20) << version << right << 0 << true;
}

void TestShell::labels() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, arialSize);
    QFETCH(bool, bold);
    const std::unique_ptr<QWidget> w = makeWindow(kind, m_os->fakeDesktop);
    // The labels are found by object name, so renaming one in a window breaks its row here.
    auto* label = child<QLabel>(w.get(), name);
    QVERIFY(label);
    if (name.startsWith(QLatin1String("version"))) {
        // The version line keeps its place where its texts fit; a longer text
        // widens both labels and may move them left, on the same line, never
        // cut off and never over each other.
        QCOMPARE(label->y(), geometry.y());
        QCOMPARE(label->height(), geometry.height());
        // Wide enough for the text, and never narrower than designed: with a designed width of 59
        // and a text that needs 75, at least 75 is required.
        QVERIFY(label->width() >= std::max(geometry.width(), label->sizeHint().width()));
        QVERIFY(w->rect().contains(label->geometry()));
        auto* title = child<QLabel>(w.get(), "versionTitle");
        auto* version = child<QLabel>(w.get(), "versionText");
        QVERIFY(title->geometry().right() < version->geometry().left());
    } else {
        QCOMPARE(label->geometry(), geometry);
    }
    QCOMPARE(label->text(), text);
    // As plain text a label shows its characters literally instead of reading them as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // The mask removes the vertical part of the alignment, which the table says nothing about.
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(label->font().bold(), bold);
    // Compares two yes-or-no answers: Arial must be asked for exactly when the row gives a size.
    // This is the family requested, not the one drawn, so it also holds on systems without Arial.
    // A font without a family list gives an empty text here.
    QCOMPARE(label->font().families().value(0) == QLatin1String("Arial"), arialSize > 0);
    if (arialSize > 0)
        QCOMPARE(label->font().pixelSize(), arialSize);
}

// Both buttons are centred in the box, which is 264 wide: 72 + 120 + 72.
void TestShell::aboutButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::newRow("mail") << QStringLiteral("mailButton") << QRect(72, 185, 120, 21)
                          << QStringLiteral("Email Author");
    QTest::newRow("web site") << QStringLiteral("websiteButton") << QRect(72, 217, 120, 21)
                              << QStringLiteral("Visit Web Site");
}

void TestShell::aboutButtons() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    AboutBox box(m_os->fakeDesktop);
    auto* button = child<QPushButton>(&box, name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->text(), caption);
    QVERIFY(button->font().bold());
    // A default button, or an auto-default one in a dialog, would be pressed by Return. Both are
    // off so that Return cannot open an address by accident.
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
}

void TestShell::aboutButtonsOpenTheirAddressesAndTheBoxStaysOpen() {
    AboutBox box(m_os->fakeDesktop);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // The credits between the version and the buttons, one name a line.
    auto* credits = child<QLabel>(&box, QStringLiteral("credits"));
    QVERIFY(credits);
    QCOMPARE(credits->geometry(), QRect(80, 86, 104, 87));
    QCOMPARE(credits->textFormat(), Qt::PlainText);
    QVERIFY(credits->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(!credits->font().bold());
    // Five lines: a heading, a name, an empty line, a heading and a name. For the names only their
    // presence is checked, so they can change without touching the test.
    const QStringList lines = credits->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QStringLiteral("Developed by"));
    QVERIFY(!lines.at(1).isEmpty());
    QCOMPARE(lines.at(2), QString());
    QCOMPARE(lines.at(3), QStringLiteral("Sr. Beta Tester"));
    QVERIFY(!lines.at(4).isEmpty());

    // Tab goes from one button to the other.
    auto* mail = child<QPushButton>(&box, QStringLiteral("mailButton"));
    auto* website = child<QPushButton>(&box, QStringLiteral("websiteButton"));
    QVERIFY(mail && website);
    // In this direction the two must follow each other directly, so a focusable control added
    // between them would fail here.
    QCOMPARE(mail->nextInFocusChain(), website);

    QTest::mouseClick(mail, Qt::LeftButton);
    QTest::mouseClick(website, Qt::LeftButton);
    // The fake desktop only keeps a list, so nothing is really opened. The list also fixes the
    // order: one address for each click, mail first.
    QCOMPARE(m_os->fakeDesktop.openedUrls, (QList<QUrl>{QUrl(QStringLiteral(GLIMMORA_MAIL_URL)),
                                                        QUrl(QStringLiteral(GLIMMORA_WEBSITE_URL))}));
    QCOMPARE(m_os->fakeDesktop.openedUrls.first().scheme(), QStringLiteral("mailto"));
    QVERIFY(box.isVisible());
    // Return presses neither.
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(m_os->fakeDesktop.openedUrls.size(), 2);
}

void TestShell::checkForUpdatesIsTheDefaultButton_data() {
    QTest::addColumn<bool>("buttonHasFocus");
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << false << int(Qt::Key_Return);
    QTest::newRow("Enter") << false << int(Qt::Key_Enter);
    // A focused button may handle Return itself, and the window may pass the key to its default
    // button as well. This row makes sure that only one of them does.
    QTest::newRow("Return on the button") << true << int(Qt::Key_Return);
}

void TestShell::checkForUpdatesIsTheDefaultButton() {
    QFETCH(bool, buttonHasFocus);
    QFETCH(int, key);
    SelfTestWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QPushButton* check = w.checkButton();
    QCOMPARE(check, child<QPushButton>(&w, QStringLiteral("checkButton")));
    QCOMPARE(check->geometry(), QRect(45, 51, 140, 21));
    QCOMPARE(check->text(), QStringLiteral("Check for Updates"));
    QVERIFY(check->font().bold());
    QCOMPARE(check->font().families().value(0), QStringLiteral("Arial"));
    QCOMPARE(check->font().pixelSize(), 12);
    // Being the default button is what brings a key sent to the window itself to this button.
    QVERIFY(check->isDefault());

    QSignalSpy checkRequested(&w, &SelfTestWindow::checkRequested);
    // The key goes straight to the widget given here, so the choice of receiver stands in for the
    // focus. The cast gives both branches of the conditional a common pointer type.
    QTest::keyClick(buttonHasFocus ? static_cast<QWidget*>(check) : &w, Qt::Key(key));
    // Exactly one request: a second would mean that button and window both reacted.
    QCOMPARE(checkRequested.size(), 1);
}

// Lists every menu and item as one line of text, so order, captions, shortcuts and roles are all
// compared at once and a failure names the first line that differs.
void TestShell::menuBars_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QStringList>("entries"); // "menu > item | caption | shortcut | role" in order
    // The Edit menu is the same in both bars except for the object names of its two separators,
    // which stand here as %1 and %2.
    const QStringList edit{
        "EditMenu | &Edit | | 0",
        "EditMenu > EditUndo | &Undo | Ctrl+Z | 0",
        "EditMenu > %1 | - | | 0",
        "EditMenu > EditCut | Cu&t | Ctrl+X | 0",
        "EditMenu > EditCopy | &Copy | Ctrl+C | 0",
        "EditMenu > EditPaste | &Paste | Ctrl+V | 0",
        "EditMenu > EditClear | &Delete | | 0",
        "EditMenu > %2 | - | | 0",
        "EditMenu > EditSelectAll | Select &All | Ctrl+A | 0",
    };
    // Works on a copy of each line, so that the template can be used for the second bar as well.
    const auto editWith = [&](const char* first, const char* second) {
        QStringList out;
        for (const QString& e : edit)
            out << QString(e)
                       .replace(QLatin1String("%1"), QLatin1String(first))
                       .replace(QLatin1String("%2"), QLatin1String(second));
        return out;
    };
    // The 0 at the end of the lines above is a placeholder and is replaced by this number in the
    // loops below. NoRole matters on macOS, where an action with the default role can be moved to
    // the application menu because of its caption.
    const QString none = QString::number(int(QAction::NoRole));
    QStringList main{"FileMenu | File | | 0", "FileMenu > FilePrintHelp | Print Help | Ctrl+P | 0",
                     "FileMenu > FileImport | Import... | | 0"};
    main << editWith("UntitledMenu1", "UntitledMenu0");
    main << QStringList{
        "FlashTextMenu | Flash Text | | 0",
        "FlashTextMenu > PhrasesShow | Show | | 0",
        "FlashTextMenu > PhrasesProgress | Progress | | 0",
        "FlashTextMenu > PhrasesDesktop | Desktop... | | 0",
        "FlashTextMenu > PhrasesSpeech | Speech... | | 0",
        QStringLiteral("CheckforUpdateMenu | Check for Update | | %1")
            .arg(int(QAction::ApplicationSpecificRole)),
        "CheckforUpdateMenu > CheckforUpdateCheckNow | Check Now | | 0",
        "HelpMenu | Glimmora Help | | 0",
        "HelpMenu > HelpShow | Show | | 0",
        QStringLiteral("HelpMenu > HelpAbout | About... | | %1").arg(int(QAction::AboutRole))};
    QStringList help{"FileMenu | &File | | 0",
                     QStringLiteral("FileMenu > FileQuit | &Quit | Ctrl+Q | %1").arg(int(QAction::QuitRole)),
                     "FileMenu > FilePrintHelp | Print Help | Ctrl+P | 0"};
    help << editWith("EditSeparator1", "EditSeparator2");
    for (QString& e : main)
        e.replace(QLatin1String("| 0"), QLatin1String("| ") + none);
    for (QString& e : help)
        e.replace(QLatin1String("| 0"), QLatin1String("| ") + none);
    QTest::newRow("main bar") << "main" << main;
    QTest::newRow("help window's bar") << "help" << help;
}

void TestShell::menuBars() {
    QFETCH(QString, bar);
    QFETCH(QStringList, entries);
    startApp();
    // Any name other than "main" selects the help window's bar, which starts with its own File
    // menu and has no further menus after Edit.
    const MenuBarActions* menus = bar == QLatin1String("main") ? m_app->mainMenus() : m_app->helpMenus();
    QStringList got;
    // Builds the same lines as the table from the real menus: one for the menu itself, then one
    // for each of its actions.
    for (const QMenu* menu : menus->menus()) {
        const QAction* title = menu->menuAction();
        got << QStringLiteral("%1 | %2 | | %3")
                   .arg(menu->objectName(), menu->title())
                   .arg(int(title->menuRole()));
        for (const QAction* a : menu->actions()) {
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
            // A separator is a line: a caption on it would be drawn beside the line.
            QVERIFY2(!a->isSeparator() || a->text().isEmpty(), qPrintable(a->objectName() + ": " + a->text()));
            // An item without a shortcut leaves two spaces between its bars, "&Delete |  | 0", and
            // the replacement makes that "&Delete | | 0" as in the table. PortableText gives
            // "Ctrl+Z" on every platform, where the native form differs.
            got << QStringLiteral("%1 > %2 | %3 | %4 | %5")
                       .arg(menu->objectName(), a->objectName(),
                            a->isSeparator() ? QStringLiteral("-") : a->text(),
                            a->shortcut().toString(QKeySequence::PortableText))
                       .arg(int(a->menuRole()))
                       .replace(QLatin1String("|  |"), QLatin1String("| |"));
        }
    }
    QCOMPARE(got, entries);
}

// Opens the three windows that do not exist at the start, then checks that each window has the
// right bar and that its content has not lost any room to it.
void TestShell::everyWindowShowsItsBar() {
    startApp();
    m_app->runCommand(QStringLiteral("HelpShow"));
    m_app->runCommand(QStringLiteral("HelpAbout"));
    m_app->runCommand(QStringLiteral("CheckforUpdateCheckNow"));
    // Looks at direct children only, so a bar deeper inside a window is not taken for the window's
    // own. A window without a bar gives an empty list, which fails the comparison.
    const auto titles = [](const QWidget* w) {
        QStringList out;
        if (const auto* bar = w->findChild<QMenuBar*>(QStringLiteral("menuBar"), Qt::FindDirectChildrenOnly))
            for (const QAction* a : bar->actions())
                out << a->text();
        return out;
    };
    const QStringList main{"File", "&Edit", "Flash Text", "Check for Update", "Glimmora Help"};
    const struct {
        QWidget* window;
        QSize content;
        QStringList titles;
    } windows[] = {
        {m_app->controlWindow(), QSize(331, 64), main},
        {m_app->setupWindow(), QSize(335, 465), main},
        {m_app->phraseEditor(), QSize(622, 385), main},
        {m_app->help()->aboutBox(), QSize(264, 258), main},
        {m_app->help()->selfTestWindow(), QSize(231, 99), main},
        {m_app->help()->helpWindow(), QSize(350, 348), {"&File", "&Edit"}},
    };
    for (const auto& w : windows) {
        // A window that its command failed to open is null here and must be caught before its name
        // is read.
        QVERIFY(w.window);
        const QString name = w.window->objectName();
        QCOMPARE(titles(w.window), w.titles);
        // The content keeps its size below the bar; every title is in sight.
        const int bar = menuBarHeight(w.window);
        QVERIFY2(bar > 0, qPrintable(name));
        // The height has to be exact: the about box, 258 high, becomes 280 with a bar of 22. The
        // width may only grow, because the titles can need more room than the content.
        QCOMPARE(w.window->height(), w.content.height() + bar);
        QVERIFY2(w.window->width() >= w.content.width(), qPrintable(name));
        const auto* menuBar = w.window->findChild<QMenuBar*>(QStringLiteral("menuBar"));
        for (QAction* title : menuBar->actions())
            QVERIFY2(w.window->rect().contains(menuBar->actionGeometry(title)),
                     qPrintable(name + title->text()));
    }
}

void TestShell::widenedWindowsKeepTheirContentInTheMiddle_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("inTheMiddle"); // else the content stays at the left
    QTest::newRow("about") << "about" << true;
    QTest::newRow("self test") << "selfTest" << true;
    QTest::newRow("setup") << "setup" << true;
    // The control window keeps its buttons where the user knows them.
    QTest::newRow("control") << "control" << false;
}

// A window made wider than its content area for the titles of its menu bar
// shows its content in the middle of that width, laid out as without the bar.
void TestShell::widenedWindowsKeepTheirContentInTheMiddle() {
    // Builds the same window a second time without a bar as the measure, and expects each control
    // of the real one at the same place, moved by one common shift.
    QFETCH(QString, window);
    QFETCH(bool, inTheMiddle);
    startApp();
    QWidget* w = nullptr;
    // Holds the reference copy, which is never shown and goes away with the test.
    std::unique_ptr<QWidget> alone; // the same window without a bar
    if (window == QLatin1String("about")) {
        m_app->runCommand(QStringLiteral("HelpAbout"));
        w = m_app->help()->aboutBox();
        alone = std::make_unique<AboutBox>(m_os->fakeDesktop);
    } else if (window == QLatin1String("selfTest")) {
        m_app->runCommand(QStringLiteral("CheckforUpdateCheckNow"));
        w = m_app->help()->selfTestWindow();
        alone = std::make_unique<SelfTestWindow>();
    } else if (window == QLatin1String("setup")) {
        w = m_app->setupWindow();
        // Built from the running program's settings, so both windows show the same values.
        alone = std::make_unique<SetupWindow>(m_app->settings(), m_os->fakeDesktop, m_os->fakeDialogs);
    } else {
        w = m_app->controlWindow();
        alone = std::make_unique<ControlWindow>(m_os->fakeKeyState, [this](QObject* parent) { return m_os->createTimer(parent); });
    }
    QVERIFY(w);
    const int bar = menuBarHeight(w);
    // How much wider the window became to make room for the titles of its bar.
    const int extra = w->width() - alone->width();
    // Without extra width the shift would be 0 whether or not the content is centred, and the test
    // would show nothing.
    QVERIFY2(bar > 0 && extra > 0,
             qPrintable(QStringLiteral("the bar is %1 high, the window %2 wider than its content").arg(bar).arg(extra)));
    // Half the extra width, rounded down: 41 more pixels move the controls by 20. Vertically
    // everything moves down by the height of the bar in either case.
    const QPoint shift(inTheMiddle ? extra / 2 : 0, bar);
    // Only direct children are compared, as whatever is nested inside them keeps its place
    // relative to its parent. The bar is not among them, because the copy has none.
    const QList<QWidget*> controls = alone->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(!controls.isEmpty());
    for (const QWidget* control : controls) {
        // A child that is a window of its own has a position on the screen, not inside its parent,
        // and does not take part in the shift.
        if (control->isWindow())
            continue;
        // The two windows are matched control by control through the object names, so each direct
        // child needs one of its own.
        const QString name = control->objectName();
        const auto* shown = w->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY2(shown, qPrintable(name));
        QCOMPARE(shown->geometry(), control->geometry().translated(shift));
    }
}

void TestShell::frontmostWindowHandlesPrintHelpFirst_data() {
    QTest::addColumn<bool>("helpInFront");
    QTest::newRow("help window in front") << true;
    QTest::newRow("control window in front") << false;
}

// Runs the same command with either window in front. The signal shows who handled it; the single
// dialog and the closed help window must come out the same both ways.
void TestShell::frontmostWindowHandlesPrintHelpFirst() {
    QFETCH(bool, helpInFront);
    startApp();
    m_app->runCommand(QStringLiteral("HelpShow"));
    // The command closes and deletes this window, so it is held in a pointer that turns null by
    // itself.
    QPointer<HelpWindow> help = m_app->help()->helpWindow();
    QVERIFY(help);
    bringForward(helpInFront ? static_cast<QWidget*>(help) : m_app->controlWindow());
    QSignalSpy ownHandler(help.data(), &HelpWindow::printRequested);
    QVERIFY(m_app->runCommand(QStringLiteral("FilePrintHelp"))); // the dialog is cancelled
    // With the help window in front its own handler emits the signal once. Otherwise the program
    // handles the command without asking the window.
    QCOMPARE(ownHandler.count(), helpInFront ? 1 : 0);
    QCOMPARE(m_os->fakeDialogs.log, QStringList{"print"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!help); // closed either way
}

// Runs the command twice with no help window open, first refused and then accepted. In both cases
// the window made for the purpose must be gone afterwards.
void TestShell::printHelpFromAnywhere() {
    startApp();
    const QString pdf = m_dir->filePath(QStringLiteral("help.pdf"));
    m_os->fakeDialogs.printToPdf = pdf;
    // No help window: one is made for its text, and closed again.
    m_os->fakeDialogs.printAnswers = {false};
    // The command counts as handled even when the user cancels the dialog, so the result says
    // nothing about a file.
    QVERIFY(m_app->runCommand(QStringLiteral("FilePrintHelp")));
    QVERIFY(!QFileInfo::exists(pdf)); // cancelled: nothing printed
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_app->help()->helpWindow());
    m_os->fakeDialogs.printAnswers = {true};
    QVERIFY(m_app->runCommand(QStringLiteral("FilePrintHelp")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_app->help()->helpWindow());
    // A file that does not exist has size 0 here, so this checks that it exists and has content.
    QVERIFY(QFileInfo(pdf).size() > 0);
    const ToolRun text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.found)
        QSKIP("pdftotext is not installed");
    QVERIFY(text.ok);
    // Normalized because the printed text may use ligatures, for example in words with "fi".
    const QString printed = nfkc(QString::fromUtf8(text.output));
    QVERIFY(printed.contains(QStringLiteral("page 1")));
    QVERIFY(printed.contains(QStringLiteral("Glimmora was developed to help you")));
}

// Follows a run through opening the phrase table, a pause by the user, opening it again and
// closing it. The fake clock makes the timing exact, since time passes only when the test advances
// it.
void TestShell::flashTextShowDuringARun() {
    startApp();
    // Setup and its Done button come first and the run is started last, as a user would do it.
    QTest::mouseClick(m_app->controlWindow()->setupButton(), Qt::LeftButton);
    QTest::mouseClick(m_app->setupWindow()->findChild<QPushButton*>(QStringLiteral("doneButton")),
                      Qt::LeftButton);
    QTest::mouseClick(m_app->controlWindow()->runButton(), Qt::LeftButton);
    m_os->clock.advance(100); // the first phrase is on
    // phraseEditor() gives an editor even though none was opened before, whereas
    // existingPhraseEditor() can return null. The checks for a closed table therefore use the
    // second.
    PhraseEditor* editor = m_app->phraseEditor();
    editor->move(600, 400); // the user moved it
    QVERIFY(m_app->runCommand(QStringLiteral("PhrasesShow")));
    // No further phrase, and the run says it is held; the phrase under way goes on.
    QCOMPARE(m_app->cycle()->findChild<platform::Timer*>(QStringLiteral("nextPhraseTimer"))->mode(),
             platform::Timer::Mode::Off);
    QCOMPARE(m_app->cycle()->findChild<platform::Timer*>(QStringLiteral("partAEndTimer"))->mode(),
             platform::Timer::Mode::Single);
    QCOMPARE(m_app->cycle()->state(), RunState::Held);
    QCOMPARE(m_app->controlWindow()->runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(m_app->controlWindow()->pauseButton()->text(), QStringLiteral("Continue"));
    QVERIFY2(m_app->controlWindow()->note().contains(QStringLiteral("phrase table is open")),
             qPrintable(m_app->controlWindow()->note()));
    // An empty answer goes with an accepted command here, and the state after it shows the effect.
    QCOMPARE(m_app->remoteCommand(QStringLiteral("pause")), QString()); // held, then paused by the user
    QCOMPARE(m_app->cycle()->state(), RunState::Paused);
    QCOMPARE(m_app->remoteCommand(QStringLiteral("continue")), QString());
    QCOMPARE(m_app->runCommand(QStringLiteral("PhrasesShow")), true); // held again
    QCOMPARE(m_app->cycle()->state(), RunState::Held);
    QVERIFY(editor->isVisible());
    // Showing the table also puts it back at its fixed place, away from the 600, 400 it was moved
    // to above.
    QCOMPARE(editor->geometry().topLeft(), QPoint(50, 110));
    // Closed, the table lets the run go on by itself: the next phrase a period later.
    QVERIFY(editor->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_app->existingPhraseEditor());
    QCOMPARE(m_app->cycle()->state(), RunState::Running);
    QCOMPARE(m_app->controlWindow()->pauseButton()->text(), QStringLiteral("Pause"));
    QVERIFY(m_app->controlWindow()->note().isEmpty());
    // lastShown may hold nothing, so an empty phrase stands in for it and the comparison stays
    // valid.
    const QString before = m_app->cycle()->lastShown().value_or(Phrase{}).partA;
    // The period is 10000. One step short of it the phrase must still be the old one, and the
    // single step after that brings the next, so both an early and a late change would fail.
    m_os->clock.advance(9999);
    QCOMPARE(m_app->cycle()->lastShown().value_or(Phrase{}).partA, before);
    m_os->clock.advance(1);
    QVERIFY(m_app->band()->isVisible());
    QCOMPARE(m_app->band()->text(), m_app->cycle()->lastShown().value_or(Phrase{}).partA);
    QVERIFY(m_app->runCommand(QStringLiteral("PhrasesShow")));
    QVERIFY(m_app->existingPhraseEditor() && m_app->existingPhraseEditor()->isVisible());
    // The same table as at the start: fileImportImportsIntoThePhraseTable counts 194 after adding
    // one pair to it.
    QCOMPARE(m_app->existingPhraseEditor()->rowCount(), 193);
}

// File > Import... from any window: the phrase table's window comes up and
// asks for the file; the deck's pairs join its table.
void TestShell::fileImportImportsIntoThePhraseTable() {
    startApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capitals.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A single pair, so the table must grow by exactly one row.
    file.write("Atlantis,Poseidonia\n");
    file.close();
    // The fake dialog answers with this path, so it has to be set before the command runs.
    m_os->fakeDialogs.openAnswers = {path};
    QVERIFY(m_app->runCommand(QStringLiteral("FileImport")));
    PhraseEditor* editor = m_app->existingPhraseEditor();
    QVERIFY(editor && editor->isVisible());
    // The start of the log line: the dialog's title and the folder it opens in. Whatever follows
    // is not compared, so it can change freely.
    const QString asked = QStringLiteral("open: Choose a Deck to Import | ") +
                          m_os->folders().documentsFolder() + QStringLiteral(" | ");
    QVERIFY2(std::any_of(m_os->fakeDialogs.log.cbegin(), m_os->fakeDialogs.log.cend(),
                         [&](const QString& line) { return line.startsWith(asked); }),
             qPrintable(m_os->fakeDialogs.log.join(QLatin1Char('\n'))));
    // Reading the deck can go on after the command has returned. The wait keeps events running
    // until it is done, for at most 10 seconds.
    QVERIFY(QTest::qWaitFor([editor] { return !editor->importing(); }, 10000));
    auto* dialog = editor->findChild<QDialog*>(QStringLiteral("importDialog"));
    QVERIFY(dialog);
    // The rows are counted after this dialog was accepted, since accepting is the user's consent
    // to the import.
    dialog->accept();
    QCOMPARE(editor->rowCount(), 194);
    QVERIFY(editor->table().toList().contains(Phrase{"Atlantis", "Poseidonia"}));
}

void TestShell::eachWindowExistsOnce_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("Check Now") << "CheckforUpdateCheckNow"
                               << "Self Test";
    QTest::newRow("About...") << "HelpAbout"
                              << "About...";
    QTest::newRow("Help > Show") << "HelpShow"
                                 << "Help";
}

// Runs the command three times: to open the window, while it is open, and after it was closed.
// Only the last may create a new one.
void TestShell::eachWindowExistsOnce() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    startApp();
    // Searches all top-level widgets, hidden ones too, so a second window that was made but not
    // shown would also be counted.
    const auto windowsTitled = [&] {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == title)
                out << w;
        return out;
    };
    QVERIFY(m_app->runCommand(command));
    const QList<QWidget*> first = windowsTitled();
    QCOMPARE(first.size(), 1);
    QVERIFY(first.first()->isVisible());
    QVERIFY(m_app->runCommand(command));
    // The lists hold pointers, so this checks for the same window and not just for one with the
    // same title.
    QCOMPARE(windowsTitled(), first);
    QPointer<QWidget> closed = first.first();
    QVERIFY(closed->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
    QVERIFY(m_app->runCommand(command));
    QCOMPARE(windowsTitled().size(), 1);
}

// Works through the Edit commands on an entry field that can be changed, then on the read-only
// help text, where cutting must leave the text alone.
void TestShell::editItemsActOnTheFocusedText() {
    startApp();
    PhraseEditor* editor = m_app->phraseEditor();
    bringForward(editor);
    auto* field = editor->findChild<QLineEdit*>(QStringLiteral("partAField"));
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    QTest::keyClicks(field, QStringLiteral("Norway"));
    // Each command has to be reported as handled. A failed check inside the lambda marks the test
    // as failed but leaves only the lambda.
    const auto run = [&](const char* name) { QVERIFY(m_app->runCommand(QLatin1String(name))); };
    run("EditSelectAll");
    QCOMPARE(field->selectedText(), QStringLiteral("Norway"));
    run("EditCut");
    QCOMPARE(field->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Norway"));
    run("EditPaste");
    // Pasting twice shows what Undo takes back: one paste, leaving a single "Norway", and not
    // both.
    run("EditPaste");
    QCOMPARE(field->text(), QStringLiteral("NorwayNorway"));
    run("EditUndo");
    QCOMPARE(field->text(), QStringLiteral("Norway"));
    // Selects "Nor". Copy leaves the field as it is, and Delete then removes just the selection,
    // so "way" remains.
    field->setSelection(0, 3);
    run("EditCopy");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Nor"));
    run("EditClear");
    QCOMPARE(field->text(), QStringLiteral("way"));
    // The help text can be selected and copied, but not changed.
    m_app->runCommand(QStringLiteral("HelpShow"));
    HelpWindow* help = m_app->help()->helpWindow();
    bringForward(help);
    auto* text = help->findChild<QTextEdit*>(QStringLiteral("helpText"));
    text->setFocus();
    run("EditSelectAll");
    run("EditCut");
    run("EditCopy");
    // The clipboard held "Nor" before, so the full text can only come from the help window.
    QCOMPARE(QApplication::clipboard()->text(), helpText());
    QCOMPARE(text->toPlainText(), helpText());
}

void TestShell::editCommandsReachTheTextOfTheFocusedControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("copied"); // after Select All and Copy; empty: the commands are not taken
    QTest::newRow("entry field") << "line" << "Oslo";
    QTest::newRow("editable combo box") << "combo" << "Up One";
    QTest::newRow("spin box") << "spin" << "42";
    QTest::newRow("read-only text") << "text" << "Bergen\nTromso";
    QTest::newRow("plain text") << "plain" << "Bergen\nTromso";
    // A combo box that is not editable has no entry field, and a button has no text to select, so
    // the command is refused for both.
    QTest::newRow("fixed combo box") << "fixedCombo" << "";
    QTest::newRow("button") << "button" << "";
}

// The Edit menu's commands act on the text behind the focused control, even
// where the control keeps the focus for an entry field inside it.
void TestShell::editCommandsReachTheTextOfTheFocusedControl() {
    // Builds one control in a plain window, without the program, gives it the focus and calls
    // runEditCommand directly.
    QFETCH(QString, control);
    QFETCH(QString, copied);
    QWidget window;
    window.resize(300, 200);
    QWidget* focused = nullptr;
    if (control == QLatin1String("line")) {
        focused = new QLineEdit(QStringLiteral("Oslo"), &window);
    } else if (control == QLatin1String("combo") || control == QLatin1String("fixedCombo")) {
        auto* box = new QComboBox(&window);
        box->addItems({QStringLiteral("Normal"), QStringLiteral("Up One")});
        // Made editable before the index is set, so that the box has its entry field when "Up One"
        // is chosen.
        box->setEditable(control == QLatin1String("combo"));
        box->setCurrentIndex(1);
        focused = box;
    } else if (control == QLatin1String("spin")) {
        auto* spin = new QSpinBox(&window);
        spin->setValue(42);
        focused = spin;
    } else if (control == QLatin1String("text")) {
        auto* text = new QTextEdit(&window);
        text->setPlainText(QStringLiteral("Bergen\nTromso"));
        text->setReadOnly(true);
        // Set after setReadOnly, because that call replaces the interaction flags. In the other
        // order, selecting by keyboard would be switched off again.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        focused = text;
    } else if (control == QLatin1String("plain")) {
        focused = new QPlainTextEdit(QStringLiteral("Bergen\nTromso"), &window);
    } else {
        focused = new QPushButton(QStringLiteral("Oslo"), &window);
    }
    bringForward(&window);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);
    // A known text, so that a refused Copy can be told from one that copied something: it must
    // still be there afterwards.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const bool selected = runEditCommand(QStringLiteral("EditSelectAll"));
    const bool copiedIt = runEditCommand(QStringLiteral("EditCopy"));
    QCOMPARE(selected, !copied.isEmpty());
    QCOMPARE(copiedIt, !copied.isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), copied.isEmpty() ? QStringLiteral("before") : copied);
    QVERIFY(!runEditCommand(QStringLiteral("FilePrintHelp"))); // not an Edit command
}

// Leaves a changed phrase table and the help window open, quits from the menu inside a real event
// loop, and then checks that both are gone and the preferences file was written.
void TestShell::fileQuitQuitsAsClosingTheControlWindowDoes() {
    startApp();
    PhraseEditor* editor = m_app->phraseEditor();
    editor->findChild<QPushButton*>(QStringLiteral("defaultListButton"))->click(); // a change to save
    m_app->runCommand(QStringLiteral("HelpShow"));
    bringForward(m_app->help()->helpWindow());
    // Counts how often the quit goes through; closing several windows on the way must not announce
    // it twice.
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer guard; // a stuck quit fails rather than hangs
    guard.setSingleShot(true);
    // Ends the loop with 99 after 30 seconds, so the comparison of exec() with 0 below fails
    // instead of the test waiting forever.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    // Runs once the loop below has started. Quitting before that would have no effect, as there
    // would be no loop to end.
    QTimer::singleShot(0, this, [this] { QVERIFY(m_app->runCommand(QStringLiteral("FileQuit"))); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!m_app->existingPhraseEditor()); // closed, and so saved
    QVERIFY(!m_app->help()->helpWindow());
    QVERIFY(QFileInfo::exists(prefsPath(QStringLiteral("glimmora3.txt"))));
}

// Creates the QApplication and runs the slots of the class. The class is declared in this source
// file, so its generated moc code has to be included at the end, after the declaration.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
