#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Modele: no page yet.
QWidget *MainPageBuilders::models(const MainPageSources &)
{
    return nullptr;
}
