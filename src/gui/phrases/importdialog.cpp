/*
 * Lets the user choose which fields of a deck's note types become pairs, and shows what an import
 * would add. The constructor builds the controls from default choices; after that a change in them
 * leads to refresh(), which reads them back into m_choices, computes m_pairs anew and rewrites the
 * summary, the preview and the state of the Import button. importedInto() then merges m_pairs into
 * a copy of a table. m_deck.types, m_choices and m_rows share one index, but m_rows may be
 * shorter.
 */
#include "gui/phrases/importdialog.h"

#include "core/phrasefile.h"
#include "decks/cloze.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Groups digits as the system's locale does: 12345 reads 12,345 in US English.
QString count(qsizetype n) {
    return QLocale::system().toString(n);
}

// File names can hold characters such as < that a label left to detect the format itself might
// take for markup.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The order of building matters. The choices come before the rows that show them, and the summary,
// the preview and the Import button must all exist before the first refresh(), which writes to
// each of them.
ImportDialog::ImportDialog(const QString& fileName, Deck deck, const PhraseTable& table, QWidget* parent)
    : QDialog(parent), m_deck(std::move(deck)), m_table(table) {
    setObjectName(QStringLiteral("importDialog"));
    setWindowTitle(tr("Import Phrases"));
    // Every type gets a choice, also those past kShownTypes that get no row.
    for (const NoteType& type : m_deck.types)
        m_choices.append(defaultChoice(type));

    auto* layout = new QVBoxLayout(this);
    // Giving both texts to one arg() call fills the places in a single pass, so a file name that
    // holds "%1" is left as it is.
    m_file = plainLabel(tr("%1: %2").arg(m_deck.format, fileName));
    m_file->setObjectName(QStringLiteral("fileLabel"));
    m_file->setWordWrap(true);
    layout->addWidget(m_file);

    auto* fields = new QGroupBox(tr("Fields"));
    addTypeRows(fields);
    // Four rows still stand in the dialog itself; from the fifth on they scroll, so that a deck of
    // many types does not make the window too tall.
    if (m_rows.size() > 4) {
        auto* scroll = new QScrollArea;
        scroll->setWidget(fields);
        scroll->setWidgetResizable(true);
        scroll->setMinimumHeight(160);
        layout->addWidget(scroll);
    } else
        layout->addWidget(fields);

    // The first type decides whether the box is offered and how it starts; a toggle then applies
    // to all types.
    const bool choosable = !m_deck.types.isEmpty() && m_deck.types.first().headerChoosable;
    if (choosable) {
        m_header = new QCheckBox(tr("The &first line names the columns"));
        m_header->setObjectName(QStringLiteral("headerBox"));
        // Set before the connection below, since a refresh() now would find no summary or preview
        // to write to.
        m_header->setChecked(m_deck.types.first().firstRowNamesFields);
        layout->addWidget(m_header);
        connect(m_header, &QCheckBox::toggled, this, [this](bool names) {
            for (NoteType& type : m_deck.types)
                type.firstRowNamesFields = names;
            // The names go first, with the combo boxes' signals blocked, so one refresh() follows
            // instead of one for each box.
            showFieldNames();
            refresh();
        });
    }

    m_summary = plainLabel(QString());
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_preview = new QTableWidget(0, 2);
    m_preview->setObjectName(QStringLiteral("previewTable"));
    m_preview->setHorizontalHeaderLabels({tr("Part A"), tr("Part B")});
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setWordWrap(false);
    const int rowHeight = m_preview->verticalHeader()->defaultSectionSize();
    // The height is fixed for a full preview, so the dialog does not change size with the number
    // of pairs. With a header of 24, rows of 30 and a frame of 1, five rows would take 24 + 150 +
    // 2 = 176 pixels.
    m_preview->setFixedHeight(m_preview->horizontalHeader()->sizeHint().height() + kPreviewRows * rowHeight +
                              2 * m_preview->frameWidth());
    layout->addWidget(m_preview);

    auto* how = new QHBoxLayout;
    m_add = new QRadioButton(tr("&Add to the table"));
    m_add->setObjectName(QStringLiteral("addChoice"));
    m_add->setChecked(true);
    m_replace = new QRadioButton(tr("&Replace the table"));
    m_replace->setObjectName(QStringLiteral("replaceChoice"));
    how->addWidget(m_add);
    how->addWidget(m_replace);
    how->addStretch();
    layout->addLayout(how);
    // The two radio buttons exclude each other, so this one changes on a switch either way and one
    // connection is enough.
    connect(m_replace, &QRadioButton::toggled, this, &ImportDialog::refresh);

    // In the dialog before a button is made its default, which the dialog
    // then keeps as it whatever control has the focus.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_import = buttons->addButton(tr("&Import"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setDefault(true);
    // Return imports even while Cancel has the focus; Space still cancels there.
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Return imports, whichever control the dialog would first give the focus to.
    m_import->setFocus();
    refresh();
    // At least 560 pixels wide: a hint of 480 becomes 560, one of 700 stays.
    resize(qMax(sizeHint().width(), 560), sizeHint().height());
    fitLabels();
}

void ImportDialog::fitLabels() {
    // A wrapped label's height depends on its width, which the dialog's
    // layout does not take into account for its least size: without this,
    // a summary of three lines would be drawn over the preview.
    for (QLabel* label : {m_file, m_summary})
        label->setMinimumHeight(
            label->heightForWidth(qMax(label->width(), label->minimumSizeHint().width())));
}

// A new width wraps the texts differently, so the heights they need are worked out again.
void ImportDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitLabels();
}

// Makes one row for each of the first kShownTypes types, below the headings in grid row 0, hence t
// + 1. The combo boxes stay empty until showFieldNames() fills them, and signals are connected
// only after that, so building the rows sets off no refresh().
void ImportDialog::addTypeRows(QWidget* box) {
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(0, 1);
    grid->addWidget(plainLabel(tr("Part A")), 0, 1);
    grid->addWidget(plainLabel(tr("Part B")), 0, 2);
    const qsizetype shown = qMin<qsizetype>(m_deck.types.size(), kShownTypes);
    for (qsizetype t = 0; t < shown; ++t) {
        const NoteType& type = m_deck.types.at(t);
        const FieldChoice& choice = m_choices.at(t);
        TypeRow row;
        row.include = new QCheckBox;
        row.include->setObjectName(QStringLiteral("typeBox%1").arg(t));
        row.include->setChecked(choice.include);
        // A pair needs two fields, or one cloze field that gives both parts. A type with one field
        // and no cloze keeps its default choice, as its box cannot be changed.
        row.include->setEnabled(type.notes.fieldCount() >= 2 || type.clozeField >= 0);
        row.partA = new QComboBox;
        // As wide as the longest field name, whichever names are shown.
        row.partA->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        row.partA->setObjectName(QStringLiteral("partAField%1").arg(t));
        grid->addWidget(row.include, int(t) + 1, 0);
        grid->addWidget(row.partA, int(t) + 1, 1);
        // The text and the answer both come from the one field, so no Part B box is made; the
        // other methods test row.partB before they use it.
        if (type.clozeField >= 0) {
            QLabel* answer = plainLabel(tr("what its deletions hide"));
            answer->setEnabled(false);
            grid->addWidget(answer, int(t) + 1, 2);
        } else {
            row.partB = new QComboBox;
            row.partB->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            row.partB->setObjectName(QStringLiteral("partBField%1").arg(t));
            grid->addWidget(row.partB, int(t) + 1, 2);
        }
        m_rows.append(row);
    }
    showFieldNames();
    for (const TypeRow& row : std::as_const(m_rows)) {
        connect(row.include, &QCheckBox::toggled, this, &ImportDialog::refresh);
        connect(row.partA, &QComboBox::currentIndexChanged, this, &ImportDialog::refresh);
        if (row.partB)
            connect(row.partB, &QComboBox::currentIndexChanged, this, &ImportDialog::refresh);
    }
}

// Runs once while the rows are built and again when the header box changes, as that can change
// both the names and the number of notes.
void ImportDialog::showFieldNames() {
    for (qsizetype t = 0; t < m_rows.size(); ++t) {
        const NoteType& type = m_deck.types.at(t);
        const TypeRow& row = m_rows.at(t);
        const qsizetype notes = type.noteCount();
        row.include->setText(notes == 1 ? tr("%1 (1 note)").arg(type.name)
                                        : tr("%1 (%2 notes)").arg(type.name, count(notes)));
        const QStringList names = type.shownFieldNames();
        for (QComboBox* box : {row.partA, row.partB}) {
            if (!box)
                continue;
            // A filled box keeps its index; an empty one, on the first run, takes the default
            // choice. The index is kept and not the name because the header box renames the
            // columns: index 1 stays the second column under its new name.
            const int chosen = box->count() > 0 ? box->currentIndex()
                               : box == row.partA ? m_choices.at(t).partA
                                                  : m_choices.at(t).partB;
            // clear() and addItems() move the current index. Unblocked, they would call refresh()
            // halfway, and readChoices() would store an index the user never chose.
            const QSignalBlocker quiet(box);
            box->clear();
            box->addItems(names);
            box->setCurrentIndex(chosen);
        }
    }
}

// Copies the controls into m_choices. Types without a row keep their default choice, as the loop
// ends with m_rows. A type left out has its combo boxes disabled, but their indexes are still
// read, so including it again brings back the same fields.
void ImportDialog::readChoices() {
    for (qsizetype t = 0; t < m_rows.size(); ++t) {
        const TypeRow& row = m_rows.at(t);
        FieldChoice& choice = m_choices[t];
        choice.include = row.include->isChecked();
        choice.partA = row.partA->currentIndex();
        // Without a Part B box, the cloze field stands for both parts.
        choice.partB = row.partB ? row.partB->currentIndex() : choice.partA;
        row.partA->setEnabled(choice.include);
        if (row.partB)
            row.partB->setEnabled(choice.include);
    }
}

// The one place where m_pairs and all that depends on it are renewed; the signals' arguments are
// dropped, since the controls themselves are read.
void ImportDialog::refresh() {
    readChoices();
    m_pairs = pairsOf(m_deck, m_choices);
    // What the import adds: each pair once, and in "Add", only those the
    // table does not hold yet. The preview shows those and counts them.
    const QList<qsizetype> added = newPairRows(replacesTable() ? PhraseTable() : m_table, m_pairs.pairs);
    const qsizetype newPairs = added.size();
    // With 10 pairs in the file of which 7 are new, 3 are left out. In "Replace" the comparison is
    // with an empty table, so only repeats within the file count here.
    const qsizetype leftOut = m_pairs.pairs.size() - newPairs;

    QString text;
    // A file that gives no pairs is told apart first; otherwise it would be reported as one whose
    // pairs the table already holds.
    if (m_pairs.pairs.isEmpty())
        text = tr("These choices give no pairs.");
    else if (replacesTable())
        text = newPairs == 1 ? tr("1 pair: it will replace the table.")
                             : tr("%1 pairs: they will replace the table.").arg(count(newPairs));
    else if (newPairs == 0)
        text = tr("No new pairs: the table holds them all already.");
    else
        text = newPairs == 1 ? tr("1 new pair to add to the table.")
                             : tr("%1 new pairs to add to the table.").arg(count(newPairs));
    if (leftOut == 1)
        text += u' ' + (replacesTable() ? tr("1 more that the file holds twice is left out.")
                                        : tr("1 more that the table holds already, or that the file holds "
                                             "twice, is left out."));
    else if (leftOut > 1)
        text += u' ' + (replacesTable() ? tr("%1 more that the file holds twice are left out.")
                                        : tr("%1 more that the table holds already, or that the file holds "
                                             "twice, are left out."))
                           .arg(count(leftOut));
    // This note and those below are added independently, so one summary can carry several of them.
    if (m_pairs.emptyNotes > 0)
        text += u' ' + (m_pairs.emptyNotes == 1
                            ? tr("1 note is left out: a part of it is empty (pictures and sounds are not "
                                 "imported).")
                            : tr("%1 notes are left out: a part of theirs is empty (pictures and sounds are "
                                 "not imported).")
                                  .arg(count(m_pairs.emptyNotes)));
    if (m_pairs.cutParts > 0)
        text += u' ' + tr("%1 parts longer than %2 characters are cut.")
                           .arg(count(m_pairs.cutParts), count(PhraseFile::kMaxPartLength));
    if (m_pairs.cappedNotes == 1)
        text += u' ' + tr("1 cloze note has more deletions than can become pairs: only its first %1 (fewer "
                          "in a very long note) are imported.")
                           .arg(count(kMaxClozePairs));
    else if (m_pairs.cappedNotes > 1)
        text += u' ' + tr("%1 cloze notes have more deletions than can become pairs: only the first %2 of "
                          "each (fewer in a very long note) are imported.")
                           .arg(count(m_pairs.cappedNotes), count(kMaxClozePairs));
    // Types without a row still take part: pairsOf() gets their default choices along with the
    // rest.
    if (m_deck.types.size() > m_rows.size())
        text += u' ' + tr("Only the first %1 of the %2 kinds of note are listed above; the others give "
                          "pairs of their first two fields.")
                           .arg(count(m_rows.size()), count(m_deck.types.size()));
    m_summary->setText(text);
    // The new text may wrap to more lines than the old one, without any resize to set the height
    // right.
    fitLabels();
    // Off both when the choices give no pairs and when the table holds them all.
    m_import->setEnabled(newPairs > 0);

    const qsizetype shown = qMin<qsizetype>(kPreviewRows, added.size());
    // Also drops rows that an earlier refresh filled and this one no longer needs.
    m_preview->setRowCount(int(shown));
    for (int r = 0; r < shown; ++r) {
        // The entries of added are row numbers in m_pairs.pairs, not preview rows: with 0, 3 and 4
        // in it, preview row 1 shows pair 3.
        const qsizetype row = added.at(r);
        m_preview->setItem(r, 0, new QTableWidgetItem(m_pairs.pairs.partA(row).toString()));
        m_preview->setItem(r, 1, new QTableWidgetItem(m_pairs.pairs.partB(row).toString()));
    }
}

// Before the radio buttons are made, the answer is "Add".
bool ImportDialog::replacesTable() const {
    return m_replace && m_replace->isChecked();
}

// Uses the pairs of the last refresh() and the choice between adding and replacing as it stands
// now. All the pairs are handed to mergePairs(), not just the rows the preview shows, and the
// caller's table is left unchanged.
PhraseTable ImportDialog::importedInto(const PhraseTable& table) const {
    PhraseTable result = table;
    mergePairs(result, m_pairs.pairs, replacesTable());
    return result;
}
