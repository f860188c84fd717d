#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class GlassLabel;
class GlassSymbolView;
class QLineEdit;

// What the title editor holds while it is open.
struct MeetingTitleEdit
{
    bool isOpen = false;
    QString draft;
    bool operator==(const MeetingTitleEdit &) const = default;
};

// The meeting's title as the detail's heading, edited in place: a click opens
// a one-line field; Return, a click elsewhere or the field going away hand the
// draft to `onSave` (once per opening, as typed); Escape drops it. The owner
// calls commit() before it goes, so an open edit is saved for the meeting it
// was showing.
class MeetingTitleEditor : public QWidget
{
    Q_OBJECT
public:
    MeetingTitleEditor(const QString &title, int lineLimit, MeetingTitleEdit edit,
                       std::function<void(const QString &)> onSave, QWidget *parent = nullptr);
    ~MeetingTitleEditor() override;

    static QFont font();

    QString title() const { return m_title; }
    // A title changed from outside; an open draft is left alone.
    void setTitle(const QString &title);
    void setLineLimit(int lineLimit);
    const MeetingTitleEdit &edit() const { return m_edit; }

    void open();
    void commit();
    void cancel();

    QAbstractButton *heading() const;
    QLineEdit *field() const { return m_field; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Heading;

    void showMode();

    QString m_title;
    int m_lineLimit;
    MeetingTitleEdit m_edit;
    std::function<void(const QString &)> m_onSave;
    Heading *m_heading;
    QLineEdit *m_field;
};
