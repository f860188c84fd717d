#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Historia: no page yet.
QWidget *MainPageBuilders::history(const MainPageSources &)
{
    return nullptr;
}
