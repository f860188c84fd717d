#pragma once

#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "Support/Settings/UserDefaults.h"

#include "support/TestSupport.h"

#include <QProcessEnvironment>

#include <memory>

// The design preview over a settings suite of the test's own (the
// preview's named one is shared), writing its shot into a scratch folder.
struct PreviewRunFixture
{
    TestSupport::ScratchDir scratch;
    QProcessEnvironment environment = shotInto(scratch);
    const std::unique_ptr<DesignPreviewData::State> state = DesignPreviewData::makeAppState(
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("preview.json"))),
        environment);
    DesignPreviewRunner runner{*state, environment};

private:
    static QProcessEnvironment shotInto(const TestSupport::ScratchDir &scratch)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("VELMORA_PREVIEW_SHOT"), scratch.file("shot.png"));
        return environment;
    }
};
