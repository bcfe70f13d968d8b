#pragma once

#include "gui/common/defaultbuttons.h"
#include "update/manifestrequest.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
namespace platform {
class Desktop;
class Dialogs;
class Screen;
}

// "Update": asks the web site whether another version is published, and
// offers it. Modal while it is up; Cancel, Escape or its close box end the
// check at any time, and nothing of the request is handled after that.
class UpdateWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 120;
    // How much of the manifest's texts the new-version dialog shows.
    static constexpr int kShownVersionChars = 40;
    static constexpr int kShownDescriptionChars = 2000;

    // The window sends `request` (and owns it from here on). It tells and
    // asks through `dialogs`, opens addresses through `desktop` and finds
    // its place on `screen`.
    struct Addresses {
        QUrl download; // opened by OK in the new-version dialog
        QUrl website;  // opened by "Go to Website"
    };
    UpdateWindow(std::unique_ptr<ManifestRequest> request, Addresses addresses, platform::Dialogs& dialogs,
                 platform::Desktop& desktop, platform::Screen& screen);

    // With an automatic check, a current version is not announced in a message box.
    bool automaticCheck() const { return m_automatic; }
    void setAutomaticCheck(bool automatic) { m_automatic = automatic; }

    // Shows the window, modal, centred over `from` (by default the window
    // active now, the one the check was asked from), and sends the request.
    void open(const QWidget* from = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void received(const QString& body);
    void failed(int code);
    void askUpgrade(const QString& version, const QString& description, bool free);
    void placeOver(const QWidget* from);

    platform::Dialogs& m_dialogs;
    platform::Desktop& m_desktop;
    platform::Screen& m_screen;
    std::unique_ptr<ManifestRequest> m_request;
    Addresses m_addresses;
    QLabel* m_label = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    DefaultButtons m_defaults;
    bool m_automatic = false;
};
