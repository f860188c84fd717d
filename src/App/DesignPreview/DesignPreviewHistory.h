#pragma once

class DesignPreviewRunner;

// The design preview's staging steps of the history page and the dashboard.
namespace DesignPreviewHistory {

// Three entries selected with Down and Shift+Down.
void selection(DesignPreviewRunner &runner);
// A query that matches nothing.
void noResults(DesignPreviewRunner &runner);
// Two entries selected and the question before deleting them.
void deleteQuestion(DesignPreviewRunner &runner);
// A failed take, an entry being transcribed again and an AI run over the
// expanded entry.
void rowStates(DesignPreviewRunner &runner);
// The expanded sample entry playing its recording.
void player(DesignPreviewRunner &runner);

void cumulative(DesignPreviewRunner &runner);
void thirtyDays(DesignPreviewRunner &runner);
void minutes(DesignPreviewRunner &runner);
// The pointer over a busy day of the activity map.
void hoveredDay(DesignPreviewRunner &runner);

} // namespace DesignPreviewHistory
