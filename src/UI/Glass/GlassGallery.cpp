/*
 * Assembles a demonstration page from the glass widgets. The constructor calls four builders, puts
 * the mock-up in a left column and stacks the other three on the right, then hands the finished
 * page to the window dressing, which fills the gallery. Each builder returns its section's root
 * widget and registers it in m_sections under a fixed name. On the way the builders store the
 * interactive widgets in members, so the accessors have something to return once construction is
 * over.
 */
#include "UI/Glass/GlassGallery.h"

#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassRowValue.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassStatTile.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassToggleRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The segments are identified by these values as ints: day 0, week 1, month 2. Reordering the list
// changes the identifiers.
enum class Range { day, week, month };

// Makes a value with a pop-up menu. The shown value and the entries are passed separately, and
// nothing here checks that the value is among the entries.
GlassMenuValue *menuValue(const QString &value, const QStringList &entries, QWidget *parent)
{
    auto *menu = new GlassMenuValue(value, parent);
    for (const QString &entry : entries)
        menu->menu()->addAction(entry);
    return menu;
}

// Zero spacing and margins override the style's defaults, so stacked rows touch and take their
// distance from their own heights. The layout has no parent yet; the caller hands it to a panel.
QVBoxLayout *plainStack()
{
    auto *stack = new QVBoxLayout;
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    return stack;
}

GlassButtonStyle buttonStyle(GlassButtonStyle::Kind kind, GlassButtonStyle::Size size,
                             GlassButtonStyle::Shape shape, bool fills)
{
    // Aggregate initialisation follows the order in which GlassButtonStyle declares its fields, so
    // a reordering there has to be repeated here.
    return {kind, size, shape, fills};
}

} // namespace

GlassGallery::GlassGallery(QWidget *parent)
    : QWidget(parent)
{
    // The page starts without a parent and is passed to the dressing further down.
    auto *page = new QWidget;
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(32, 52, 32, 32);
    columns->setSpacing(28);
    // Both columns start at the top edge, whatever their heights.
    columns->setAlignment(Qt::AlignTop);

    QWidget *mockup = buildMockup();
    columns->addWidget(mockup, 0, Qt::AlignTop);

    // This layout has no parent widget yet, so the sections added to it stay unparented until
    // addLayout() joins it to the page's layout; Qt reparents them at that point.
    auto *right = new QVBoxLayout;
    right->setSpacing(20);
    right->addWidget(buildTiles());
    right->addWidget(buildControls());
    right->addWidget(buildFields());
    // The stretch takes the spare height, so the three sections keep their own heights and stay
    // together at the top.
    right->addStretch(1);
    // Stretch 1 against the mock-up's 0 gives the right column the remaining width: on a page 1200
    // wide, 1200 - 32 - 440 - 28 - 32 = 668.
    columns->addLayout(right, 1);

    m_dressing = new DuskWindowModifier(WindowBackdropRole::sheet, false, page, this);
    auto *layout = new QVBoxLayout(this);
    // Without margins the dressing reaches the gallery's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dressing);
}

QWidget *GlassGallery::buildMockup()
{
    auto *panel = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 12});
    // The fixed width keeps the mock-up's line breaks the same at any window size.
    panel->setFixedWidth(440);

    // The card's options are style, padding 16, corner radius 18 and row spacing 10.
    auto *card = new GlassCard({GlassCard::Style::inset, 16, 18, 10}, panel);
    card->addRow(new GlassSectionHeader(tr("Transkrypcja na żywo"), QStringLiteral("doc.text")));
    card->addRow(new GlassRowSeparator(0));
    auto *sentence = new GlassLabel(
        QStringLiteral("Dobry pomysł na dzisiejsze spotkanie. Zaczniemy od przeglądu postępów w "
                       "projekcie, a następnie omówimy kolejne kroki."),
        GlassFont::ui(15, QFont::Normal), GlassColor::textPrimary);
    // Wrapping switches the label to height-for-width, so the sentence takes as many lines as the
    // card's inner width calls for.
    sentence->setWrapping();
    sentence->setLineSpacing(4);
    sentence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    card->addRow(sentence);
    panel->addRow(card);

    // A layout of its own gives this separator 4 extra points above it without touching the
    // spacing between the panel's other rows.
    auto *spaced = new QVBoxLayout;
    spaced->setContentsMargins(0, 4, 0, 0);
    spaced->addWidget(new GlassRowSeparator(0));
    panel->addRow(spaced);

    // Device names follow the Linux desktop's own naming.
    auto *choices = plainStack();
    choices->addWidget(
        new GlassRow(tr("Mikrofon"), std::nullopt, QStringLiteral("mic"), false,
                     menuValue(tr("Mikrofon wbudowany"),
                               {tr("Mikrofon wbudowany"), tr("Zestaw słuchawkowy USB")}, panel)));
    choices->addWidget(
        new GlassRow(tr("Język transkrypcji"), std::nullopt, QStringLiteral("globe"), false,
                     menuValue(QStringLiteral("Polski"),
                               {QStringLiteral("Polski"), QStringLiteral("English")}, panel)));
    panel->addRow(choices);
    panel->addRow(new GlassRowSeparator(0));

    auto *toggles = plainStack();
    // Kept in a member for autoCopyRow(); the next one serves saveAfterRow().
    m_autoCopy = new GlassToggleRow(tr("Automatycznie kopiuj transkrypcję"), std::nullopt,
                                    QStringLiteral("doc"), true);
    m_saveAfter = new GlassToggleRow(tr("Zapisz transkrypcję po zakończeniu"), std::nullopt,
                                     QStringLiteral("folder"), true);
    toggles->addWidget(m_autoCopy);
    toggles->addWidget(m_saveAfter);
    panel->addRow(toggles);

    // A widget rather than a bare layout holds the buttons, so they have a parent from the start
    // and the panel gets a single row.
    auto *buttonsHolder = new QWidget(panel);
    auto *buttons = new QHBoxLayout(buttonsHolder);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(14);
    using K = GlassButtonStyle::Kind;
    using S = GlassButtonStyle::Size;
    using Sh = GlassButtonStyle::Shape;
    // Both buttons ask to fill the width, unlike those in buildControls(), which end in a stretch.
    buttons->addWidget(new GlassButton(
        tr("Pauza"), QStringLiteral("pause.fill"),
        buttonStyle(K::neutral, S::large, Sh::roundedRectangle, true), buttonsHolder));
    buttons->addWidget(new GlassButton(
        tr("Zakończ"), QStringLiteral("stop.fill"),
        buttonStyle(K::destructive, S::large, Sh::roundedRectangle, true), buttonsHolder));
    panel->addRow(buttonsHolder);
    // The map holds plain pointers for lookup; the widget tree owns the sections.
    m_sections.insert(QStringLiteral("mockup"), panel);
    return panel;
}

QWidget *GlassGallery::buildTiles()
{
    auto *tiles = new QWidget;
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The numbers are sample texts, already formatted, so no locale formatting is applied to them.
    row->addWidget(new GlassStatTile(tr("Słowa"), QStringLiteral("4 812"),
                                     QStringLiteral("text.word.spacing"), PevrinColor::brandViolet,
                                     GlassSurfaceKind::panel, tiles));
    row->addWidget(new GlassStatTile(tr("Sesje"), QStringLiteral("42"), QStringLiteral("waveform"),
                                     PevrinColor::brandPink, GlassSurfaceKind::panel, tiles));
    row->addWidget(new GlassStatTile(tr("Nagrany czas"), QStringLiteral("1:07:32"),
                                     QStringLiteral("clock"), PevrinColor::brandOrange,
                                     GlassSurfaceKind::panel, tiles));
    m_sections.insert(QStringLiteral("tiles"), tiles);
    return tiles;
}

QWidget *GlassGallery::buildControls()
{
    auto *panel = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 16});
    panel->addRow(new GlassSectionHeader(
        QStringLiteral("Przyciski i wybór"), QStringLiteral("slider.horizontal.3"),
        new GlassBadge(QStringLiteral("Nowy"), std::nullopt, GlassBadge::Tone::accent)));

    // A segment is its identifier, its title and an optional symbol; this picker goes without
    // symbols.
    m_range = new GlassSegmentedPicker({{int(Range::day), tr("Dzień"), std::nullopt},
                                        {int(Range::week), tr("7 dni"), std::nullopt},
                                        {int(Range::month), tr("30 dni"), std::nullopt}},
                                       int(Range::week), false, panel);
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_range);
    // The stretch keeps the picker at its natural width at the left. The second picker is added as
    // a row directly, without such a layout.
    rangeRow->addStretch(1);
    panel->addRow(rangeRow);
    m_mode = new GlassSegmentedPicker(
        {{0, QStringLiteral("Słupki"), QStringLiteral("chart.bar")},
         {1, QStringLiteral("Linia"), QStringLiteral("chart.xyaxis.line")}},
        0, true, panel);
    panel->addRow(m_mode);

    using K = GlassButtonStyle::Kind;
    using S = GlassButtonStyle::Size;
    using Sh = GlassButtonStyle::Shape;
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(new GlassButton(
        tr("Dalej"), buttonStyle(K::accent, S::large, Sh::roundedRectangle, false), panel));
    buttons->addWidget(new GlassButton(
        tr("Wstecz"), buttonStyle(K::neutral, S::large, Sh::roundedRectangle, false), panel));
    buttons->addWidget(new GlassButton(
        tr("Usuń"), buttonStyle(K::destructive, S::small, Sh::capsule, false), panel));
    auto *download = new GlassButton(tr("Pobierz"),
                                     buttonStyle(K::neutral, S::small, Sh::capsule, false), panel);
    // Shows the disabled look: GlassButtonStyle::labelColor() gives white at 0.45 instead of 0.97.
    download->setEnabled(false);
    buttons->addWidget(download);
    buttons->addStretch(1);
    panel->addRow(buttons);

    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addWidget(
        new GlassBadge(tr("Gotowy"), QStringLiteral("checkmark"), GlassBadge::Tone::success));
    // Texts in QStringLiteral stay in Polish whichever translation is loaded, while those in tr()
    // follow it.
    badges->addWidget(
        new GlassBadge(QStringLiteral("Szybki wybór"), std::nullopt, GlassBadge::Tone::neutral));
    badges->addWidget(
        new GlassBadge(QStringLiteral("Pobieranie 42%"), std::nullopt, GlassBadge::Tone::warning));
    badges->addWidget(new GlassBadge(tr("Błąd"), std::nullopt, GlassBadge::Tone::danger));
    // The stretch parts the row: text badges to the left, icon badges to the right.
    badges->addStretch(1);
    // No tint here gives the neutral white glass; the next two show the gradient.
    badges->addWidget(new GlassIconBadge(QStringLiteral("cpu"), 32, std::nullopt));
    badges->addWidget(new GlassIconBadge(QStringLiteral("keyboard"), 32, PevrinColor::brandViolet));
    badges->addWidget(new GlassIconBadge(QStringLiteral("sparkles"), 32, PevrinColor::brandOrange));
    panel->addRow(badges);
    m_sections.insert(QStringLiteral("controls"), panel);
    return panel;
}

QWidget *GlassGallery::buildFields()
{
    auto *panel = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 12});
    panel->addRow(
        new GlassSectionHeader(QStringLiteral("Pola"), QStringLiteral("character.cursor.ibeam")));
    m_name = new GlassTextField(tr("Nazwa"), panel);
    m_name->setText(QStringLiteral("Velmora"));
    panel->addRow(m_name);
    // The field gets the public placeholder, so its value can be compared with sampleKey.
    m_key = new GlassSecureField(tr("Klucz API do AI"), sampleKey, panel);
    panel->addRow(m_key);
    // The raised style appears here, the inset one in the mock-up, so the page covers both card
    // styles.
    auto *card = new GlassCard({GlassCard::Style::raised, 16, 18, 10}, panel);
    card->addRow(new GlassRow(QStringLiteral("Karta uniesiona"),
                              QStringLiteral("GlassCard(style: .raised)"),
                              QStringLiteral("square.stack"), false,
                              new GlassRowValue(tr("Otwórz"), GlassRowValue::Chevron::right)));
    panel->addRow(card);
    m_sections.insert(QStringLiteral("fields"), panel);
    return panel;
}
