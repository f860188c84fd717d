#pragma once

#include "UI/Main/Models/ModelRow.h"

#include <QWidget>

#include <functional>

class GlassSurfaceWidget;

// The signed-in user's choice of the cloud speech route: the account relay
// or the own key, which can be chosen only once a key is stored. Writes
// nothing but the relay preference it is given.
class SourcePicker : public QWidget
{
    Q_OBJECT

public:
    struct Rows
    {
        ModelRowContent relay;
        ModelRowContent ownKey;
        bool ownKeyEnabled = false;
        bool operator==(const Rows &) const = default;
    };
    // The two rows for the inputs; exactly one is selected.
    static Rows rows(bool velmora, bool hasOwnKey, const QString &velmoraName);

    SourcePicker(bool velmora, bool hasOwnKey, QString velmoraName,
                 std::function<void(bool)> setVelmora, QWidget *parent = nullptr);

    void setInputs(bool velmora, bool hasOwnKey);
    ModelRow *relayRow() const { return m_relay; }
    ModelRow *ownKeyRow() const { return m_ownKey; }

private:
    void choose(bool velmora);
    void showSelection();

    QString m_velmoraName;
    bool m_velmora;
    std::function<void(bool)> m_setVelmora;
    ModelRow *m_relay;
    ModelRow *m_ownKey;
    // The mark moving from one row to the other.
    SelectionFade m_fade;
};
