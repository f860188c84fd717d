#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Pulpit: no page yet.
QWidget *MainPageBuilders::dashboard(const MainPageSources &)
{
    return nullptr;
}
