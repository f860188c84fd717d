#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Spotkania: no page yet.
QWidget *MainPageBuilders::meetings(const MainPageSources &)
{
    return nullptr;
}
