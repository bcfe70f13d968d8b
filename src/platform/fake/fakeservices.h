#pragma once

#include "platform/fake/manualclock.h"
#include "platform/services.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace platform {

// Dialogs that answer from a script and record what they were asked.
class FakeDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text, const QString& title = QString()) override;
    bool confirm(QWidget* parent, const QString& text) override;
    std::optional<QColor> pickColor(QWidget* parent, const QColor& initial, const QString& prompt) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QStringList& filters = {}) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& suggestedName) override;
    AlertButton alert(QWidget* parent, const Alert& alert) override;
    bool print(QWidget* parent, QPrinter& printer) override;

    // What was shown, one line a dialog: "message: <text>", "confirm: <text>",
    // "color: <prompt>", "open: <title> | <folder>" (and " | <filters>" separated by ";;" when
    // it has filters), "save: <title> | <folder> | <name>",
    // "alert: <title> | <message>", "print".
    QStringList log;
    QStringList messages; // texts of the message boxes, in order
    QStringList messageTitles; // their titles, in order; empty for the program's name
    QList<Alert> alerts;  // the alerts, whole, in order

    // Scripted answers, used first in first out; when a queue is empty the
    // dialog is cancelled (Cancel, no colour, no file, no printing).
    QList<bool> confirmAnswers;
    QList<std::optional<QColor>> colorAnswers;
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<AlertButton> alertAnswers;
    QList<bool> printAnswers;
    // When not empty, a print that goes ahead goes to this PDF file.
    QString printToPdf;
    // Run while a message box is "up", as if the user acted meanwhile.
    std::function<void(const QString&)> onMessage;
};

class FakeDesktop final : public Desktop {
public:
    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    void beep() override { ++beeps; }

    QList<QUrl> openedUrls;
    int beeps = 0;
};

class FakeKeyState final : public KeyState {
public:
    bool downArrowHeld() override {
        ++queries;
        return held;
    }
    void rest() override { ++rests; }
    bool held = false;
    int queries = 0;
    int rests = 0; // times told that no key will be asked about for a while
};

// The main screen's usable area has its top-left corner at origin on the
// desktop; other screens' usable areas may lie beside it.
class FakeScreen final : public Screen {
public:
    QRect mainUsableGeometry() override { return QRect(origin, size); }
    QList<QRect> usableGeometries() override { return QList<QRect>{mainUsableGeometry()} + otherScreens; }
    bool translucentWindows() override { return translucent; }
    QSize size{1280, 778};
    QPoint origin{0, 0};
    QList<QRect> otherScreens;
    bool translucent = true;
};

class FakeFolders final : public Folders {
public:
    QString preferencesFolder() override;
    QString documentsFolder() override { return documents; }
    QString preferences;
    QString documents;
};

// Takes every key it is given but those said to be held by another program,
// and presses them when a test says so.
class FakeGlobalShortcuts final : public GlobalShortcuts {
public:
    QList<QKeySequence> take(const QList<QKeySequence>& keys) override;
    void release() override;
    // As if the user pressed the key at `index` in the list last taken: nothing
    // happens unless that key is taken.
    void press(int index);

    QList<QKeySequence> taken;         // in the order given; empty after release()
    QList<QKeySequence> heldElsewhere; // keys another program holds
    int releases = 0;

private:
    QList<QKeySequence> m_given; // the list last given to take()
};

// Full screen when a test says so.
class FakeFullScreenWatch final : public FullScreenWatch {
public:
    bool fullScreen() const override { return m_fullScreen; }
    // As if the active window became full screen, or stopped being one.
    void set(bool fullScreen) {
        if (fullScreen == m_fullScreen)
            return;
        m_fullScreen = fullScreen;
        emit fullScreenChanged(fullScreen);
    }

private:
    bool m_fullScreen = false;
};

// Starts with the session when told to; a test can make it refuse.
class FakeAutostart final : public Autostart {
public:
    bool enabled() override { return on; }
    QString setEnabled(bool enable) override {
        if (!refusal.isEmpty())
            return refusal;
        on = enable;
        return {};
    }
    bool on = false;
    QString refusal; // when not empty, setEnabled() fails with it
};

// The desktop's shortcuts, bound at once unless a test says otherwise.
class FakeDesktopShortcuts final : public DesktopShortcuts {
public:
    void bind(const QList<Shortcut>& shortcuts) override {
        asked.append(shortcuts);
        if (!refusal.isEmpty()) {
            emit failed(refusal);
            return;
        }
        QStringList ids;
        for (const Shortcut& shortcut : shortcuts)
            ids << shortcut.id;
        emit bound(ids);
    }
    // As if the user pressed the shortcut `id`.
    void press(const QString& id) { emit activated(id); }
    QList<QList<Shortcut>> asked; // every bind(), in order
    QString refusal;
};

// A speech engine that records what it was asked, with the manual clock's
// time; it is available at once unless a test says otherwise, and an
// utterance is spoken until the test ends it (finish()).
class FakeSpeaker final : public Speaker {
public:
    struct Said {
        Utterance utterance;
        qint64 at = 0; // the manual clock's time, ms
    };
    explicit FakeSpeaker(const ManualClock& clock) : m_clock(clock) {}

    Status status() const override { return m_status; }
    QString problem() const override { return m_problem; }
    QList<SpeechVoice> voices() const override { return m_voices; }
    QLocale defaultLanguage() const override { return QLocale(QLocale::English, QLocale::UnitedStates); }
    int say(const Utterance& utterance) override {
        said.append({utterance, m_clock.now()});
        log << QStringLiteral("%1 say %2 in %3")
                   .arg(m_clock.now())
                   .arg(utterance.text, utterance.voice.language.isEmpty() ? QStringLiteral("default")
                                                                           : utterance.voice.language);
        return int(said.size());
    }
    void stop() override { log << QStringLiteral("%1 stop").arg(m_clock.now()); }

    // As if the engine had started with these voices, or could not start.
    void start(const QList<SpeechVoice>& voices) {
        m_voices = voices;
        m_status = Status::Available;
        emit statusChanged();
    }
    void fail(const QString& problem) {
        m_problem = problem;
        m_status = Status::Unavailable;
        emit statusChanged();
    }
    // As if the engine was still starting.
    void setStarting() { m_status = Status::Starting; }
    // As if utterance `number` (by default the last one said) had been spoken to its end.
    void finish(int number = 0) { emit finished(number ? number : int(said.size())); }
    // The texts said, in order.
    QStringList texts() const {
        QStringList list;
        for (const Said& one : said)
            list << one.utterance.text;
        return list;
    }

    QList<Said> said; // utterance n is said[n - 1]
    // "<time> say <text> in <language or default>" and "<time> stop", in order.
    QStringList log;

private:
    const ManualClock& m_clock;
    Status m_status = Status::Available;
    QString m_problem;
    QList<SpeechVoice> m_voices{{QStringLiteral("English"), QLocale(QLocale::English, QLocale::UnitedStates)},
                                {QStringLiteral("German"), QLocale(QLocale::German, QLocale::Germany)},
                                {QStringLiteral("German+Anna"), QLocale(QLocale::German, QLocale::Germany)}};
};

// All fakes together, with the manual clock for the timers.
class FakeServices final : public Services {
public:
    FakeServices();
    ~FakeServices() override;

    Timer* createTimer(QObject* parent) override { return clock.createTimer(parent); }
    Dialogs& dialogs() override { return fakeDialogs; }
    Desktop& desktop() override { return fakeDesktop; }
    KeyState& keyState() override { return fakeKeyState; }
    Screen& screen() override { return fakeScreen; }
    Folders& folders() override { return fakeFolders; }
    GlobalShortcuts& globalShortcuts() override { return fakeGlobalShortcuts; }
    FullScreenWatch& fullScreenWatch() override {
        ++fullScreenWatchAsked;
        return fakeFullScreenWatch;
    }
    Autostart& autostart() override { return fakeAutostart; }
    DesktopShortcuts* desktopShortcuts() override { return portal ? &fakeDesktopShortcuts : nullptr; }
    Speaker& speaker() override {
        ++speakerAsked;
        return fakeSpeaker;
    }

    ManualClock clock;
    // Folders of their own unless a test sets others: a test never touches
    // the user's files or its working folder.
    QTemporaryDir scratch;
    FakeDialogs fakeDialogs;
    FakeDesktop fakeDesktop;
    FakeKeyState fakeKeyState;
    FakeScreen fakeScreen;
    FakeFolders fakeFolders;
    FakeGlobalShortcuts fakeGlobalShortcuts;
    FakeFullScreenWatch fakeFullScreenWatch;
    int fullScreenWatchAsked = 0;
    FakeAutostart fakeAutostart;
    FakeDesktopShortcuts fakeDesktopShortcuts;
    FakeSpeaker fakeSpeaker{clock};
    int speakerAsked = 0;
    bool portal = false; // whether the desktop keeps the shortcuts (a Wayland session with the portal)
};

} // namespace platform
