#pragma once

#include <QFunctionPointer>
#include <QString>

namespace platform {

// Parts of the program that are loaded when first used, so that start-up does
// not load the libraries they bring: a part is a module named
// "glimmora_<part>" in the program's folder or in the folder the modules are
// installed in, and is never unloaded.

// The function `name` of `part`; null when the part cannot be loaded or lacks
// the function, and then *why says what went wrong.
QFunctionPointer partFunction(const QString& part, const char* name, QString* why = nullptr);

// A part linked into the program itself: its functions come from `resolve`
// (null when it has no such function), and no module is looked for. A null
// `resolve` forgets the part, so that it is looked for as a module again.
using PartResolver = QFunctionPointer (*)(const char* name);
void linkPart(const QString& part, PartResolver resolve);

} // namespace platform
