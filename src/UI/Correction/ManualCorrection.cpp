/*
 * Carries one fix of selected text from the shortcut to the paste. start reads the selection in a
 * coroutine, present opens the panel on it, submit closes the panel, and apply puts the typed text
 * back and hands the pair over for learning. m_busy covers the asynchronous stretches and m_panel
 * the time the panel is open, so together they let isIdle refuse a second command. The coroutines
 * take their arguments by value and check a QPointer to this object after waiting, before they
 * touch members again. An exit taken with the object alive also clears m_busy.
 */
#include "UI/Correction/ManualCorrection.h"

#include "App/Base/Log.h"
#include "Dictation/ToastPresenting.h"
#include "Learning/LearningLog.h"
#include "Learning/SelfLearning.h"
#include "Output/TextDelivering.h"
#include "Output/TextOutput.h"
#include "Support/DetachedTask.h"
#include "Support/TextCharacters.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"

#include <algorithm>

namespace {

// Takes in the range from line feed to carriage return and the Unicode next-line, line and
// paragraph separators. A tab (0x0009) falls just below the range and counts as plain white space.
bool isLineBreak(QChar c)
{
    const char16_t code = c.unicode();
    return (code >= 0x000A && code <= 0x000D) || code == 0x0085 || code == 0x2028 || code == 0x2029;
}

} // namespace

ManualCorrection::ManualCorrection(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

ManualCorrection::~ManualCorrection()
{
    // A widget of another type set through setPanel gives null here and is left alone. The model
    // is a child of the panel and goes with it.
    delete panel();
}

CorrectionPanel *ManualCorrection::panel() const
{
    return qobject_cast<CorrectionPanel *>(m_panel.data());
}

// Deletion is deferred because submit and onCancel arrive here from callbacks stored in the
// panel's own model, which must outlive the call.
void ManualCorrection::closePanel()
{
    const QPointer<QWidget> panel = m_panel;
    // Forgotten before hiding, so an onCancel reached from hide() finds hasPanel() false and does
    // not enter again.
    m_panel.clear();
    if (!panel)
        return;
    panel->hide();
    // Only the panels this command opened are its own to delete.
    if (qobject_cast<CorrectionPanel *>(panel.data()))
        panel->deleteLater();
}

std::optional<FixTarget> ManualCorrection::targetApp() const
{
    const std::optional<FixTarget> front =
        m_services.frontApp ? m_services.frontApp() : std::nullopt;
    // With one of this process's own windows in front there is no foreign field to paste into, so
    // that counts as no target.
    if (!front || front->pid == m_services.ownPid)
        return std::nullopt;
    return front;
}

void ManualCorrection::start()
{
    if (!isIdle())
        return;
    if (!m_services.isTrusted()) {
        m_services.toasts->showErrorMessage(tr("„Popraw” potrzebuje uprawnienia Dostępność."));
        return;
    }
    const std::optional<FixTarget> target = targetApp();
    if (!target)
        return;
    // Set before the task starts: a task that finished without suspending would otherwise clear
    // the flag first and leave it on for good.
    m_busy = true;
    detachTask([this, front = *target] { return readSelection(front); });
}

void ManualCorrection::start(const QString &selection)
{
    if (!isIdle())
        return;
    // Where it stood is not known: the paste checks by a copy that it still does.
    if (const std::optional<FixTarget> target = targetApp())
        present(Selection{selection, std::nullopt, std::nullopt}, *target);
    else
        askForSelection();
}

void ManualCorrection::askForSelection()
{
    m_services.toasts->showInfo(tr("Zaznacz słowo, które chcesz poprawić, i naciśnij ") +
                                m_services.shortcutText + QLatin1Char('.'));
}

QCoro::Task<> ManualCorrection::readSelection(FixTarget target)
{
    const QPointer<ManualCorrection> self(this);
    auto reading = m_services.reader->read(target);
    const std::optional<Selection> selection = co_await reading;
    if (!self)
        co_return;
    // Cleared before present, whose early returns then need no cleanup; once the panel is open,
    // hasPanel() keeps the command from being idle.
    m_busy = false;
    present(selection, target);
}

void ManualCorrection::present(const std::optional<Selection> &selection, const FixTarget &target)
{
    if (!selection || selection->text.trimmed().isEmpty()) {
        askForSelection();
        return;
    }
    // The limit is inclusive: 600 characters open the panel, 601 do not.
    const qsizetype characters = TextCharacters::count(selection->text);
    if (characters > maximumCharacters) {
        m_services.toasts->showInfo(tr("Zaznacz krótszy fragment: słowo albo zdanie."));
        return;
    }
    auto *model = new CorrectionModel(selection->text);
    model->shortcutText = m_services.shortcutText;
    SelfLearning *learning = m_services.learning;
    // Copied for the preview callback, which outlives the argument of this call.
    const QString original = selection->text;
    model->previewFor = [learning, original](const QString &typed) {
        return learning->preview(original, typed);
    };
    auto *panel = new CorrectionPanel(*model, m_services.desktop);
    // The panel's constructor needs the model, so the model is made first and only then given its
    // owner.
    model->setParent(panel);
    const QPointer<ManualCorrection> self(this);
    const QPointer<CorrectionModel> weakModel(model);
    model->onCancel = [self] {
        if (self && self->hasPanel())
            self->closePanel();
    };
    // Selection and target are copied into the callback, since the arguments are gone by the time
    // the user submits.
    model->onSubmit = [self, weakModel, selection = *selection, target] {
        if (self && weakModel)
            self->submit(*weakModel, selection, target);
    };
    m_panel = panel;
    panel->present();
    qCInfo(Log::learning(), "Popraw opened (%ld chars)", long(characters));
}

void ManualCorrection::submit(CorrectionModel &model, const Selection &selection,
                              const FixTarget &target)
{
    // An unchanged text leaves the panel open and starts nothing.
    if (model.preview().isUnchanged())
        return;
    const QString typed = model.text();
    // The text is read before this. The selection and target references point into the model's
    // callback and stay valid until the lambda below copies them, because the panel is only
    // scheduled for deletion.
    closePanel();
    m_busy = true;
    detachTask([this, selection, typed, target] { return apply(selection, typed, target); });
}

// For example, "word " sets trailingSpace with no suffix, "word \n" gives the suffix " \n", and
// "word" followed by two spaces gives neither.
OutputSettings ManualCorrection::pasteSettings(const QString &original, OutputSettings settings)
{
    qsizetype start = original.size();
    while (start > 0 && original.at(start - 1).isSpace())
        --start;
    const QString trailing = original.mid(start);
    settings.trailingSpace = trailing == QStringLiteral(" ");
    settings.suffix =
        std::any_of(trailing.begin(), trailing.end(), isLineBreak) ? trailing : QString();
    return settings;
}

QCoro::Task<> ManualCorrection::apply(Selection selection, QString typed, FixTarget target)
{
    const QPointer<ManualCorrection> self(this);
    // Kept apart because selection is moved into reselect below, while learning still needs the
    // text afterwards.
    const QString original = selection.text;
    const QString fix = typed.trimmed();
    if (fix.isEmpty()) {
        m_busy = false;
        co_return;
    }
    if (target.window)
        m_services.activate(*target.window);
    // The paste goes nowhere until the field's window has the keyboard again.
    if (target.window && m_services.waitUntilActive) {
        // Running out of time is only logged; the reselect step below decides whether a paste is
        // possible.
        auto activating = m_services.waitUntilActive(*target.window, activationWait);
        if (!co_await activating && self)
            qCInfo(Log::learning(),
                   "Fix selection: the window of %s is not active again after "
                   "%lld ms",
                   qUtf8Printable(target.bundleID.value_or(QStringLiteral("?"))),
                   static_cast<long long>(activationWait.count()));
    } else {
        auto pausing = m_services.sleep(activationPause);
        co_await pausing;
    }
    if (!self)
        co_return;
    const QString notReplaced = tr("Nie udało się podmienić tekstu. Poprawka jest w schowku.");
    // A dictation can have begun during the wait. The fix then only goes to the clipboard, and
    // nothing is learned.
    if (isDictating()) {
        m_services.output->copy(fix);
        m_services.toasts->showErrorMessage(notReplaced);
        m_busy = false;
        co_return;
    }
    const OutputSettings settings = pasteSettings(original, m_services.outputSettings());
    // The field may have dropped its selection while the panel had the
    // keys: the fix goes over exactly that text or not into the field at all.
    auto reselecting = m_services.reader->reselect(target, std::move(selection));
    const bool selected = co_await reselecting;
    if (!self)
        co_return;
    // Without the selection the field is not touched, but the clipboard text gets the same
    // trailing white space as a paste, and the pair is still learned.
    if (!selected) {
        m_services.output->copy(TextOutput::deliveredText(fix, settings));
        m_services.toasts->showErrorMessage(notReplaced);
        reportLearning(original, fix, target.bundleID);
        m_busy = false;
        co_return;
    }
    auto delivering = m_services.output->deliver(fix, settings, PasteTarget{target.window});
    const OutputResult result = co_await delivering;
    if (!self)
        co_return;
    if (!result.isPasted())
        m_services.toasts->showErrorMessage(notReplaced);
    reportLearning(original, fix, target.bundleID);
    m_busy = false;
}

// Does the learning too: the call in the switch head teaches the pair, and its result only picks
// the message.
void ManualCorrection::reportLearning(const QString &original, const QString &fix,
                                      const std::optional<QString> &bundleID)
{
    using Kind = SelfLearning::ManualPreview::Kind;
    // A learned pair is announced by the learning engine itself.
    switch (m_services.learning->learnManual(original, fix, bundleID).kind) {
    case Kind::known:
        m_services.toasts->showInfo(tr("Poprawione. To już znam."));
        return;
    case Kind::rewrite:
        m_services.toasts->showInfo(tr("Poprawione. Bez nauki: to zmiana treści."));
        return;
    case Kind::off:
        m_services.toasts->showInfo(tr("Poprawione. Nauka jest wyłączona."));
        return;
    case Kind::learn:
    case Kind::unchanged:
        return;
    }
}
