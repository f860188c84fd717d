#pragma once

#include "UI/Glass/GlassSurface.h"

#include <chrono>
#include <functional>

class CopyConfirmation;
class QAbstractButton;
class GlassButton;
class GlassLabel;

// The reminder, while a meeting records, to tell the others about it: a
// ready sentence to copy, "Nie pokazuj więcej" and a close button. Whether
// it shows and what its actions change belong to its host.
class MeetingConsentCard : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds confirmation{2};

    MeetingConsentCard(std::function<void()> onCopy, std::function<void()> onNeverShow,
                       std::function<void()> onDismiss, QWidget *parent = nullptr);
    ~MeetingConsentCard() override;

    // The sentence the host copies: Polish and English, one line each,
    // whatever the interface language. It says the recording stays on this
    // computer only when it does.
    static QString sentence(bool recordingStaysLocal);
    void setRecordingStaysLocal(bool local);

    bool isShowingCopied() const;
    GlassButton *copyButton() const { return m_copy; }
    QAbstractButton *neverShowButton() const { return m_neverShow; }
    QAbstractButton *closeButton() const { return m_close; }
    GlassLabel *title() const { return m_title; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showCopied(bool copied);

    std::function<void()> m_onCopy;
    std::function<void()> m_onNeverShow;
    std::function<void()> m_onDismiss;
    GlassLabel *m_title;
    GlassButton *m_copy;
    QAbstractButton *m_neverShow;
    QAbstractButton *m_close;
    CopyConfirmation *m_copied;
};
