#pragma once

#include "UI/Recorder/RecorderLanguageOptions.h"

#include <QWidget>

class AppSettings;
class GlassMenuValue;
class QActionGroup;

// The transcription language row: a menu of "Automatycznie" and the
// languages of speech recognition, bound to the "language" setting.
class LanguagePicker : public QWidget
{
    Q_OBJECT

public:
    using Option = RecorderLanguageOptions::Option;

    explicit LanguagePicker(AppSettings &settings, QWidget *parent = nullptr);

    // One list for the life of the process, in the interface language of
    // its first use (the recorder's list).
    static const QList<Option> &options();
    // The option's name, or the stored value itself when no option has it.
    static QString currentName(const QList<Option> &options, const QString &code);

    GlassMenuValue *menuValue() const { return m_value; }
    // The code of the entry marked in the menu, if any.
    std::optional<QString> markedCode() const;

private:
    void sync();

    AppSettings &m_settings;
    GlassMenuValue *m_value;
    QActionGroup *m_group;
};
