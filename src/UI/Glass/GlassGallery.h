#pragma once

#include <QMap>
#include <QWidget>

class DuskWindowModifier;
class GlassSegmentedPicker;
class GlassSecureField;
class GlassTextField;
class GlassToggleRow;

// Every piece of the glass kit side by side with sample data, on the window
// dressing: a recorder panel mock-up on the left, tiles, controls and fields
// on the right. Only toggles, pickers and fields react to input.
class GlassGallery : public QWidget
{
    Q_OBJECT

public:
    // A placeholder that cannot be mistaken for a real credential.
    static inline const QString sampleKey = QStringLiteral("przykladowy-klucz-00000");

    explicit GlassGallery(QWidget *parent = nullptr);

    // "mockup", "tiles", "controls" and "fields".
    QMap<QString, QWidget *> sections() const { return m_sections; }
    DuskWindowModifier *dressing() const { return m_dressing; }

    GlassToggleRow *autoCopyRow() const { return m_autoCopy; }
    GlassToggleRow *saveAfterRow() const { return m_saveAfter; }
    GlassSegmentedPicker *rangePicker() const { return m_range; }
    GlassSegmentedPicker *modePicker() const { return m_mode; }
    GlassTextField *nameField() const { return m_name; }
    GlassSecureField *keyField() const { return m_key; }

private:
    QWidget *buildMockup();
    QWidget *buildTiles();
    QWidget *buildControls();
    QWidget *buildFields();

    QMap<QString, QWidget *> m_sections;
    DuskWindowModifier *m_dressing = nullptr;
    GlassToggleRow *m_autoCopy = nullptr;
    GlassToggleRow *m_saveAfter = nullptr;
    GlassSegmentedPicker *m_range = nullptr;
    GlassSegmentedPicker *m_mode = nullptr;
    GlassTextField *m_name = nullptr;
    GlassSecureField *m_key = nullptr;
};
