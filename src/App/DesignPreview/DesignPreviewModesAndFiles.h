#pragma once

class DesignPreviewRunner;

// The design preview's staging steps of the file page and the AI modes.
namespace DesignPreviewModesAndFiles {

// A queue row for every status, with a refused file.
void fileQueue(DesignPreviewRunner &runner);
void fileRejected(DesignPreviewRunner &runner);
// The drop zone lit as under a drag it takes.
void fileDropTarget(DesignPreviewRunner &runner);

void modesAIOn(DesignPreviewRunner &runner);
void modesAIOff(DesignPreviewRunner &runner);
// The editor on a built-in mode whose prompt was changed.
void modeEditor(DesignPreviewRunner &runner);
// The editor on a new mode with its name cleared: the validation line.
void modeNew(DesignPreviewRunner &runner);
// The editor scrolled to a finished test that took longer than the limit.
void modeTest(DesignPreviewRunner &runner);

} // namespace DesignPreviewModesAndFiles
