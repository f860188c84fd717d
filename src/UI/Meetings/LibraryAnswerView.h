#pragma once

#include "Meetings/AI/LibraryAnswer.h"
#include "UI/Meetings/InlineTextLabel.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

// A source chip of an answer line ("S1 10:20", "N2"): plain until the
// pointer reaches it, then the highlight colour and an arrow.
class LibraryCitationButton : public QAbstractButton
{
    Q_OBJECT
public:
    LibraryCitationButton(const QString &label, const QString &title, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

// One question across all meetings and notes with its answer lines, their
// source chips and the "Źródła" list, or its failure.
class LibraryAnswerView : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(QUuid, std::optional<double>)> onOpen;
        std::function<void(QUuid)> onOpenNote;
        InlineTextLabel::Opener openLink;
    };

    LibraryAnswerView(const LibraryAnswer &answer, Actions actions, QWidget *parent = nullptr);

    // The cited source's title, empty when none matches.
    static QString title(const LibraryAnswer &answer, const LibraryCitation &citation);

private:
    QWidget *line(const LibraryCitation::Line &line);
    QWidget *sources();
    QWidget *sourceRow(const QString &label, const QString &title, const QDateTime &date,
                       const QString &help, std::function<void()> action);

    LibraryAnswer m_answer;
    Actions m_actions;
};
