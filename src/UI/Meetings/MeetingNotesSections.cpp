#include "UI/Meetings/MeetingNotesSections.h"

#include "Data/MeetingSearch.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Meetings/MeetingStampButton.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>

namespace {

constexpr int markerWidth = 22;
constexpr int rowSpacing = 10;

QWidget *sectionSeparator()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, GlassColor::separator);
    line->setPalette(palette);
    auto *holder = new QWidget;
    QBoxLayout *layout = MeetingViewKit::row(0, holder);
    layout->addSpacing(markerWidth + rowSpacing);
    layout->addWidget(line, 1);
    return holder;
}

} // namespace

MeetingNotesSections::MeetingNotesSections(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    QBoxLayout *document = MeetingViewKit::column(18, this);
    for (const MeetingNotesDocument::Section &section : m_inputs.document.sections) {
        auto *block = new QWidget;
        QBoxLayout *rows = MeetingViewKit::column(0, block);
        if (section.title) {
            auto *header = new GlassSectionHeader(*section.title, symbol(*section.title));
            rows->addWidget(header);
            rows->addSpacing(6);
        }
        for (qsizetype i = 0; i < section.items.size(); ++i) {
            if (i > 0)
                rows->addWidget(sectionSeparator());
            rows->addWidget(row(section.items.at(i)));
        }
        document->addWidget(block);
    }
}

QString MeetingNotesSections::symbol(const QString &title)
{
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("podsumowanie"), QStringLiteral("text.alignleft")},
        {QStringLiteral("decyzje"), QStringLiteral("checkmark.seal")},
        {QStringLiteral("zadania"), QStringLiteral("checklist")},
        {QStringLiteral("otwarte pytania"), QStringLiteral("questionmark.bubble")},
        {QStringLiteral("nastepne kroki"), QStringLiteral("arrow.forward.circle")},
    };
    const QString folded = MeetingSearch::fold(title);
    for (const auto &[key, name] : table) {
        if (folded == key)
            return name;
    }
    return QStringLiteral("list.bullet");
}

bool MeetingNotesSections::isDone(const MeetingNotesDocument::Item &item, const QSet<int> &toggled)
{
    if (item.kind != MeetingNotesDocument::Item::Kind::task)
        return false;
    return item.done != toggled.contains(item.index);
}

QWidget *MeetingNotesSections::row(const MeetingNotesDocument::Item &item)
{
    const bool done = isDone(item, m_inputs.toggledTasks);
    auto *row = new QWidget;
    QBoxLayout *layout = MeetingViewKit::row(rowSpacing, row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(marker(item, done), 0, Qt::AlignTop);
    auto *text = new InlineTextLabel(item.line.text, GlassFont::ui(14, QFont::Normal),
                                     done ? GlassColor::textTertiary : GlassColor::textPrimary,
                                     m_inputs.openLink);
    text->setStruckThrough(done, done ? GlassColor::textTertiary : GlassColor::textPrimary);
    layout->addWidget(text, 1);
    if (!item.line.citations.isEmpty())
        layout->addWidget(stamps(item.line.citations), 0, Qt::AlignTop);
    return row;
}

QWidget *MeetingNotesSections::marker(const MeetingNotesDocument::Item &item, bool done)
{
    using Kind = MeetingNotesDocument::Item::Kind;
    if (item.kind != Kind::task) {
        auto *label =
            new GlassLabel(item.kind == Kind::bullet ? QStringLiteral("•") : QStringLiteral(" "),
                           GlassFont::ui(14, QFont::Normal), GlassColor::highlight);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFixedWidth(markerWidth);
        return label;
    }
    auto *button = new GlassPlainButton(
        done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 14,
        done ? GlassColor::success : GlassColor::highlight, QSize(markerWidth, 18));
    const QString label = done ? tr("Oznacz jako do zrobienia") : tr("Oznacz jako zrobione");
    button->setToolTip(label);
    button->setAccessibleName(label);
    const int index = item.index;
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        if (!m_inputs.onToggle)
            return;
        QSet<int> toggled = m_inputs.toggledTasks;
        if (!toggled.remove(index))
            toggled.insert(index);
        m_inputs.onToggle(toggled);
    });
    return button;
}

QWidget *MeetingNotesSections::stamps(const QList<double> &citations)
{
    auto *holder = new QWidget;
    QBoxLayout *layout = MeetingViewKit::row(6, holder);
    for (const double seconds : citations) {
        const QString text = MeetingStampButton::stampText(seconds);
        if (m_inputs.onPlay) {
            auto *stamp = new MeetingStampButton(text);
            connect(stamp, &QAbstractButton::clicked, this,
                    [this, seconds] { m_inputs.onPlay(seconds); });
            layout->addWidget(stamp);
        } else {
            layout->addWidget(
                new GlassLabel(text, MeetingStampButton::stampFont(), GlassColor::textTertiary));
        }
    }
    return holder;
}
