#include "app/app.h"
#include "features/speech/speechfeature.h"
#include "features/desktop/desktopfeature.h"
#include "core/speechoptions.h"
#include "flash/flashcycle.h"
#include "gui/setup/setupwindow.h"
#include "gui/speech/speechwindow.h"
#include "platform/fake/fakeservices.h"

#include "appfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

Q_DECLARE_METATYPE(SpeechOptions)
Q_DECLARE_METATYPE(PhrasePart)

namespace {

const QList<SpeechVoice> kVoices{
    {QStringLiteral("German"), QLocale(QLocale::German, QLocale::Germany)},
    {QStringLiteral("German+Anna"), QLocale(QLocale::German, QLocale::Germany)},
    {QStringLiteral("French"), QLocale(QLocale::French, QLocale::France)},
    {QStringLiteral("English (Great Britain)"), QLocale(QLocale::English, QLocale::UnitedKingdom)},
    // A voice of no language, as some engines have.
    {QStringLiteral("Klatt"), QLocale::c()},
};

// The texts of a list, in order.
QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Chooses the item whose data is `value`, as a user would.
bool choose(QComboBox* box, const QVariant& value) {
    const int index = box->findData(value);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    emit box->activated(index);
    return true;
}

} // namespace

// The Speech window alone, and as the program wires it to the engine and
// the options file.
class TestSpeech : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The window alone.
    void listsFollowTheEngine();
    void aChoiceTheEngineLacksIsKept_data();
    void aChoiceTheEngineLacksIsKept();
    void eachChangeIsReported_data();
    void eachChangeIsReported();
    void aSliderReportsWhenLetGo();
    void keysOfADialog_data();
    void keysOfADialog();

    // In the program.
    void openingTheWindowStartsTheEngine();
    void changesApplyAndAreSaved();
    void testSaysASample_data();
    void testSaysASample();
    void noEngineIsSaidOnceInTheWindow();
    void optionsNotSavedAreTold();

private:
    // Starts the program on `phrases`, with `options` as glimmora.ini unless null.
    void startUp(const QByteArray& phrases = "Hund\tdog\nKatze\tcat\n", const QByteArray& options = {});
};

void TestSpeech::init() {
    initFixture();
}

void TestSpeech::cleanup() {
    cleanupFixture();
}

void TestSpeech::startUp(const QByteArray& phrases, const QByteArray& options) {
    writePrefs(QStringLiteral("glimmora4.txt"), phrases);
    if (!options.isNull())
        writePrefs(QStringLiteral("glimmora.ini"), options);
    start();
    QVERIFY(m_app->band());
}

void TestSpeech::listsFollowTheEngine() {
    SpeechWindow window;
    SpeechOptions options;
    options.partA = {QStringLiteral("de_DE"), QStringLiteral("German+Anna")};
    window.showOptions(options);
    window.showEngine({}, QLocale::system(), QStringLiteral("Starting the speech engine..."), false);
    auto* note = child<QLabel>(&window, "engineNote");
    auto* test = child<QPushButton>(&window, "partATestButton");
    auto* languageA = child<QComboBox>(&window, "partALanguageBox");
    auto* voiceA = child<QComboBox>(&window, "partAVoiceBox");
    auto* languageB = child<QComboBox>(&window, "partBLanguageBox");
    QVERIFY(note && test && languageA && voiceA && languageB);
    QVERIFY(!note->isHidden());
    QVERIFY(!test->isEnabled());
    // While the engine starts, the choice is shown as it is.
    QCOMPARE(items(languageA), (QStringList{"System language", "German (Germany)"}));
    QCOMPARE(voiceA->currentText(), QStringLiteral("German+Anna"));

    window.showEngine(kVoices, QLocale(QLocale::French, QLocale::France), QString(), true);
    QVERIFY(note->isHidden());
    QVERIFY(test->isEnabled());
    // Every language once, by name; the voices of the language chosen only.
    QCOMPARE(items(languageA), (QStringList{"System language", "English (United Kingdom)", "French (France)",
                                            "German (Germany)"}));
    QCOMPARE(languageA->currentData().toString(), QStringLiteral("de_DE"));
    QCOMPARE(items(voiceA), (QStringList{"Default voice", "German", "German+Anna"}));
    QCOMPARE(voiceA->currentData().toString(), QStringLiteral("German+Anna"));
    // The system language's voices are those of the language the engine
    // speaks when none is chosen.
    QCOMPARE(languageB->currentIndex(), 0);
    QCOMPARE(items(child<QComboBox>(&window, "partBVoiceBox")), (QStringList{"Default voice", "French"}));
    QCOMPARE(window.options(), options);

    // A language written short in the file is the engine's language it stands for.
    options.partB.language = QStringLiteral("de");
    window.showOptions(options);
    QCOMPARE(languageB->currentText(), QStringLiteral("German (Germany)"));
    QCOMPARE(child<QComboBox>(&window, "partBVoiceBox")->count(), 3);
    QCOMPARE(window.options(), options);
}

void TestSpeech::aChoiceTheEngineLacksIsKept_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("languageShown");
    QTest::addColumn<QString>("voiceShown");
    QTest::newRow("a language") << "ja_JP" << "" << "Japanese (Japan) (not available)"
                                << "Default voice";
    QTest::newRow("a voice") << "fr_FR" << "French+Max" << "French (France)" << "French+Max (not available)";
}

void TestSpeech::aChoiceTheEngineLacksIsKept() {
    // Chosen on another machine, or with a voice since removed: shown as not
    // available, and kept until the user chooses another.
    QFETCH(QString, language);
    QFETCH(QString, voice);
    QFETCH(QString, languageShown);
    QFETCH(QString, voiceShown);
    SpeechWindow window;
    SpeechOptions options;
    options.partB = {language, voice};
    window.showEngine(kVoices, QLocale(QLocale::French, QLocale::France), QString(), true);
    window.showOptions(options);
    QCOMPARE(child<QComboBox>(&window, "partBLanguageBox")->currentText(), languageShown);
    QCOMPARE(child<QComboBox>(&window, "partBVoiceBox")->currentText(), voiceShown);
    QCOMPARE(window.options(), options);
}

void TestSpeech::eachChangeIsReported_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<SpeechOptions>("expected");
    SpeechOptions start;
    start.partA = {QStringLiteral("de_DE"), QStringLiteral("German+Anna")};
    SpeechOptions both = start;
    both.parts = SpokenParts::Both;
    QTest::newRow("speak both") << "speakBox" << QVariant(int(SpokenParts::Both)) << both;
    // Voices belong to their language: a new language, its default voice.
    SpeechOptions french = start;
    french.partA = {QStringLiteral("fr_FR"), QString()};
    QTest::newRow("Part A's language") << "partALanguageBox" << QVariant(QStringLiteral("fr_FR")) << french;
    SpeechOptions system = start;
    system.partA = {};
    QTest::newRow("Part A: the system's language") << "partALanguageBox" << QVariant(QString()) << system;
    SpeechOptions german = start;
    german.partA.voice = QStringLiteral("German");
    QTest::newRow("Part A's voice") << "partAVoiceBox" << QVariant(QStringLiteral("German")) << german;
    SpeechOptions english = start;
    english.partB = {QStringLiteral("en_GB"), QString()};
    QTest::newRow("Part B's language") << "partBLanguageBox" << QVariant(QStringLiteral("en_GB")) << english;
    SpeechOptions slow = start;
    slow.rate = -4;
    QTest::newRow("rate") << "rateSlider" << QVariant(-4) << slow;
    SpeechOptions soft = start;
    soft.volume = 30;
    QTest::newRow("volume") << "volumeSlider" << QVariant(30) << soft;
    SpeechOptions finish = start;
    finish.letFinish = true;
    QTest::newRow("let finish") << "letFinishBox" << QVariant(true) << finish;
}

void TestSpeech::eachChangeIsReported() {
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(SpeechOptions, expected);
    SpeechWindow window;
    SpeechOptions start;
    start.partA = {QStringLiteral("de_DE"), QStringLiteral("German+Anna")};
    window.showEngine(kVoices, QLocale(QLocale::French, QLocale::France), QString(), true);
    window.showOptions(start);
    QSignalSpy changed(&window, &SpeechWindow::optionsChanged);
    QObject* target = window.findChild<QObject*>(control);
    QVERIFY(target);
    if (auto* box = qobject_cast<QComboBox*>(target))
        QVERIFY(choose(box, value));
    else if (auto* slider = qobject_cast<QSlider*>(target))
        slider->setValue(value.toInt());
    else if (auto* check = qobject_cast<QCheckBox*>(target))
        QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<SpeechOptions>(), expected);
    QCOMPARE(window.options(), expected);
    // Shown again as they were reported, nothing is reported.
    window.showOptions(expected);
    QCOMPARE(changed.count(), 1);
}

void TestSpeech::aSliderReportsWhenLetGo() {
    // Dragged, the rate is reported once, where it was let go: not at every step.
    SpeechWindow window;
    window.showOptions(SpeechOptions());
    QSignalSpy changed(&window, &SpeechWindow::optionsChanged);
    auto* rate = child<QSlider>(&window, "rateSlider");
    QVERIFY(rate);
    rate->setSliderDown(true);
    for (int value = 1; value <= 6; ++value)
        rate->setValue(value);
    QCOMPARE(changed.count(), 0);
    rate->setSliderDown(false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<SpeechOptions>().rate, 6);
}

void TestSpeech::keysOfADialog_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Return presses Close") << int(Qt::Key_Return);
}

void TestSpeech::keysOfADialog() {
    QFETCH(int, key);
    SpeechWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(&window, &SpeechWindow::optionsChanged);
    QSignalSpy tested(&window, &SpeechWindow::testRequested);
    QTest::keyClick(&window, Qt::Key(key));
    QVERIFY(!window.isVisible());
    QCOMPARE(changed.count() + tested.count(), 0);
}

void TestSpeech::openingTheWindowStartsTheEngine() {
    // Speech off: no engine until the window is opened, which needs its voices.
    m_os->fakeSpeaker.setStarting();
    startUp();
    QCOMPARE(m_os->speakerAsked, 0);
    QVERIFY(m_app->runCommand(QStringLiteral("PhrasesSpeech")));
    SpeechWindow* window = m_app->speech()->speechWindow();
    QVERIFY(window->isVisible());
    QVERIFY(m_os->speakerAsked > 0);
    auto* note = child<QLabel>(window, "engineNote");
    QCOMPARE(note->text(), QStringLiteral("Starting the speech engine..."));
    QVERIFY(!child<QPushButton>(window, "partBTestButton")->isEnabled());
    m_os->fakeSpeaker.start(kVoices);
    QVERIFY(note->isHidden());
    QVERIFY(child<QPushButton>(window, "partBTestButton")->isEnabled());
    QCOMPARE(child<QComboBox>(window, "partALanguageBox")->count(), 4);
    // Opened again: the same window.
    QVERIFY(m_app->runCommand(QStringLiteral("PhrasesSpeech")));
    QCOMPARE(m_app->speech()->speechWindow(), window);
}

void TestSpeech::changesApplyAndAreSaved() {
    m_os->fakeSpeaker.start(kVoices);
    startUp("Hund\tdog\n", "[Desktop]\ntrayIcon=false\n");
    SpeechWindow* window = m_app->speech()->speechWindow();
    QVERIFY(choose(child<QComboBox>(window, "speakBox"), int(SpokenParts::PartB)));
    QVERIFY(choose(child<QComboBox>(window, "partBLanguageBox"), QStringLiteral("en_GB")));
    QCOMPARE(m_app->speech()->options().parts, SpokenParts::PartB);
    QCOMPARE(m_app->speech()->options().partB.language, QStringLiteral("en_GB"));
    // In the options file, beside the desktop's; the settings file has no part in it.
    const QString ini = prefsPath(QStringLiteral("glimmora.ini"));
    QCOMPARE(OptionsFile(ini).read<SpeechOptions>(), m_app->speech()->options());
    QCOMPARE(OptionsFile(ini).read<DesktopOptions>().trayIcon, false);
    QVERIFY(!QFile::exists(prefsPath(QStringLiteral("glimmora3.txt"))));

    // The run speaks with them at once.
    passSetup();
    QCOMPARE(m_app->carryOut(RunCommand::Start), QString());
    m_os->clock.advance(100);
    QVERIFY(m_os->fakeSpeaker.log.isEmpty()); // Part A is not spoken
    m_os->clock.advance(6000);
    QCOMPARE(m_os->fakeSpeaker.texts(), QStringList{"dog"});
    QCOMPARE(m_os->fakeSpeaker.said.last().utterance.voice.language, QStringLiteral("en_GB"));

    // Turned off: what is being said stops at once.
    QVERIFY(choose(child<QComboBox>(window, "speakBox"), int(SpokenParts::None)));
    QCOMPARE(m_os->fakeSpeaker.log.last().section(u' ', 1), QStringLiteral("stop"));
    QCOMPARE(OptionsFile(ini).read<SpeechOptions>().parts, SpokenParts::None);
}

void TestSpeech::testSaysASample_data() {
    QTest::addColumn<QByteArray>("phrases");
    QTest::addColumn<PhrasePart>("part");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("language");
    QTest::newRow("Part A: the first phrase's") << QByteArray("Hund\tdog\nKatze\tcat\n") << PhrasePart::A << "Hund"
                                                << "de_DE";
    QTest::newRow("Part B: the first phrase's") << QByteArray("Hund\tdog\nKatze\tcat\n") << PhrasePart::B << "dog"
                                                << "en_GB";
    // No phrase: the language's own name for itself.
    QTest::newRow("no phrases") << QByteArray() << PhrasePart::A << "Deutsch" << "de_DE";
}

void TestSpeech::testSaysASample() {
    QFETCH(QByteArray, phrases);
    QFETCH(PhrasePart, part);
    QFETCH(QString, said);
    QFETCH(QString, language);
    // Whatever the options say to speak during a run.
    startUp(phrases, "[Speech]\nspeak=nothing\npartALanguage=de_DE\npartBLanguage=en_GB\n");
    SpeechWindow* window = m_app->speech()->speechWindow();
    QPushButton* test = child<QPushButton>(window, part == PhrasePart::A ? "partATestButton" : "partBTestButton");
    QVERIFY(test->isEnabled());
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(m_os->fakeSpeaker.texts(), QStringList{said});
    QCOMPARE(m_os->fakeSpeaker.said.last().utterance.voice.language, language);
}

void TestSpeech::noEngineIsSaidOnceInTheWindow() {
    // No engine: the window says why, Test is off, and the run goes on
    // without speech and without a message at each phrase.
    startUp("Hund\tdog\n", "[Speech]\nspeak=both\n");
    m_os->fakeSpeaker.fail(QStringLiteral("No speech engine is installed."));
    SpeechWindow* window = m_app->speech()->speechWindow();
    auto* note = child<QLabel>(window, "engineNote");
    QVERIFY(!note->isHidden());
    QVERIFY2(note->text().contains(QLatin1String("No speech engine is installed.")), qPrintable(note->text()));
    QVERIFY(!child<QPushButton>(window, "partATestButton")->isEnabled());
    passSetup();
    QCOMPARE(m_app->carryOut(RunCommand::Start), QString());
    m_os->clock.advance(30000);
    QVERIFY(m_app->cycle()->lastShown());
    QVERIFY(m_os->fakeSpeaker.said.isEmpty());
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
}

void TestSpeech::optionsNotSavedAreTold() {
    startUp();
    // A folder where the options file should be.
    QVERIFY(QDir().mkpath(prefsPath(QStringLiteral("glimmora.ini"))));
    SpeechWindow* window = m_app->speech()->speechWindow();
    QVERIFY(choose(child<QComboBox>(window, "speakBox"), int(SpokenParts::Both)));
    QCOMPARE(m_os->fakeDialogs.log.size(), 1);
    QVERIFY2(m_os->fakeDialogs.log.first().startsWith(QLatin1String("message: The speech options could not be saved")),
             qPrintable(m_os->fakeDialogs.log.first()));
    // They hold for this session all the same.
    QCOMPARE(m_app->speech()->options().parts, SpokenParts::Both);
}

QTEST_MAIN(TestSpeech)
#include "tst_speech.moc"
