#pragma once

#include "Data/NoteRecord.h"
#include "UI/Glass/GlassMotionHelpers.h"
#include "UI/Glass/GlassPanel.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <optional>

class GlassBadge;

// The rows of the notes list: one note each, in the order given.
class NoteListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { recordRole = Qt::UserRole + 1, selectedRole };

    using QAbstractListModel::QAbstractListModel;

    void setNotes(QList<NoteRecord> notes);
    const QList<NoteRecord> &notes() const { return m_notes; }
    void setSelection(std::optional<QUuid> selection);
    const std::optional<QUuid> &selection() const { return m_selection; }
    int rowOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<NoteRecord> m_notes;
    std::optional<QUuid> m_selection;
};

// Paints a 64-point two-line row: title and recording length, then the
// date and the voice or failed marker.
class NoteListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;
    static constexpr int separatorHeight = 1;

    explicit NoteListDelegate(QObject *parent = nullptr);
    ~NoteListDelegate() override;

    // The length shown: only for a recording longer than 0 s.
    static std::optional<QString> lengthText(const NoteRecord &note);
    enum class Marker { none, voice, failed };
    static Marker marker(const NoteRecord &note);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::unique_ptr<GlassBadge> m_failedBadge;
    QPixmap m_failedPicture;
};

// The list column of the notes page: writes the selection on a click or an
// arrow key, and nothing else.
class NoteListView : public GlassPanel
{
    Q_OBJECT

public:
    explicit NoteListView(QWidget *parent = nullptr);

    void setNotes(QList<NoteRecord> notes);
    void setSelection(std::optional<QUuid> selection);
    const std::optional<QUuid> &selection() const { return m_model->selection(); }
    QListView *list() const { return m_list; }
    NoteListModel *model() const { return m_model; }

    // Inside its rim the list starts and ends this far in.
    static constexpr int inset = 6;
    // The tallest list up to `height` whose rows all show whole (one row at
    // the least): a row cut at the bottom edge reads as the list's end.
    static int wholeRowsHeight(int height);

    // The index an arrow step lands on: the first row without a listed
    // selection, else one step on, clamped; nothing for an empty list.
    static std::optional<int> stepTarget(const QList<NoteRecord> &notes,
                                         const std::optional<QUuid> &selection, int step);
    // The scroll value that shows a row at `top`...`bottom` of a viewport
    // `viewportHeight` high, scrolled to `value`, by the smallest move.
    static int scrollShowing(int value, int top, int bottom, int viewportHeight);

Q_SIGNALS:
    void selectionRequested(QUuid id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void move(int step);
    // Springs the list to show `row` (0.3 s, 0.82); at once under reduced motion.
    void scrollToShow(int row);

    NoteListModel *m_model;
    QListView *m_list;
    GlassSpring *m_scroll;
};
