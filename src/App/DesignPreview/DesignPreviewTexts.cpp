/*
 * Collects the texts that windows show and writes them, with layout findings and unanswered
 * translation lookups, as tab-separated lines. shown() gathers texts in two ways: it renders each
 * window onto a TextDevice, whose engine records text instead of drawing, and it asks the child
 * widgets for their own strings. appendShown() writes that result once per call, while
 * UnansweredLookups writes whenever a lookup reaches it. Both pass texts through escaped(), which
 * keeps a record on one line.
 */
#include "App/DesignPreview/DesignPreviewTexts.h"

#include "App/DesignPreview/DesignPreviewLayout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace DesignPreviewTexts {

namespace {

QByteArray escaped(const QString &text)
{
    QString line = text;
    // Backslashes go first, or the one added for a newline would be doubled too. A real newline
    // becomes \n, while a typed backslash and n become \\n, so a reader can tell them apart.
    line.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Tabs separate the fields of a record, so one inside a text becomes a space and cannot be
    // recovered.
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return line.toUtf8();
}

// Keeps the text of every item painted on it and draws nothing.
class TextEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating missing ones, so text reaches
    // drawTextItem as text.
    TextEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        // Qt passes text in runs, so a line with mixed formatting can arrive as several entries.
        texts.append(item.text());
    }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

class TextDevice : public QPaintDevice
{
public:
    explicit TextDevice(QSize size)
        : m_size(size)
    {}
    ~TextDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // At 96 dots per inch, 960 pixels are 254 mm; integer division drops the fraction, so
            // 96 pixels give 25. This has to agree with the DPI values below.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const yet must return a pointer through which painting adds
    // texts.
    mutable TextEngine m_engine;
};

// Adds strings painting may not show, such as tooltips, accessible names and the full form of
// elided text. They are raw: a button's "&Save" keeps its ampersand and a label keeps its
// rich-text markup.
void addWidgetTexts(const QWidget &widget, QStringList &texts)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        texts.append(label->text());
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        texts.append(button->text());
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget))
        texts << field->text() << field->placeholderText();
    if (const auto *edit = qobject_cast<const QTextEdit *>(&widget))
        texts << edit->toPlainText() << edit->placeholderText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(&widget))
        texts << edit->toPlainText() << edit->placeholderText();
    texts << widget.toolTip() << widget.accessibleName() << widget.accessibleDescription();
}

} // namespace

UnansweredLookups::UnansweredLookups(const QString &path)
    : m_file(path)
{
    m_file.open(QIODevice::Append);
}

QString UnansweredLookups::translate(const char *context, const char *sourceText, const char *,
                                     int) const
{
    // The disambiguation and the count are not recorded, so lookups differing only in those give
    // identical lines, and repeats are written again.
    if (context && sourceText && *sourceText) {
        // Translation may be asked for from several threads; the lock keeps each line whole.
        const QMutexLocker locker(&m_lock);
        m_file.write("lookup\t" + escaped(QString::fromUtf8(context)) + '\t' +
                     escaped(QString::fromUtf8(sourceText)) + '\n');
        m_file.flush();
    }
    // A null string tells Qt that this translator has no answer, so the lookup goes on as if it
    // were not installed.
    return {};
}

QStringList shown(const QList<QWidget *> &windows)
{
    QStringList texts;
    for (QWidget *window : windows) {
        if (!window || !window->isVisible())
            continue;
        TextDevice device(window->size());
        window->render(&device);
        texts += device.texts();
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            // Leaves out widgets on hidden pages. The window itself is not among its children, so
            // only its painted text counts.
            if (widget->isVisibleTo(window))
                addWidgetTexts(*widget, texts);
        }
    }
    QStringList unique;
    for (const QString &text : std::as_const(texts)) {
        const QString trimmed = text.trimmed();
        // The first occurrence wins and case matters: "Save", " Save " and "save" give "Save" and
        // "save".
        if (!trimmed.isEmpty() && !unique.contains(trimmed))
            unique.append(trimmed);
    }
    return unique;
}

// Returns false if the file cannot be opened or the final flush fails. Earlier content stays, so
// repeated calls add up.
bool appendShown(const QString &path, const QList<QWidget *> &windows)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    for (const QString &text : shown(windows))
        file.write("shown\t" + escaped(text) + '\n');
    for (const QString &fault : DesignPreviewLayout::faults(windows))
        file.write("fault\t" + escaped(fault) + '\n');
    for (const DesignPreviewLayout::BandBelow &band : DesignPreviewLayout::bandsBelow(windows))
        file.write("below\t" + QByteArray::number(band.height) + '\t' +
                   QByteArray::number(band.of) + '\t' + escaped(band.under) + '\n');
    const DesignPreviewLayout::InView seen = DesignPreviewLayout::meetingsInView(windows);
    // Written on each call, even when both counts are zero, unlike the records above, which appear
    // only when there is something to report.
    file.write("inview\t" + QByteArray::number(seen.rows) + '\t' + QByteArray::number(seen.lines) +
               '\n');
    return file.flush();
}

} // namespace DesignPreviewTexts
