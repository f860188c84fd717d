#include "App/MainPages/MainPageBuilders.h"

#include "App/MainPages.h"

// Słownik: no page yet.
QWidget *MainPageBuilders::dictionary(const MainPageSources &)
{
    return nullptr;
}
