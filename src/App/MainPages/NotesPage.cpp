#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Notatki: no page yet.
QWidget *MainPageBuilders::notes(const MainPageSources &)
{
    return nullptr;
}
