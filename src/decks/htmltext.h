#pragma once

#include <QString>
#include <QStringView>

// The text a flashcard field's HTML shows, on one line: tags are dropped
// (line breaks and block ends become spaces), character references are
// decoded, "[sound:...]" references and images are dropped, the contents
// of <script> and <style> are left out, and runs of white space become one
// space, with none at either end.
QString plainTextOfHtml(QStringView html);
