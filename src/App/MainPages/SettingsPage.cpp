#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Ustawienia: no page yet.
QWidget *MainPageBuilders::settings(const MainPageSources &)
{
    return nullptr;
}
