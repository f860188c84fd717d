#pragma once

#include "UI/Main/Models/ModelRow.h"

#include <QWidget>

#include <optional>

class AppSettings;
class GlassRow;
class ModelEntryList;
class OpenRouterModels;
class OptionalStatusLine;
class QListView;
class QVBoxLayout;
class ToolCaption;
class ToolSearchField;

// The AI model choice: the current model in a row with the list's refresh,
// a search field, and the list of models (built as it scrolls into view)
// with the account relay's own model as an extra entry while signed in.
// Writes the "ai.model" and "ai.velmora" settings.
class ModelPicker : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        enum class Kind { relay, model, message };
        Kind kind = Kind::model;
        ModelRowContent content; // relay and model
        QString id;              // model
        QString message;         // message
        bool operator==(const Entry &) const = default;
    };
    struct Inputs
    {
        bool relayGiven = false; // signed in: the relay entry is offered
        bool relayOn = false;    // the "ai.velmora" setting
        bool showsModels = true;
        QString selection; // the "ai.model" setting
        // An own key or the account: the list is fetched by itself. Without
        // one it waits until the user opens it.
        bool routed = true;
    };

    static bool relayInEffect(const Inputs &inputs);
    static QList<Entry> entries(const OpenRouterModels &models, const QString &query,
                                const Inputs &inputs);
    static QString selectionName(const OpenRouterModels &models, const Inputs &inputs);
    static bool showsUnavailable(const OpenRouterModels &models, const Inputs &inputs);

    ModelPicker(OpenRouterModels &models, AppSettings &settings, bool relayGiven, bool showsModels,
                QWidget *parent = nullptr);

    void setAvailability(bool relayGiven, bool showsModels);
    // Whether an AI route exists; one appearing while shown fetches the list.
    void setRouted(bool routed);
    // The user opened the list (its search field or the list itself): it is
    // fetched even without a route.
    void open();
    Inputs inputs() const;
    QString query() const { return m_query; }

    GlassRow *row() const { return m_row; }
    ToolSearchField *searchField() const { return m_search; }
    OptionalStatusLine *errorLine() const { return m_error; }
    QListView *list() const { return m_list; }
    ToolCaption *caption() const { return m_caption; }
    const QList<Entry> &shownEntries() const;
    // Chooses the entry at `index` as a click on it does.
    void choose(int index);
    // How selected the entry looks now (0 to 1): the mark moves between
    // entries under a spring.
    double selectionWeight(const Entry &entry) const;
    // The key the selection animation knows an entry by.
    static QString selectionKey(const Entry &entry);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void rebuildRow();
    void refresh(bool force);

    OpenRouterModels &m_models;
    AppSettings &m_settings;
    bool m_relayGiven;
    bool m_showsModels;
    bool m_routed = false;
    QString m_query;
    QVBoxLayout *m_column;
    GlassRow *m_row = nullptr;
    ToolSearchField *m_search;
    OptionalStatusLine *m_error;
    ModelEntryList *m_entries;
    QListView *m_list;
    ToolCaption *m_caption;
    SelectionFade m_fade;
};
