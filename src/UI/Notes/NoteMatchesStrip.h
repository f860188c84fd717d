#pragma once

#include "Data/NoteRecord.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class GlassButton;
class QHBoxLayout;
class QScrollArea;

// "Także w notatkach:" and a sideways-scrolling chip per note that also
// matches the meetings search; a chip opens its note. It shows what it is
// given, in that order: no filtering, no loading.
class NoteMatchesStrip : public QWidget
{
    Q_OBJECT

public:
    explicit NoteMatchesStrip(std::function<void(QUuid)> onOpen, QWidget *parent = nullptr);

    void setNotes(const QList<NoteRecord> &notes);
    QList<GlassButton *> chips() const { return m_chips; }

    QScrollArea *scrollArea() const { return m_scroll; }
    // Which ends of the chips' row hide chips, and so fade out.
    bool fadesStart() const { return m_fadesStart; }
    bool fadesEnd() const { return m_fadesEnd; }

    // The widest a chip's title may be before it is cut with an ellipsis.
    static constexpr int maximumTitleWidth = 220;
    // How far in from a hiding end the chips fade out.
    static constexpr int fadeWidth = 28;
    static QString chipSymbol(const NoteRecord &note);

protected:
    // A wheel turned over the chips moves them sideways.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshFade();

    std::function<void(QUuid)> m_onOpen;
    QHBoxLayout *m_row;
    QScrollArea *m_scroll;
    QList<GlassButton *> m_chips;
    bool m_fadesStart = false;
    bool m_fadesEnd = false;
};
