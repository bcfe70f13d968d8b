#pragma once

#include "features/common/feature.h"
#include "gui/shell/aboutbox.h"
#include "gui/shell/helpwindow.h"
#include "gui/shell/selftestwindow.h"
#include "gui/update/updatewindow.h"

#include <QPointer>
#include <QUrl>

class MenuBarActions;
class Shell;

// The windows of the Help and Check for Update menus: the help window and
// its printing, the about box, the self-test window and the update check.
// Each exists at most once; asking for one that exists brings it to the front.
class HelpFeature final : public Feature {
    Q_OBJECT
public:
    // `helpMenus`: the help window's own bar; `manifestUrl`: where the update
    // check asks for the manifest (without one, a check fails at once).
    HelpFeature(Shell& shell, const MenuBarActions& helpMenus, QUrl manifestUrl, QObject* parent = nullptr);
    ~HelpFeature() override;

    HelpWindow* helpWindow() const { return m_help; }
    AboutBox* aboutBox() const { return m_about; }
    SelfTestWindow* selfTestWindow() const { return m_selfTest; }
    UpdateWindow* updateWindow() const { return m_update; }

signals:
    // A modal window came or went (the update check waiting for its answer):
    // the menus grey what cannot be reached under it.
    void modalWindowChanged();

private:
    HelpWindow* createHelpWindow();
    void printHelp();
    void checkForUpdates();

    Shell& m_shell;
    const MenuBarActions& m_helpMenus;
    QUrl m_manifestUrl;
    QPointer<HelpWindow> m_help;
    QPointer<AboutBox> m_about;
    QPointer<SelfTestWindow> m_selfTest;
    QPointer<UpdateWindow> m_update;
};
