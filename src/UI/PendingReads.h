#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A view's reads still waiting on their answer from off the interface
// thread. Made a child of the view, so that whoever pictures a window can
// tell a view that has settled from one still loading, however long a busy
// machine takes to answer.
class PendingReads final : public QObject
{
    Q_OBJECT

public:
    explicit PendingReads(QObject *parent);

    // Counts as one read while it lives; outlives the view harmlessly.
    class Token
    {
    public:
        explicit Token(PendingReads &reads);
        ~Token();
        Token(const Token &) = delete;
        Token &operator=(const Token &) = delete;

    private:
        QPointer<PendingReads> m_reads;
    };

    [[nodiscard]] Token begin() { return Token(*this); }
    bool isPending() const { return m_count > 0; }

    // Whether a view in `window` still waits on a read.
    static bool anyIn(const QWidget &window);

private:
    int m_count = 0;
};
