#pragma once

#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTranslator>

class QWidget;

// With VELMORA_PREVIEW_TEXTS=<file> the preview writes, one per line, every
// lookup the interface catalogue left unanswered ("lookup<TAB>context<TAB>
// source") and every text its windows show ("shown<TAB>text": the widgets'
// texts and the text each paints, line by line), for the test that checks a
// screen in another language, and every fault of its layout
// ("fault<TAB>what", see DesignPreviewLayout) and the empty band under what
// it shows last ("below<TAB>height<TAB>of<TAB>under what"). Newlines inside
// a text are written as "\n".
namespace DesignPreviewTexts {

// A translator asked last: installed before the catalogue, it hears only
// what no catalogue answered, writes it down and answers nothing.
class UnansweredLookups : public QTranslator
{
public:
    // Appends to `path`, which the recorder opens and keeps.
    explicit UnansweredLookups(const QString &path);

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;

private:
    mutable QMutex m_lock;
    mutable QFile m_file;
};

// The texts `windows` show now, in their order, each once.
QStringList shown(const QList<QWidget *> &windows);
// Appends them to `path` as "shown" lines.
bool appendShown(const QString &path, const QList<QWidget *> &windows);

} // namespace DesignPreviewTexts
