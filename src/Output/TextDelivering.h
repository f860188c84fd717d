#pragma once

#include <QString>

// Puts text where the user can take it. The history copies through this.
class TextDelivering
{
public:
    virtual ~TextDelivering() = default;

    // An ordinary copy to the clipboard; drops a pending clipboard restore.
    virtual void copy(const QString &text) = 0;
};
