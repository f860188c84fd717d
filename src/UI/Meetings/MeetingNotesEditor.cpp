#include "UI/Meetings/MeetingNotesEditor.h"

#include "Meetings/MeetingNotesDraft.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Tools/ToolTextArea.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

namespace {

// Where the editor's first line starts, inside its margin and the text's.
constexpr int hintInset = 13;

} // namespace

MeetingNotesEditor::MeetingNotesEditor(MeetingNotesDraft &draft, std::function<double()> elapsed,
                                       QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::roundedRectangle(14), std::nullopt,
                         false, parent)
    , m_draft(draft)
    , m_elapsed(std::move(elapsed))
    , m_editor(new QPlainTextEdit(this))
    , m_hint(new GlassLabel(tr("Pisz notatki. Velmora połączy je z rozmową."),
                            GlassFont::ui(14, QFont::Normal), GlassColor::textTertiary, this))
{
    QBoxLayout *layout = MeetingViewKit::column(0, this);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->addWidget(m_editor);
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab.
    m_editor->setTabChangesFocus(true);
    m_editor->setFont(GlassFont::ui(14, QFont::Normal));
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, GlassColor::textPrimary);
    m_editor->setPalette(palette);
    m_editor->setAccessibleName(tr("Notatki"));
    setAccessibleName(tr("Notatki"));
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setWrapping();
    m_hint->move(hintInset, 10 + 4);
    m_hint->setAccessibleName(QString());
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        m_hint->setVisible(m_editor->document()->isEmpty());
        m_draft.edit(m_editor->toPlainText(), m_elapsed ? m_elapsed() : 0.0);
    });
    connect(&m_draft, &MeetingNotesDraft::textChanged, this, &MeetingNotesEditor::showDraft);
    m_showing = true;
    ToolTextArea::spaceLines(m_editor);
    m_showing = false;
    showDraft();
}

void MeetingNotesEditor::showDraft()
{
    if (m_editor->toPlainText() != m_draft.text()) {
        m_showing = true;
        m_editor->setPlainText(m_draft.text());
        ToolTextArea::spaceLines(m_editor);
        m_showing = false;
    }
    m_hint->setVisible(m_draft.text().isEmpty());
    placeHint();
    m_hint->raise();
}

void MeetingNotesEditor::resizeEvent(QResizeEvent *event)
{
    GlassSurfaceWidget::resizeEvent(event);
    placeHint();
}

void MeetingNotesEditor::placeHint()
{
    const int width = std::max(0, this->width() - 2 * hintInset);
    m_hint->resize(width, m_hint->heightForWidth(width));
}
