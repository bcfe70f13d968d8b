#include "gui/tray/trayicon.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)), m_menu(new QMenu) {
    m_icon->setContextMenu(m_menu);
}

TrayIcon::~TrayIcon() {
    delete m_menu;
}

bool TrayIcon::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setVisible(bool visible) {
    m_icon->setVisible(visible);
}

bool TrayIcon::isVisible() const {
    return m_icon->isVisible();
}

void TrayIcon::showRunState(RunState state) {
    m_state = state;
}

void TrayIcon::setStartEnabled(bool) {}
