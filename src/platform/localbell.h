#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// A bell at a path in the file system that only this user can ring: one
// program listens there, another start of it rings once and goes.

// Listens at `path`, replacing a socket left there; `rung` is called once for
// each ring. The listener belongs to `parent` and stops when deleted. Null
// when nothing could listen there.
QObject* listenLocally(const QString& path, QObject* parent, std::function<void()> rung);

// Rings the listener at `path`; false when none answered within two seconds.
bool ringLocally(const QString& path);

} // namespace platform
