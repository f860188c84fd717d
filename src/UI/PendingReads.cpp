/*
 * Counts running reads through tokens, which raise the count when made and lower it when
 * destroyed; anyIn() searches a window's children, nested ones included, for a pending count.
 */
#include "UI/PendingReads.h"

#include <QWidget>

#include <algorithm>

PendingReads::PendingReads(QObject *parent)
    : QObject(parent)
{}

PendingReads::Token::Token(PendingReads &reads)
    : m_reads(&reads)
{
    ++reads.m_count;
}

PendingReads::Token::~Token()
{
    if (m_reads)
        --m_reads->m_count;
}

bool PendingReads::anyIn(const QWidget &window)
{
    const QList<PendingReads *> all = window.findChildren<PendingReads *>();
    return std::any_of(all.cbegin(), all.cend(),
                       [](const PendingReads *reads) { return reads->isPending(); });
}
