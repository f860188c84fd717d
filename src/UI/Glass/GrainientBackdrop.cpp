/*
 * Draws a slowly drifting three-colour gradient with grain, or a still gradient when OpenGL cannot
 * run the shader. GrainientBackdrop picks one of the two child views when it is built and lays a
 * black scrim layer over it. In the live view a timer asks for repaints; a paint advances the
 * clock, packs palette, size and time into 36 floats and draws one triangle with them. The order
 * of that float block must match the u[] reads in the fragment shader, which nothing checks at
 * build time. The activity object's signal starts and stops the timer through sync().
 */
#include "UI/Glass/GrainientBackdrop.h"

#include "App/Base/Log.h"
#include "UI/Glass/BackdropMotion.h"
#include "UI/Glass/BackdropSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

// The 36 floats of 4 bytes fill the 144 bytes exactly, so a change in the number of values must
// change this size too. The bytes keep the host's own order.
std::array<std::byte, 144> GrainientUniforms::bytes() const
{
    std::array<std::byte, 144> block{};
    static_assert(sizeof(float) == 4);
    std::memcpy(block.data(), values.data(), values.size() * sizeof(float));
    return block;
}

void GrainientClock::frame(double now, bool animating)
{
    // Forgetting the last frame means that the first frame after a pause only records its time and
    // adds nothing, so the picture resumes where it froze.
    if (!animating) {
        lastFrame.reset();
        return;
    }
    // Frames at 5.000 s and 5.016 s add 0.016; a stall of 3 s adds only 0.1, so the drift does not
    // jump. A time that runs backwards adds 0.
    if (lastFrame)
        elapsed += std::clamp(now - *lastFrame, 0.0, 0.1);
    lastFrame = now;
}

namespace GrainientRenderer {

GrainientUniforms uniforms(const GlassTokens::Grainient::Palette &palette, const QSizeF &size,
                           float time)
{
    // Splits a 0xRRGGBB value into floats from 0 to 1 with an alpha of 1: 0x336699 becomes 0.2,
    // 0.4, 0.6, 1.
    auto channels = [](std::uint32_t c) {
        return std::array<float, 4>{float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f,
                                    float(c & 255) / 255.0f, 1.0f};
    };
    GrainientUniforms u;
    // Writes one vec4 starting at float index `at`, which must be a multiple of 4 and at most 32
    // to land on a whole u[] element.
    auto put = [&](size_t at, const std::array<float, 4> &v) {
        std::copy(v.begin(), v.end(), u.values.begin() + long(at));
    };
    put(0, channels(palette.color1));
    put(4, channels(palette.color2));
    put(8, channels(palette.color3));
    u.values[12] = float(size.width());
    u.values[13] = float(size.height());
    u.values[14] = 0;
    u.values[15] = 0;
    // These 18 values fill floats 16 to 33, that is u[4] to u[7] and the first half of u[8]. The
    // shader picks them by position, so inserting or removing one shifts the meaning of those
    // behind it. Three of them are not read by the shader: -2.0 (u[5].w), 0.09 (u[6].w) and 0.0
    // (u[7].y). The gamma must not be 0, since the shader divides by it.
    const float fixed[] = {time,
                           1.05f,
                           float(palette.colorBalance),
                           1.0f,
                           5.4f,
                           1.5f,
                           50.0f,
                           -2.0f,
                           0.08f,
                           500.0f,
                           1.65f,
                           0.09f,
                           2.0f,
                           0.0f,
                           float(palette.contrast),
                           float(palette.gamma),
                           1.0f,
                           0.95f};
    std::copy(std::begin(fixed), std::end(fixed), u.values.begin() + 16);
    u.values[34] = 0;
    u.values[35] = 0;
    return u;
}

QSize drawableSize(const QSizeF &points, std::optional<double> backingScale)
{
    // With a width of 101 points, a scale of 2 is capped to 1.5 and gives 151.5, rounded to 152
    // pixels; a scale of 1 gives 101. An empty size still yields 1 by 1.
    const double s = std::min(backingScale.value_or(1.5), 1.5);
    auto side = [s](double p) { return std::max(1, int(std::lround(s * p))); };
    return {side(points.width()), side(points.height())};
}

namespace {

// The corner number arrives as a float attribute because these GLSL versions have no built-in
// vertex index. Numbers 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3); the parts outside
// the viewport are clipped.
const char *vertexSource = R"(
attribute highp float vertexIndex;
void main() {
    // One triangle that covers the whole viewport.
    vec2 p = vec2(vertexIndex == 1.0 ? 3.0 : -1.0, vertexIndex == 2.0 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Two layers of value noise, read at a gently rotated and warped position, decide the mix: the
// first blends colour 1 into 2, the second adds up to 55% of colour 3. The rotation of 50 degrees
// is scaled by 0.02, so the picture swings by at most 1 degree each way. Saturation, contrast
// around mid grey and gamma follow, and the grain comes last so that they do not amplify it. At an
// amount of 0.08 the grain shifts a channel by at most 0.04. uv.y is flipped because gl_FragCoord
// counts from the bottom.
const char *fragmentSource = R"(
uniform highp vec4 u[9];

highp float hash(highp vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
highp float noise(highp vec2 p) {
    highp vec2 i = floor(p);
    highp vec2 f = fract(p);
    highp vec2 w = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), w.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), w.x), w.y);
}
highp float fbm(highp vec2 p) {
    highp float v = 0.0;
    highp float a = 0.5;
    for (int k = 0; k < 4; k++) { v += a * noise(p); p = p * 2.03 + 17.0; a *= 0.5; }
    return v;
}
void main() {
    highp vec2 res = u[3].xy;
    highp float t = u[4].x * u[4].y;
    highp float balance = u[4].z;
    highp float warpStrength = u[4].w;
    highp float warpFrequency = u[5].x;
    highp float warpSpeed = u[5].y;
    highp float rotation = radians(u[5].z);
    highp float grainAmount = u[6].x;
    highp float grainScale = u[6].y;
    highp float blendSoftness = u[6].z;
    highp float zoom = u[7].x;
    highp float contrast = u[7].z;
    highp float gammaValue = u[7].w;
    highp float saturation = u[8].x;
    highp float zoomOut = u[8].y;

    highp vec2 uv = gl_FragCoord.xy / res;
    uv.y = 1.0 - uv.y;
    highp vec2 p = (uv - 0.5) * vec2(res.x / res.y, 1.0) * zoomOut;
    highp float angle = rotation * 0.02 * sin(t * 0.05);
    p = mat2(cos(angle), -sin(angle), sin(angle), cos(angle)) * p;
    p += warpStrength * 0.08 * vec2(sin(p.y * warpFrequency + t * warpSpeed * 0.2),
                                    cos(p.x * warpFrequency - t * warpSpeed * 0.17));
    highp float n = fbm(p * zoom + vec2(t * 0.03, -t * 0.02));
    highp float m = fbm(p * zoom * 0.6 - vec2(t * 0.02, t * 0.025) + 4.0);
    highp float s1 = smoothstep(0.0, 1.0, clamp((n - 0.25 + balance) * blendSoftness, 0.0, 1.0));
    highp float s2 = smoothstep(0.0, 1.0, clamp((m - 0.45 + balance) * blendSoftness * 1.2 + uv.y * 0.35 - 0.2, 0.0, 1.0));
    highp vec3 colour = mix(mix(u[0].rgb, u[1].rgb, s1), u[2].rgb, s2 * 0.55);
    highp float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = mix(vec3(grey), colour, saturation);
    colour = (colour - 0.5) * contrast + 0.5;
    colour = pow(clamp(colour, 0.0, 1.0), vec3(1.0 / gammaValue));
    highp float grain = hash(floor(gl_FragCoord.xy * grainScale / 500.0) + fract(t * 0.09) * 91.0) - 0.5;
    colour += grain * grainAmount;
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
)";

// Both GL flavours share the shader text and differ only in this prefix. The #version line has to
// come first, and desktop GLSL 1.20 has no precision qualifiers, so highp is defined away there.
// The attribute must be bound to location 0 before link(), since a binding takes effect only at
// linking; paintGL() relies on that 0.
bool buildProgram(QOpenGLShaderProgram &program, bool gles)
{
    const QByteArray prefix = gles ? QByteArray("#version 100\nprecision highp float;\n")
                                   : QByteArray("#version 120\n#define highp\n");
    return program.addShaderFromSourceCode(QOpenGLShader::Vertex, prefix + vertexSource) &&
           program.addShaderFromSourceCode(QOpenGLShader::Fragment, prefix + fragmentSource) &&
           (program.bindAttributeLocation("vertexIndex", 0), program.link());
}

} // namespace

bool buildProgramForView(QOpenGLShaderProgram &program, bool gles)
{
    return buildProgram(program, gles);
}

bool isAvailable()
{
    // The static initialiser runs the whole probe on the first call and later calls return the
    // stored answer. It compiles the real shader in a throwaway context, because a context alone
    // does not prove that the driver accepts the program.
    static const bool available = [] {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            qCCritical(Log::app(), "Grainient: OpenGL is unavailable, using the static fallback");
            return false;
        }
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.create();
        if (!context.create() || !surface.isValid() || !context.makeCurrent(&surface)) {
            qCCritical(Log::app(), "Grainient: OpenGL is unavailable, using the static fallback");
            return false;
        }
        QOpenGLShaderProgram program;
        const bool built = buildProgram(program, context.isOpenGLES());
        if (!built)
            qCCritical(Log::app(), "Grainient pipeline failed: %s", qUtf8Printable(program.log()));
        context.doneCurrent();
        return built;
    }();
    return available;
}

} // namespace GrainientRenderer

// ---------------------------------------------------------------------------

class GrainientGLView : public QOpenGLWidget, protected QOpenGLFunctions
{
public:
    // The timer is only set up here; setAnimating() starts it. Where m_media starts counting does
    // not matter, as the clock uses differences between its readings.
    explicit GrainientGLView(const GlassTokens::Grainient::Palette &palette, QWidget *parent)
        : QOpenGLWidget(parent)
        , m_palette(palette)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_frames.setInterval(BackdropMotion::driftInterval);
        connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        m_media.start();
    }

    ~GrainientGLView() override
    {
        // Deleting the program frees GL objects, which needs this widget's context to be current,
        // so it happens here and not in the member destructors.
        makeCurrent();
        m_program.reset();
        doneCurrent();
    }

    void setAnimating(bool animating)
    {
        // Stored before the repaint is requested, because paintGL() passes it to the clock. The
        // isActive() checks keep repeated calls from restarting the timer and delaying its next
        // tick.
        m_animating = animating;
        if (animating && !m_frames.isActive()) {
            m_frames.start();
        } else if (!animating && m_frames.isActive()) {
            m_frames.stop();
            update(); // one frame showing the frozen clock
        }
    }

    std::optional<std::chrono::milliseconds> frameInterval() const
    {
        if (!m_frames.isActive())
            return std::nullopt;
        return m_frames.intervalAsDuration();
    }

    void setPalette(const GlassTokens::Grainient::Palette &palette)
    {
        if (palette == m_palette)
            return;
        m_palette = palette;
        update();
    }

protected:
    // Qt calls this again when the widget gets a new context, for instance after a move to another
    // top-level window, so the program is built afresh. The backdrop has already asked
    // isAvailable() before making this view, so the call here only reads the stored answer and
    // does not switch contexts. A program that fails to build is dropped.
    void initializeGL() override
    {
        initializeOpenGLFunctions();
        m_program = std::make_unique<QOpenGLShaderProgram>();
        if (!GrainientRenderer::isAvailable() ||
            !GrainientRenderer::buildProgramForView(*m_program, context()->isOpenGLES()))
            m_program.reset();
    }

    void paintGL() override
    {
        // The clock takes seconds, the timer gives nanoseconds.
        m_clock.frame(double(m_media.nsecsElapsed()) / 1e9, m_animating);
        glClearColor(0.13f, 0.14f, 0.19f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Without a program the clear colour is the whole picture.
        if (!m_program)
            return;
        // The widget's framebuffer is as large as its device pixels.
        const QSizeF device = QSizeF(size()) * devicePixelRatioF();
        // gl_FragCoord counts device pixels, so uv spans 0 to 1 only if the size is in device
        // pixels too: 400 by 300 at a ratio of 2 is passed as 800 by 600.
        const auto uniforms =
            GrainientRenderer::uniforms(m_palette, device, float(m_clock.elapsed));
        m_program->bind();
        // Uploads the 36 floats as 9 elements of 4, matching `uniform vec4 u[9]`.
        m_program->setUniformValueArray("u", uniforms.values.data(), 9, 4);
        // No buffer object is used: GL reads this array during the draw call, so it has to stay in
        // scope until glDrawArrays() returns.
        const GLfloat indices[3] = {0, 1, 2};
        m_program->enableAttributeArray(0);
        m_program->setAttributeArray(0, GL_FLOAT, indices, 1);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        m_program->disableAttributeArray(0);
        m_program->release();
    }

private:
    GlassTokens::Grainient::Palette m_palette;
    // Null before initializeGL() and after a failed build.
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    GrainientClock m_clock;
    QElapsedTimer m_media;
    QTimer m_frames;
    bool m_animating = false;
};

// ---------------------------------------------------------------------------

GrainientFallback::GrainientFallback(const GlassTokens::Grainient::Palette &palette,
                                     QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
{
    // paintBackdrop() covers the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GrainientFallback::setPalette(const GlassTokens::Grainient::Palette &palette)
{
    m_palette = palette;
    update();
}

void GrainientFallback::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackdrop(painter);
}

// Kept apart from paintEvent() so that the same picture can be drawn through a caller's painter.
void GrainientFallback::paintBackdrop(QPainter &painter)
{
    const QRectF bounds = rect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    gradient.setColorAt(0, GlassTokens::Grainient::color(m_palette.color1));
    gradient.setColorAt(0.5, GlassTokens::Grainient::color(m_palette.color2));
    gradient.setColorAt(1, GlassTokens::Grainient::color(m_palette.color3));
    painter.fillRect(bounds, gradient);
}

namespace {

// Reads the strength through a pointer to the backdrop's m_scrim, so a new value needs only a
// repaint. The pointer is not owned and must stay valid as long as the layer can paint.
class ScrimLayer : public QWidget, public BackdropPainting
{
public:
    explicit ScrimLayer(const double *scrim, QWidget *parent)
        : QWidget(parent)
        , m_scrim(scrim)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void paintBackdrop(QPainter &painter) override
    {
        if (*m_scrim > 0)
            painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(std::min(*m_scrim, 1.0))));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (*m_scrim <= 0)
            return;
        QPainter painter(this);
        paintBackdrop(painter);
    }

private:
    const double *m_scrim;
};

} // namespace

GrainientBackdrop::GrainientBackdrop(const GlassTokens::Grainient::Palette &palette, double scrim,
                                     QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
    , m_scrim(scrim)
    , m_activity(new BackdropActivity(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Exactly one of m_live and m_still is created, and the choice holds for the life of the
    // backdrop; the other stays null, which the methods below test for.
    if (GrainientRenderer::isAvailable())
        m_live = new GrainientGLView(palette, this);
    else
        m_still = new GrainientFallback(palette, this);
    // Created after the gradient view because later siblings are stacked above earlier ones.
    m_scrimLayer = new ScrimLayer(&m_scrim, this);
    m_scrimLayer->setVisible(scrim > 0);
    connect(m_activity, &BackdropActivity::changed, this, &GrainientBackdrop::sync);
    sync();
}

void GrainientBackdrop::setPalette(const GlassTokens::Grainient::Palette &palette)
{
    m_palette = palette;
    if (m_live)
        m_live->setPalette(palette);
    if (m_still)
        m_still->setPalette(palette);
}

void GrainientBackdrop::setScrim(double scrim)
{
    // Stored first, since the layer reads this member when it paints.
    m_scrim = scrim;
    m_scrimLayer->setVisible(scrim > 0);
    m_scrimLayer->update();
}

std::optional<std::chrono::milliseconds> GrainientBackdrop::frameInterval() const
{
    return m_live ? m_live->frameInterval() : std::nullopt;
}

void GrainientBackdrop::sync()
{
    // Both conditions must hold, so a hidden backdrop runs no frame timer. During construction the
    // widget is not yet visible, so the live view starts out still.
    if (m_live)
        m_live->setAnimating(m_activity->isAnimating() && isVisible());
}

void GrainientBackdrop::resizeEvent(QResizeEvent *event)
{
    // No layout manages the children, so each is stretched over the full area by hand.
    QWidget::resizeEvent(event);
    if (m_live)
        m_live->setGeometry(rect());
    if (m_still)
        m_still->setGeometry(rect());
    m_scrimLayer->setGeometry(rect());
}

// Left empty because the child views cover the whole area.
void GrainientBackdrop::paintEvent(QPaintEvent *) {}

GrainientBackdrop::~GrainientBackdrop()
{
    // Hiding during destruction must not reach this half-destroyed view.
    m_activity->disconnect(this);
}
