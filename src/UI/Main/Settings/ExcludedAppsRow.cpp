/*
 * Shows the excluded applications as removable chips and opens a dialog to add more. The dialog
 * only collects ids; the row merges them into the settings once it is accepted. Adding and
 * removing both write the settings and leave the chips alone: these are rebuilt by sync() when
 * learningExcludedAppsChanged arrives. The settings thus hold the list, and the chips are only a
 * picture of it.
 */
#include "UI/Main/Settings/ExcludedAppsRow.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/FlowLayout.h"
#include "UI/Main/SheetPlacement.h"
#include "UI/Main/Tools/ToolChip.h"
#include "UI/Main/Tools/ToolSearchField.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

ExcludedAppPicker::ExcludedAppPicker(QList<AppIdentity::Identity> applications, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget)
    , m_search(new ToolSearchField(tr("Szukaj aplikacji")))
    , m_confirm(
          new GlassButton(tr("Wyklucz"), GlassButtonStyle{GlassButtonStyle::Kind::accent,
                                                          GlassButtonStyle::Size::small,
                                                          GlassButtonStyle::Shape::capsule, false}))
{
    setWindowTitle(tr("Wykluczone aplikacje"));
    setWindowModality(Qt::WindowModal);
    SheetPlacement::makeSheet(*this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    column->addWidget(m_search);
    // Each click toggles one row, so several applications can be picked without a modifier key.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; color: white; font-size: 14px; }"
        "QListWidget::item { padding: 6px 8px; border-radius: 8px; }"
        "QListWidget::item:selected { background: rgba(255, 255, 255, 46); color: white; }"));
    for (const AppIdentity::Identity &application : applications) {
        auto *item = new QListWidgetItem(application.name, m_list);
        // The id is the item's real value, read back by picked() and filter(); the text is only
        // the name to show.
        item->setData(Qt::UserRole, application.id);
        item->setToolTip(application.id);
    }
    column->addWidget(m_list);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new GlassButton(tr("Anuluj"),
                                   GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // Nothing is selected at first, and the selection handler below runs only on a change.
    m_confirm->setEnabled(false);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_confirm->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_search, &ToolSearchField::textChanged, this, &ExcludedAppPicker::filter);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new DuskWindowModifier(WindowBackdropRole::sheet, false, content, this));
    // Comes last, as it measures the filled list and the finished layout.
    fitList();
}

// Makes the list as tall as its first rows, up to mostRowsShown of them; further rows are reached
// by scrolling. The height is not recomputed while filtering, so the sheet does not jump as the
// user types.
void ExcludedAppPicker::fitList()
{
    int rows = 0;
    for (int row = 0; row < m_list->count() && row < mostRowsShown; ++row)
        rows += m_list->sizeHintForRow(row);
    // An empty list still gets the height of one text line plus 12 px, the same as an item's 6 px
    // padding above and below.
    if (m_list->count() == 0)
        rows = m_list->fontMetrics().height() + 12;
    m_list->setFixedHeight(rows + 2 * m_list->frameWidth());
    // The sheet's height follows from the list's, so the list has to be fixed first.
    resize(sheetWidth, sizeHint().height());
}

// Returns the ids in list order, not in the order of the clicks. It looks at the selection and not
// at visibility, so a row that was picked and then filtered out still counts.
QStringList ExcludedAppPicker::picked() const
{
    QStringList ids;
    for (int row = 0; row < m_list->count(); ++row) {
        if (const QListWidgetItem *item = m_list->item(row); item->isSelected())
            ids.append(item->data(Qt::UserRole).toString());
    }
    return ids;
}

void ExcludedAppPicker::filter(const QString &text)
{
    // A blank search shows every row. Otherwise the name or the id has to contain the text, in
    // either case of letters.
    const QString needle = text.trimmed();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setHidden(!needle.isEmpty() && !item->text().contains(needle, Qt::CaseInsensitive) &&
                        !item->data(Qt::UserRole).toString().contains(needle, Qt::CaseInsensitive));
    }
}

ExcludedAppsRow::ExcludedAppsRow(AppSettings &settings, Applications applications, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_applications(std::move(applications))
    , m_add(new GlassButton(tr("Dodaj aplikację"), QStringLiteral("plus"),
                            GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
    , m_flow(new FlowLayout(8))
    , m_chipArea(new FlowFrame(m_flow))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new GlassRow(tr("Wykluczone aplikacje"),
                                   tr("Velmora nie czyta tu poprawek. Menedżery haseł, terminale "
                                      "i pola haseł są wykluczone zawsze."),
                                   QStringLiteral("hand.raised"), false, m_add, this));
    m_flow->setContentsMargins(44, 0, 0, 4);
    column->addWidget(m_chipArea);
    connect(m_add, &QAbstractButton::clicked, this, &ExcludedAppsRow::pickApp);
    connect(&m_settings, &AppSettings::learningExcludedAppsChanged, this, &ExcludedAppsRow::sync);
    sync();
}

// Keeps the current order and appends what is new: [a, b] with [b, c, c] picked gives [a, b, c].
// Empty ids are dropped.
QStringList ExcludedAppsRow::added(const QStringList &current, const QStringList &picked)
{
    QStringList list = current;
    for (const QString &id : picked) {
        if (!id.isEmpty() && !list.contains(id))
            list.append(id);
    }
    return list;
}

QString ExcludedAppsRow::chipText(const QString &id, const QList<AppIdentity::Identity> &installed)
{
    for (const AppIdentity::Identity &application : installed) {
        if (application.id == id)
            return application.name;
    }
    // An application no longer among the installed ones is shown by its id, so its chip can still
    // be removed.
    return id;
}

void ExcludedAppsRow::pickApp()
{
    // One picker at a time: a further press while it exists does nothing.
    if (m_picker)
        return;
    m_picker = new ExcludedAppPicker(m_applications(), window());
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_picker, &QDialog::accepted, this, [this] {
        // The list is read on acceptance, not when the dialog opens, so changes made in between
        // are kept.
        const QStringList current = m_settings.learningExcludedApps();
        const QStringList list = added(current, m_picker->picked());
        // Picking only applications already on the list writes nothing.
        if (list != current)
            m_settings.setLearningExcludedApps(list);
    });
    // open() returns at once; the result arrives through the accepted handler above.
    m_picker->open();
}

void ExcludedAppsRow::remove(const QString &id)
{
    QStringList list = m_settings.learningExcludedApps();
    // Takes out every occurrence of the id, and its chip goes once the settings report the change.
    list.removeAll(id);
    m_settings.setLearningExcludedApps(list);
}

QWidget *ExcludedAppsRow::chipArea() const
{
    return m_chipArea;
}

QList<ToolChip *> ExcludedAppsRow::chips() const
{
    QList<ToolChip *> shown;
    for (int index = 0; index < m_flow->count(); ++index) {
        if (auto *chip = qobject_cast<ToolChip *>(m_flow->itemAt(index)->widget()))
            shown.append(chip);
    }
    return shown;
}

void ExcludedAppsRow::sync()
{
    // takeAt() hands the layout item over, so it is deleted here, apart from its widget. The chip
    // is hidden at once because its deferred deletion would leave it visible among the new ones
    // for a moment.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        if (QWidget *chip = item->widget()) {
            chip->hide();
            // It may be the chip whose remove button is being clicked.
            chip->deleteLater();
        }
        delete item;
    }
    const QStringList ids = m_settings.learningExcludedApps();
    // The applications are needed only to name chips, so they are not asked for when there are
    // none.
    const QList<AppIdentity::Identity> installed =
        ids.isEmpty() ? QList<AppIdentity::Identity>() : m_applications();
    for (const QString &id : ids) {
        auto *chip = new ToolChip(chipText(id, installed), m_chipArea);
        // Keeps the raw id on the chip, whose text may be the application's name.
        chip->setObjectName(id);
        // The id is captured by value, as the loop's reference is gone by the time the button is
        // clicked.
        connect(chip, &ToolChip::removeRequested, this, [this, id] { remove(id); });
        m_flow->addWidget(chip);
    }
    // Hidden when empty, so that the column keeps no gap for it.
    m_chipArea->setVisible(!ids.isEmpty());
}
