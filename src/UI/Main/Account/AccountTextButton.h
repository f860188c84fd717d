#pragma once

#include <QAbstractButton>

#include <optional>

// A text-only button of the account panel in the small secondary face:
// underlined for an action ("Wyślij ponownie", "Wyloguj"), or followed by a
// symbol for a link that leaves the application.
class AccountTextButton : public QAbstractButton
{
    Q_OBJECT

public:
    AccountTextButton(const QString &title, bool underlined,
                      std::optional<QString> trailingSymbol = std::nullopt,
                      QWidget *parent = nullptr);

    bool isUnderlined() const { return m_underlined; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    bool m_underlined;
    std::optional<QString> m_symbol;
};
