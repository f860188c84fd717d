#pragma once

#include "UI/Glass/GlassSurface.h"

#include <QPointer>

class AudioPlayerModel;
class GlassLabel;
class GlassScrubber;
class QAbstractButton;
class ToolSpinner;

// The playback bar of one recording: play/pause, the scrubber, the elapsed
// and total time and the speed. It loads its file when it comes on screen
// or the file changes, and stops the model when it leaves the screen. A
// load failure shows below the bar without taking layout space.
class AudioPlayerView : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 40;
    static constexpr int maximumWidth = 520;

    // Drives `model` when given (it must outlive the view), else a model
    // of its own.
    explicit AudioPlayerView(const QString &path, AudioPlayerModel *model = nullptr,
                             QWidget *parent = nullptr);
    ~AudioPlayerView() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    AudioPlayerModel &model() const { return *m_model; }
    // While set, the view being hidden and shown again (moved to another
    // place in its window) neither stops nor reloads the playback.
    void setMoving(bool moving) { m_moving = moving; }

    QAbstractButton *playButton() const { return m_play; }
    // Shown in the play button while the sound is being decoded.
    ToolSpinner *playSpinner() const;
    QAbstractButton *rateButton() const { return m_rate; }
    GlassScrubber *scrubber() const { return m_scrubber; }
    GlassLabel *timeLabel() const { return m_time; }
    // Null until a failure is shown.
    GlassLabel *errorLabel() const { return m_error; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeError();

    QString m_path;
    bool m_moving = false;
    AudioPlayerModel *m_model;
    QAbstractButton *m_play;
    GlassScrubber *m_scrubber;
    GlassLabel *m_time;
    QAbstractButton *m_rate;
    // Lives on the bar's parent, so that it may stand below the bar.
    QPointer<GlassLabel> m_error;
};
