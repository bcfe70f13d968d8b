/*
 * Stands in for the platform services with prepared answers and a record of what was asked.
 * Dialogs that ask something take the next answer from their own queue, so the queues are filled
 * beforehand and the log is read afterwards. An empty queue gives the cancel answer, so nothing
 * waits for a user.
 */
#include "platform/fake/fakeservices.h"

#include <QDir>
#include <QPrinter>

namespace platform {

namespace {
// Shortens the queue by one: answers true, false give true, then false, then the fallback.
template <typename T> T takeFirstOr(QList<T>& queue, T fallback) {
    return queue.isEmpty() ? fallback : queue.takeFirst();
}
} // namespace

void FakeDialogs::message(QWidget*, const QString& text, const QString& title) {
    log.append(QStringLiteral("message: ") + text);
    messages.append(text);
    messageTitles.append(title);
    // Called after the records are filled, so the callback already finds this message in them.
    if (onMessage)
        onMessage(text);
}

bool FakeDialogs::confirm(QWidget*, const QString& text) {
    log.append(QStringLiteral("confirm: ") + text);
    return takeFirstOr(confirmAnswers, false);
}

std::optional<QColor> FakeDialogs::pickColor(QWidget*, const QColor&, const QString& prompt) {
    log.append(QStringLiteral("color: ") + prompt);
    // The type is spelled out because std::nullopt alone would make T ambiguous.
    return takeFirstOr<std::optional<QColor>>(colorAnswers, std::nullopt);
}

QString FakeDialogs::openFile(QWidget*, const QString& title, const QString& folder,
                              const QStringList& filters) {
    log.append(QStringLiteral("open: ") + title + QStringLiteral(" | ") + folder +
               (filters.isEmpty() ? QString() : QStringLiteral(" | ") + filters.join(QLatin1String(";;"))));
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString FakeDialogs::saveFile(QWidget*, const QString& title, const QString& folder,
                              const QString& suggestedName) {
    log.append(QStringLiteral("save: ") + title + QStringLiteral(" | ") + folder + QStringLiteral(" | ") +
               suggestedName);
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

Dialogs::AlertButton FakeDialogs::alert(QWidget*, const Alert& alert) {
    log.append(QStringLiteral("alert: ") + alert.title + QStringLiteral(" | ") + alert.message);
    alerts.append(alert);
    return takeFirstOr(alertAnswers, AlertButton::Cancel);
}

bool FakeDialogs::print(QWidget*, QPrinter& printer) {
    log.append(QStringLiteral("print"));
    const bool printing = takeFirstOr(printAnswers, false);
    // A yes with a path set sends the pages to a PDF file instead of a printer.
    if (printing && !printToPdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToPdf);
    }
    return printing;
}

QString FakeFolders::preferencesFolder() {
    QDir().mkpath(preferences);
    return preferences;
}

QList<QKeySequence> FakeGlobalShortcuts::take(const QList<QKeySequence>& keys) {
    taken.clear(); // the keys taken before are given back
    // The full list is kept because press() takes an index into it. Given A, an empty key and B,
    // with A held elsewhere, taken holds just B, yet B is still pressed as index 2.
    m_given = keys;
    QList<QKeySequence> notTaken;
    for (const QKeySequence& key : keys) {
        if (key.isEmpty())
            continue;
        if (heldElsewhere.contains(key))
            notTaken.append(key);
        else
            taken.append(key);
    }
    return notTaken;
}

void FakeGlobalShortcuts::release() {
    // m_given stays, but press() emits nothing while taken is empty.
    taken.clear();
    ++releases;
}

void FakeGlobalShortcuts::press(int index) {
    if (index >= 0 && index < m_given.size() && taken.contains(m_given.at(index)))
        emit pressed(index);
}

FakeServices::FakeServices() {
    // Only the paths are set here; preferencesFolder() creates its folder when asked.
    fakeFolders.preferences = scratch.filePath(QStringLiteral("Preferences"));
    fakeFolders.documents = scratch.filePath(QStringLiteral("Documents"));
}

FakeServices::~FakeServices() = default;

} // namespace platform
