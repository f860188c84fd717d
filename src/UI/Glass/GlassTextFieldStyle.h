#pragma once

#include <QLineEdit>

// A one-line text field in the kit's look: a low frosted well with a thin
// rim, bright at the bottom. The look does not change with focus or hover.
class GlassTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit GlassTextField(const QString &placeholder = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

namespace GlassTextFieldStyle {
// Gives a bare line edit the kit's font and colours (no frame, no fill).
void applyPlainField(QLineEdit *field);
} // namespace GlassTextFieldStyle
