/*
 * Shows two word lists of the dictionary store as removable chips, with a field for adding words.
 * WordListPanel holds the shared layout and refresh, and its subclasses say where the words come
 * from and how they are added or removed. Changes go to the store, whose dataChanged signal calls
 * follow(), and that rebuilds the chips when the list differs from the one last drawn. A subclass
 * constructor has to call finishInputRow() once its own widgets exist, as this adds the input row
 * and does the first refresh.
 */
#include "UI/Main/Dictionary/VocabularyPanels.h"

#include "Support/TextCharacters.h"
#include "Text/DictionaryStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Dictionary/PanelParts.h"
#include "UI/Main/FlowLayout.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolChip.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

GlassButtonStyle neutralCapsule()
{
    return GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral);
}

// Only spaces and tabs count as blank for the button; Return always adds.
bool isBlankForButton(const QString &text)
{
    return TextCharacters::trimmed(text, TextCharacters::isHorizontalSpace).isEmpty();
}

} // namespace

// follow() is not called here: words() is pure virtual, and while the base class is being built a
// call cannot reach the subclass.
WordListPanel::WordListPanel(DictionaryStore &dictionary, const Texts &texts, QWidget *parent)
    : GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14}, parent)
    , m_dictionary(dictionary)
    , m_texts(texts)
    , m_badge(new CountBadge)
    , m_chips(new FlowLayout(8))
    , m_chipsFrame(new FlowFrame(m_chips))
    , m_listSlot(new QVBoxLayout)
    , m_field(new GlassTextField(texts.placeholder))
    , m_add(new GlassButton(tr("Dodaj"), QStringLiteral("plus"), neutralCapsule()))
{
    addRow(new GlassSectionHeader(texts.title, texts.symbol, m_badge));
    addRow(new ToolCaption(texts.caption));
    m_chips->setContentsMargins(0, 2, 0, 2);
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    m_listSlot->addWidget(m_chipsFrame);
    addRow(m_listSlot);
    addRow(new GlassRowSeparator(0));
    connect(m_field, &QLineEdit::returnPressed, this, [this] { add(); });
    // Typing runs the same refresh for the button's state; the chips stay as they are while the
    // list is unchanged.
    connect(m_field, &QLineEdit::textChanged, this, [this] { follow(); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { add(); });
    connect(&m_dictionary, &DictionaryStore::dataChanged, this, [this] { follow(); });
}

void WordListPanel::finishInputRow(const QList<QWidget *> &extra)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(m_field, 1);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    for (QWidget *widget : extra)
        row->addWidget(widget, 0, Qt::AlignVCenter);
    addRow(row);
    // Called from a subclass constructor, this virtual call reaches that subclass's follow() and
    // words().
    follow();
}

QList<ToolChip *> WordListPanel::chips() const
{
    QList<ToolChip *> found;
    for (int i = 0; i < m_chips->count(); ++i) {
        if (auto *chip = qobject_cast<ToolChip *>(m_chips->itemAt(i)->widget()))
            found.append(chip);
    }
    return found;
}

void WordListPanel::follow()
{
    m_add->setEnabled(!isBlankForButton(m_field->text()));
    const QStringList list = words();
    m_badge->setCount(list.size());
    // m_built covers the first run: an empty list equals the empty m_shown, and without the flag
    // the empty-state line would not be made.
    if (!m_built || list != m_shown) {
        m_built = true;
        m_shown = list;
        rebuildChips();
    }
}

void WordListPanel::rebuildChips()
{
    PanelParts::clear(m_chips);
    for (const QString &word : std::as_const(m_shown)) {
        auto *chip = new ToolChip(word);
        // The word is captured by value, since m_shown is replaced at the next change.
        connect(chip, &ToolChip::removeRequested, this, [this, word] { remove(word); });
        m_chips->addWidget(chip);
    }
    const bool empty = m_shown.isEmpty();
    m_chipsFrame->setVisible(!empty);
    // m_empty doubles as the flag for what is on screen: the line is made when the list becomes
    // empty and dropped when a word comes in.
    if (empty && !m_empty) {
        m_empty = PanelParts::emptyLine(m_texts.empty);
        m_listSlot->addWidget(m_empty);
    } else if (!empty && m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
}

VocabularyPanel::VocabularyPanel(DictionaryStore &dictionary, QWidget *parent)
    : WordListPanel(
          dictionary,
          {tr("Słownictwo"), QStringLiteral("character.book.closed"),
           tr("Nazwy własne, marki i żargon. Te słowa podpowiadają silnikowi w chmurze i "
              "poprawianiu przez AI. Model lokalny ich nie widzi: dla niego dodaj regułę w "
              "sekcji Zamiany."),
           tr("Brak słów. Dodaj pierwsze poniżej."), tr("Dodaj słowa oddzielone przecinkami")},
          parent)
    , m_refusal(new OptionalStatusLine(0))
{
    finishInputRow({});
    addRow(m_refusal);
}

QStringList VocabularyPanel::words() const
{
    return m_dictionary.data().vocabulary;
}

void VocabularyPanel::add()
{
    // The typed text goes to the store whole. A refusal keeps it in the field for correction;
    // success clears an earlier error.
    const std::optional<QString> refusal = m_dictionary.addVocabulary(field()->text());
    m_refusal->setStatus(refusal
                             ? std::optional<InlineStatus>({*refusal, InlineStatus::Tone::error})
                             : std::nullopt);
    if (!refusal)
        field()->clear();
}

void VocabularyPanel::remove(const QString &word)
{
    m_dictionary.removeVocabulary(word);
}

FillersPanel::FillersPanel(DictionaryStore &dictionary, QWidget *parent)
    : WordListPanel(dictionary,
                    {tr("Wypełniacze"), QStringLiteral("scissors"),
                     tr("Dźwięki usuwane z transkrypcji (\"yyy\", \"hmm\"). Prawdziwe słowa "
                        "zostawiamy w spokoju."),
                     tr("Lista jest pusta, wypełniacze nie są usuwane."), tr("Dodaj wypełniacz")},
                    parent)
    , m_restore(new GlassButton(tr("Przywróć domyślne"), QStringLiteral("arrow.uturn.backward"),
                                neutralCapsule()))
{
    // Puts the default list in place of the current one, so words added by the user go too.
    connect(m_restore, &QAbstractButton::clicked, this,
            [this] { m_dictionary.setFillers(DictionaryData::defaultFillerWords()); });
    finishInputRow({m_restore});
}

// For "yyy, ,hmm" the result is "yyy" and "hmm"; for ", ," it is empty. Letter case is kept at
// this step.
QStringList FillersPanel::pieces(const QString &typed)
{
    QStringList kept;
    const auto isTrimmed = [](QChar c) {
        return TextCharacters::isHorizontalSpace(c) || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r') || c.isSpace();
    };
    for (const QString &piece : typed.split(QRegularExpression(QStringLiteral("[,\\n]")))) {
        const QString trimmed = TextCharacters::trimmed(piece, isTrimmed);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

QStringList FillersPanel::words() const
{
    return m_dictionary.data().fillerWords;
}

void FillersPanel::add()
{
    const QStringList typed = pieces(field()->text());
    // Input with nothing but separators and blanks leaves both the store and the field as they
    // are.
    if (typed.isEmpty())
        return;
    // The store lower-cases them and drops repeats.
    m_dictionary.setFillers(words() + typed);
    field()->clear();
}

void FillersPanel::remove(const QString &word)
{
    QStringList kept = words();
    // removeAll() matches the exact spelling, which the chip has from the stored list.
    kept.removeAll(word);
    m_dictionary.setFillers(kept);
}

void FillersPanel::follow()
{
    WordListPanel::follow();
    // The comparison includes order: the default words in another order still enable the button.
    if (m_restore)
        m_restore->setEnabled(words() != DictionaryData::defaultFillerWords());
}
