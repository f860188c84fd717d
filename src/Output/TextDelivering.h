#pragma once

#include "Output/OutputResult.h"
#include "Output/OutputSettings.h"
#include "Output/PasteTarget.h"

#include <QCoroTask>
#include <QString>

// Puts text where the user can take it: a take is pasted into the focused
// application, the history copies through this.
class TextDelivering
{
public:
    virtual ~TextDelivering() = default;

    // The window the user types in now; a take remembers it when it starts.
    virtual PasteTarget pasteTarget() { return {}; }
    // Puts the user's clipboard aside ahead of a delivery, while the speech
    // engine works, so that the delivery itself only writes and pastes.
    virtual void prepareDelivery() {}
    // Pastes finished text into the focused application, which must be the
    // target unless the focus went to another program.
    virtual QCoro::Task<OutputResult> deliver(QString text, OutputSettings settings,
                                              PasteTarget target) = 0;
    // An ordinary copy to the clipboard; drops a pending clipboard restore.
    virtual void copy(const QString &text) = 0;
};
