/*
 * Finds functions by name in parts of the program, through a linked resolver or a module loaded on
 * first request. Both kinds share one map keyed by part name, where a linked resolver takes
 * precedence. A failed load stores nothing, so the next request tries the folders again.
 */
#include "platform/parts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <map>
#include <memory>

namespace platform {

namespace {

struct Part {
    PartResolver linked = nullptr;
    std::unique_ptr<QLibrary> module;
};

std::map<QString, Part>& parts() {
    static std::map<QString, Part> all;
    return all;
}

// Where a part's module may be, in the order looked at: beside the program
// (as it is built, and as it is installed on macOS and Windows), then where
// the modules are installed relative to the program.
QStringList moduleFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList folders{program.path()};
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral(GLIMMORA_PARTS_FOLDER)));
    // A parts folder of "." cleans to the program's own folder, which is then not tried twice.
    if (!folders.contains(installed))
        folders.append(installed);
    return folders;
}

QLibrary* loadModule(const QString& part, QString* why) {
    const QString name = QStringLiteral("glimmora_") + part;
    QStringList reasons;
    for (const QString& folder : moduleFolders()) {
        auto module = std::make_unique<QLibrary>(QDir(folder).filePath(name));
        // The map owns the loaded module, so the returned pointer holds until linkPart() erases
        // the entry.
        if (module->load())
            return (parts()[part].module = std::move(module)).get();
        reasons.append(module->errorString());
    }
    if (why)
        *why = reasons.join(QLatin1Char('\n'));
    return nullptr;
}

} // namespace

QFunctionPointer partFunction(const QString& part, const char* name, QString* why) {
    const auto found = parts().find(part);
    QFunctionPointer function = nullptr;
    QString where;
    if (found != parts().end() && found->second.linked) {
        function = found->second.linked(name);
        where = QStringLiteral("the program");
    } else {
        QLibrary* module =
            found != parts().end() && found->second.module ? found->second.module.get() : loadModule(part, why);
        if (!module)
            return nullptr;
        function = module->resolve(name);
        where = module->fileName();
    }
    // A failed load has already returned, so its reasons, one line per folder, are not overwritten
    // here.
    if (!function && why)
        *why = QStringLiteral("%1 has no function %2").arg(where, QLatin1String(name));
    return function;
}

// Erasing destroys the QLibrary object too, but that does not unload its module.
void linkPart(const QString& part, PartResolver resolve) {
    if (resolve)
        parts()[part].linked = resolve;
    else
        parts().erase(part);
}

} // namespace platform
