#include "qtservices.h"

#include "native.h"
#include "parts.h"
#include "printdialog.h"
#include "qttimer.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {
QString appTitle() {
    return QGuiApplication::applicationDisplayName();
}

// A window out of sight is no place to centre a dialog on: then the screen is.
QWidget* anchor(QWidget* parent) {
    return parent && parent->isVisible() ? parent : nullptr;
}
} // namespace

void QtDialogs::message(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok, anchor(parent));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::confirm(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, appTitle(), text, QMessageBox::Ok | QMessageBox::Cancel,
                    anchor(parent));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QColor> QtDialogs::pickColor(QWidget* parent, const QColor& initial, const QString& prompt) {
    const QColor c = QColorDialog::getColor(initial, anchor(parent), prompt);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getOpenFileName(anchor(parent), title, folder);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& folder,
                            const QString& suggestedName) {
    return QFileDialog::getSaveFileName(anchor(parent), title, QDir(folder).filePath(suggestedName));
}

Dialogs::AlertButton QtDialogs::alert(QWidget* parent, const Alert& alert) {
    QMessageBox box(QMessageBox::Question, alert.title, alert.message, QMessageBox::NoButton, anchor(parent));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(alert.explanation);
    // The explanation may come from outside (the update manifest): never markup.
    if (auto* explanation = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        explanation->setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    QPushButton* alternate = box.addButton(alert.alternateCaption, QMessageBox::ActionRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == ok)
        return AlertButton::Action;
    if (box.clickedButton() == alternate)
        return AlertButton::Alternate;
    return AlertButton::Cancel;
}

bool QtDialogs::print(QWidget* parent, QPrinter& printer) {
    // The dialog comes with the print part, which whoever made `printer` has loaded.
    const auto show = reinterpret_cast<decltype(&glimmoraPrintDialog)>(
        partFunction(QStringLiteral("print"), "glimmoraPrintDialog"));
    return show && show(anchor(parent), &printer);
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

QtServices::QtServices() : m_keyState(createNativeKeyState()) {}

QtServices::~QtServices() = default;

Timer* QtServices::createTimer(QObject* parent) {
    return new QtTimer(parent);
}

namespace {
Services* g_installed = nullptr;
}

Services& services() {
    if (g_installed)
        return *g_installed;
    static QtServices real;
    return real;
}

void installServices(Services* s) {
    g_installed = s;
}

} // namespace platform
