/*
 * Asks the user to confirm an action in a window-modal sheet and runs a callback if they agree.
 * Both public functions go through ask, which builds the sheet, ties the callback to its accepted
 * signal and opens it without waiting. The answer therefore arrives later through the callback,
 * not as a return value. Cancelling runs nothing, and the sheet deletes itself once closed.
 */
#include "UI/Main/ConfirmAlert.h"

#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/SheetPlacement.h"

#include <QBoxLayout>
#include <QCoreApplication>

namespace {

constexpr int sheetWidth = 420;

} // namespace

// `step` only picks the confirming button's style; both kinds are accepted and rejected in the
// same way.
ConfirmSheet::ConfirmSheet(const QString &title, const QString &message,
                           const QString &destructiveTitle, QWidget *parent, Step step)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_message(new GlassLabel(message, GlassFont::face(QStringLiteral("Inter-Regular"), 13),
                               GlassColor::textSecondary))
    , m_destructive(new GlassButton(
          destructiveTitle, GlassButtonStyle::smallCapsule(step == Step::destructive
                                                               ? GlassButtonStyle::Kind::destructive
                                                               : GlassButtonStyle::Kind::accent)))
    , m_cancel(new GlassButton(QCoreApplication::translate("ConfirmAlert", "Anuluj"),
                               GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
{
    SheetPlacement::makeSheet(*this);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // Closing frees the sheet, whichever button was used, so a caller must not use the returned
    // pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(10);
    auto *heading =
        new GlassLabel(title, GlassFont::display(15, QFont::DemiBold), GlassColor::textPrimary);
    heading->setWrapping();
    heading->setAccessibleName(title);
    column->addWidget(heading);
    m_message->setWrapping();
    m_message->setAccessibleName(message);
    column->addWidget(m_message);
    column->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    for (GlassButton *button : {m_cancel, m_destructive}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_destructive, &QAbstractButton::clicked, this, &QDialog::accept);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new DuskWindowModifier(WindowBackdropRole::sheet, false, content, this));
    // Focus starts on the cancel button, so a key that presses the focused button cancels and does
    // not confirm.
    m_cancel->setFocus();
    setFixedWidth(sheetWidth);
    // Wrapped texts make the height depend on the width, so the height is asked for at the fixed
    // width. heightForWidth gives -1 when the layout has no such dependency, and the size hint is
    // used then.
    resize(sheetWidth,
           heightForWidth(sheetWidth) > 0 ? heightForWidth(sheetWidth) : sizeHint().height());
}

QString ConfirmSheet::message() const
{
    return m_message->text();
}

namespace {

ConfirmSheet *ask(QWidget *parent, const QString &title, const QString &message,
                  const QString &confirmTitle, ConfirmSheet::Step step,
                  std::function<void()> onConfirm)
{
    auto *sheet = new ConfirmSheet(title, message, confirmTitle, parent, step);
    // The connection owns the callback and ends with the sheet. The callback must not be empty, as
    // it is called without a check.
    QObject::connect(sheet, &QDialog::accepted, sheet,
                     [onConfirm = std::move(onConfirm)] { onConfirm(); });
    // open returns at once, unlike exec, so the caller goes on while the sheet is still showing.
    sheet->open();
    return sheet;
}

} // namespace

ConfirmSheet *confirmDestructive(QWidget *parent, const QString &title, const QString &message,
                                 const QString &destructiveTitle, std::function<void()> onConfirm)
{
    return ask(parent, title, message, destructiveTitle, ConfirmSheet::Step::destructive,
               std::move(onConfirm));
}

// Differs from confirmDestructive only in the accent style of its confirming button, for steps
// that destroy nothing.
ConfirmSheet *confirmStep(QWidget *parent, const QString &title, const QString &message,
                          const QString &confirmTitle, std::function<void()> onConfirm)
{
    return ask(parent, title, message, confirmTitle, ConfirmSheet::Step::plain,
               std::move(onConfirm));
}
