/*
 * Keeps the book of shows and grades, reads it from the progress file and lends it to the run.
 * firstFrameShown() starts the reading on a thread; takeProgress() joins that thread, replays what
 * was noted meanwhile and puts the result into m_book, and until then the run gets no book and
 * nothing is saved. After that a grade goes into the book, is made known to the run and starts the
 * save timer, which leads to saveProgress(). The grading keys are held while a run shows phrases
 * and come back as run commands. quitting() takes the progress, releases the keys and saves, in
 * that order.
 */
#include "features/learning/learningfeature.h"

#include "core/outsidetext.h"
#include "features/common/shell.h"
#include "flash/flashcycle.h"
#include "gui/progress/progresswindow.h"
#include "platform/services.h"

#include <QDir>
#include <QKeySequence>
#include <QThread>

#include <utility>

namespace {

// "A line of the progress file ... could not be understood", or of the grades file.
QString damagedLinesText(bool gradesFile, const QString& file, qsizetype lines, qsizetype first) {
    if (lines == 1)
        return (gradesFile
                    ? LearningFeature::tr("A line of the grades file \"%1\" could not be understood and was left "
                                          "out (line %2).")
                    : LearningFeature::tr("A line of the progress file \"%1\" could not be understood and was "
                                          "left out (line %2)."))
            .arg(file)
            .arg(first);
    return (gradesFile ? LearningFeature::tr("%1 lines of the grades file \"%2\" could not be understood and were "
                                             "left out (the first is line %3).")
                       : LearningFeature::tr("%1 lines of the progress file \"%2\" could not be understood and "
                                             "were left out (the first is line %3)."))
        .arg(lines)
        .arg(file)
        .arg(first);
}

} // namespace

LearningFeature::LearningFeature(Shell& shell, FlashCycle& run, QObject* parent)
    : Feature(parent), m_shell(shell), m_run(run) {
    platform::Services& os = shell.os();
    const QString optionsPath = shell.options().path();
    QStringList refusedKeys;
    // The keys that were turned down are collected in refusedKeys, while m_options already holds
    // those used in their place, which the message names.
    m_options = LearningOptions::fromValues(shell.options().read(LearningOptions::kGroup), &refusedKeys);
    if (!refusedKeys.isEmpty())
        os.dialogs().message(
            nullptr,
            tr("The grading keys in \"%1\" were not used (%2): a grading key needs Ctrl, Alt or Meta, "
               "and each grade a key of its own. Glimmora grades with %3 and %4; choose other keys in "
               "Flash Text > Progress.")
                .arg(OutsideText::visibleText(QDir::toNativeSeparators(optionsPath), 500),
                     OutsideText::visibleText(refusedKeys.join(QStringLiteral(", ")), 200),
                     m_options.knewKey.isEmpty() ? tr("no key") : m_options.knewKey,
                     m_options.missedKey.isEmpty() ? tr("no key") : m_options.missedKey));

    m_markTimer = os.createTimer(this);
    m_markTimer->setObjectName(QStringLiteral("gradeMarkTimer"));
    m_markTimer->setPeriod(kMarkTime);
    connect(m_markTimer, &platform::Timer::action, this, &LearningFeature::markCleared);
    m_saveTimer = os.createTimer(this);
    m_saveTimer->setObjectName(QStringLiteral("progressSaveTimer"));
    m_saveTimer->setPeriod(kProgressSaveDelay);
    connect(m_saveTimer, &platform::Timer::action, this, &LearningFeature::saveProgress);

    connect(&m_run, &FlashCycle::phraseShown, this, &LearningFeature::countShown);
    connect(&m_run, &FlashCycle::stateChanged, this, &LearningFeature::runStateChanged);
    // The index is the key's place in the list that runStateChanged() passes to take(): 0 for the
    // knew key, 1 for the missed key. The two orders must agree. A press does not grade here; it
    // goes out as a command, as one from another surface would.
    connect(&os.globalShortcuts(), &platform::GlobalShortcuts::pressed, this, [this](int index) {
        emit commandRequested(index == 0 ? RunCommand::Knew : RunCommand::Missed);
    });
    shell.addCommand(QStringLiteral("PhrasesProgress"), [this] {
        Shell::bringToFront(progressWindow());
        return true;
    });
}

LearningFeature::~LearningFeature() {
    // Saves even when nobody called quitting() before; after an earlier call this does nothing,
    // since m_ended is set.
    quitting();
    delete m_window;
}

QString LearningFeature::progressFilePath() const {
    return QDir(m_shell.os().folders().preferencesFolder()).filePath(ProgressFile::kFileName);
}

void LearningFeature::firstFrameShown() {
    // One reading for the feature's life: a second call must not start another thread beside the
    // first, nor read again over grades already given.
    if (m_progressReader || m_progressRead || m_ended)
        return;
    // On a thread of its own: a file of a million pairs takes seconds to
    // read, which the windows do not wait for. Until it is read, shows and
    // grades are noted for the book read.
    const QString path = progressFilePath();
    // Shared by the thread's function and this object. No lock is needed, because takeProgress()
    // looks at the result only after wait() has returned.
    auto reading = std::make_shared<ProgressFile::Read>();
    m_progressReading = reading;
    m_progressReader = QThread::create([reading, path] { *reading = ProgressFile::read(path); });
    connect(m_progressReader, &QThread::finished, this, &LearningFeature::takeProgress);
    m_progressReader->start();
    // Nothing has changed yet; this tells the listeners the keys they start with.
    emit keysChanged(m_options.knewKey, m_options.missedKey);
}

void LearningFeature::quitting() {
    if (std::exchange(m_ended, true))
        return;
    // Grades given while the file was being read are saved with what it held.
    takeProgress();
    m_shell.os().globalShortcuts().release();
    // Writes what the save timer had still to write. It comes after takeProgress(), because
    // saveProgress() writes nothing while the file is unread.
    saveProgress();
}

void LearningFeature::takeProgress() {
    // Called by the thread's finished signal, and earlier by whoever cannot wait for it (the
    // window, a reset, quitting); the later call then finds the work done. Without a thread, as
    // when the program quits before its first frame, there is nothing to take and the file is left
    // as it is.
    if (m_progressRead || !m_progressReader)
        return;
    // Blocks until the reading ends, at once if it has. The result may not be touched before.
    m_progressReader->wait();
    delete m_progressReader;
    m_progressReader = nullptr;
    ProgressFile::Read read = std::move(*m_progressReading);
    m_progressReading.reset();
    m_progressRead = true;
    m_progressFound = read.found;
    // m_book has these shows and grades too, but is replaced below by the book read, so they are
    // repeated on that one first, in the order they came and each with its own day.
    for (const NotedBeforeRead& noted : std::as_const(m_notedBeforeRead)) {
        if (noted.grade)
            read.book.grade(noted.phrase, *noted.grade, noted.day);
        else
            read.book.noteShown(noted.phrase, noted.day);
    }
    m_notedBeforeRead.clear();
    m_book = std::move(read.book);
    // Comes before any save of this book: it sets the flags that make saveProgress() keep a copy
    // of a damaged file.
    tellReadProblems(read);
    applyToRun();
    showProgress();
}

void LearningFeature::tellReadProblems(const ProgressFile::Read& read) {
    platform::Dialogs& dialogs = m_shell.os().dialogs();
    const QString path = progressFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (!read.error.isEmpty()) {
        // Only a flag: the copy is made by saveProgress() before its first write, so a session
        // without changes leaves the folder as it was.
        m_keepProgressAside = true;
        dialogs.message(nullptr,
                        tr("The progress file \"%1\" could not be read: %2. Every phrase starts in box 1; the "
                           "file is kept as \"%1.bak\" before grades are saved.")
                            .arg(OutsideText::visibleText(shown, 500), read.error));
    } else if (read.damagedLines > 0 || read.latin1Lines > 0) {
        m_keepProgressAside = true;
        const QString file = OutsideText::visibleText(shown, 500);
        // The sentences are joined into one message. With 2 damaged lines and 5 Latin-1 lines it
        // has both sentences and then the one on the ".bak" file; with no damaged lines it begins
        // with the Latin-1 sentence.
        QString lines;
        if (read.damagedLines > 0)
            lines = damagedLinesText(false, file, read.damagedLines, read.firstDamagedLine) + u' ';
        if (read.latin1Lines > 0)
            lines += tr("The progress file \"%1\" is not all UTF-8 text: %2 of its lines were read as Latin-1, "
                        "and it is saved as UTF-8.")
                         .arg(file)
                         .arg(read.latin1Lines) +
                     u' ';
        dialogs.message(nullptr, lines + tr("The file as it was is kept as \"%1.bak\".").arg(file));
    }
    // The days' grades likewise: nothing of them is replaced without a word.
    const QString grades =
        OutsideText::visibleText(QDir::toNativeSeparators(ProgressFile::gradesPath(path)), 500);
    if (!read.grades.error.isEmpty()) {
        // A flag apart from the progress file's, so that a fault in one file does not set the
        // other aside.
        m_keepGradesAside = true;
        dialogs.message(nullptr, tr("The grades file \"%1\" could not be read: %2. The grades of past days "
                                    "are not shown; the file is kept as \"%1.bak\" before grades are saved.")
                                     .arg(grades, read.grades.error));
    } else if (read.grades.damagedLines > 0) {
        m_keepGradesAside = true;
        dialogs.message(nullptr,
                        damagedLinesText(true, grades, read.grades.damagedLines, read.grades.firstDamagedLine) +
                            u' ' + tr("The file as it was is kept as \"%1.bak\".").arg(grades));
    }
}

ProgressWindow* LearningFeature::progressWindow() {
    takeProgress(); // what it shows is read by then
    if (!m_window) {
        m_window = new ProgressWindow(m_shell.os().dialogs());
        m_shell.giveMenuBar(m_window);
        m_window->showOptions(m_options);
        // A run may have been refused its keys before there was a window; the text was kept for
        // this moment.
        m_window->showKeyProblem(m_keyProblem);
        connect(m_window, &ProgressWindow::optionsChanged, this, &LearningFeature::setOptions);
        connect(m_window, &ProgressWindow::resetRequested, this, &LearningFeature::resetProgress);
    }
    showProgress();
    return m_window;
}

void LearningFeature::showProgress() {
    if (m_window)
        m_window->showSummary(m_book.summary(m_shell.tableShown(), QDate::currentDate()));
}

void LearningFeature::applyToRun() {
    // The run gets the address of m_book, which stays the same when takeProgress() or a reset
    // changes its contents. It gets null while grading is off or the file is unread, so it does
    // not go by a book that is about to be replaced.
    m_run.setProgress(m_options.grading && m_progressRead ? &m_book : nullptr, m_options.restLearned);
}

void LearningFeature::countShown(const Phrase& phrase) {
    if (!m_options.grading)
        return;
    m_book.noteShown(phrase, QDate::currentDate());
    if (!m_progressRead)
        m_notedBeforeRead.append({phrase, std::nullopt, QDate::currentDate()});
    // Shows alone do not make a progress file; they go into one there is.
    m_progressChanged = m_progressChanged || m_progressFound;
}

// Returns an empty string when the grade was given, else the reason why not, in words for the
// user. The checks go from the general to the particular: grading off, no run, no phrase shown
// lately.
QString LearningFeature::grade(Grade grade) {
    if (!m_options.grading)
        return tr("Grading is off; it is switched on in Flash Text > Progress.");
    if (m_run.state() == RunState::Stopped)
        return tr("No run is on.");
    const std::optional<Phrase> shown = m_run.lastShown();
    if (!shown)
        return tr("No phrase to grade: none has been shown in the last period.");
    const Phrase& phrase = *shown;
    // Before the file is read the grade goes to two places: this book, which is dropped later, and
    // the notes that takeProgress() repeats.
    m_book.grade(phrase, grade, QDate::currentDate());
    if (!m_progressRead)
        m_notedBeforeRead.append({phrase, grade, QDate::currentDate()});
    m_run.progressChanged(phrase);
    m_progressChanged = true;
    // Beside the phrase for a moment; the focus stays where it is. With the
    // band empty (between the parts, or after Part B), the phrase graded is
    // named beside the mark.
    emit markShown(grade == Grade::Knew ? QStringLiteral("\u2714") : QStringLiteral("\u2718"), phrase.partA);
    m_markTimer->setMode(platform::Timer::Mode::Single);
    saveProgressSoon();
    return {};
}

void LearningFeature::saveProgressSoon() {
    // A timer already waiting is left alone, so steady grading cannot put the save off for ever.
    // Grades at the start and halfway through kProgressSaveDelay are written together when it
    // ends.
    if (m_saveTimer->mode() == platform::Timer::Mode::Off)
        m_saveTimer->setMode(platform::Timer::Mode::Single);
}

bool LearningFeature::saveProgress() {
    // Off again however this was called, since saveProgressSoon() starts the timer only from that
    // mode.
    m_saveTimer->setMode(platform::Timer::Mode::Off);
    // Unread progress counts as no failure: m_progressChanged stays set, and a later call writes
    // the changes.
    if (!m_progressChanged || !m_progressRead)
        return true;
    const QString path = progressFilePath();
    QString error;
    // Names the file an error is about, which may be the grades file: set below when that one is
    // kept aside, or by write().
    QString failedPath = path;
    // When the copy fails, the error skips the write, so the damaged file is not replaced without
    // one. The flag stays set and the copy is tried again at the next save.
    if (m_keepProgressAside) {
        error = ProgressFile::keepAside(path);
        if (error.isEmpty())
            m_keepProgressAside = false;
    }
    // If the progress file was kept aside but this one fails, only this one is tried next time, as
    // the first flag is already cleared.
    if (error.isEmpty() && m_keepGradesAside) {
        failedPath = ProgressFile::gradesPath(path);
        error = ProgressFile::keepAside(failedPath);
        if (error.isEmpty())
            m_keepGradesAside = false;
    }
    if (error.isEmpty())
        error = ProgressFile::write(path, m_book, &failedPath);
    if (!error.isEmpty()) {
        // Said once, not at every grade: the user is working in another
        // program. It is tried again at the next grade, and said again at quit.
        if (std::exchange(m_progressSaveFailed, true) && !m_ended)
            return false;
        m_shell.tellNotSaved(nullptr, tr("The progress could not be saved to \"%1\": %2"), failedPath, error);
        return false;
    }
    // Reached only after a successful write. There is a file from now on, so shows alone count as
    // changes too, and a new failure will be told again.
    m_progressChanged = false;
    m_progressFound = true;
    m_progressSaveFailed = false;
    // The progress window follows at each save, not at each grade: a summary
    // goes through the whole table.
    showProgress();
    return true;
}

void LearningFeature::setOptions(const LearningOptions& options) {
    // Compared before m_options is overwritten. The local name hides the signal of the same name,
    // hence this-> below.
    const bool keysChanged = options.knewKey != m_options.knewKey || options.missedKey != m_options.missedKey;
    m_options = options;
    if (const QString error = m_shell.options().write(options); !error.isEmpty())
        m_shell.tellNotSaved(nullptr, tr("The learning options could not be saved to \"%1\": %2"),
                             m_shell.options().path(), error);
    // Switching grading on or off gives the run the book or takes it away.
    applyToRun();
    // Repeats the present state so that new keys are taken in the middle of a run, or released
    // when grading was switched off.
    runStateChanged(m_run.state());
    if (keysChanged)
        emit this->keysChanged(options.knewKey, options.missedKey);
}

void LearningFeature::resetProgress() {
    // The file must be read first: a reading that ended after the reset would bring the old
    // progress back.
    takeProgress();
    m_book.reset();
    // Set outright, unlike for shows, so the emptied book is written even when no file was found.
    m_progressChanged = true;
    applyToRun();
    showProgress();
    saveProgressSoon();
}

void LearningFeature::runStateChanged(RunState state) {
    platform::GlobalShortcuts& keys = m_shell.os().globalShortcuts();
    // The keys are Glimmora's only while a run shows phrases: paused,
    // stopped or quitting, they reach the other programs as before.
    if (state != RunState::Running || !m_options.grading || m_ended) {
        keys.release();
        return;
    }
    // Knew first, missed second: the handler of pressed() goes by this order, and so does the
    // comparison with wanted.first() below.
    const QList<QKeySequence> wanted{QKeySequence::fromString(m_options.knewKey, QKeySequence::PortableText),
                                     QKeySequence::fromString(m_options.missedKey, QKeySequence::PortableText)};
    const QList<QKeySequence> refused = keys.take(wanted);
    QStringList problems;
    for (const QKeySequence& key : refused) {
        // An empty sequence means that no key is set for the grade, which is no problem to report.
        if (key.isEmpty())
            continue;
        const QString name = key.toString(QKeySequence::NativeText);
        const QString what = key == wanted.first() ? tr("I knew it") : tr("I missed it");
        problems << tr("%1 (\"%2\") is taken by another program, or this desktop lets no program take "
                       "keys.")
                        .arg(name, what);
        // Said once a session for each key, however often a run starts.
        if (!m_toldKeys.contains(name)) {
            // Remembered by the key's name, so going to another key and back does not bring the
            // message again; the window's text still has the problem each time.
            m_toldKeys << name;
            m_shell.os().dialogs().message(
                nullptr, tr("Glimmora cannot use the shortcut %1 (\"%2\"): another program uses it, or this "
                            "desktop does not let programs take keys. Choose another key in Flash Text > "
                            "Progress.")
                             .arg(name, what));
        }
    }
    // With nothing refused this is empty, which clears the problem of an earlier run from the
    // window.
    m_keyProblem = problems.join(u' ');
    if (m_window)
        m_window->showKeyProblem(m_keyProblem);
}
