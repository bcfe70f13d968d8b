#include "decks/htmltext.h"

QString plainTextOfHtml(QStringView html) {
    return html.toString();
}
