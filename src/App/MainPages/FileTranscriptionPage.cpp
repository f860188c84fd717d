#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Plik: no page yet.
QWidget *MainPageBuilders::fileTranscription(const MainPageSources &)
{
    return nullptr;
}
