/*
 * Lays out, paints and operates one history entry: a painted summary line and, when expanded, a
 * details column of real widgets. HistoryRow::setState() is the entry point; it passes the state
 * to the summary and opens, refills or closes the details. The summary turns its state into text
 * blocks, lays them out per width and caches the result, which painting, hit testing, tooltips and
 * accessibility all read, so they agree on where things are. Clicks, buttons and accessible
 * actions change nothing here: they call the context's callbacks, and the outcome arrives as a new
 * state.
 */
#include "UI/Main/History/HistoryRow.h"

#include "Data/CSV.h"
#include "Meetings/MeetingTime.h"
#include "Support/StoredMessage.h"
#include "UI/Glass/GlassAccessibility.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMotionHelpers.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/FlowLayout.h"
#include "UI/Main/History/HistoryReprocessMenu.h"
#include "UI/Main/History/HistoryVersionCards.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Main/Tools/ToolSpinner.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QAccessibleWidget>
#include <QCache>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Gives the free functions of this file the translation context of HistoryRow, which they lack by
// not being members. Inside the classes the name resolves to the member tr() instead.
QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryRow", text);
}

constexpr int margin = 12;
constexpr double circleFrame = 20;
constexpr double timeX = 32;
constexpr double timeWidth = 58;
constexpr double textX = 102;
constexpr double buttonSide = 28;
constexpr double accessoryGap = 6;
constexpr double blockGap = 6;
constexpr double symbolGap = 6;
// Longer texts are cut before wrapping: two lines never need more.
constexpr int previewCharacters = 600;

QFont inter(double size)
{
    return GlassFont::face(QStringLiteral("Inter-Regular"), size);
}

// Breaks the text into lines no wider than `width` and elides the last one kept when something is
// left over. A maxLines of 0 means no limit on the lines and no ellipsis, though the text is still
// cut to previewCharacters.
QStringList wrap(const QString &text, const QFont &font, double width, int maxLines)
{
    QString cut = text.left(previewCharacters);
    // QTextLayout breaks at a line separator but not at a plain newline, so the user's own line
    // breaks have to be converted first. The separators are removed again from the finished lines.
    cut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(cut, font);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line width of zero or less would give the layout nothing to fill, so it gets at least
        // one unit.
        line.setLineWidth(std::max(1.0, width));
        lines.append(cut.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    const bool longer = cut.size() < text.size();
    if (maxLines > 0 && (lines.size() > maxLines || longer)) {
        const qsizetype keep = std::min<qsizetype>(maxLines, lines.size());
        // All that remains from the last kept line on is joined, so that elidedText() has overflow
        // to cut. With five lines and maxLines 2, lines two to five become one string, which is
        // elided to the width and takes the second place.
        QString last = lines.mid(keep - 1).join(QString());
        last.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines = lines.mid(0, keep);
        // If the 600 characters themselves fit, elidedText() would find nothing to cut; the
        // ellipsis added by hand still shows that the text goes on.
        lines.last() = QFontMetricsF(font).elidedText(
            last + (longer ? QStringLiteral("…") : QString()), Qt::ElideRight, width);
    }
    for (QString &line : lines)
        line.remove(QChar::LineSeparator);
    return lines;
}

QFont timeFont()
{
    // Digits of equal width keep the times of rows under one another aligned.
    return GlassFont::tabularDigits(GlassFont::ui(13, QFont::DemiBold));
}

QFont durationFont()
{
    return GlassFont::tabularDigits(inter(12));
}

// Prepares a line for repeated painting. The caller has to set the same font on the painter, or
// QStaticText lays the text out again.
QStaticText shaped(const QString &text, const QFont &font)
{
    QStaticText line(text);
    // Dictated text is the user's: with automatic detection, something that looks like markup
    // would be rendered as rich text instead of shown as written.
    line.setTextFormat(Qt::PlainText);
    line.prepare(QTransform(), font);
    return line;
}

// Where a one-line text starts to sit centred upright in `box`, from its left.
QPointF lineTop(const QRectF &box, const QStaticText &line)
{
    return {box.left(), box.top() + (box.height() - line.size().height()) / 2};
}

// A round icon button's face: its fill, rim and symbol, drawn once per look.
QPixmap buttonFace(const QString &symbol, double fill, double ink, double rotation, double dpr)
{
    // Shared by all rows, since the faces depend on nothing but the five values in the key. The
    // pixel ratio is one of them, so a window moved to a denser screen gets a sharp face rather
    // than a scaled one.
    static QCache<QString, QPixmap> faces(32);
    const QString key =
        QStringLiteral("%1/%2/%3/%4/%5").arg(symbol).arg(fill).arg(ink).arg(rotation).arg(dpr);
    // The cache owns its pixmaps and may drop one on a later insert, hence a copy is returned and
    // not the pointer.
    if (const QPixmap *known = faces.object(key))
        return *known;
    const QRectF box(0, 0, buttonSide, buttonSide);
    QPixmap face((box.size() * dpr).toSize());
    face.setDevicePixelRatio(dpr);
    face.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the cache; copying it
        // while it is being painted on would force a detach.
        QPainter painter(&face);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(fill));
        painter.drawEllipse(box);
        GlassSurface::paintRim(painter, box, GlassShape::circle(), GlassColor::rim(0.3, 0.05));
        // With the origin in the centre the symbol turns about its own middle: the right chevron
        // at 90 degrees points down and stays in place.
        painter.translate(box.center());
        painter.rotate(rotation);
        GlassSymbols::paint(painter, symbol, QRectF(-6, -6, 12, 12), 12, whiteAt(ink));
    }
    faces.insert(key, new QPixmap(face));
    return face;
}

// A small row of buttons that puts the last one under the others when the
// line is too narrow, instead of shrinking them.
class ActionsRow : public QWidget
{
public:
    ActionsRow(QList<QWidget *> group, QWidget *trailing, QWidget *parent)
        : QWidget(parent)
        , m_group(std::move(group))
        , m_trailing(trailing)
    {
        for (QWidget *widget : m_group)
            widget->setParent(this);
        trailing->setParent(this);
        // Preferred, not Fixed: a box layout asks a fixed item for its hint only.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag the layout would not call heightForWidth(), and the second line of
        // buttons would get no room.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const FlowLayout::Arrangement group = arrangeGroup(width);
        const int trailing = m_trailing->sizeHint().height();
        // With a group 200 wide and a trailing button 80 wide, both 28 high, one line needs 200 +
        // 8 + 80 = 288. At 288 the height is 28; at 287 the button moves below and it is 28 + 8 +
        // 28 = 64.
        if (oneLine(width))
            return std::max(group.size.height(), trailing);
        return group.size.height() + (m_group.isEmpty() ? 0 : spacing) + trailing;
    }
    QSize sizeHint() const override
    {
        const int group = arrangeGroup(-1).size.width();
        const int width =
            group + (m_group.isEmpty() ? 0 : spacing) + m_trailing->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    // The widest single button: the group wraps onto more lines.
    QSize minimumSizeHint() const override
    {
        int width = m_trailing->sizeHint().width();
        for (const QSize &size : groupSizes())
            width = std::max(width, size.width());
        return {width, 0};
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const FlowLayout::Arrangement group = arrangeGroup(width());
        const bool line = oneLine(width());
        // On one line this is the height shared with the trailing button; otherwise it is the
        // group's own height, below which that button goes.
        const int rowHeight = line ? heightForWidth(width()) : group.size.height();
        const QList<QSize> sizes = groupSizes();
        for (qsizetype i = 0; i < m_group.size(); ++i) {
            const QPoint origin = group.origins[i];
            // Centres lower buttons against the tallest one. It applies to the one-line case,
            // where every button of the group starts from the same top; on wrapped lines the
            // arrangement's origins are taken as they are.
            const int lift = line ? (rowHeight - sizes[i].height()) / 2 : 0;
            m_group[i]->setGeometry(QRect(origin + QPoint(0, lift), sizes[i]));
        }
        const QSize size = m_trailing->sizeHint();
        if (line)
            m_trailing->setGeometry(width() - size.width(), (rowHeight - size.height()) / 2,
                                    size.width(), size.height());
        else
            m_trailing->setGeometry(0, m_group.isEmpty() ? 0 : rowHeight + spacing, size.width(),
                                    size.height());
    }

private:
    static constexpr int spacing = 8;

    QList<QSize> groupSizes() const
    {
        QList<QSize> sizes;
        for (const QWidget *widget : m_group)
            sizes.append(widget->sizeHint());
        return sizes;
    }
    FlowLayout::Arrangement arrangeGroup(int width) const
    {
        // A width of -1 is how the callers here ask for the group unwrapped, to learn its natural
        // width.
        return FlowLayout::arrange(width, groupSizes(), spacing);
    }
    // The group on one line with the trailing button beside it.
    bool oneLine(int width) const
    {
        const int trailing = m_trailing->sizeHint().width();
        if (m_group.isEmpty())
            return trailing <= width;
        return arrangeGroup(-1).size.width() + spacing + trailing <= width;
    }

    QList<QWidget *> m_group;
    QWidget *m_trailing;
};

} // namespace

// MARK: rules

namespace HistoryRowRules {

bool canReprocess(const DictationRecord &record)
{
    // Text of nothing but spaces counts as empty, as there would be nothing for a mode to work on.
    return record.status == DictationStatus::completed && !record.text.trimmed().isEmpty();
}

QString previewText(const DictationRecord &record)
{
    // The enhanced text wins whenever it is set, even if it is empty. Such a row shows the
    // empty-text placeholder and offers no copying, although the original text may have content.
    return record.enhancedText ? *record.enhancedText : record.text;
}

QString symbol(const std::optional<QString> &modeName, const QList<AIMode> &modes)
{
    if (modeName) {
        // Modes are matched by name, and the first match wins. A record whose mode has since been
        // renamed or removed falls through to the general symbol.
        for (const AIMode &mode : modes) {
            if (mode.name == *modeName)
                return mode.symbol;
        }
    }
    return QStringLiteral("sparkles");
}

// Asks the disk and not just the record: a recording deleted from the folder yields nothing, and
// the row then shows neither the player nor the buttons that need the file.
std::optional<QString> recordingPath(const DictationRecord &record, const QString &folder)
{
    if (!record.audioFileName)
        return std::nullopt;
    const QString path = QDir(folder).filePath(*record.audioFileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

QString timeText(const QDateTime &createdAt)
{
    return createdAt.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QStringList metadata(const DictationRecord &record)
{
    // Values the record lacks are left out rather than shown blank, so the list may be empty;
    // buildActions() then adds no metadata line.
    QStringList parts;
    if (record.modelName)
        parts.append(CSV::modelTitle(*record.modelName));
    if (record.transcriptionMs)
        parts.append(tr("STT %1 ms").arg(*record.transcriptionMs));
    if (record.language)
        parts.append(record.language->toUpper());
    return parts;
}

} // namespace HistoryRowRules

// MARK: summary

namespace {

// One painted control of a row as an object of its own, so that a screen
// reader reaches it by name: the selection circle (a check box), the copy
// button and the chevron. It answers for the row's state as it is now.
class SummaryPartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    enum class Part { select, copy, expand };

    SummaryPartAccessible(HistoryRowSummary *summary, Part part)
        : m_summary(summary)
        , m_part(part)
    {}

    // A screen reader may hold this object longer than the row exists. The guarded pointer turns
    // null with the summary, and every method that reads the row checks it first.
    bool isValid() const override { return !m_summary.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_summary ? m_summary->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return m_summary ? QAccessible::queryAccessibleInterface(m_summary.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        // Only the name is answered; other kinds of text give an empty string.
        return kind == QAccessible::Name ? name() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_summary)
            return {};
        const HistoryRowSummary::Geometry g = m_summary->geometry(m_summary->width());
        // The circle and the chevron are wrapped in an optional so that all branches have the type
        // of the copy box, which is absent when there is no text to copy.
        const std::optional<QRectF> box = m_part == Part::select ? std::optional(g.circle)
                                          : m_part == Part::copy ? g.copy
                                                                 : std::optional(g.chevron);
        if (!box)
            return {};
        const QRect local = box->toAlignedRect();
        // Accessibility works in screen coordinates, while the geometry is relative to the
        // summary.
        return QRect(m_summary->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        return m_part == Part::select ? QAccessible::CheckBox : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_summary) {
            state.invalid = true;
            return state;
        }
        const HistoryRowState &row = m_summary->state();
        state.focusable = false;
        state.invisible = !m_summary->isVisible();
        if (m_part == Part::select) {
            state.checkable = true;
            state.checked = row.isSelected;
        } else if (m_part == Part::expand) {
            state.expandable = true;
            state.expanded = row.isExpanded;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is a void pointer, so the cast has to pick the action base explicitly: with
        // two bases its address differs from that of the object.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override
    {
        return m_part == Part::select ? QStringList{toggleAction()} : QStringList{pressAction()};
    }
    QString localizedActionName(const QString &) const override { return name(); }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &action) override
    {
        // Clients trigger the generic toggle or press action; the summary knows its actions by
        // their translated names, so name() is passed on. The summary checks it again and does
        // nothing while the row is busy.
        if (m_summary && actionNames().contains(action))
            m_summary->doAction(name());
    }

private:
    // The row's action of the same name.
    QString name() const
    {
        if (!m_summary)
            return {};
        const HistoryRowState &row = m_summary->state();
        // The strings have to come from the summary's own tr(): its doAction() compares them with
        // the names it builds itself, and another translation context could give a different text.
        // For the circle and the chevron they change with the state.
        switch (m_part) {
        case Part::select:
            return row.isSelected ? HistoryRowSummary::tr("Odznacz")
                                  : HistoryRowSummary::tr("Zaznacz");
        case Part::copy:
            return HistoryRowSummary::tr("Kopiuj tekst");
        case Part::expand:
            return row.isExpanded ? HistoryRowSummary::tr("Zwiń") : HistoryRowSummary::tr("Rozwiń");
        }
        return {};
    }

    QPointer<HistoryRowSummary> m_summary;
    const Part m_part;
};

// A row of the history as one list item whose painted parts are its actions
// and, for a screen reader that walks the tree, its children.
class SummaryAccessible : public QAccessibleWidget
{
public:
    using Part = SummaryPartAccessible::Part;

    explicit SummaryAccessible(HistoryRowSummary *summary)
        : QAccessibleWidget(summary, QAccessible::ListItem)
    {}
    ~SummaryAccessible() override
    {
        // Registered interfaces belong to the accessibility cache and not to this object, so they
        // are released through their ids.
        for (const QAccessible::Id id : std::as_const(m_partIDs))
            QAccessible::deleteAccessibleInterface(id);
    }

    QStringList actionNames() const override { return summary()->actionNames(); }
    QString localizedActionName(const QString &name) const override { return name; }
    void doAction(const QString &name) override { summary()->doAction(name); }

    // Varies with the state: none while the row is busy, two when there is no text to copy,
    // otherwise three.
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<Part> shown = parts();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return partInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<Part> shown = parts();
        // Compares only with parts already made. Asking for an index must not create the others,
        // and a part that was never handed out cannot be the child in question.
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (m_partIDs.contains(shown[i]) &&
                QAccessible::accessibleInterface(m_partIDs.value(shown[i])) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *part = child(i); part->rect().contains(x, y))
                return part;
        return nullptr;
    }

private:
    HistoryRowSummary *summary() const { return static_cast<HistoryRowSummary *>(widget()); }
    // The controls the row offers now, in their order on screen.
    QList<Part> parts() const
    {
        const QStringList offered = summary()->actionNames();
        if (offered.isEmpty())
            return {};
        // actionNames() lists expanding first; here the order is that of the screen from left to
        // right, so a reader walks circle, copy, chevron.
        QList<Part> shown{Part::select};
        if (offered.contains(HistoryRowSummary::tr("Kopiuj tekst")))
            shown.append(Part::copy);
        shown.append(Part::expand);
        return shown;
    }
    // Made once each and kept for the row's life: the bridge knows an
    // object by its registered id.
    QAccessibleInterface *partInterface(Part part) const
    {
        if (const auto found = m_partIDs.constFind(part); found != m_partIDs.cend())
            return QAccessible::accessibleInterface(*found);
        auto *made = new SummaryPartAccessible(summary(), part);
        // Registration hands the new object to the accessibility cache; the id kept here finds the
        // same one at the next call, so a client sees one stable child per part.
        m_partIDs.insert(part, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    mutable QMap<Part, QAccessible::Id> m_partIDs;
};

} // namespace

HistoryRowSummary::HistoryRowSummary(const HistoryRowContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_circle(new GlassSpring(this, 0, kitSpring))
    , m_copy(new GlassSpring(this, 0, kitSpring))
    , m_clicks(ClickCounter::fromStyleHints())
{
    // Move events are needed without a pressed button too, since mouseMoveEvent() uses them to
    // highlight the part under the pointer.
    setMouseTracking(true);
    for (GlassSpring *mark : {m_circle, m_copy})
        connect(mark, &GlassSpring::changed, this, qOverload<>(&QWidget::update));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The number of wrapped lines depends on the width, so the height has to be asked per width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Ties the accessible object to the class name; the cast in the factory relies on that name
    // standing for this class.
    GlassAccessibility::registerClass("HistoryRowSummary", [](QWidget *widget) {
        return static_cast<QAccessibleInterface *>(
            new SummaryAccessible(static_cast<HistoryRowSummary *>(widget)));
    });
}

void HistoryRowSummary::setState(const HistoryRowState &state)
{
    m_state = state;
    // Derived before anything measures, because the layout, the tooltips and the accessible
    // description all read m_status.
    m_status = HistoryAIStatus::of(state.record);
    // Blocks, chip and copy button depend on the state, so both the layout and the heights
    // remembered per width are void. This has to happen before placeSpinner() below, which lays
    // out anew.
    m_laid = Laid();
    m_heights.clear();
    // The spinner exists just while the row is busy. An update that leaves it busy keeps the same
    // widget, so its animation is not started over.
    if (state.isBusy && !m_spinner) {
        m_spinner = new ToolSpinner(10, this);
        m_spinner->show();
    } else if (!state.isBusy && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
    setCursor(state.isBusy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    showMarks();
    updateAccessibleTexts();
    updateGeometry();
    placeSpinner();
    update();
}

void HistoryRowSummary::updateAccessibleTexts()
{
    const DictationRecord &record = m_state.record;
    // The row is painted, so a screen reader has no text to find in it; time and preview become
    // its name, and what is otherwise shown by marks goes into the description.
    setAccessibleName(HistoryRowRules::timeText(record.createdAt) + QStringLiteral(", ") +
                      HistoryRowRules::previewText(record));
    QStringList about;
    if (record.source == DictationSource::file)
        about << tr("Z pliku");
    if (m_status.kind != HistoryAIStatus::Kind::none)
        about << m_status.line();
    if (m_state.isSelected)
        about << tr("Zaznaczono");
    setAccessibleDescription(about.join(QStringLiteral(", ")));
}

std::optional<QRectF> HistoryRowSummary::fileMarkRect() const
{
    if (m_state.record.source != DictationSource::file)
        return std::nullopt;
    const Geometry g = geometry(width());
    const QFont font = GlassFont::tabularDigits(inter(12));
    // The mark follows the duration text and not its box, so the text is measured in the font it
    // is painted with. A duration 30 wide puts the mark 36 from the box's left edge, centred on
    // its height.
    const double x =
        g.duration.left() +
        QFontMetricsF(font).horizontalAdvance(MeetingTime::clock(m_state.record.audioDuration)) + 6;
    return QRectF(x, g.duration.center().y() - 5, 10, 10);
}

std::optional<QString> HistoryRowSummary::toolTipAt(const QPointF &point) const
{
    const Geometry g = geometry(width());
    // The controls are tested first, since a click would act on them. Chip and file mark are
    // passive, and partAt() reports them as plain summary.
    switch (partAt(point)) {
    case Part::circle:
        return m_state.isSelected ? tr("Odznacz") : tr("Zaznacz");
    case Part::copy:
        return tr("Kopiuj tekst");
    case Part::chevron:
        return m_state.isExpanded ? tr("Zwiń") : tr("Rozwiń");
    default:
        break;
    }
    if (g.chip && g.chip->contains(point) && m_status.kind != HistoryAIStatus::Kind::none)
        return m_status.line();
    // The mark is 10 wide; three units more on each side make it a 16 by 16 target that is easier
    // to hit.
    if (const auto mark = fileMarkRect(); mark && mark->adjusted(-3, -3, 3, 3).contains(point))
        return tr("Z pliku");
    return std::nullopt;
}

QStringList HistoryRowSummary::actionNames() const
{
    // An empty list switches everything off at once: doAction() accepts no name, and the
    // accessible row has no children.
    if (m_state.isBusy)
        return {};
    QStringList names{m_state.isExpanded ? tr("Zwiń") : tr("Rozwiń"),
                      m_state.isSelected ? tr("Odznacz") : tr("Zaznacz")};
    if (!HistoryRowRules::previewText(m_state.record).isEmpty())
        names << tr("Kopiuj tekst");
    return names;
}

void HistoryRowSummary::doAction(const QString &name)
{
    // Only what the row offers at this moment is accepted. A stale request to select, sent to a
    // row selected in the meantime, matches nothing and is dropped instead of undoing the
    // selection.
    if (!actionNames().contains(name))
        return;
    const QUuid id = m_state.record.id;
    if (name == tr("Zwiń") || name == tr("Rozwiń"))
        m_context.onToggle(id);
    else if (name == tr("Kopiuj tekst"))
        m_context.onCopy(HistoryRowRules::previewText(m_state.record));
    else
        m_context.onToggleSelection(id);
}

bool HistoryRowSummary::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const auto text = toolTipAt(help->pos()))
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        // Handled in either case, so that QWidget does not go on to show a tooltip of its own for
        // a spot that has none.
        return true;
    }
    return QWidget::event(event);
}

// Told by the surrounding row, whose area includes the margins and the details, so the marks stay
// visible while the pointer is anywhere on the entry.
void HistoryRowSummary::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    showMarks();
    update();
}

void HistoryRowSummary::showMarks()
{
    // The selection circle and the copy button fade in and out.
    m_circle->setTarget(circleVisible() ? 1 : 0);
    m_copy->setTarget(copyVisible() ? 1 : 0);
}

double HistoryRowSummary::circleOpacity() const
{
    return m_circle->value();
}

double HistoryRowSummary::copyOpacity() const
{
    return m_copy->value();
}

bool HistoryRowSummary::circleVisible() const
{
    // This is the target of the fade and also what partAt() tests: a circle that is fading out no
    // longer takes clicks, one that is fading in already does.
    return m_state.isSelected || m_state.isSelecting || m_hovered;
}

bool HistoryRowSummary::copyVisible() const
{
    // In an expanded row the version cards in the details get the copy callback, so the summary's
    // button steps back.
    return m_hovered && !m_state.isExpanded;
}

// Decides which texts stand in the column, top to bottom. A failed entry shows its error and then
// any text in a weaker colour; an expanded one shows just the status line, as its text is in the
// details; a collapsed one shows the preview, with a reason below if the AI was skipped, or a
// placeholder. Whatever the state, at least one block results, and paintEvent() relies on that.
QList<HistoryRowSummary::Block> HistoryRowSummary::blocks() const
{
    using K = Block::Kind;
    const DictationRecord &record = m_state.record;
    const bool failed = record.status == DictationStatus::failed;
    const QString preview = HistoryRowRules::previewText(record);
    QList<Block> list;
    if (failed)
        list.append({K::failure,
                     record.errorMessage ? StoredMessage::text(*record.errorMessage)
                                         : tr("Transkrypcja nie powiodła się."),
                     inter(14), GlassColor::destructive, 2, 0,
                     QStringLiteral("exclamationmark.triangle.fill"), GlassColor::destructive, 13});
    const Block previewBlock{K::preview,
                             preview,
                             inter(14),
                             failed ? GlassColor::textSecondary : GlassColor::textPrimary,
                             2,
                             2,
                             std::nullopt,
                             QColor()};
    if (!failed && m_state.isExpanded) {
        const auto icon = HistoryAIStatusLine::icon(
            m_status, HistoryRowRules::symbol(record.enhancementMode, m_context.aiModes));
        list.append({K::statusLine, m_status.line(), inter(12),
                     m_status.kind == HistoryAIStatus::Kind::none ? GlassColor::textSecondary
                                                                  : GlassColor::textPrimary,
                     2, 0, icon.symbol, icon.color, 11, 1});
    } else if (!preview.isEmpty()) {
        list.append(previewBlock);
        if (!failed && m_status.kind == HistoryAIStatus::Kind::skipped) {
            const auto icon = HistoryAIStatusLine::icon(m_status, QStringLiteral("sparkles"));
            list.append({K::statusLine, m_status.line(), inter(12), GlassColor::textPrimary, 1, 0,
                         icon.symbol, icon.color, 11});
        }
    } else if (!failed) {
        list.append({K::empty, tr("(pusty tekst)"), inter(14), GlassColor::textSecondary, 1, 0,
                     std::nullopt, QColor()});
    }
    // Being busy hides an earlier message, which belongs to an attempt before this one.
    if (m_state.isBusy) {
        // The block has a symbol size but no symbol: the size reserves the room at the left where
        // placeSpinner() puts the spinner.
        list.append({K::busy, tr("Transkrybuję ponownie..."), inter(12), GlassColor::textSecondary,
                     1, 0, std::nullopt, QColor(), 10});
    } else if (m_state.message) {
        const auto look = ToolStatusLine::look(InlineStatus::Tone::error);
        // The line limit of 0 lets a message wrap in full rather than be elided.
        list.append({K::message, *m_state.message, inter(12), look.textColor, 0, 0, look.symbol,
                     look.symbolColor, 11});
    }
    return list;
}

HistoryRowSummary::Geometry HistoryRowSummary::geometry(int width) const
{
    return laid(width).geometry;
}

const HistoryRowSummary::Laid &HistoryRowSummary::laid(int width) const
{
    // Holds the layout of one width. The returned reference stays good until another width is
    // asked for or setState() clears it, so it must not be kept across such calls.
    if (m_laid.width != width)
        m_laid = layOut(width);
    return m_laid;
}

HistoryRowSummary::Laid HistoryRowSummary::layOut(int width) const
{
    Laid l;
    l.width = width;
    Geometry &g = l.geometry;
    g.circle = QRectF(0, 0, circleFrame, circleFrame);
    const QFontMetricsF timeMetrics(GlassFont::ui(13, QFont::DemiBold));
    const QFontMetricsF durationMetrics(inter(12));
    g.time = QRectF(timeX, 0, timeWidth, timeMetrics.height());
    g.duration = QRectF(timeX, g.time.bottom() + 5, timeWidth, durationMetrics.height());
    // `right` moves leftwards as the accessories are placed from the right edge; what remains is
    // the text's.
    double right = width;
    g.chevron = QRectF(right - buttonSide, 0, buttonSide, buttonSide);
    right = g.chevron.left() - accessoryGap;
    // The chip stands for the AI status while collapsed; expanded, the status line says it in
    // words.
    if (!m_state.isExpanded && m_status.kind != HistoryAIStatus::Kind::none) {
        const QSize chip = HistoryAIChip::idealSize(m_status);
        g.chip = QRectF(right - chip.width(), (buttonSide - chip.height()) / 2, chip.width(),
                        chip.height());
        right = g.chip->left() - accessoryGap;
    }
    // The room is taken whenever there is text to copy, not just while the button shows. Otherwise
    // the text would wrap anew, and the row might change height, each time the pointer came over
    // it.
    if (!HistoryRowRules::previewText(m_state.record).isEmpty()) {
        g.copy = QRectF(right - buttonSide, 0, buttonSide, buttonSide);
        right = g.copy->left() - accessoryGap;
    }
    // The small gap already subtracted is exchanged for one of 12. At width 600 without a chip the
    // copy button starts at 538 and `right` is 532, so the text gets 532 + 6 - 12 - 102 = 424. In
    // a very narrow row it keeps 40 and may run under the buttons.
    const double textWidth = std::max(40.0, right + accessoryGap - 12 - textX);
    double textHeight = 0;
    l.blocks = blocks();
    for (qsizetype i = 0; i < l.blocks.size(); ++i) {
        const Block &block = l.blocks[i];
        const double lineWidth =
            block.symbolSize > 0 ? textWidth - block.symbolSize - symbolGap : textWidth;
        l.lines.append(wrap(block.text, block.font, lineWidth, block.maxLines));
        // Spacing goes between lines, not after the last. Two lines of a font 17 high with spacing
        // 2 make 36; a block always counts as at least one line.
        const double count = std::max<double>(1, double(l.lines.last().size()));
        const double height = block.topPadding + count * QFontMetricsF(block.font).height() +
                              (count - 1) * block.lineSpacing;
        l.heights.append(height);
        textHeight += (i > 0 ? blockGap : 0) + height;
    }
    g.textColumn = QRectF(textX, 0, textWidth, textHeight);
    // The tallest part decides, so even a single short line leaves a row of at least 28, the
    // height of the round buttons.
    g.height = int(std::ceil(std::max({circleFrame, g.duration.bottom(), textHeight, buttonSide})));
    return l;
}

void HistoryRowSummary::shape(Laid &laid) const
{
    // Kept apart from layOut() because layouts ask for heights at widths that are never painted,
    // and shaping glyphs for those would be wasted. The outer list runs parallel to the blocks.
    laid.glyphs.clear();
    for (qsizetype b = 0; b < laid.blocks.size(); ++b) {
        QList<QStaticText> lines;
        for (const QString &line : std::as_const(laid.lines[b]))
            lines.append(shaped(line, laid.blocks[b].font));
        laid.glyphs.append(lines);
    }
    laid.time = shaped(HistoryRowRules::timeText(m_state.record.createdAt), timeFont());
    laid.duration = shaped(MeetingTime::clock(m_state.record.audioDuration), durationFont());
}

int HistoryRowSummary::heightForWidth(int width) const
{
    if (m_laid.width == width)
        return m_laid.geometry.height;
    // Layouts ask at more than one width each pass.
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    // The last width asked is most often the one the row is placed and
    // painted at: its layout is kept for the paint.
    m_laid = layOut(width);
    m_heights.insert(width, m_laid.geometry.height);
    return m_laid.geometry.height;
}

QSize HistoryRowSummary::sizeHint() const
{
    return {480, heightForWidth(480)};
}

void HistoryRowSummary::resizeEvent(QResizeEvent *)
{
    // The place depends on how many lines the text above wraps to, which a new width can change.
    placeSpinner();
}

void HistoryRowSummary::placeSpinner()
{
    if (!m_spinner)
        return;
    const Laid &l = laid(width());
    // Adds up the same heights and gaps as paintEvent() does, so the spinner lands beside its
    // text: below a preview 36 high the busy block starts at 42.
    double y = 0;
    for (qsizetype i = 0; i < l.blocks.size(); ++i) {
        const double h = l.heights[i];
        if (l.blocks[i].kind == Block::Kind::busy) {
            const QSize size = m_spinner->sizeHint();
            m_spinner->setGeometry(int(textX), int(y + (h - size.height()) / 2), size.width(),
                                   size.height());
        }
        y += h + blockGap;
    }
}

void HistoryRowSummary::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    laid(width());
    // A fresh layout has no glyphs yet. Comparing the counts is enough because there is at least
    // one block, so a layout that was never shaped differs here and the time and duration get
    // shaped too.
    if (m_laid.glyphs.size() != m_laid.blocks.size())
        shape(m_laid);
    const Laid &l = m_laid;
    const Geometry &g = l.geometry;
    if (m_state.isBusy)
        painter.setOpacity(0.6);

    if (m_circle->value() > 0) {
        const QRectF circle = g.circle.adjusted(1, 1, -1, -1);
        painter.save();
        // Multiplied and not set, so that the fade adds to the dimming of a busy row: half faded
        // in at 0.6 gives 0.3.
        painter.setOpacity(painter.opacity() * m_circle->value());
        if (m_state.isSelected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(GlassColor::accent);
            painter.drawEllipse(circle);
            GlassSymbols::paint(painter, QStringLiteral("checkmark"), circle.adjusted(4, 4, -4, -4),
                                10, Qt::white);
        } else {
            painter.setPen(QPen(whiteAt(0.55), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Half the pen's width inwards, which keeps the whole stroke inside the box.
            painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        painter.restore();
    }

    painter.setFont(timeFont());
    painter.setPen(GlassColor::textPrimary);
    painter.drawStaticText(lineTop(g.time, l.time), l.time);
    painter.setFont(durationFont());
    painter.setPen(GlassColor::textSecondary);
    painter.drawStaticText(lineTop(g.duration, l.duration), l.duration);
    if (const auto mark = fileMarkRect())
        GlassSymbols::paint(painter, QStringLiteral("doc"), *mark, 10, GlassColor::textSecondary);

    double y = 0;
    for (qsizetype b = 0; b < l.blocks.size(); ++b) {
        const Block &block = l.blocks[b];
        y += block.topPadding;
        double x = g.textColumn.left();
        double textWidth = g.textColumn.width();
        const QFontMetricsF metrics(block.font);
        if (block.symbol && block.symbolSize > 0) {
            GlassSymbols::paint(painter, *block.symbol,
                                QRectF(x, y + (metrics.height() - block.symbolSize) / 2,
                                       block.symbolSize, block.symbolSize),
                                block.symbolSize, block.symbolColor);
        }
        // Tested apart from the symbol itself: the busy block has a size and no symbol, and its
        // text must still move aside for the spinner.
        if (block.symbolSize > 0) {
            x += block.symbolSize + symbolGap;
            textWidth -= block.symbolSize + symbolGap;
        }
        painter.setFont(block.font);
        painter.setPen(block.color);
        for (const QStaticText &line : l.glyphs[b]) {
            painter.drawStaticText(lineTop(QRectF(x, y, textWidth, metrics.height()), line), line);
            y += metrics.height() + block.lineSpacing;
        }
        y += blockGap - block.lineSpacing;
    }

    const auto iconButton = [&](const QRectF &box, const QString &symbol, Part part,
                                double rotation) {
        const bool hovered = m_pointer == part;
        // Dragging off a held button shows it released, in line with mouseReleaseEvent(), which
        // then does nothing.
        const bool pressed = m_pressed == part && hovered;
        painter.save();
        if (m_state.isBusy)
            painter.setOpacity(0.4);
        painter.drawPixmap(box.topLeft(),
                           buttonFace(symbol,
                                      pressed   ? 0.24
                                      : hovered ? 0.16
                                                : 0.08,
                                      hovered ? 0.95 : 0.75, rotation, devicePixelRatioF()));
        painter.restore();
    };
    if (g.copy && m_copy->value() > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * m_copy->value());
        iconButton(*g.copy, QStringLiteral("doc.on.doc"), Part::copy, 0);
        painter.restore();
    }
    if (g.chip)
        HistoryAIChip::paint(painter, *g.chip, m_status);
    iconButton(g.chevron, QStringLiteral("chevron.right"), Part::chevron,
               m_state.isExpanded ? 90 : 0);
}

HistoryRowSummary::Part HistoryRowSummary::partAt(const QPointF &point) const
{
    const Geometry g = geometry(width());
    // Circle and copy button count just while they are meant to be visible; at other times their
    // spot belongs to the summary, and a click there selects like one on the text. The result is
    // never Part::none.
    if (circleVisible() && g.circle.contains(point))
        return Part::circle;
    if (g.copy && copyVisible() && QRectF(*g.copy).contains(point))
        return Part::copy;
    if (g.chevron.contains(point))
        return Part::chevron;
    return Part::summary;
}

void HistoryRowSummary::mousePressEvent(QMouseEvent *event)
{
    if (m_state.isBusy || event->button() != Qt::LeftButton) {
        // Left unaccepted, the press goes on to the parent widget.
        event->ignore();
        return;
    }
    m_pressed = partAt(event->position());
    // A click on the row's body is reported on press, along with modifiers and click count for
    // extending a selection or telling a double click. The buttons wait for the release.
    if (m_pressed == Part::summary) {
        const int count = m_clicks.press(event->timestamp(), event->globalPosition().toPoint());
        if (m_context.onClick)
            m_context.onClick(m_state.record.id, QGuiApplication::queryKeyboardModifiers(), count);
    }
    update();
}

void HistoryRowSummary::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before anything else, so that no early return leaves a button looking pressed.
    const Part pressed = std::exchange(m_pressed, Part::none);
    update();
    // A button acts if the release falls on the part that was pressed: press on copy, slide off,
    // let go, and nothing is copied. After an ignored press the part is none, which partAt() never
    // returns, so that ends here too.
    if (m_state.isBusy || pressed == Part::summary || pressed != partAt(event->position()))
        return;
    // A copy, because the callback may lead to setState() and so replace the record while it is
    // still running.
    const QUuid id = m_state.record.id;
    switch (pressed) {
    case Part::circle:
        m_context.onToggleSelection(id);
        break;
    case Part::copy:
        m_context.onCopy(HistoryRowRules::previewText(m_state.record));
        break;
    case Part::chevron:
        m_context.onToggle(id);
        break;
    default:
        break;
    }
}

void HistoryRowSummary::mouseMoveEvent(QMouseEvent *event)
{
    const Part part = partAt(event->position());
    // The pointer moves far more often than it changes parts; repainting is limited to the latter.
    if (part != m_pointer) {
        m_pointer = part;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

// MARK: row

HistoryRow::HistoryRow(const HistoryRowContext &context, const HistoryRowState &state,
                       QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_column(new QVBoxLayout(this))
    , m_summary(new HistoryRowSummary(context, this))
{
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(14);
    m_column->addWidget(m_summary);
    setAttribute(Qt::WA_Hover);
    // Comes last, since an expanded state opens the details at once and needs the column with the
    // summary already in it.
    setState(state);
}

void HistoryRow::setState(const HistoryRowState &state)
{
    // Compared before m_state is overwritten. Selecting a row or changing its message leaves this
    // false, and the details keep their widgets instead of being rebuilt.
    const bool contentChange = state.record != m_state.record ||
                               state.aiRunMode != m_state.aiRunMode ||
                               state.aiMessage != m_state.aiMessage;
    m_state = state;
    m_summary->setState(state);
    // An open panel is refilled only if its content changed. A change that arrives while collapsed
    // needs no note, because openDetails() fills from the current state.
    if (!state.isExpanded)
        closeDetails();
    else if (!m_details)
        openDetails();
    else if (contentChange)
        fillDetails();
    // While a new transcription runs, none of the details' buttons can be used; the widgets
    // themselves stay.
    if (m_details)
        m_details->setEnabled(!state.isBusy);
    setAccessibleDescription(state.isSelected ? tr("Zaznaczono") : QString());
    update();
}

void HistoryRow::openDetails()
{
    m_details = new QWidget(this);
    m_detailsColumn = new QVBoxLayout(m_details);
    // Indented by textX so that the details line up with the summary's text column.
    m_detailsColumn->setContentsMargins(int(textX), 0, 0, 0);
    m_detailsColumn->setSpacing(12);
    // The slot stays for as long as the details are open and keeps the player's place between
    // versions and actions, even when there is no recording.
    m_playerSlot = new QWidget(m_details);
    auto *slot = new QVBoxLayout(m_playerSlot);
    slot->setContentsMargins(0, 0, 0, 4);
    m_detailsColumn->addWidget(m_playerSlot);
    fillDetails();
    m_column->addWidget(m_details);
    // Shown once in the layout, so that every part counts in its height.
    m_details->show();
    m_details->updateGeometry();
}

void HistoryRow::closeDetails()
{
    PageLayout::retire(m_column, m_details);
    // The other widgets live inside m_details and go with it, so every pointer is reset. A null
    // m_details is what makes the next expanded state build the panel anew.
    m_details = nullptr;
    m_detailsColumn = nullptr;
    m_versions = nullptr;
    m_playerSlot = nullptr;
    m_player = nullptr;
    m_actions = nullptr;
}

// Everything but the player is built again; the player stays while its
// recording does, so that a playback goes on through an AI run or a new
// transcript.
void HistoryRow::fillDetails()
{
    // Looked up once for both uses, so that the player and the file buttons cannot disagree about
    // whether the recording exists.
    const std::optional<QString> recording =
        HistoryRowRules::recordingPath(m_state.record, m_context.recordingsFolder);
    PageLayout::retire(m_detailsColumn, m_versions);
    m_versions = buildVersions();
    // Versions go to the top and the actions to the end, which keeps the slot in the middle
    // however often the two are replaced.
    m_detailsColumn->insertWidget(0, m_versions);
    placePlayer(recording);
    PageLayout::retire(m_detailsColumn, m_actions);
    m_actions = buildActions(recording.has_value());
    m_detailsColumn->addWidget(m_actions);
    m_actions->show();
}

QWidget *HistoryRow::buildVersions()
{
    const DictationRecord &record = m_state.record;
    auto *versions = new QWidget(m_details);
    auto *column = new QVBoxLayout(versions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const auto symbolOf = [this](const std::optional<QString> &name) {
        return HistoryRowRules::symbol(name, m_context.aiModes);
    };
    if (!record.text.isEmpty()) {
        // During a run the symbol is that of the mode at work; otherwise it is that of the mode
        // which made the enhanced text.
        const QString symbol =
            m_state.aiRunMode ? symbolOf(m_state.aiRunMode) : symbolOf(record.enhancementMode);
        column->addWidget(new HistoryVersionCards(
            {record.text, record.enhancedText, record.enhancementMode, symbol, m_state.aiRunMode},
            m_context.onCopy, versions));
    }
    // The message of an earlier run is held back while a new one is under way.
    if (m_state.aiMessage && !m_state.aiRunMode)
        column->addWidget(
            new ToolStatusLine(*m_state.aiMessage, InlineStatus::Tone::error, versions));
    // Hidden when empty, as a visible widget without content would still cost the column its
    // spacing.
    versions->setVisible(column->count() > 0);
    return versions;
}

void HistoryRow::placePlayer(const std::optional<QString> &recording)
{
    // Retired if the recording is gone or is another file. In the second case the pointer is now
    // null, and the next step makes the player for the new path.
    if (m_player && (!recording || m_player->path() != *recording)) {
        PageLayout::retire(m_playerSlot->layout(), m_player);
        m_player = nullptr;
    }
    if (recording && !m_player) {
        m_player = new AudioPlayerView(*recording, nullptr, m_playerSlot);
        m_player->setObjectName(QStringLiteral("historyPlayer"));
        m_playerSlot->layout()->addWidget(m_player);
        m_player->show();
    }
    m_playerSlot->setVisible(m_player != nullptr);
}

QWidget *HistoryRow::buildActions(bool hasRecording)
{
    const DictationRecord &record = m_state.record;
    // The buttons' callbacks capture the id by value, so each stays tied to the entry it was built
    // for.
    const QUuid id = record.id;
    auto *actions = new QWidget(m_details);
    auto *column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QList<QWidget *> group;
    if (HistoryRowRules::canReprocess(record)) {
        auto *menu = new HistoryReprocessMenu(
            tr("Przetwórz przez AI"), tr("Przetwórz oryginał wybranym trybem AI"),
            [this, id](const AIMode &mode) { m_context.onReprocess(id, mode); }, actions);
        menu->setModes(m_context.aiModes);
        // The menu is made anew at each refill, so a run already under way has to be told to it
        // again.
        menu->setProcessing(m_state.aiRunMode.has_value());
        group.append(menu);
    }
    const GlassButtonStyle small = GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral);
    if (record.audioFileName && hasRecording) {
        auto *reveal = new GlassButton(tr("Pokaż w menedżerze plików"), QStringLiteral("folder"),
                                       small, actions);
        connect(reveal, &QAbstractButton::clicked, this,
                [this, name = *record.audioFileName] { m_context.onReveal(name); });
        auto *again = new GlassButton(tr("Transkrybuj ponownie"), QStringLiteral("arrow.clockwise"),
                                      small, actions);
        // An AI run works on the present transcript, so replacing that transcript waits until the
        // run is over.
        again->setEnabled(!m_state.aiRunMode);
        connect(again, &QAbstractButton::clicked, this,
                [this, id] { m_context.onRetranscribe(id); });
        group.append({reveal, again});
    }
    auto *remove = new GlassButton(tr("Usuń"), QStringLiteral("trash"), small, actions);
    remove->setSymbolColor(GlassColor::destructive);
    remove->setObjectName(QStringLiteral("rowDelete"));
    connect(remove, &QAbstractButton::clicked, this, [this, id] { m_context.onDelete(id); });
    // Deleting is offered whatever the entry's state, so it is the trailing button; the group
    // beside it may be empty, which ActionsRow allows for.
    column->addWidget(new ActionsRow(group, remove, actions));

    const QStringList parts = HistoryRowRules::metadata(record);
    if (!parts.isEmpty()) {
        auto *line = new QWidget(actions);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        for (const QString &part : parts)
            row->addWidget(
                new GlassLabel(part, GlassFont::tabularDigits(GlassFont::ui(11, QFont::Normal)),
                               GlassColor::textTertiary, line));
        row->addStretch(1);
        line->setObjectName(QStringLiteral("historyMetadata"));
        column->addWidget(line);
    }
    return actions;
}

void HistoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const GlassShape shape = GlassShape::roundedRectangle(14);
    const QRectF box = QRectF(rect());
    // Selection takes precedence: a selected row looks the same with or without the pointer on it.
    if (m_state.isSelected) {
        painter.fillPath(shape.path(box), withOpacity(GlassColor::accent, 0.26));
        painter.setPen(QPen(withOpacity(GlassColor::accent, 0.7), 1));
        // Half a unit inwards, so that the one-unit outline is drawn within the widget and not cut
        // in half by its edge.
        painter.drawPath(shape.path(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    } else if (m_hovered) {
        painter.fillPath(shape.path(box), whiteAt(0.06));
    }
}

void HistoryRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    // The summary fills just part of the row, so it is told of the hover from here rather than by
    // its own enter events.
    m_summary->setHovered(true);
    update();
    QWidget::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_summary->setHovered(false);
    update();
    QWidget::leaveEvent(event);
}
