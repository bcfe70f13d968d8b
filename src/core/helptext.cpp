/*
 * Builds the help text from a constant table of English paragraphs. The table holds source strings
 * only: QT_TRANSLATE_NOOP marks them for the translation tools and leaves them unchanged.
 * helpText() looks each one up in turn and joins the results, so the table's order is the order
 * the reader sees.
 */
#include "core/helptext.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The paragraphs, word for word; the two spaces after full stops and colons
// are part of the text.
const char* const kParagraphs[] = {
    QT_TRANSLATE_NOOP("HelpText",
                      "Glimmora was developed to help you practice your knowledge of any subject using text "
                      "flash cards."),
    QT_TRANSLATE_NOOP(
        "HelpText", "Note:  This version supports Latin, Japanese, Spanish, French, German, Greek, Korean, "
                    "Cirillic, Hebrew, Russian, Afrikaans, Polish, etc. characters.  Fonts for these "
                    "characters are installed in the operating system unless you did not include them in the "
                    "install or you removed them later."),
    QT_TRANSLATE_NOOP(
        "HelpText", "There are two parts: Part A and Part B.  Both parts are displayed in the middle of the "
                    "screen.  Part B is flashed two seconds after Part A is flashed.  Part A and Part B text "
                    "may each have as many as 50 characters.  If the entire phrase does not fit on the "
                    "window (depending on screen resolution, screen size, font size, etc.) only the words "
                    "that do fit will be displayed."),
    QT_TRANSLATE_NOOP(
        "HelpText", "Text phrases preparation:  To see or edit the text to be flashed, select Flash Text > "
                    "Show from the menu bar.  The default Part A is a list of countries; Part B is a list of "
                    "the capitals.  You can use the default text list, edit the list or make your own.  When "
                    "satisfied with your text list, click on the red close button to close the window.  Part "
                    "A and Part B text may be entered into the Flash Text Maintenance Window table or "
                    "prepared with a text application; TextEdit will do fine.  Each line should have Part A "
                    "text followed by a tab followed by Part B text.  The file can have as many rows as "
                    "desired.  Save the file as simple text in Unicode UTF-8 format."),
    QT_TRANSLATE_NOOP(
        "HelpText",
        "When you launch Glimmora, you see the Control Panel.  Click on the \"Setup\" button to "
        "open the Glimmora Setup Window.  In this window you set the time on-screen (1 - 10 "
        "seconds), the period between Part A displays (5 - 30 seconds),  the text color, bold "
        "on/off, font size, and whether the Flash text selection should use \"Random\" or \"Step "
        "Through\" mode.  When you are satisfied with the settings, click on the \"Done\" button to "
        "take you back to the Control Panel."),
    QT_TRANSLATE_NOOP("HelpText",
                      "Now you are ready to run.  You can pause/continue the flashes at any time."),
    QT_TRANSLATE_NOOP("HelpText",
                      "Keyboard shortcut:  You can use the cursor-down key to substitute for clicking on the "
                      "\"Pause/Continue\" button."),
    QT_TRANSLATE_NOOP("HelpText", "All settings are saved between sessions."),
    QT_TRANSLATE_NOOP("HelpText", "The Glimmora icon was drawn by Edda Rainsford."),
};

} // namespace

// Nothing is cached: each call translates again, so the text follows whatever translators are
// installed at that moment. A paragraph without a translation comes out in English.
QString helpText() {
    QStringList paragraphs;
    // The lookup key is the context together with the whole English paragraph. The context here
    // must therefore stay the same as in the table's macros, and rewording a paragraph, even by
    // one space, detaches it from its existing translation until that is updated too.
    for (const char* paragraph : kParagraphs)
        paragraphs.append(QCoreApplication::translate("HelpText", paragraph));
    // join() puts the separator only between entries: nine paragraphs get eight separators, and
    // none follows the last. The first "\n" ends a paragraph's line and the second makes the empty
    // one, so a table entry needs no line break of its own.
    return paragraphs.join(QStringLiteral("\n\n"));
}
