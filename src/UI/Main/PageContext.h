#pragma once

#include <QUrl>

#include <functional>

class AppSettings;
class MainRouter;
class ToastPresenting;

// The services every page of the main window gets, handed to it by the
// application's page factory each time the page is built. Every reference
// outlives the page. Kept small on purpose: what only one page needs (its
// stores, engines, runs) comes in a services struct of that page's own,
// declared beside its view and filled by the page's builder in src/App/.
// Main thread only.
struct PageContext
{
    AppSettings &settings;
    // Reads and switches the page the window shows.
    MainRouter &router;
    // The application's toasts (beside the recorder widget).
    ToastPresenting &toasts;
    // Opens a link in the desktop's browser; the design preview only logs it.
    std::function<void(const QUrl &)> openUrl;
    // Starts a fresh copy of the application for a change that takes effect
    // at launch (the interface language). Does nothing while anything
    // records, nor in the design preview.
    std::function<void()> relaunch;
    // The design preview: sample data, nothing reaches the desktop.
    bool isDesignPreview = false;
    // The store could not be opened and one in memory serves this session:
    // an empty page is not a new user's empty library.
    bool storeTemporary = false;
};
