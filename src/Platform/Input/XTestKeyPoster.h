#pragma once

#include "Output/KeyEventPosting.h"
#include "Platform/Input/SyntheticKeyLog.h"

#include <memory>

struct _XDisplay;

// Key events through the XTest extension, on a connection of its own; each
// event is written to the synthetic-key log before it is sent.
class XTestKeyPoster : public KeyEventPosting
{
public:
    explicit XTestKeyPoster(SyntheticKeyLog &log = SyntheticKeyLog::shared());
    ~XTestKeyPoster() override;

    bool isAvailable();
    bool post(quint32 x11KeyCode, bool down) override;

private:
    bool connect();

    SyntheticKeyLog &m_log;
    _XDisplay *m_display = nullptr;
    bool m_hasXTest = false;
};
