/*
 * Builds the file transcription page over the state's file queue. Copying goes to the shared text
 * output, captured by reference, so that output must outlive the page.
 */
#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "Output/TextOutput.h"
#include "UI/Main/Files/TranscribeFileView.h"
#include "UI/Panels/SavePanel.h"

QWidget *MainPageBuilders::fileTranscription(const MainPageSources &sources)
{
    AppState &state = sources.state;
    TextOutput &output = state.output();
    return new TranscribeFileView({state.fileQueue(),
                                   [&output](const QString &text) { output.copy(text); },
                                   &SavePanel::chooseMediaFiles, sources.context.storeTemporary});
}
