#pragma once

#include "Output/Pasteboard.h"

#include <QHash>
#include <QStringList>

#include <memory>

class WaylandConnection;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

// The session's clipboard through the compositor's data-control protocol,
// which reads and sets it without a focused window of ours. While the
// program's own data is the selection it answers from memory; another
// program's data is received type by type, each within a bound. Main thread.
class WlrDataControlPasteboard : public Pasteboard
{
public:
    // How long one type of another program's data may take to arrive.
    static constexpr int receiveTimeoutMs = 1000;

    // A null connection, or one without the protocol, gives a clipboard
    // that is always empty and refuses every write.
    explicit WlrDataControlPasteboard(std::unique_ptr<WaylandConnection> connection);
    ~WlrDataControlPasteboard() override;
    WlrDataControlPasteboard(const WlrDataControlPasteboard &) = delete;
    WlrDataControlPasteboard &operator=(const WlrDataControlPasteboard &) = delete;

    bool isAvailable() const { return m_device != nullptr; }

    // Both first take in what the compositor has said so far: a copy made
    // a moment ago counts, though the event loop has not run since.
    qint64 changeCount() const override;
    PasteboardSnapshot read() const override;
    void clear() override;
    bool write(const QList<PasteboardSnapshot::Item> &items) override;

    // The compositor's events, as the protocol's listeners call them.
    static void onDataOffer(void *data, zwlr_data_control_device_v1 *,
                            zwlr_data_control_offer_v1 *);
    static void onSelection(void *data, zwlr_data_control_device_v1 *,
                            zwlr_data_control_offer_v1 *);
    static void onFinished(void *data, zwlr_data_control_device_v1 *);
    static void onPrimarySelection(void *, zwlr_data_control_device_v1 *,
                                   zwlr_data_control_offer_v1 *);
    static void onOfferType(void *data, zwlr_data_control_offer_v1 *, const char *type);
    static void onSend(void *data, zwlr_data_control_source_v1 *, const char *type, int32_t fd);
    static void onCancelled(void *data, zwlr_data_control_source_v1 *);

private:
    struct Offer
    {
        zwlr_data_control_offer_v1 *offer = nullptr;
        QStringList types;
    };

    void setSelection(zwlr_data_control_source_v1 *source);
    void catchUp() const;
    void dropOwnSource();
    std::optional<QByteArray> receive(const QString &type) const;

    std::unique_ptr<WaylandConnection> m_connection;
    zwlr_data_control_manager_v1 *m_manager = nullptr;
    zwlr_data_control_device_v1 *m_device = nullptr;
    // Offers announced and not yet made the selection, and the selection.
    QHash<zwlr_data_control_offer_v1 *, QStringList> m_announced;
    Offer m_selection;
    zwlr_data_control_source_v1 *m_ownSource = nullptr;
    // What the own source serves, by type (the first of each type wins).
    QHash<QString, QByteArray> m_ownData;
    PasteboardSnapshot m_ownSnapshot;
    qint64 m_changeCount = 0;
};
