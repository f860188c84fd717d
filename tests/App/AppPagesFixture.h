#pragma once

#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/MainPages.h"
#include "App/Settings/AppSettings.h"
#include "Networking/KeyStore.h"
#include "UI/Main/MainRouter.h"

#include <QSize>
#include <QWidget>

#include <memory>

// The application state on a settings suite and a scratch folder of the
// test's own, its keys in memory only.
struct IsolatedAppState
{
    IsolatedAppState(const QString &suite, const QString &folderPrefix)
    {
        auto [isolated, overrides] = AppStateOverrides::isolated(suite, folderPrefix);
        settings = std::move(isolated);
        overrides.keyStore = KeyStore::inMemory();
        state = std::make_unique<AppState>(*settings, std::move(overrides));
    }

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppState> state;
};

// The running application's pages over `state`, built as its main window
// builds them, with a router of their own.
struct AppPages
{
    explicit AppPages(AppState &state)
        : pages(state)
    {}

    // The page of `section` as a `Page` (null when it is another); it lives
    // until the next one is built.
    template<typename Page>
    Page *build(MainSection section)
    {
        shown.reset(pages.build(section, router));
        return qobject_cast<Page *>(shown.get());
    }

    // build(), then shown at `size`.
    template<typename Page>
    Page *show(MainSection section, QSize size)
    {
        Page *page = build<Page>(section);
        if (page) {
            page->resize(size);
            page->show();
        }
        return page;
    }

    MainPages pages;
    SelectedSection selection;
    MainRouter router{selection};
    std::unique_ptr<QWidget> shown;
};
