/*
 * Stages the file page and the AI mode editor with fixed samples. The page steps ask the runner
 * for the page they need and do nothing when it is not shown, while modesAIOn and modesAIOff work
 * on the app settings alone. Two of the editor steps go through openEditor, which saves the mode
 * in the panel and opens a sheet whose test runs are answered by SampleEnhancer; modeNew uses the
 * panel's own way of adding a mode.
 */
#include "App/DesignPreview/DesignPreviewModesAndFiles.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/Settings/AppSettings.h"
#include "Enhancement/BuiltInAIModes.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Files/TranscribeFileView.h"
#include "UI/Main/Modes/AIModeEditorSheet.h"
#include "UI/Main/Modes/AIModeTestPanel.h"
#include "UI/Main/Modes/AIModesPanel.h"
#include "UI/Main/Tools/ToolTextArea.h"
#include "UI/Recorder/RecorderAIModeOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace DesignPreviewModesAndFiles {
namespace {

using Status = FileTranscriptionQueue::Status;
using Kind = Status::Kind;

QString tr(const char *text)
{
    return QCoreApplication::translate("DesignPreviewModesAndFiles", text);
}

FileTranscriptionQueue::Item item(const char *name, Status status)
{
    // The literals hold Polish letters as UTF-8, hence fromUtf8. The path is only put together
    // here; no file is opened or looked for.
    return {QUuid::createUuid(), QDir::home().filePath(QString::fromUtf8(name)), std::move(status)};
}

// Answers every test at once, slower than a 3 s limit.
class SampleEnhancer final : public TextEnhancing
{
public:
    QCoro::Task<EnhancementOutcome> enhance(QString, EnhancementJob) override
    {
        // Nothing waits here: 4180 is just the figure reported with the answer. Set against the
        // three seconds modeTest allows, it reads as 4.18 s, so the run counts as over the limit
        // although it ends at once.
        co_return EnhancementOutcome::enhanced(
            tr("Dzień dobry,\n\njutro o 10:00 mamy spotkanie. Przygotuję ofertę dla klienta i "
               "zadzwonię do Tomka. Pamiętam też o fakturze.\n\nPozdrawiam"),
            4180, QStringLiteral("openai/gpt-4.1-mini"));
    }
    QCoro::Task<> prewarm() override { co_return; }
};

AIModeEditorSheet *openEditor(DesignPreviewRunner &runner, AIModeEditorRequest request)
{
    AIModesPanel *panel = runner.shownPage<AIModesPanel>();
    if (!panel)
        return nullptr;
    // This has to stay above the std::move below, which hands the request over to the sheet.
    panel->save(request.mode, false);
    auto *sheet = new AIModeEditorSheet(std::move(request),
                                        ModeTester{std::make_shared<SampleEnhancer>(), {}}, {},
                                        panel->window());
    // The sheet deletes itself on close, so the returned pointer holds only while it is open.
    // open() does not block as exec() would, and the caller can go on staging.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace

void fileQueue(DesignPreviewRunner &runner)
{
    if (auto *view = runner.shownPage<TranscribeFileView>()) {
        view->showSample(
            {item("Wywiad z klientem.m4a", Status::of(Kind::waiting)),
             item("Spotkanie zespołu.mov", Status::of(Kind::decoding)),
             item("Notatka głosowa.wav", Status::of(Kind::transcribing)),
             item("Podcast, odcinek 12.mp3", Status::of(Kind::enhancing)),
             item("Rozmowa z dostawcą.m4a",
                  Status::of(Kind::done, tr("Ustaliliśmy dostawę na przyszły wtorek. Faktura "
                                            "przyjdzie mailem, a płatność w ciągu 14 dni."))),
             item("Nagranie z telefonu.aac",
                  Status::of(Kind::failed, tr("Nie udało się odczytać pliku audio.")))},
            {});
    }
}

void fileRejected(DesignPreviewRunner &runner)
{
    if (auto *view = runner.shownPage<TranscribeFileView>())
        view->showSample({}, {QStringLiteral("notatki.txt"), QStringLiteral("prezentacja.pdf")});
}

void fileDropTarget(DesignPreviewRunner &runner)
{
    if (auto *view = runner.shownPage<TranscribeFileView>())
        view->dropZone()->setTargeted(true);
}

void modesAIOn(DesignPreviewRunner &runner)
{
    AppSettings &settings = runner.state().appState->settings();
    RecorderAIModeOptions::select(BuiltInAIModes::emailID(), settings);
}

void modesAIOff(DesignPreviewRunner &runner)
{
    runner.state().appState->settings().setAiEnabled(false);
}

void modeEditor(DesignPreviewRunner &runner)
{
    AIMode mode = BuiltInAIModes::email();
    AIModeEditorSheet *sheet = openEditor(runner, AIModeEditorRequest::make(mode, false));
    // The extra line goes into the open sheet alone. The panel has saved the mode with its own
    // prompt, so the text area differs from the saved mode.
    if (sheet)
        sheet->promptArea()->setText(mode.prompt + tr("\n- Podpisz wiadomość imieniem Ania."));
}

void modeNew(DesignPreviewRunner &runner)
{
    if (AIModesPanel *panel = runner.shownPage<AIModesPanel>()) {
        panel->addMode();
        if (AIModeEditorSheet *sheet = panel->editor()) {
            sheet->nameField()->setText(QString());
            // setText() does not emit textEdited, which Qt keeps for typing, so the signal is sent
            // by hand for whatever listens to the user's edits.
            Q_EMIT sheet->nameField()->textEdited(QString());
        }
    }
}

void modeTest(DesignPreviewRunner &runner)
{
    AIMode mode = BuiltInAIModes::email();
    // Changes this copy only, and has to come before the request is made from it.
    mode.deadlineSeconds = 3;
    AIModeEditorSheet *sheet = openEditor(runner, AIModeEditorRequest::make(mode, false));
    if (!sheet)
        return;
    // The answer arrives after the run starts and lengthens the sheet: keep its end in view.
    if (auto *scroll = sheet->findChild<QScrollArea *>()) {
        QScrollBar *bar = scroll->verticalScrollBar();
        // Connected before run(), so growth from a quick answer is followed too. When the range
        // grows from 0–200 to 0–520, the bar moves to 520.
        QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                         [bar](int, int maximum) { bar->setValue(maximum); });
    }
    sheet->testPanel()->run();
}

} // namespace DesignPreviewModesAndFiles
