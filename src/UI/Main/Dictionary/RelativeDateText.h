#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// How long ago a moment was, in words of the interface language: "teraz",
// "5 minut temu", "wczoraj", "3 tygodnie temu". A moment ahead of `now`
// (a clock set back) reads as now.
class RelativeDateText
{
    Q_DECLARE_TR_FUNCTIONS(RelativeDateText)

public:
    static QString text(const QDateTime &date, const QDateTime &now);
};
