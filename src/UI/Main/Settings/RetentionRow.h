#pragma once

#include <QList>
#include <QWidget>

class AppSettings;
class GlassMenuValue;
class QActionGroup;

// After how many days dictation audio is deleted ("audioRetentionDays"):
// the five offered choices, and the stored value too when it is none of
// them.
class RetentionRow : public QWidget
{
    Q_OBJECT

public:
    explicit RetentionRow(AppSettings &settings, QWidget *parent = nullptr);

    static const QList<int> &choices();
    static QString label(int days);
    // The menu's entries for a stored value, in order.
    static QList<int> entries(int stored);

    GlassMenuValue *menuValue() const { return m_value; }

private:
    void sync();

    AppSettings &m_settings;
    GlassMenuValue *m_value;
    QActionGroup *m_group;
};
