#pragma once

#include "Meetings/AI/MeetingTemplate.h"

#include <QList>
#include <QString>

#include <optional>

// The six notes templates, each made once on first use; safe from any thread.
namespace BuiltInMeetingTemplates {

const MeetingTemplate &general();
const MeetingTemplate &oneOnOne();
const MeetingTemplate &standup();
const MeetingTemplate &client();
const MeetingTemplate &interview();
const MeetingTemplate &lecture();

// general, oneOnOne, standup, client, interview, lecture.
const QList<MeetingTemplate> &all();

// The template with exactly this id; general for none or an unknown one.
const MeetingTemplate &templateWithID(const std::optional<QString> &id);

// The first template of `all` with a keyword at the start of a word of the
// folded title; general when none has.
const MeetingTemplate &pick(const QString &title);

} // namespace BuiltInMeetingTemplates
