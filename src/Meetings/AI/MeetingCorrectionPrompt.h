#pragma once

#include "Data/MeetingSegmentRecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The stateless half of transcript correction: batches of numbered lines,
// the request's token limit and message, and which corrected lines of a
// reply are taken. Character counts are user-perceived characters. Pure.
namespace MeetingCorrectionPrompt {

using Batch = QList<MeetingSegmentRecord>;

// Non-echo, non-blank segments by start (stable), at most 80 segments and
// 7000 characters per batch; a longer single segment stands alone.
QList<Batch> batches(const QList<MeetingSegmentRecord> &segments);
// 1000 up to a sum of 1199 (characters + 6 per line), else half of it,
// capped at 7600, plus 400.
int maxTokens(const Batch &batch);
// Title, the first 200 non-blank glossary terms, then "n|text" lines.
QString user(const QString &title, const QStringList &glossary, const Batch &batch);
// "n|text" lines of a reply; the first usable line of a number wins.
QMap<qint64, QString> parse(const QString &reply);
// The words of a corrected text: the old timings when the count is the
// same, else the old span shared out by word length.
QList<MeetingWord> retimed(const MeetingSegmentRecord &segment, const QString &text);
// The corrected copies of the batch's segments whose reply line passes the
// word-count and length rules, in batch order.
QList<MeetingSegmentRecord> changes(const Batch &batch, const QString &reply);

} // namespace MeetingCorrectionPrompt
