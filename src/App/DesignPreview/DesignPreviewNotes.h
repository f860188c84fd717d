#pragma once

class DesignPreviewRunner;

// The design preview's staging steps of the notes page. Each waits for the
// page's first load (and the detail's) before it stages.
namespace DesignPreviewNotes {

// The voice note's recording playing.
void playing(DesignPreviewRunner &runner);
// The note whose recording failed, with its retry.
void failed(DesignPreviewRunner &runner);
// The note rewritten by AI, with "Przywróć oryginał".
void restore(DesignPreviewRunner &runner);
// A drag with files over the empty page.
void dropTarget(DesignPreviewRunner &runner);
void noResults(DesignPreviewRunner &runner);
// The import queue's three lines: running, a failed file, a refused one.
void importRunning(DesignPreviewRunner &runner);
void importFailed(DesignPreviewRunner &runner);
void importRefused(DesignPreviewRunner &runner);
// The delete alert for the voice note.
void deleteAlert(DesignPreviewRunner &runner);
// A take into the open note.
void dictating(DesignPreviewRunner &runner);
// "Dyktuj" in the open note without the local model: said in the note.
void dictatingWithoutModel(DesignPreviewRunner &runner);
// An AI rewrite of the open note running.
void rewriting(DesignPreviewRunner &runner);

} // namespace DesignPreviewNotes
