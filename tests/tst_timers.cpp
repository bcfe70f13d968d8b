#include "platform/fake/manualclock.h"
#include "platform/qttimer.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

using platform::ManualClock;
using platform::Timer;
using Mode = Timer::Mode;

namespace {

constexpr qint64 kNsPerMs = 1000000;

QString modeName(Mode mode) {
    switch (mode) {
    case Mode::Off:
        return QStringLiteral("Off");
    case Mode::Single:
        return QStringLiteral("Single");
    case Mode::Repeating:
        return QStringLiteral("Repeating");
    }
    return {};
}

// One scenario of the timers' contract played on a clock, the manual one or
// the real one. It has two timers, A and B, and steps: the start (step 0),
// steps at moments after the start (done in the action of a timer of the same
// clock) and steps done in a firing of A or B. It records every firing of A
// and B with the time it was due, the notes its steps make, and for each step
// the clock's time when it began and when it ended.
//
// What it recorded is checked against a list of entries, in order:
//   "A@s1+30"  A fired, due 30 ms after step 1 (after the clock's time during
//              that step: on the manual clock exactly, on the real clock
//              between the step's beginning and its end, plus 30 ms);
//   "B@A2+30"  B fired, due exactly 30 ms after the second firing of A was due;
//   any other text: a note made by a step.
class Rig : public QObject {
public:
    explicit Rig(bool realClock) : m_real(realClock) {
        // Every firing handled a little late, as on the real clock, so that a
        // timer counting from now and one counting from a due time differ
        // on the manual clock too.
        m_clock.setLateness(3);
        a = makeTimer(QStringLiteral("A"));
        b = makeTimer(QStringLiteral("B"));
        for (Timer* t : {a, b}) {
            connect(t, &Timer::action, this, [this, t] {
                if (m_over)
                    return;
                m_events.append({t->objectName(), t->lastDueNs(), {}});
                const qsizetype firing = firings(t->objectName()).size();
                const QList<Trigger> triggers = m_triggers; // a step may declare further steps
                for (const Trigger& trigger : triggers)
                    if (trigger.timer == t && trigger.firing == firing)
                        doStep(trigger.step);
            });
        }
    }

    Timer* a = nullptr;
    Timer* b = nullptr;

    // Does `step` `ms` milliseconds after the start, as step 1, 2, ... in the
    // order the steps are declared.
    void at(int ms, const std::function<void()>& step) {
        Timer* t = makeTimer(QString());
        t->setPeriod(ms);
        const int index = declareStep(step);
        connect(t, &Timer::action, this, [this, index] {
            if (!m_over)
                doStep(index);
        });
        t->setMode(Mode::Single);
    }
    // Does `step` in the handler of the n-th firing of `timer`.
    void when(Timer* timer, int firing, const std::function<void()>& step) {
        m_triggers.append({timer, firing, declareStep(step)});
    }
    void note(const QString& text) { m_events.append({{}, 0, text}); }
    void noteMode(Timer* t) { note(t->objectName() + u' ' + modeName(t->mode())); }

    // Plays the scenario until `untilMs` after its start; false when the real
    // clock did not get there in good time.
    bool play(const std::function<void(Rig&)>& scenario, int untilMs) {
        Timer* end = makeTimer(QString());
        connect(end, &Timer::action, this, [this] {
            m_over = true;
            for (Timer* t : std::as_const(m_timers))
                t->setMode(Mode::Off);
        });
        m_steps.append({[&] { scenario(*this); }, 0, 0});
        end->setPeriod(untilMs);
        end->setMode(Mode::Single);
        doStep(0);
        if (!m_real) {
            m_clock.advance(untilMs);
            return m_over;
        }
        return QTest::qWaitFor([this] { return m_over; }, untilMs + 10000);
    }

    // Empty when the record matches `expected`, else what was recorded.
    QString mismatch(const QStringList& expected) const {
        bool same = expected.size() == m_events.size();
        for (qsizetype i = 0; same && i < expected.size(); ++i)
            same = matches(expected[i], m_events[i]);
        if (same)
            return {};
        QStringList seen;
        const qint64 start = m_steps.value(0).beganNs;
        for (const Event& e : m_events) {
            if (e.timer.isEmpty())
                seen << e.note;
            else
                seen << QStringLiteral("%1 due %2 ms after the start")
                            .arg(e.timer)
                            .arg(double(e.dueNs - start) / kNsPerMs, 0, 'f', 3);
        }
        QStringList steps;
        for (const Step& s : m_steps)
            steps << QStringLiteral("%1..%2")
                         .arg(double(s.beganNs - start) / kNsPerMs, 0, 'f', 3)
                         .arg(double(s.endedNs - start) / kNsPerMs, 0, 'f', 3);
        return QStringLiteral("expected [%1], recorded [%2]; the steps ran at [%3] ms")
            .arg(expected.join(QLatin1String(", ")), seen.join(QLatin1String(", ")),
                 steps.join(QLatin1String(", ")));
    }

private:
    struct Event {
        QString timer; // empty for a note
        qint64 dueNs;
        QString note;
    };
    struct Step {
        std::function<void()> run;
        qint64 beganNs;
        qint64 endedNs;
    };
    struct Trigger {
        Timer* timer;
        int firing;
        int step;
    };

    Timer* makeTimer(const QString& name) {
        Timer* t = m_real ? static_cast<Timer*>(new platform::QtTimer(this)) : m_clock.createTimer(this);
        t->setObjectName(name);
        m_timers.append(t);
        return t;
    }
    int declareStep(const std::function<void()>& step) {
        m_steps.append({step, -1, -1});
        return int(m_steps.size() - 1);
    }
    void doStep(int index) {
        Step& s = m_steps[index];
        s.beganNs = a->nowNs();
        // Run a copy: a step may declare further steps.
        const std::function<void()> run = s.run;
        run();
        m_steps[index].endedNs = a->nowNs();
    }
    QList<qint64> firings(const QString& timer) const {
        QList<qint64> dues;
        for (const Event& e : m_events)
            if (e.timer == timer)
                dues << e.dueNs;
        return dues;
    }
    bool matches(const QString& entry, const Event& e) const {
        static const QRegularExpression firing(QStringLiteral("^([AB])@(?:s(\\d+)|([AB])(\\d+))\\+(\\d+)$"));
        const QRegularExpressionMatch m = firing.match(entry);
        if (!m.hasMatch())
            return e.timer.isEmpty() && e.note == entry;
        if (e.timer != m.captured(1))
            return false;
        const qint64 periodNs = m.captured(5).toLongLong() * kNsPerMs;
        if (m.capturedLength(2) > 0) {
            const Step s = m_steps.value(m.captured(2).toInt(), Step{{}, -1, -1});
            return s.beganNs >= 0 && e.dueNs >= s.beganNs + periodNs && e.dueNs <= s.endedNs + periodNs;
        }
        const QList<qint64> dues = firings(m.captured(3));
        const qsizetype n = m.captured(4).toInt();
        return n >= 1 && n <= dues.size() && e.dueNs == dues[n - 1] + periodNs;
    }

    const bool m_real;
    ManualClock m_clock;
    QList<Timer*> m_timers;
    QList<Event> m_events;
    QList<Step> m_steps;
    QList<Trigger> m_triggers;
    bool m_over = false;
};

using Scenario = std::function<void(Rig&)>;

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestTimers : public QObject {
    Q_OBJECT
private slots:
    void contract_data();
    void contract();

    // The manual clock itself.
    void timersFireInTimeOrderAndHandlersSeeTheirOwnMoment();
    void handlerMayStartAnotherTimerDueInTheSameAdvance();
    void timerDueBeforeTheClocksTimeFiresAtOnce();
    void timerDeletedWhileOnIsForgotten();
    void timerOutlivingItsClockIsOff();
};

// The contract of every timer, on the manual clock the tests use and on the
// real one (short periods: about two seconds in all).
void TestTimers::contract_data() {
    QTest::addColumn<bool>("realClock");
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<int>("until");
    QTest::addColumn<QStringList>("expected");
    struct Case {
        const char* name;
        Scenario scenario;
        int until;
        QStringList expected;
    };
    const QList<Case> cases{
        {"single fires once after its period",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Single);
             r.at(70, [&r] { r.noteMode(r.a); });
         },
         130,
         {"A@s0+40", "A Off"}},
        {"repeating fires at start + n x period",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Repeating);
         },
         180,
         {"A@s0+40", "A@A1+40", "A@A2+40", "A@A3+40"}},
        {"timers fire in the order they are due",
         [](Rig& r) {
             r.a->setPeriod(60);
             r.b->setPeriod(30);
             r.a->setMode(Mode::Single);
             r.b->setMode(Mode::Single);
         },
         90,
         {"B@s0+30", "A@s0+60"}},
        {"switching a single timer on again restarts the wait",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Single);
             r.at(20, [&r] { r.a->setMode(Mode::Single); });
         },
         110,
         {"A@s1+40"}},
        {"switching a repeating timer on again restarts its schedule",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Repeating);
             r.at(60, [&r] { r.a->setMode(Mode::Repeating); });
         },
         170,
         {"A@s0+40", "A@s1+40", "A@A2+40"}},
        {"off cancels the next firing",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Repeating);
             r.at(100, [&r] {
                 r.a->setMode(Mode::Off);
                 r.noteMode(r.a);
             });
         },
         200,
         {"A@s0+40", "A@A1+40", "A Off"}},
        {"a period change while waiting restarts the wait",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Single);
             r.at(20, [&r] { r.a->setPeriod(60); });
         },
         120,
         {"A@s1+60"}},
        {"a period change restarts a repeating timer's schedule",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Repeating);
             r.at(60, [&r] { r.a->setPeriod(30); });
         },
         140,
         {"A@s0+40", "A@s1+30", "A@A2+30"}},
        {"the same period changes nothing",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setMode(Mode::Repeating);
             r.at(60, [&r] { r.a->setPeriod(40); });
         },
         140,
         {"A@s0+40", "A@A1+40", "A@A2+40"}},
        {"a period changed in the timer's own action counts from now",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.a->setMode(Mode::Repeating);
             r.when(r.a, 1, [&r] { r.a->setPeriod(50); });
         },
         150,
         {"A@s0+20", "A@s1+50", "A@A2+50"}},
        {"a period set while off waits for the timer to be switched on",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.at(30, [&r] {
                 r.noteMode(r.a);
                 r.a->setMode(Mode::Single);
             });
         },
         80,
         {"A Off", "A@s1+20"}},
        {"a negative period is taken as zero, which fires at once",
         [](Rig& r) {
             r.a->setPeriod(40);
             r.a->setPeriod(-5);
             r.note(QStringLiteral("period %1").arg(r.a->period()));
             r.a->setMode(Mode::Single);
         },
         30,
         {"period 0", "A@s0+0"}},
        {"a timer switched on in another's action counts from now",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.b->setPeriod(30);
             r.a->setMode(Mode::Single);
             r.when(r.a, 1, [&r] { r.b->setMode(Mode::Single); });
         },
         90,
         {"A@s0+20", "B@s1+30"}},
        {"a chained start counts from when the previous was due",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.b->setPeriod(30);
             r.a->setMode(Mode::Single);
             r.when(r.a, 1, [&r] { r.b->startAfter(*r.a, Mode::Single); });
         },
         90,
         {"A@s0+20", "B@A1+30"}},
        {"a chained start a while after the previous still counts from it",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.b->setPeriod(30);
             r.a->setMode(Mode::Single);
             r.at(40, [&r] { r.b->startAfter(*r.a, Mode::Single); });
         },
         100,
         {"A@s0+20", "B@A1+30"}},
        {"a chained start past its due time fires at once, on its schedule",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.b->setPeriod(30);
             r.a->setMode(Mode::Single);
             r.at(70, [&r] { r.b->startAfter(*r.a, Mode::Single); });
         },
         110,
         {"A@s0+20", "B@A1+30"}},
        {"a chain started over 200 ms after the previous was due counts from now",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.b->setPeriod(30);
             r.a->setMode(Mode::Single);
             r.at(260, [&r] { r.b->startAfter(*r.a, Mode::Single); });
         },
         330,
         {"A@s0+20", "B@s1+30"}},
        {"a chain after a timer that never fired counts from now",
         [](Rig& r) {
             r.b->setPeriod(30);
             r.b->startAfter(*r.a, Mode::Single);
         },
         60,
         {"B@s0+30"}},
        {"a chained repeating timer keeps to the schedule it is chained to",
         [](Rig& r) {
             r.a->setPeriod(30);
             r.b->setPeriod(40);
             r.a->setMode(Mode::Single);
             r.when(r.a, 1, [&r] { r.b->startAfter(*r.a, Mode::Repeating); });
         },
         170,
         {"A@s0+30", "B@A1+40", "B@B1+40", "B@B2+40"}},
        {"a repeating timer chained after its own firing keeps its schedule",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.a->setMode(Mode::Repeating);
             r.when(r.a, 1, [&r] {
                 r.a->setPeriod(50);
                 r.a->startAfter(*r.a, Mode::Repeating);
             });
         },
         150,
         {"A@s0+20", "A@A1+50", "A@A2+50"}},
        {"chaining with Off switches the timer off",
         [](Rig& r) {
             r.a->setPeriod(20);
             r.b->setPeriod(40);
             r.a->setMode(Mode::Single);
             r.b->setMode(Mode::Single);
             r.when(r.a, 1, [&r] { r.b->startAfter(*r.a, Mode::Off); });
         },
         80,
         {"A@s0+20"}},
    };
    for (const bool real : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", real ? "real clock" : "manual clock", c.name)
                << real << c.scenario << c.until << c.expected;
}

void TestTimers::contract() {
    QFETCH(bool, realClock);
    QFETCH(Scenario, scenario);
    QFETCH(int, until);
    QFETCH(QStringList, expected);
    Rig rig(realClock);
    QVERIFY2(rig.play(scenario, until), "the clock did not come to the end of the scenario");
    const QString mismatch = rig.mismatch(expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestTimers::timersFireInTimeOrderAndHandlersSeeTheirOwnMoment() {
    ManualClock clock;
    Timer* a = clock.createTimer(this);
    Timer* b = clock.createTimer(this);
    Timer* c = clock.createTimer(this);
    QStringList order;
    connect(a, &Timer::action, this, [&] { order << QStringLiteral("a@%1").arg(clock.now()); });
    connect(b, &Timer::action, this, [&] { order << QStringLiteral("b@%1").arg(clock.now()); });
    connect(c, &Timer::action, this, [&] { order << QStringLiteral("c@%1").arg(clock.now()); });
    a->setPeriod(500);
    b->setPeriod(200);
    c->setPeriod(500); // due together with a, switched on after it
    a->setMode(Mode::Single);
    b->setMode(Mode::Single);
    c->setMode(Mode::Single);
    clock.advance(10000);
    QCOMPARE(order, (QStringList{"b@200", "a@500", "c@500"}));
    QCOMPARE(clock.now(), 10000);
}

void TestTimers::handlerMayStartAnotherTimerDueInTheSameAdvance() {
    ManualClock clock;
    Timer* first = clock.createTimer(this);
    Timer* second = clock.createTimer(this);
    qint64 secondAt = -1;
    first->setPeriod(5000);
    second->setPeriod(1000);
    connect(first, &Timer::action, this, [&] { second->setMode(Mode::Single); });
    connect(second, &Timer::action, this, [&] { secondAt = clock.now(); });
    first->setMode(Mode::Single);
    clock.advance(7000);
    QCOMPARE(secondAt, 6000);
}

void TestTimers::timerDueBeforeTheClocksTimeFiresAtOnce() {
    // A chain started a while after the timer before it fired is due in the
    // past: it fires at the next advance, and the clock does not go back.
    ManualClock clock;
    Timer* first = clock.createTimer(this);
    Timer* second = clock.createTimer(this);
    first->setPeriod(100);
    second->setPeriod(30);
    QList<qint64> at;
    connect(second, &Timer::action, this, [&] { at << clock.now() << second->lastDueNs() / 1000000; });
    first->setMode(Mode::Single);
    clock.advance(150);
    second->startAfter(*first, Mode::Single); // due at 130
    clock.advance(0);
    QCOMPARE(at, (QList<qint64>{150, 130}));
}

void TestTimers::timerDeletedWhileOnIsForgotten() {
    ManualClock clock;
    Timer* t = clock.createTimer(nullptr);
    t->setPeriod(10);
    t->setMode(Mode::Repeating);
    delete t;
    clock.advance(100); // must not touch the deleted timer
    QCOMPARE(clock.now(), 100);
}

void TestTimers::timerOutlivingItsClockIsOff() {
    std::unique_ptr<Timer> t;
    {
        ManualClock clock;
        t.reset(clock.createTimer(nullptr));
        t->setPeriod(10);
        t->setMode(Mode::Repeating);
    }
    QCOMPARE(t->mode(), Mode::Off);
}

QTEST_GUILESS_MAIN(TestTimers)
#include "tst_timers.moc"
