#pragma once

#include "Data/DictationRecord.h"

#include <QList>
#include <QString>

// The comma-separated export of history entries: UTF-8 with a byte order
// mark, a header line, one line per entry, every line ending in LF.
namespace CSV {

// Quoted, inner quotes doubled, when it holds a quote, comma, LF or CR.
QString escape(const QString &field);
QString line(const QList<QString> &fields);
// A text that a spreadsheet would run as a formula ("=", "+", "-" or "@"
// first) gets a leading apostrophe; any other text stays as it is.
QString neutralized(const QString &field);
// The speech model as the user reads it: the cloud model is "Chmura".
QString modelTitle(const QString &model);
// The seven columns; the free texts (transcript, AI text, model) neutralized.
QList<QString> fields(const DictationRecord &record);
QString document(const QList<DictationRecord> &records);

} // namespace CSV
