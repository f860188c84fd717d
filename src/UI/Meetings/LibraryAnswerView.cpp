/*
 * Builds a column for one library question: the question bubble, an optional notice, then either
 * the answer or an error line. The answer is split into lines, each with text and citation
 * buttons, and followed by a list of the sources it cites. All content is created once in the
 * constructor from a stored copy of the answer. Clicks on citations, source rows and links leave
 * through the callbacks in Actions, and an unset open callback makes its click do nothing.
 */
#include "UI/Meetings/LibraryAnswerView.h"

#include "App/Base/AppLanguage.h"
#include "Meetings/MeetingDateText.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingQuestionBubble.h"
#include "UI/Meetings/MeetingStampButton.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>
#include <QPainter>
#include <QTimeZone>

namespace {

// Shared by sizeHint() and paintEvent(), which must agree on the room the arrow needs.
constexpr double arrowSize = 8;

// A clickable area that paints nothing itself, because the labels laid out inside it draw the row.
class SourceRowButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override {}
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

LibraryCitationButton::LibraryCitationButton(const QString &label, const QString &title,
                                             QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Otwórz „%1” w tym miejscu").arg(title));
    setAccessibleName(tr("Otwórz „%1”, %2").arg(title, label));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Reserves the gap and the arrow even while the arrow is hidden, so hovering does not move the
// neighbours. A label 30 wide asks for 30 + 3 + 8 = 41. The font has to be the one used in
// paintEvent(), or the text would not fit its measured width.
QSize LibraryCitationButton::sizeHint() const
{
    const QFontMetricsF metrics(MeetingStampButton::stampFont());
    return QSize(qCeil(metrics.horizontalAdvance(text()) + 3 + arrowSize), qCeil(metrics.height()));
}

void LibraryCitationButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LibraryCitationButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LibraryCitationButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_hovered ? GlassColor::highlight : GlassColor::textTertiary;
    const QFontMetricsF metrics(MeetingStampButton::stampFont());
    painter.setFont(MeetingStampButton::stampFont());
    painter.setPen(color);
    const double textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_hovered) {
        // Drawn on hover only, in the space that sizeHint() kept free after the text, and centred
        // vertically.
        GlassSymbols::paint(painter, QStringLiteral("arrow.up.right"),
                            QRectF(textWidth + 3, (height() - arrowSize) / 2, arrowSize, arrowSize),
                            arrowSize, color);
    }
}

// The answer and the actions are stored before any child is built, since line() and sources() read
// the members and not the parameters.
LibraryAnswerView::LibraryAnswerView(const LibraryAnswer &answer, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_answer(answer)
    , m_actions(std::move(actions))
{
    QBoxLayout *layout = MeetingViewKit::column(10, this);
    layout->addWidget(new MeetingQuestionBubble(answer.question));
    // The notice comes in addition to the answer or the error, not in place of either.
    if (answer.notesOnly) {
        layout->addWidget(new ToolStatusLine(tr("Szukam tylko w notatkach AI, indeks się buduje."),
                                             InlineStatus::Tone::neutral));
    }
    if (answer.hasAnswer()) {
        // The splitter receives just the IDs, in the order of the answer's sources; titles are
        // looked up later through title().
        QList<QUuid> meetings;
        for (const LibraryAnswer::Source &source : answer.sources)
            meetings.append(source.meetingID);
        QList<QUuid> notes;
        for (const LibraryAnswer::NoteSource &source : answer.noteSources)
            notes.append(source.noteID);
        auto *lines = new QWidget;
        QBoxLayout *column = MeetingViewKit::column(6, lines);
        for (const LibraryCitation::Line &item :
             LibraryCitation::lines(*answer.answer, meetings, notes))
            column->addWidget(line(item));
        layout->addWidget(lines);
        // Without a cited source the list would be a bare heading, so it is left out.
        if (!answer.citedSources().isEmpty() || !answer.citedNotes().isEmpty())
            layout->addWidget(sources());
    } else {
        // Shows the reported error if there is one, otherwise a message that the AI gave an empty
        // answer.
        auto *failure = new ToolStatusLine(
            answer.error.value_or(tr("AI zwróciło pustą odpowiedź.")), InlineStatus::Tone::error);
        failure->setContentsMargins(0, 4, 0, 4);
        layout->addWidget(failure);
    }
}

// Searches notes or meetings according to the citation's kind and returns the first title whose ID
// matches, or an empty string if none does.
QString LibraryAnswerView::title(const LibraryAnswer &answer, const LibraryCitation &citation)
{
    if (citation.kind == LibraryCitation::Kind::note) {
        for (const LibraryAnswer::NoteSource &source : answer.noteSources) {
            if (source.noteID == citation.targetID)
                return source.title;
        }
        return {};
    }
    for (const LibraryAnswer::Source &source : answer.sources) {
        if (source.meetingID == citation.targetID)
            return source.title;
    }
    return {};
}

// Builds one row: an optional bullet, the text, which takes the spare width, and the citation
// buttons if there are any. The row is created without a parent, so the caller must add it to a
// layout, which then gives it one.
QWidget *LibraryAnswerView::line(const LibraryCitation::Line &line)
{
    auto *row = new QWidget;
    QBoxLayout *layout = MeetingViewKit::row(8, row);
    if (line.isBullet) {
        auto *bullet = new GlassLabel(QStringLiteral("•"), GlassFont::ui(14, QFont::Normal),
                                      GlassColor::highlight);
        bullet->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The fixed width makes the text of all bulleted lines start at the same distance.
        bullet->setFixedWidth(14);
        layout->addWidget(bullet, 0, Qt::AlignTop);
    }
    layout->addWidget(new InlineTextLabel(line.text, GlassFont::ui(14, QFont::Normal),
                                          GlassColor::textPrimary, m_actions.openLink),
                      1);
    if (!line.citations.isEmpty()) {
        auto *chips = new QWidget;
        QBoxLayout *chipRow = MeetingViewKit::row(8, chips);
        for (const LibraryCitation &citation : line.citations) {
            auto *chip = new LibraryCitationButton(citation.label(), title(m_answer, citation));
            // The citation is captured by value because the loop's reference would be gone by the
            // time of a click.
            connect(chip, &QAbstractButton::clicked, this, [this, citation] {
                if (citation.kind == LibraryCitation::Kind::note) {
                    if (m_actions.onOpenNote)
                        m_actions.onOpenNote(citation.targetID);
                } else if (m_actions.onOpen) {
                    // Passes the cited moment along, unlike a row in the source list, which opens
                    // the meeting with no position.
                    m_actions.onOpen(citation.targetID, citation.seconds);
                }
            });
            chipRow->addWidget(chip);
        }
        layout->addWidget(chips, 0, Qt::AlignTop);
    }
    return row;
}

// Lists the cited meetings first and then the cited notes. Like line(), it returns a widget that
// the caller has to place in a layout.
QWidget *LibraryAnswerView::sources()
{
    auto *list = new QWidget;
    QBoxLayout *layout = MeetingViewKit::column(2, list);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *heading =
        new GlassLabel(tr("Źródła"), GlassFont::ui(12, QFont::DemiBold), GlassColor::textSecondary);
    heading->setAccessibleName(tr("Źródła"));
    layout->addWidget(heading);
    layout->addSpacing(2);
    for (const auto &[number, source] : m_answer.citedSources()) {
        const QUuid id = source.meetingID;
        // The letter tells the two kinds apart: number 2 gives "S2" for a meeting and "N2" for a
        // note.
        layout->addWidget(sourceRow(u'S' + QString::number(number), source.title, source.createdAt,
                                    tr("Otwórz spotkanie"), [this, id] {
                                        if (m_actions.onOpen)
                                            m_actions.onOpen(id, std::nullopt);
                                    }));
    }
    for (const auto &[number, source] : m_answer.citedNotes()) {
        const QUuid id = source.noteID;
        layout->addWidget(sourceRow(u'N' + QString::number(number), source.title, source.createdAt,
                                    tr("Otwórz notatkę"), [this, id] {
                                        if (m_actions.onOpenNote)
                                            m_actions.onOpenNote(id);
                                    }));
    }
    return list;
}

QWidget *LibraryAnswerView::sourceRow(const QString &label, const QString &title,
                                      const QDateTime &date, const QString &help,
                                      std::function<void()> action)
{
    auto *button = new SourceRowButton;
    button->setToolTip(help);
    // The button has no text of its own, so its name is put together from the label and the title.
    button->setAccessibleName(label + u' ' + title);
    button->setCursor(Qt::PointingHandCursor);
    QBoxLayout *layout = MeetingViewKit::row(8, button);
    layout->setContentsMargins(0, 3, 0, 3);
    auto *labelText =
        new GlassLabel(label, GlassFont::ui(12, QFont::Medium), GlassColor::textTertiary);
    // A minimum width keeps the titles aligned while labels are no wider than 22; a wider label
    // pushes its title along.
    labelText->setMinimumWidth(22);
    layout->addWidget(labelText);
    auto *titleText =
        new GlassLabel(title, GlassFont::ui(12, QFont::Normal), GlassColor::textPrimary);
    // In a narrow row the title is cut with an ellipsis, while the date keeps its full width
    // through its fixed size policy.
    titleText->setSingleLine(Qt::ElideRight);
    titleText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(titleText, 1);
    // The date is worded relative to the moment the row is built and is not updated afterwards.
    auto *dateText =
        new GlassLabel(MeetingDateText::shortText(date, QDateTime::currentDateTime(),
                                                  AppLocale::current(), localTimeZone()),
                       GlassFont::ui(12, QFont::Normal), GlassColor::textTertiary);
    dateText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(dateText);
    layout->addStretch(0);
    // Using the view as context ends the connection with the view, so the action cannot run on a
    // destroyed one.
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    return button;
}
