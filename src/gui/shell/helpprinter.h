#pragma once

#include <QString>

class QDateTime;
class QPrinter;
class QTextDocument;

// The time stamp at the foot of every printed page: the short time, ", ",
// the short date, as the system's locale writes them.
QString printStamp(const QDateTime& when);

// Prints text on printer, already set up (by the print dialog), in blocks of
// whole lines, a block a page, each page with its number and stamp at the foot.
void printHelpPages(QPrinter& printer, const QTextDocument& text, const QString& stamp);
