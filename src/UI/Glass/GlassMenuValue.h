#pragma once

#include <QAbstractButton>
#include <QMenu>

class GlassRowValue;

// A pull-down menu whose label is the current choice with a down chevron.
// The caller fills the menu; the value text is shown literally.
class GlassMenuValue : public QAbstractButton
{
    Q_OBJECT

public:
    explicit GlassMenuValue(const QString &value, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;
    QMenu *menu() const { return m_menu; }
    GlassRowValue *label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void popUp();

    GlassRowValue *m_label;
    QMenu *m_menu;
};
