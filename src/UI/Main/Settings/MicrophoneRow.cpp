/*
 * Offers the audio inputs as a menu and shows which one is chosen and which one would record.
 * Picking an entry goes to AudioDevices and changes nothing in the row directly; rebuild() redraws
 * it when the inputs, the default device, the lid or the saved selection change.
 */
#include "UI/Main/Settings/MicrophoneRow.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Main/Settings/ChoiceMenu.h"

#include <QActionGroup>
#include <QVBoxLayout>

namespace {

bool isConnected(const QString &uid, const QList<AudioDevices::Input> &inputs)
{
    return std::any_of(inputs.begin(), inputs.end(),
                       [&uid](const AudioDevices::Input &input) { return input.uid == uid; });
}

} // namespace

MicrophoneRow::MicrophoneRow(AudioDevices &devices, AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_devices(devices)
    , m_settings(settings)
    , m_value(new GlassMenuValue(QString()))
    , m_group(new QActionGroup(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_row = new GlassRow(tr("Mikrofon"), QString(), QStringLiteral("mic"), false, m_value, this);
    column->addWidget(m_row);
    // The default device and the lid do not alter the list, but they can alter what resolveInput()
    // answers, and so the subtitle.
    for (auto signal : {&AudioDevices::inputsChanged, &AudioDevices::defaultUIDChanged,
                        &AudioDevices::lidClosedChanged})
        connect(&m_devices, signal, this, &MicrophoneRow::rebuild);
    connect(&m_settings, &AppSettings::micSelectionChanged, this, &MicrophoneRow::rebuild);
    rebuild();
}

QString MicrophoneRow::selectionName(const AudioInputSelection &selection,
                                     const QList<AudioDevices::Input> &inputs)
{
    const AudioInputSelection::Device *device = selection.chosenDevice();
    if (!device)
        return tr("Domyślny systemowy");
    // A selection is built from ids without a name, so the name comes from the connected inputs;
    // once the device is unplugged only the fixed text is left.
    for (const AudioDevices::Input &input : inputs) {
        if (input.uid == device->uid)
            return input.name;
    }
    return tr("Zapisany mikrofon (niepodłączony)");
}

std::optional<AudioInputSelection>
MicrophoneRow::missingSelection(const AudioInputSelection &selection,
                                const QList<AudioDevices::Input> &inputs)
{
    const AudioInputSelection::Device *device = selection.chosenDevice();
    if (!device || isConnected(device->uid, inputs))
        return std::nullopt;
    // Returned unchanged, so that its menu entry compares equal to the selection and gets the
    // mark.
    return selection;
}

std::optional<QString> MicrophoneRow::subtitle(const std::optional<AudioDevices::Input> &inUse)
{
    if (!inUse)
        return std::nullopt;
    return tr("Teraz nagrywa: %1").arg(inUse->name);
}

// The menu is made afresh on every change: its entries follow the inputs.
void MicrophoneRow::rebuild()
{
    const AudioInputSelection selection = m_settings.micSelection();
    const QList<AudioDevices::Input> &inputs = m_devices.inputs();
    // Without this each change would add the entries a second time.
    ChoiceMenu::clear(*m_value, *m_group);
    // The handler captures `choice` by value because it runs long after this call has returned.
    const auto add = [&](const QString &text, const AudioInputSelection &choice) {
        ChoiceMenu::add(*m_value, *m_group, text, choice == selection,
                        [this, choice] { m_devices.setSelection(choice); });
    };
    add(tr("Domyślny systemowy"), AudioInputSelection::systemDefault());
    for (const AudioDevices::Input &input : inputs)
        add(input.name, AudioInputSelection::device(input.uid, input.modelUID));
    // Keeps the current choice visible in the menu: with a saved uid "usb" and only "builtin"
    // connected, the entries are the system default, "builtin" and the saved one, marked.
    if (const auto missing = missingSelection(selection, inputs))
        add(tr("Zapisany mikrofon (niepodłączony)"), *missing);

    ChoiceMenu::show(*m_value, tr("Mikrofon"), selectionName(selection, inputs));
    GlassLabel *subtitleLabel = m_row->subtitleLabel();
    const std::optional<QString> text = subtitle(m_devices.resolveInput());
    if (subtitleLabel) {
        subtitleLabel->setText(text.value_or(QString()));
        subtitleLabel->setVisible(text.has_value());
    }
}
