#include "UI/Main/Modes/AIModeTestPanel.h"

#include "App/Base/AppLanguage.h"
#include "Enhancement/AIModeList.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Support/DetachedTask.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Modes/AIModeTexts.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

const GlassButtonStyle smallNeutralStyle{GlassButtonStyle::Kind::neutral,
                                         GlassButtonStyle::Size::small,
                                         GlassButtonStyle::Shape::capsule, false};

// A small turning ring: the busy indicator of the running test.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(14, 14);
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(whiteAt(0.25), 2));
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.drawEllipse(ring);
        painter.setPen(QPen(whiteAt(0.85), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, -m_angle * 16, 90 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace

AIModeTestPanel::AIModeTestPanel(AIMode mode, ModeTester tester, QWidget *parent)
    : GlassPanel(Options{}, parent)
    , m_mode(std::move(mode))
    , m_tester(std::move(tester))
    , m_phase(Idle{})
{
    auto *trailing = new QWidget;
    m_headerTrailing = new QHBoxLayout(trailing);
    m_headerTrailing->setContentsMargins(0, 0, 0, 0);
    addRow(new GlassSectionHeader(tr("Testuj tryb"), QStringLiteral("play.circle"), trailing));
    addRow(new ToolCaption(tr("Sprawdź tryb na przykładowym dyktacie, także przed zapisaniem "
                              "zmian. Test używa modelu AI wybranego w Modelach.")));

    auto *well = new GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::roundedRectangle(14));
    auto *wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(12 - 8, 10 - 6, 12 - 8, 10 - 6);
    m_sampleField = new GlassMultilineField(tr("Wpisz lub wklej przykładowy dyktat"), 2, 5, well);
    m_sampleField->setText(builtInSample());
    m_sampleField->setAccessibleName(tr("Przykładowy dyktat"));
    wellLayout->addWidget(m_sampleField);
    addRow(well);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(12);
    m_test = new GlassButton(tr("Testuj"), QStringLiteral("play.fill"), smallNeutralStyle);
    m_waiting = new QWidget;
    auto *waiting = new QHBoxLayout(m_waiting);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(8);
    waiting->addWidget(new Spinner(m_waiting));
    waiting->addWidget(new GlassLabel(tr("Czekam na odpowiedź modelu..."),
                                      GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary));
    controls->addWidget(m_test);
    controls->addWidget(m_waiting);
    controls->addStretch();
    addRow(controls);

    connect(m_test, &QAbstractButton::clicked, this, &AIModeTestPanel::run);
    connect(m_sampleField, &GlassMultilineField::textEdited, this,
            &AIModeTestPanel::refreshControls);
    refreshControls();
}

AIModeTestPanel::~AIModeTestPanel()
{
    ++m_generation;
    m_stop.request_stop();
}

QString AIModeTestPanel::builtInSample()
{
    return tr("no to yyy jutro spotkanie o dziesiątej, trzeba przygotować ofertę dla klienta i "
              "zadzwonić do Tomka, a i jeszcze faktura");
}

QString AIModeTestPanel::message(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EnhancementSkip &skip) {
        if (skip.skipCase() == EnhancementSkip::Case::noKey)
            return tr("Brak dostępu do AI.");
        return skip.errorDescription();
    } catch (const UserError &failure) {
        return failure.userMessage();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return tr("Nieznany błąd.");
}

QString AIModeTestPanel::sample() const
{
    return m_sampleField->text();
}

void AIModeTestPanel::setSample(const QString &sample)
{
    m_sampleField->setText(sample);
    refreshControls();
}

bool AIModeTestPanel::sampleIsEmpty() const
{
    return sample().trimmed().isEmpty();
}

void AIModeTestPanel::run()
{
    if (std::holds_alternative<Running>(m_phase) || sampleIsEmpty())
        return;
    const quint64 generation = ++m_generation;
    m_stop = std::stop_source();
    setPhase(Running{});
    detachTask(
        [&] { return test(generation, m_tester, m_mode, sample().trimmed(), m_stop.get_token()); });
}

QCoro::Task<> AIModeTestPanel::test(quint64 generation, ModeTester tester, AIMode mode,
                                    QString sample, std::stop_token cancel)
{
    QPointer<AIModeTestPanel> self(this);
    Phase outcome;
    try {
        // Awaited as a named task: g++ 12 destroys the temporaries of a
        // co_await inside a braced initialiser twice.
        auto running = tester.runDetailed(mode, sample, std::move(cancel));
        ModeTestResult result = co_await running;
        outcome = Finished{std::move(result)};
    } catch (...) {
        outcome = Failed{message(std::current_exception())};
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->setPhase(std::move(outcome));
}

void AIModeTestPanel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    refreshControls();
    refreshResult();
    Q_EMIT phaseChanged();
}

void AIModeTestPanel::refreshControls()
{
    const bool running = std::holds_alternative<Running>(m_phase);
    m_test->setEnabled(!running && !sampleIsEmpty());
    m_waiting->setVisible(running);
    const bool differs = sample() != builtInSample();
    if (differs && !m_restoreSample) {
        m_restoreSample = new GlassButton(tr("Przykład"), QStringLiteral("arrow.uturn.backward"),
                                          smallNeutralStyle);
        m_restoreSample->setToolTip(tr("Przywróć przykładowy dyktat"));
        connect(m_restoreSample, &QAbstractButton::clicked, this,
                [this] { setSample(builtInSample()); });
        m_headerTrailing->addWidget(m_restoreSample);
    } else if (!differs && m_restoreSample) {
        m_restoreSample->hide();
        m_restoreSample->deleteLater();
        m_restoreSample = nullptr;
    }
}

void AIModeTestPanel::refreshResult()
{
    if (m_result) {
        m_result->hide();
        m_result->deleteLater();
        m_result = nullptr;
    }
    if (const auto *finished = std::get_if<Finished>(&m_phase)) {
        const ModeTestResult &result = finished->result;
        m_result = new GlassCard({GlassCard::Style::inset, 16, 18, 12});
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new GlassLabel(tr("Wynik"), GlassFont::ui(12, QFont::DemiBold),
                                         GlassColor::textSecondary));
        header->addStretch();
        header->addWidget(new GlassBadge(tr("%1 ms").arg(result.ms), QStringLiteral("timer"),
                                         result.exceedsModeDeadline ? GlassBadge::Tone::warning
                                                                    : GlassBadge::Tone::success));
        header->addWidget(new GlassBadge(result.model, std::nullopt, GlassBadge::Tone::neutral));
        m_result->addRow(header);
        auto *answer = new QLabel(result.text);
        answer->setTextFormat(Qt::PlainText);
        answer->setWordWrap(true);
        answer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        answer->setFont(GlassFont::ui(14, QFont::Normal));
        QPalette palette = answer->palette();
        palette.setColor(QPalette::WindowText, GlassColor::textPrimary);
        answer->setPalette(palette);
        answer->setObjectName(QStringLiteral("answer"));
        m_result->addRow(answer);
        if (result.exceedsModeDeadline) {
            const double limit = AIModeList::clampedDeadline(m_mode.deadlineSeconds);
            m_result->addRow(new ToolStatusLine(
                tr("To trwało dłużej niż limit trybu (%1). Przy dyktowaniu wkleiłby się surowy "
                   "tekst.")
                    .arg(AIModeTexts::secondsLabel(limit, AppLocale::current())),
                InlineStatus::Tone::error));
        }
    } else if (const auto *failed = std::get_if<Failed>(&m_phase)) {
        m_result = new GlassCard({GlassCard::Style::inset, 16, 18, 10});
        m_result->addRow(new ToolStatusLine(failed->message, InlineStatus::Tone::error));
    }
    if (m_result)
        addRow(m_result);
}
