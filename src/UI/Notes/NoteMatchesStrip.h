#pragma once

#include "Data/NoteRecord.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class GlassButton;
class QHBoxLayout;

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

    // The widest a chip's title may be before it is cut with an ellipsis.
    static constexpr int maximumTitleWidth = 220;
    static QString chipSymbol(const NoteRecord &note);

private:
    std::function<void(QUuid)> m_onOpen;
    QHBoxLayout *m_row;
    QList<GlassButton *> m_chips;
};
