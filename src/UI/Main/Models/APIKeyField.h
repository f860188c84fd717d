#pragma once

#include "UI/Main/InlineStatus.h"

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class GlassButton;
class GlassSecureField;
class OptionalStatusLine;
class ToolSpinner;

// The link to a provider's page where keys are made.
class ProviderLink : public QAbstractButton
{
    Q_OBJECT

public:
    ProviderLink(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The key entry block of both key sections: title with the provider link,
// the secret field with "Zapisz", "Sprawdź" and (with a key stored) "Usuń
// klucz", the outcome line, and a confirmation before removal. It holds no
// key logic: the section keeps the text and the state and acts.
class APIKeyField : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString placeholder;
        QString linkTitle;
        QUrl linkURL;
    };
    struct Actions
    {
        std::function<void()> save;
        std::function<void()> verify;
        std::function<void()> remove;
        std::function<void(const QUrl &)> openUrl;
    };
    // What may be pressed and what shows, from the section's state.
    struct Enablement
    {
        bool save = false;
        bool verify = false;
        bool spinner = false;
        bool offersRemove = false;
        bool remove = false;
        bool showsStatus = false;
        bool operator==(const Enablement &) const = default;
    };

    // Blank for the buttons: nothing left once spaces and tabs are trimmed
    // (a line break counts as text here).
    static bool isEmpty(const QString &key);
    static Enablement enablement(const QString &key, bool isChecking, bool isSaved, bool hasStatus);

    APIKeyField(Texts texts, Actions actions, QWidget *parent = nullptr);

    QString key() const;
    // A key typed in this visit: the field may reveal it.
    void setTypedKey(const QString &key);
    // The stored key: held masked, never revealed.
    void setStoredKey(const QString &key);
    void setStatus(std::optional<InlineStatus> status);
    void setChecking(bool checking);
    void setSaved(bool saved);
    void setRemoveMessage(const QString &message) { m_removeMessage = message; }

    GlassSecureField *field() const { return m_field; }
    GlassButton *saveButton() const { return m_save; }
    GlassButton *verifyButton() const { return m_verify; }
    GlassButton *removeButton() const { return m_remove; }
    ToolSpinner *spinner() const { return m_spinner; }
    OptionalStatusLine *outcomeLine() const { return m_outcome; }
    ProviderLink *link() const { return m_link; }

Q_SIGNALS:
    void keyEdited(const QString &key);

private:
    void sync();
    void confirmRemove();

    Actions m_actions;
    QString m_removeMessage;
    std::optional<InlineStatus> m_status;
    bool m_checking = false;
    bool m_saved = false;
    GlassSecureField *m_field;
    GlassButton *m_save;
    GlassButton *m_verify;
    ToolSpinner *m_spinner;
    GlassButton *m_remove;
    OptionalStatusLine *m_outcome;
    ProviderLink *m_link;
};
