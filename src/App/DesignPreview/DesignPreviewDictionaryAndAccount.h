#pragma once

class DesignPreviewRunner;

// The design preview's staging steps of the dictionary page and the
// account panel.
namespace DesignPreviewDictionaryAndAccount {

// The account panel alone over the preview's account (VELMORA_PREVIEW_ACCOUNT).
void accountPanel(DesignPreviewRunner &runner);
// Signed in with this month's use over both limits.
void accountOverLimit(DesignPreviewRunner &runner);
// A code request that found no service: the form's error line.
void accountError(DesignPreviewRunner &runner);
// The code typed and sent, the answer still out.
void accountVerifying(DesignPreviewRunner &runner);

// The dictionary page with nothing in it.
void dictionaryEmpty(DesignPreviewRunner &runner);
// Both notices: the file was unreadable at start, and saving fails now.
void dictionaryDamaged(DesignPreviewRunner &runner);
// A replacement rule open in its editor.
void dictionaryEditing(DesignPreviewRunner &runner);
// More observations than the list shows, all of them shown.
void dictionaryObservations(DesignPreviewRunner &runner);
// Learning and AI switched off in the settings.
void dictionaryLearningOff(DesignPreviewRunner &runner);

} // namespace DesignPreviewDictionaryAndAccount
