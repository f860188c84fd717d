#pragma once

// The design preview's manifest of shots (resources/design-preview/shots.tsv)
// and one shot rendered by the built program, for the tests that go over
// every row: the offscreen rendering and the look of each shot in another
// language, both read off one rendering of the row. CTest runs such a test once per page prefix
// (velmora_add_shot_tests), naming the prefix in VELMORA_SHOT_PREFIX.

#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace DesignPreviewShots {

struct Shot
{
    QString name;
    QString target;
    // VAR=value, in the row's order.
    QStringList vars;
    // The row's variables alone.
    QProcessEnvironment variables() const;
};

// Every row, in the manifest's order.
QList<Shot> manifest();
// A row's page prefix: its name up to the first "-".
QString prefix(const Shot &shot);
// The rows of VELMORA_SHOT_PREFIX, or every row when it is not set.
QList<Shot> selected();

// A preview process's private folders: settings, data, temporary, runtime.
struct PreviewHome
{
    TestSupport::ScratchDir scratch;
    QString config = scratch.file(QStringLiteral("config"));
    QString data = scratch.file(QStringLiteral("data"));
    QString temp = scratch.file(QStringLiteral("tmp"));
    QString runtime = scratch.file(QStringLiteral("runtime"));

    PreviewHome();
    // The child's environment over those folders, in Polish, with the
    // sample audio made once for the whole program.
    QProcessEnvironment environment() const;
};

struct Rendered
{
    ProcessRunner::Result result;
    // Null when the program wrote no picture.
    QImage image;
};

// Runs `velmora --design-preview <target>` with the row's variables over
// `environment` (a PreviewHome's, perhaps changed) and reads its picture.
Rendered render(const Shot &shot, const PreviewHome &home, QProcessEnvironment environment);

// What the layout check found on one rendering of a row (the "fault",
// "below" and "inview" lines of VELMORA_PREVIEW_TEXTS).
struct LayoutRead
{
    bool rendered = false;
    // Texts the screen showed: none means the screen was not looked at.
    int shown = 0;
    QStringList faults;
    struct Band
    {
        int height;
        int of;
        QString under;
    };
    QList<Band> below;
    // The meetings page's rows and lines in view ("inview"), when given.
    QList<QByteArray> inView;
};

// Renders `shot` in `language` ("pl", "en") at `size` ("920x640") on
// `platform` ("offscreen", or "xcb" on the tests' X server) and reads its
// layout check. Failures to render are reported as test failures.
LayoutRead readLayout(const Shot &shot, const char *language, const QString &size,
                      const QString &platform = QStringLiteral("offscreen"));

// Whether the program drew the row offscreen: it ended well, named its
// window, and wrote a picture of the size the row asks for that is not one
// flat colour. Each check of a row reads the same rendering.
void expectRenderedOffscreen(const Shot &shot, const Rendered &rendered);

} // namespace DesignPreviewShots
