#include "platform/qtservices.h"

#include "platform/native.h"
#ifdef GLIMMORA_DESKTOP_PORTAL
#include "platform/portalshortcuts.h"
#endif
#include "platform/qtspeaker.h"
#include "platform/qttimer.h"
#include "platform/sessionautostart.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace platform {

namespace {
QString appTitle() {
    return QGuiApplication::applicationDisplayName();
}

// A window out of sight is no place to centre a dialog on: then the screen is.
QWidget* anchor(QWidget* parent) {
    return parent && parent->isVisible() ? parent : nullptr;
}

// The most of one text that a message box shows: a longer one (a whole file
// named in a message, say) is cut, with "…" for the rest.
constexpr qsizetype kShownChars = 4000;
// A text is cut no shorter than this to make a box fit.
constexpr qsizetype kLeastShownChars = 80;
// Room kept around a box for the frame a window manager draws.
constexpr QSize kFrame(10, 40);

QString shortened(const QString& text, qsizetype chars) {
    if (text.size() <= chars)
        return text;
    // A surrogate pair is not cut in two.
    const qsizetype cut = text.at(chars - 1).isHighSurrogate() ? chars - 1 : chars;
    return text.left(cut) + u'\u2026';
}

// A message box that stays within the available area of its screen, its
// buttons in sight: Qt wraps its lines to the screen's width (anywhere in a
// long word), and its texts are cut as far as it takes to fit the height.
// Every text is plain text.
class ScreenBoundMessageBox final : public QMessageBox {
public:
    ScreenBoundMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                          QWidget* parent, const QString& explanation = QString())
        : QMessageBox(icon, title, QString(), buttons, parent), m_text(text), m_explanation(explanation),
          m_textChars(std::min(text.size(), kShownChars)),
          m_explanationChars(std::min(explanation.size(), kShownChars)) {
        setTextFormat(Qt::PlainText);
        setInformativeText(shortened(m_explanation, m_explanationChars));
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        setText(shortened(m_text, m_textChars));
    }

protected:
    // The box has its size now, and is not on the screen yet.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QRect area = screen()->availableGeometry();
        bool cut = false;
        while (width() + kFrame.width() > area.width() || height() + kFrame.height() > area.height()) {
            // The longer text gives way first.
            qsizetype& longer = m_textChars >= m_explanationChars ? m_textChars : m_explanationChars;
            if (longer <= kLeastShownChars)
                break;
            longer = std::max(kLeastShownChars, longer * 2 / 3);
            if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
                label->setText(shortened(m_explanation, m_explanationChars));
            setText(shortened(m_text, m_textChars)); // and the box takes its new size
            cut = true;
        }
        if (cut)
            adjustPosition(parentWidget()); // centred again, at the size it has now
    }

private:
    QString m_text;
    QString m_explanation;
    qsizetype m_textChars;
    qsizetype m_explanationChars;
};
} // namespace

// Each dialog is made on the heap as a child of its parent and watched: a
// parent closed while the dialog runs takes the dialog with it, and the
// answer is then the one for Cancel.

void QtDialogs::message(QWidget* parent, const QString& text, const QString& title) {
    if (unattended()) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    QPointer<QMessageBox> box = new ScreenBoundMessageBox(
        QMessageBox::NoIcon, title.isEmpty() ? appTitle() : title, text, QMessageBox::Ok, anchor(parent));
    run(box, text);
    delete box;
}

bool QtDialogs::confirm(QWidget* parent, const QString& text) {
    if (unattended())
        return false;
    QPointer<QMessageBox> box = new ScreenBoundMessageBox(QMessageBox::Warning, appTitle(), text,
                                                          QMessageBox::Ok | QMessageBox::Cancel, anchor(parent));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = run(box, text);
    const bool ok = box && answer == QMessageBox::Ok;
    delete box;
    return ok;
}

std::optional<QColor> QtDialogs::pickColor(QWidget* parent, const QColor& initial, const QString& prompt) {
    QPointer<QColorDialog> dialog = new QColorDialog(initial, anchor(parent));
    if (!prompt.isEmpty())
        dialog->setWindowTitle(prompt);
    const int answer = run(dialog, {});
    std::optional<QColor> chosen;
    if (dialog && answer == QDialog::Accepted && dialog->selectedColor().isValid())
        chosen = dialog->selectedColor();
    delete dialog;
    return chosen;
}

namespace {
// The file chosen in `dialog`, empty when it was cancelled or closed.
QString chosenFile(QPointer<QFileDialog> dialog, int answer) {
    QString chosen;
    if (dialog && answer == QDialog::Accepted)
        chosen = dialog->selectedFiles().value(0);
    delete dialog;
    return chosen;
}
} // namespace

namespace {
// The folder a file dialog starts in: `folder` when there is one, else the
// home folder. (Given a folder that does not exist, a file dialog shows its
// parent and puts the missing folder's name where the file name goes.)
QString startFolder(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}
} // namespace

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& folder,
                            const QStringList& filters) {
    QPointer<QFileDialog> dialog = new QFileDialog(anchor(parent), title, startFolder(folder));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    const int answer = run(dialog, {});
    return chosenFile(dialog, answer);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& folder,
                            const QString& suggestedName) {
    // A file path as the start: its folder is shown, its name proposed.
    QPointer<QFileDialog> dialog =
        new QFileDialog(anchor(parent), title, QDir(startFolder(folder)).filePath(suggestedName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const int answer = run(dialog, {});
    return chosenFile(dialog, answer);
}

Dialogs::AlertButton QtDialogs::alert(QWidget* parent, const Alert& alert) {
    if (unattended())
        return AlertButton::Cancel;
    // The explanation may come from outside (the update manifest): never markup.
    QPointer<QMessageBox> box = new ScreenBoundMessageBox(QMessageBox::Question, alert.title, alert.message,
                                                          QMessageBox::NoButton, anchor(parent), alert.explanation);
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    QPushButton* alternate = box->addButton(alert.alternateCaption, QMessageBox::ActionRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(cancel);
    run(box, alert.explanation.isEmpty() ? alert.message : alert.message + u'\n' + alert.explanation);
    if (!box)
        return AlertButton::Cancel;
    const QAbstractButton* clicked = box->clickedButton();
    const AlertButton answer = clicked == ok          ? AlertButton::Action
                               : clicked == alternate ? AlertButton::Alternate
                                                      : AlertButton::Cancel;
    delete box;
    return answer;
}

int QtDialogs::run(QDialog* dialog, const QString& text) {
    m_open.append({dialog, text});
    const QPointer<QDialog> watched = dialog;
    const int answer = dialog->exec();
    m_open.removeIf([&watched](const Open& open) { return open.dialog == watched || !open.dialog; });
    return answer;
}

void QtDialogs::dismissOpen() {
    // The innermost first, as a user would answer them.
    const QList<Open> open = m_open;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (!it->dialog)
            continue;
        if (!it->text.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(it->text));
        it->dialog->reject();
    }
}

bool QtDialogs::print(QWidget* parent, QPrinter& printer) {
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, anchor(parent));
    const int answer = run(dialog, {});
    const bool accepted = dialog && answer == QDialog::Accepted;
    delete dialog;
    return accepted;
}

void QtDesktop::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void QtDesktop::beep() {
    QApplication::beep();
}

QRect QtScreen::mainUsableGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QList<QRect> QtScreen::usableGeometries() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

bool QtScreen::translucentWindows() {
    return nativeTranslucentWindows();
}

QString QtFolders::preferencesFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder;
}

QString QtFolders::documentsFolder() {
    const QString top = QDir(QDir::rootPath()).filePath(QStringLiteral("Documents"));
    if (QFileInfo(top).isDir())
        return top;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QtServices::QtServices() : m_keyState(createNativeKeyState()), m_globalShortcuts(createGlobalShortcuts()) {}

QtServices::~QtServices() = default;

bool inWaylandSession() {
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

Timer* QtServices::createTimer(QObject* parent) {
    return new QtTimer(parent);
}

Speaker& QtServices::speaker() {
    if (!m_speaker)
        m_speaker = std::make_unique<QtSpeaker>();
    return *m_speaker;
}

FullScreenWatch& QtServices::fullScreenWatch() {
    if (!m_fullScreenWatch)
        m_fullScreenWatch = createFullScreenWatch();
    return *m_fullScreenWatch;
}

Autostart& QtServices::autostart() {
    if (!m_autostart)
        m_autostart = std::make_unique<SessionAutostart>(
            QCoreApplication::applicationFilePath(),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return *m_autostart;
}

DesktopShortcuts* QtServices::desktopShortcuts() {
#ifdef GLIMMORA_DESKTOP_PORTAL
    // Only where the program cannot take keys itself: a Wayland session,
    // whose desktop offers the portal's shortcuts.
    if (!m_desktopShortcutsAsked) {
        m_desktopShortcutsAsked = true;
        if (inWaylandSession() && PortalShortcuts::available(QDBusConnection::sessionBus()))
            m_desktopShortcuts = std::make_unique<PortalShortcuts>(QDBusConnection::sessionBus());
    }
#endif
    return m_desktopShortcuts.get();
}

} // namespace platform
