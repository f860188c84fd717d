#pragma once

#include "Text/ReplacementRule.h"
#include "UI/Glass/GlassPanel.h"

#include <QHash>
#include <QUuid>

class CountBadge;
class DictionaryStore;
class GlassButton;
class GlassTextField;
class OptionalStatusLine;
class QVBoxLayout;
class ReplacementRow;

// The columns every line of the rules panel shares, so that heard forms
// and written forms line up from the header down to the add form: two
// equal flexible columns around a 24-point arrow slot, then 96 points of
// actions.
class ReplacementColumns : public QWidget
{
    Q_OBJECT

public:
    static constexpr int arrowWidth = 24;
    static constexpr int actionsWidth = 96;
    static constexpr int spacing = 12;

    ReplacementColumns(QWidget *heard, QWidget *target, QWidget *actions, bool showsArrow,
                       QWidget *parent = nullptr);
};

// The replacement rules of the dictionary: a column header, a row per rule
// (edited in place) and a one-line form that adds a rule. Every check is
// the store's; the panel shows its message.
class ReplacementsPanel : public GlassPanel
{
    Q_OBJECT

public:
    explicit ReplacementsPanel(DictionaryStore &dictionary, QWidget *parent = nullptr);

    // Cut at every comma and trimmed; empty pieces stay.
    static QStringList splitTriggers(const QString &text);

    void add();

    CountBadge *badge() const { return m_badge; }
    GlassTextField *triggersField() const { return m_triggers; }
    GlassTextField *replacementField() const { return m_replacement; }
    GlassButton *addButton() const { return m_add; }
    OptionalStatusLine *addErrorLine() const { return m_addError; }
    // In list order; rows on their way out are not among them.
    QList<ReplacementRow *> rows() const { return m_order; }
    // As laid out now: the rows and those on their way out, in place.
    QList<ReplacementRow *> shownRows() const { return m_shown; }
    QWidget *emptyState() const { return m_empty; }

private:
    void follow();
    // The rows of `order` with every leaving row of `m_shown` kept after
    // the row it followed.
    QList<ReplacementRow *> withLeaving(const QList<ReplacementRow *> &order,
                                        const QList<ReplacementRow *> &leaving) const;
    void layOut(const QList<ReplacementRow *> &shown);
    void dropLeaving(ReplacementRow *row);

    DictionaryStore &m_dictionary;
    CountBadge *m_badge;
    QVBoxLayout *m_listSlot;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QHash<QUuid, ReplacementRow *> m_rows;
    QList<ReplacementRow *> m_order;
    QList<ReplacementRow *> m_shown;
    QList<QWidget *> m_separators;
    GlassTextField *m_triggers;
    GlassTextField *m_replacement;
    GlassButton *m_add;
    OptionalStatusLine *m_addError;
};
