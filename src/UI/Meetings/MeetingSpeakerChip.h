#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

// "Kto to mówi?": the name form a speaker chip opens. Return or "Zapisz"
// saves the trimmed field, Escape or "Anuluj" cancels; closing it any other
// way drops what was typed.
class MeetingSpeakerNameForm : public QWidget
{
    Q_OBJECT
public:
    MeetingSpeakerNameForm(const QString &name, std::function<void(const QString &)> onSave,
                           QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    void save();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(const QString &)> m_onSave;
    QLineEdit *m_field;
};

// A speaker's coloured capsule; with `rename` a button that opens the name
// form above it.
class MeetingSpeakerChip : public QAbstractButton
{
    Q_OBJECT
public:
    MeetingSpeakerChip(const QString &label, std::optional<int> slot, const QString &name,
                       std::function<void(const QString &)> rename, QWidget *parent = nullptr);

    static QColor color(std::optional<int> slot);
    bool isEditable() const { return bool(m_rename); }
    // The open form, if any.
    MeetingSpeakerNameForm *form() const { return m_form; }
    void openForm();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<int> m_slot;
    QString m_name;
    std::function<void(const QString &)> m_rename;
    QPointer<MeetingSpeakerNameForm> m_form;
    bool m_hovered = false;
};
