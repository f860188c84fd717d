#pragma once

#include <QLabel>
#include <QWidget>

class AppSettings;
class GlassBadge;
class GlassButton;
class QHBoxLayout;

// Schedules the introduction for the next launch: "Uruchom" while it is
// done, the badge "Zaplanowane" once it is due again.
class OnboardingResetRow : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingResetRow(AppSettings &settings, QWidget *parent = nullptr);

    // Null while the introduction is due.
    GlassButton *button() const { return m_button; }
    // Null while the introduction is done.
    GlassBadge *badge() const { return m_badge; }

private:
    void sync();

    AppSettings &m_settings;
    QWidget *m_trailing;
    QHBoxLayout *m_trailingLayout;
    GlassButton *m_button = nullptr;
    GlassBadge *m_badge = nullptr;
};

// One selectable line of text cut in the middle to its width; the whole
// text is its tooltip and what a copy of it takes.
class MiddleElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MiddleElidedLabel(const QString &text, QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override;
    // What a copy takes, whatever the label shows: the whole text unless
    // set (the footer copies the bare path).
    void setCopyText(const QString &text) { m_copy = text; }
    void copyFull() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString m_full;
    QString m_copy;
};

// The page's last line: the application's icon, name and version, and the
// data folder.
class VersionFooter : public QWidget
{
    Q_OBJECT

public:
    VersionFooter(const QString &versionLine, const QString &dataDirectory,
                  QWidget *parent = nullptr);

    static QString dataText(const QString &dataDirectory);

    QString versionText() const { return m_version; }
    MiddleElidedLabel *dataLabel() const { return m_data; }

private:
    QString m_version;
    MiddleElidedLabel *m_data;
};
