#pragma once

#include "Enhancement/AIMode.h"

#include <QUuid>

// One opening of the mode editor: each request is a fresh sheet and draft,
// even for the same mode.
struct AIModeEditorRequest
{
    QUuid id;
    AIMode mode;
    // The mode is not stored yet.
    bool isNew = false;

    static AIModeEditorRequest make(AIMode mode, bool isNew)
    {
        return {QUuid::createUuid(), std::move(mode), isNew};
    }
    bool operator==(const AIModeEditorRequest &) const = default;
};
