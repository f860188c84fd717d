/*
 * Holds a library question with its answer and sources, and the citations that link them. The
 * answer text refers to sources by position, so the two source lists and the text belong together:
 * reordering a list changes what existing citations point to.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QRegularExpressionMatch>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// Declared ahead because LibraryAnswer names it in a return type before its definition below.
struct LibraryCitation;

// The outcome of one question across all meetings and notes.
struct LibraryAnswer
{
    struct Source
    {
        QUuid meetingID;
        QString title;
        QDateTime createdAt;
        bool operator==(const Source &) const = default;
    };
    struct NoteSource
    {
        QUuid noteID;
        QString title;
        QDateTime createdAt;
        bool operator==(const NoteSource &) const = default;
    };

    // Each default-made answer gets its own ID, and equality includes it, so two fresh answers are
    // never equal.
    QUuid id = QUuid::createUuid();
    QString question;
    std::optional<QString> answer;
    std::optional<QString> error;
    std::optional<QString> model;
    QList<Source> sources;         // S1, S2, ... in this order
    QList<NoteSource> noteSources; // N1, N2, ...
    bool notesOnly = false;
    QDateTime askedAt;

    bool operator==(const LibraryAnswer &) const = default;

    bool hasAnswer() const;
    QList<LibraryCitation> citations() const;
    QList<std::pair<int, Source>> citedSources() const;
    QList<std::pair<int, NoteSource>> citedNotes() const;
};

// One bracketed citation of an answer: [S3], [S3 12:05], [N2].
struct LibraryCitation
{
    enum class Kind { meeting, note };

    qsizetype start = 0; // of the whole match in the parsed text
    qsizetype length = 0;
    Kind kind = Kind::meeting;
    // Counts from 1 within its kind: S2 is sources[1], N2 is noteSources[1].
    int number = 0;
    QUuid targetID;
    // None when the citation has no time; [S1 12:05] gives 725.
    std::optional<double> seconds;

    bool operator==(const LibraryCitation &) const = default;

    struct Line
    {
        bool isBullet = false;
        QString text;
        // Their start and length refer to the line before its citations were removed, so they
        // cannot index text.
        QList<LibraryCitation> citations;
        bool operator==(const Line &) const = default;
    };

    // "N2", "S1", "S1 12:05".
    QString label() const;

    static QList<LibraryCitation> parse(const QString &text, const QList<QUuid> &meetings,
                                        const QList<QUuid> &notes);
    static QList<Line> lines(const QString &answer, const QList<QUuid> &meetings,
                             const QList<QUuid> &notes);
};
