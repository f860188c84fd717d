/*
 * Shows the stored AI modes as rows and turns clicks into calls on the settings. Control runs in a
 * circle: a row action, the editor or a confirmation changes the settings, their change signals
 * call refresh(), and refresh() brings the rows in line. Row widgets are kept by mode id across
 * refreshes. The editor and the two confirmations stand on the window, at most one of each,
 * tracked by pointers that clear themselves when the dialog is destroyed.
 */
#include "UI/Main/Modes/AIModesPanel.h"

#include "App/Settings/AppSettings.h"
#include "Enhancement/BuiltInAIModes.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/Modes/AIModeEditorSheet.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Recorder/RecorderAIModeOptions.h"

#include <QHBoxLayout>

namespace {

const GlassButtonStyle smallNeutral{GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                                    GlassButtonStyle::Shape::capsule, false};

} // namespace

AIModesPanel::AIModesPanel(AIModesServices services, QWidget *parent)
    : GlassPanel(Options{}, parent)
    , m_services(std::move(services))
{
    auto *add = new GlassButton(tr("Dodaj tryb"), QStringLiteral("plus"), smallNeutral);
    m_add = add;
    addRow(new GlassSectionHeader(tr("Tryby AI"), QStringLiteral("wand.and.stars"), add));
    addRow(new ToolCaption(tr("Tryb decyduje, co AI zrobi z dyktatem: poprawi go, przetłumaczy "
                              "albo przerobi na e-mail lub listę zadań. Kliknij tryb, aby go "
                              "używać.")));
    m_aiOff = new ToolStatusLine(tr("Poprawianie przez AI jest wyłączone, więc dyktaty wklejają "
                                    "się bez zmian. Kliknij tryb, aby je włączyć."),
                                 InlineStatus::Tone::neutral);
    addRow(m_aiOff);
    // Stays empty here; refresh() fills it at the end of the constructor.
    m_list = new QVBoxLayout;
    m_list->setSpacing(4);
    addRow(m_list);
    addRow(new GlassRowSeparator(0));
    auto *footer = new QHBoxLayout;
    footer->setSpacing(16);
    footer->addWidget(new ToolCaption(tr(
                          "Gdy AI nie odpowie w limicie czasu trybu, wklejany jest surowy tekst.")),
                      1);
    m_restore = new GlassButton(tr("Przywróć domyślne tryby"),
                                QStringLiteral("arrow.uturn.backward"), smallNeutral);
    footer->addWidget(m_restore);
    addRow(footer);

    connect(m_add, &QAbstractButton::clicked, this, &AIModesPanel::addMode);
    connect(m_restore, &QAbstractButton::clicked, this, &AIModesPanel::askToRestore);
    AppSettings &settings = m_services.settings;
    connect(&settings, &AppSettings::aiModesChanged, this, &AIModesPanel::refresh);
    connect(&settings, &AppSettings::aiActiveModeIDChanged, this, &AIModesPanel::refresh);
    connect(&settings, &AppSettings::aiEnabledChanged, this, &AIModesPanel::refresh);
    // The signals report only later changes, so the first rows need this direct call. It comes
    // last because refresh() uses m_aiOff and m_list.
    refresh();
}

AIModesPanel::~AIModesPanel()
{
    // The sheet and the alerts stand on the window, not on the panel.
    delete m_editor;
    delete m_deleteBox;
    delete m_restoreBox;
}

AIModeRow::Actions AIModesPanel::actions(const AIMode &mode)
{
    // The actions keep the id and look the mode up when clicked, so the editor opens on what is
    // stored then, not on what the row last showed. Only the delete action keeps a copy of the
    // mode, for the name in its question. The settings are held by plain reference and must
    // outlive the row; the panel is held by a guarded pointer.
    const QUuid id = mode.id;
    AppSettings &settings = m_services.settings;
    QPointer<AIModesPanel> self(this);
    return {
        [&settings, id] { RecorderAIModeOptions::select(id, settings); },
        [self, &settings, id] {
            if (const std::optional<AIMode> stored = settings.mode(id); stored && self)
                self->openEditor(AIModeEditorRequest::make(*stored, false));
        },
        [self, &settings, id] {
            // The copy is already in the settings at this point, so the request is marked as not
            // new: saving it must update that entry, not add a second one.
            if (const std::optional<AIMode> copy = settings.duplicateMode(id); copy && self)
                self->openEditor(AIModeEditorRequest::make(*copy, false));
        },
        [&settings, id] { settings.moveMode(id, -1); },
        [&settings, id] { settings.moveMode(id, +1); },
        [self, mode] {
            if (self)
                self->askToDelete(mode);
        },
    };
}

void AIModesPanel::save(const AIMode &mode, bool isNew)
{
    // The flag comes from the editor request: true from addMode(), whose mode is not stored yet,
    // false for an edited or duplicated mode, which is.
    if (isNew)
        m_services.settings.addMode(mode);
    else
        m_services.settings.updateMode(mode);
}

void AIModesPanel::addMode()
{
    // Nothing is stored yet; the new mode reaches the settings only through save().
    openEditor(AIModeEditorRequest::make(BuiltInAIModes::newUserMode(), true));
}

void AIModesPanel::askToRestore()
{
    // Further clicks do nothing until the open box is destroyed, which sets the pointer back to
    // null.
    if (m_restoreBox)
        return;
    AppSettings &settings = m_services.settings;
    m_restoreBox = confirmStep(
        window(), tr("Przywrócić domyślne tryby?"),
        tr("Wbudowane tryby wrócą do oryginalnych nazw, promptów i limitów, a usunięte pojawią się "
           "ponownie. Twoje własne tryby zostaną bez zmian."),
        tr("Przywróć"), [&settings] { settings.restoreDefaultModes(); });
}

void AIModesPanel::askToDelete(const AIMode &mode)
{
    if (m_deleteBox)
        return;
    AppSettings &settings = m_services.settings;
    // The callback copies the id because `mode` belongs to the row's action, and a refresh while
    // the question is open can replace that action. The wording depends on the built-in key: a
    // mode that has one can be restored, any other is gone for good.
    m_deleteBox = confirmDestructive(
        window(), tr("Usunąć tryb „%1”?").arg(mode.name),
        mode.builtInKey ? tr("Tryb wbudowany wróci po kliknięciu Przywróć domyślne tryby.")
                        : tr("Tego nie da się cofnąć."),
        tr("Usuń"), [&settings, id = mode.id] { settings.deleteMode(id); });
}

void AIModesPanel::openEditor(AIModeEditorRequest request)
{
    if (m_editor)
        return;
    // Copied before the request is moved into the sheet below, so that editorRequest() can report
    // it while the sheet is open.
    m_editorRequest = request;
    QPointer<AIModesPanel> self(this);
    auto *sheet = new AIModeEditorSheet(
        std::move(request), m_services.tester,
        [self](const AIMode &mode, bool isNew) {
            if (self)
                self->save(mode, isNew);
        },
        window());
    // Destroying the sheet on close clears m_editor; without that, openEditor() would refuse every
    // later request.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { m_editorRequest.reset(); });
    m_editor = sheet;
    // open() returns at once, so the outcome arrives through the save callback and the finished
    // signal, not here.
    sheet->open();
}

QList<AIModeRow *> AIModesPanel::rows() const
{
    // Read from the layout because m_rows is a hash and has no order.
    QList<AIModeRow *> ordered;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<AIModeRow *>(m_list->itemAt(i)->widget()))
            ordered.append(row);
    }
    return ordered;
}

void AIModesPanel::refresh()
{
    const AppSettings &settings = m_services.settings;
    const QList<AIMode> modes = settings.aiModes();
    const bool enabled = settings.aiEnabled();
    const QUuid activeID = settings.activeMode().id;
    m_aiOff->setVisible(!enabled);

    QHash<QUuid, AIModeRow *> kept;
    // Deletes only the layout items; the row widgets live on in m_rows and are put back below in
    // the new order.
    while (QLayoutItem *item = m_list->takeAt(0))
        delete item;
    const qsizetype count = modes.size();
    for (qsizetype i = 0; i < count; ++i) {
        const AIMode &mode = modes.at(i);
        // The last three flags follow from the position: the first of three modes gets false,
        // true, true, and a lone mode gets false for all three. With AI off no row is marked
        // active, though an active mode is still stored.
        const AIModeRow::Flags flags{enabled && mode.id == activeID, i > 0, i<count - 1, count> 1};
        // Taking the row out of m_rows leaves there, after the loop, just the rows whose modes are
        // gone. Reusing a widget also keeps it alive when its own click caused this refresh.
        AIModeRow *row = m_rows.take(mode.id);
        if (row)
            row->setState(mode, flags, actions(mode));
        else
            row = new AIModeRow(mode, flags, actions(mode), this);
        m_list->addWidget(row);
        row->show();
        kept.insert(mode.id, row);
    }
    // A removed row may be the sender of the click that removed it.
    for (AIModeRow *gone : std::as_const(m_rows)) {
        // The row has already left the layout but is still a child of the panel, so it would stay
        // visible at its old place until the deferred deletion runs.
        gone->hide();
        gone->deleteLater();
    }
    m_rows = std::move(kept);
}
