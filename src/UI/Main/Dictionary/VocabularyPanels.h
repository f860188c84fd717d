#pragma once

#include "UI/Glass/GlassPanel.h"

class CountBadge;
class DictionaryStore;
class FlowLayout;
class GlassButton;
class GlassTextField;
class OptionalStatusLine;
class QVBoxLayout;
class ToolChip;

// The two word lists of the dictionary as removable chips with a count, an
// explanation and a field to add more. They keep no copy of either list:
// every change goes through the store and they redraw from it.
class WordListPanel : public GlassPanel
{
    Q_OBJECT

public:
    GlassTextField *field() const { return m_field; }
    GlassButton *addButton() const { return m_add; }
    CountBadge *badge() const { return m_badge; }
    QList<ToolChip *> chips() const;
    // The empty-state line, while the list is empty.
    QWidget *emptyState() const { return m_empty; }

protected:
    struct Texts
    {
        QString title;
        QString symbol;
        QString caption;
        QString empty;
        QString placeholder;
    };
    WordListPanel(DictionaryStore &dictionary, const Texts &texts, QWidget *parent);

    // Builds the input row (field and "Dodaj" first, then `extra`).
    void finishInputRow(const QList<QWidget *> &extra);
    virtual QStringList words() const = 0;
    virtual void add() = 0;
    virtual void remove(const QString &word) = 0;
    virtual void follow();

    DictionaryStore &m_dictionary;

private:
    void rebuildChips();

    Texts m_texts;
    CountBadge *m_badge;
    FlowLayout *m_chips;
    QWidget *m_chipsFrame;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_listSlot;
    GlassTextField *m_field;
    GlassButton *m_add;
    QStringList m_shown;
    bool m_built = false;
};

// Proper names, brands and jargon for the cloud engine and the AI clean-up.
class VocabularyPanel : public WordListPanel
{
    Q_OBJECT

public:
    explicit VocabularyPanel(DictionaryStore &dictionary, QWidget *parent = nullptr);
    OptionalStatusLine *refusalLine() const { return m_refusal; }

protected:
    QStringList words() const override;
    void add() override;
    void remove(const QString &word) override;

private:
    OptionalStatusLine *m_refusal;
};

// The sounds the clean-up takes out of transcripts.
class FillersPanel : public WordListPanel
{
    Q_OBJECT

public:
    explicit FillersPanel(DictionaryStore &dictionary, QWidget *parent = nullptr);
    GlassButton *restoreButton() const { return m_restore; }

    // The typed pieces: cut at commas and line feeds, trimmed, empty ones dropped.
    static QStringList pieces(const QString &typed);

protected:
    QStringList words() const override;
    void add() override;
    void remove(const QString &word) override;
    void follow() override;

private:
    GlassButton *m_restore;
};
