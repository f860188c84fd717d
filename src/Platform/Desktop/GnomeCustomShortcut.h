#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// One custom shortcut of GNOME's keyboard settings that runs a command:
// where the desktop offers no global-shortcuts portal (GNOME 43 to 47) the
// way for the dictation key to reach this program (press only). Written
// only when the user asks, through the gsettings tool so that the settings
// daemon takes it at once; the user's other custom shortcuts are kept.
// Any thread; each call runs the tool and waits for it.
class GnomeCustomShortcut
{
public:
    struct Entry
    {
        QString name;
        QString command;
        // A GNOME accelerator ("<Control><Alt>d").
        QString binding;
        bool operator==(const Entry &) const = default;
    };

    static constexpr char path[] =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/velmora-dictation/";

    explicit GnomeCustomShortcut(QString program = QStringLiteral("gsettings"));

    // Whether the desktop has GNOME's media-keys settings.
    bool isAvailable() const;
    // This program's entry, when it is installed.
    std::optional<Entry> current() const;
    // Adds the entry, or changes it when there; false when refused.
    bool install(const Entry &entry) const;
    bool remove() const;

    // The command line for `program --dictation toggle`, quoted as the
    // desktop splits it.
    static QString dictationCommand(const QString &program);
    // GVariant text of a string, and of a list of strings.
    static QString variantString(const QString &text);
    static QString variantStringList(const QStringList &list);
    // Reads gsettings' printing of a list of strings; nothing when it is
    // not one.
    static std::optional<QStringList> parseStringList(const QString &text);

private:
    std::optional<QString> run(const QStringList &arguments) const;
    std::optional<QStringList> paths() const;
    bool setPaths(const QStringList &paths) const;
    bool setKey(const QString &key, const QString &value) const;

    QString m_program;
};
