#include "gui/shell/menubars.h"

#include "gui/common/placement.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

using Kind = MenuEntry::Kind;

QKeySequence shortcutOf(const char* text) {
    if (!text)
        return {};
    // The command key is Ctrl in Qt's terms: Qt maps it to Cmd on macOS.
    return QKeySequence::fromString(
        QString::fromLatin1(text).replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+")),
        QKeySequence::PortableText);
}

QAction::MenuRole roleOf(const MenuEntry& entry) {
    switch (entry.kind) {
    case Kind::Quit:
        return QAction::QuitRole;
    case Kind::ApplicationMenu:
        return QString::fromLatin1(entry.name).endsWith(QLatin1String("About"))
                   ? QAction::AboutRole
                   : QAction::ApplicationSpecificRole;
    case Kind::Ordinary:
        break;
    }
    // Not moved by its text, as Qt would otherwise do with "About..." or "Quit".
    return QAction::NoRole;
}

} // namespace

const QList<MenuEntry>& mainMenuBar() {
    static const QList<MenuEntry> bar{
        {0, "FileMenu", "File", nullptr},
        {1, "FilePrintHelp", "Print Help", "Cmd+P"},
        {1, "FileImport", "Import...", nullptr},
        {0, "EditMenu", "&Edit", nullptr},
        {1, "EditUndo", "&Undo", "Cmd+Z"},
        {1, "UntitledMenu1", "-", nullptr},
        {1, "EditCut", "Cu&t", "Cmd+X"},
        {1, "EditCopy", "&Copy", "Cmd+C"},
        {1, "EditPaste", "&Paste", "Cmd+V"},
        {1, "EditClear", "&Delete", nullptr},
        {1, "UntitledMenu0", "-", nullptr},
        {1, "EditSelectAll", "Select &All", "Cmd+A"},
        {0, "FlashTextMenu", "Flash Text", nullptr},
        {1, "PhrasesShow", "Show", nullptr},
        {1, "PhrasesProgress", "Progress", nullptr},
        {1, "PhrasesDesktop", "Desktop...", nullptr},
        {1, "PhrasesSpeech", "Speech...", nullptr},
        {0, "CheckforUpdateMenu", "Check for Update", nullptr, Kind::ApplicationMenu},
        {1, "CheckforUpdateCheckNow", "Check Now", nullptr},
        {0, "HelpMenu", "Glimmora Help", nullptr},
        {1, "HelpShow", "Show", nullptr},
        {1, "HelpAbout", "About...", nullptr, Kind::ApplicationMenu},
    };
    return bar;
}

const QList<MenuEntry>& helpMenuBar() {
    static const QList<MenuEntry> bar{
        {0, "FileMenu", "&File", nullptr},
        {1, "FileQuit", "&Quit", "Cmd+Q", Kind::Quit},
        {1, "FilePrintHelp", "Print Help", "Cmd+P"},
        {0, "EditMenu", "&Edit", nullptr},
        {1, "EditUndo", "&Undo", "Cmd+Z"},
        {1, "EditSeparator1", "-", nullptr},
        {1, "EditCut", "Cu&t", "Cmd+X"},
        {1, "EditCopy", "&Copy", "Cmd+C"},
        {1, "EditPaste", "&Paste", "Cmd+V"},
        {1, "EditClear", "&Delete", nullptr},
        {1, "EditSeparator2", "-", nullptr},
        {1, "EditSelectAll", "Select &All", "Cmd+A"},
    };
    return bar;
}

MenuBarActions::MenuBarActions(const QList<MenuEntry>& entries, QObject* parent) : QObject(parent) {
    for (const MenuEntry& entry : entries) {
        const QString name = QLatin1String(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        if (entry.level == 0) {
            // A menu shared by the bars of several windows: no parent widget.
            auto* menu = new QMenu(caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            menu->menuAction()->setMenuRole(roleOf(entry));
            m_menus.append(menu);
            continue;
        }
        QMenu* menu = m_menus.last();
        // A separator is a line without a caption: a style draws any text it has beside the line.
        const bool separator = caption == QLatin1String("-");
        auto* action = new QAction(separator ? QString() : caption, this);
        action->setObjectName(name);
        action->setMenuRole(roleOf(entry));
        if (separator) {
            action->setSeparator(true);
        } else {
            action->setShortcut(shortcutOf(entry.shortcut));
            connect(action, &QAction::triggered, this, [this, name] { emit commandChosen(name); });
        }
        menu->addAction(action);
    }
}

MenuBarActions::~MenuBarActions() {
    qDeleteAll(m_menus);
}

QMenuBar* MenuBarActions::createBar(QWidget* parent) const {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("menuBar"));
    for (QMenu* menu : m_menus)
        bar->addMenu(menu);
    return bar;
}

QAction* MenuBarActions::action(const QString& name) const {
    for (QMenu* menu : m_menus) {
        if (menu->objectName() == name)
            return menu->menuAction();
        for (QAction* a : menu->actions())
            if (a->objectName() == name)
                return a;
    }
    return nullptr;
}

bool menuBarIsSystemWide() {
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

void showMenuBar(QWidget* window, QMenuBar* bar) {
    bar->setParent(window);
    if (menuBarIsSystemWide())
        return; // the bar of the window in front is the system's menu bar
    bar->setNativeMenuBar(false);
    const int height = bar->sizeHint().height();
    if (QLayout* layout = window->layout()) {
        // A window laid out by a layout gives the bar its own row on top,
        // as wide as the bar needs to show every menu's title.
        layout->setMenuBar(bar);
        const int barWidth = bar->sizeHint().width();
        // A column of rows keeps the width, also when it sizes the window to itself.
        if (auto* column = qobject_cast<QBoxLayout*>(layout);
            column && (column->direction() == QBoxLayout::TopToBottom ||
                       column->direction() == QBoxLayout::BottomToTop))
            column->addStrut(barWidth);
        window->setMinimumWidth(std::max(window->minimumWidth(), barWidth));
        window->resize(std::max(window->width(), barWidth), window->height() + height);
        bar->show();
        return;
    }
    const QSize content = window->size();
    const int width = std::max(content.width(), bar->sizeHint().width());
    // The content keeps its layout below the bar, in the middle of the width
    // the bar needs, unless the window keeps it at the left.
    const int left = keepsContentAtLeft(window) ? 0 : (width - content.width()) / 2;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != bar && !child->isWindow())
            child->move(child->pos() + QPoint(left, height));
    window->setFixedSize(width, content.height() + height);
    bar->setGeometry(0, 0, width, height);
    bar->show();
}

int menuBarHeight(const QWidget* window) {
    const auto* bar = window->findChild<QMenuBar*>(QStringLiteral("menuBar"), Qt::FindDirectChildrenOnly);
    return bar && !bar->isNativeMenuBar() ? bar->height() : 0;
}
