#include "stats/AnalysisCharts.h"

#include "platform/NumText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The panel stands this far inside the widget, with rounded corners; what it holds keeps the
// margin from its edges.
constexpr double kInset = 9;
constexpr double kRoundness = 5;
constexpr double kMargin = 4;
constexpr double kTickLength = 5;

const QColor kBarColour(0x20, 0x9f, 0xdf);
const QColor kMarkColour(0x99, 0xca, 0x53);
const QColor kBoxPenColour(0x4d, 0x4d, 0x4d);
const QColor kTextColour(0x40, 0x40, 0x44);
const QColor kAxisColour(0xd6, 0xd6, 0xd6);
const QColor kGridColour(0xe2, 0xe2, 0xe2);

QFont BoldFont() {
    QFont bold = ChartFont();
    bold.setBold(true);
    return bold;
}

// A horizontal text whose box starts at (left, top).
ChartText TextAt(const QString& s, const QFontMetricsF& fm, bool bold, double left, double top) {
    const QRectF ink = fm.boundingRect(s); // its height covers the fallback fonts' glyphs too
    ChartText t;
    t.text = s;
    t.bold = bold;
    t.box = QRectF(left, top, fm.horizontalAdvance(s), ink.height());
    t.baseline = QPointF(left, top - ink.top());
    return t;
}

double TextHeight(const QString& s, const QFontMetricsF& fm) {
    return fm.boundingRect(s).height();
}

// A text read from bottom to top, centred on (centreY) with its line's top at 'left'.
ChartText VerticalText(const QString& s, const QFontMetricsF& fm, double left, double centreY) {
    const QRectF ink = fm.boundingRect(s);
    const double w = fm.horizontalAdvance(s), h = ink.height();
    ChartText t;
    t.text = s;
    t.bold = true;
    t.vertical = true;
    t.box = QRectF(left, centreY - w / 2, h, w);
    t.baseline = QPointF(-w / 2, -h / 2 - ink.top());
    return t;
}

// The frame every chart shares: panel, title and the room left for the axes.
struct Frame {
    ChartPicture picture;
    QRectF content; // the panel less its margins
    double titleBlock = 0;
    double labelBlock = 0;
};

Frame MakeFrame(const QString& title, QSize size, double rightMargin) {
    Frame f;
    ChartPicture& p = f.picture;
    p.size = size;
    p.background = QRectF(kInset, kInset, std::max(0.0, size.width() - 2 * kInset),
                          std::max(0.0, size.height() - 2 * kInset));
    f.content = p.background.adjusted(kMargin, kMargin, -rightMargin, -kMargin);
    const QFontMetricsF fm(ChartFont());
    p.title = TextAt(title, fm, false, 0, f.content.top() + 2);
    p.title.box.moveLeft(f.content.center().x() - p.title.box.width() / 2);
    p.title.baseline.setX(p.title.box.left());
    f.titleBlock = std::round(p.title.box.height() + 4);
    f.labelBlock = std::round(fm.height() + 2);
    return f;
}

// The value axis along the plot's left side, with its labels, grid lines and tick marks, once
// the plot's other sides are known; it sets the plot's left side from its widest label.
void AddValueAxis(ChartPicture& p, const AxisTicks& ticks, const QString& title,
                  const QRectF& content, double top, double right, double bottom) {
    const QFontMetricsF fm(ChartFont());
    const QFontMetricsF fb(BoldFont());
    p.yTicks = ticks;
    std::vector<double> values;
    const int count = std::min(ticks.TickCount(), 1000);
    for (int k = 0; k < count; ++k) {
        double v = ticks.firstTick + k * ticks.step;
        if (std::fabs(v) < ticks.step * 1e-9) // no "-0" from a rounding
            v = 0;
        if (v > ticks.max + ticks.step * 1e-9)
            break;
        values.push_back(v);
    }
    std::vector<QString> texts;
    double widest = 0;
    for (double v : values) {
        texts.push_back(TickLabel(ticks, v));
        widest = std::max(widest, fm.horizontalAdvance(texts.back()));
    }
    const QString fullTitle = title + ticks.TitleSuffix();
    const double titleBlock = std::round(TextHeight(fullTitle, fb) + 4);
    const double left = content.left() + titleBlock + widest + 12;
    p.plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), bottom));
    p.y.title = VerticalText(fullTitle, fb, content.left() + 4, p.plot.center().y());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double py = p.YPixel(values[i]);
        p.y.tickPixels.push_back(py);
        const double w = fm.horizontalAdvance(texts[i]);
        p.y.labels.push_back(TextAt(texts[i], fm, false, p.plot.left() - 6 - w, py - 6));
        p.grid.emplace_back(p.plot.left(), py, p.plot.right(), py);
        p.axisLines.emplace_back(p.plot.left() - kTickLength, py, p.plot.left(), py);
    }
    p.axisLines.emplace_back(p.plot.topLeft(), p.plot.bottomLeft());
    p.axisLines.emplace_back(p.plot.bottomLeft(), p.plot.bottomRight());
}

// Whether labels centred on their edges keep a gap between them along a plot about 'width'
// pixels wide.
bool LabelsFit(const std::vector<std::size_t>& edges, const std::vector<QString>& texts, int bins,
               const QFontMetricsF& fm, double width) {
    if (bins <= 0)
        return true;
    for (std::size_t k = 1; k < edges.size(); ++k) {
        const double apart = double(edges[k] - edges[k - 1]) / bins * width;
        const double needed =
            (fm.horizontalAdvance(texts[k - 1]) + fm.horizontalAdvance(texts[k])) / 2 + 6;
        if (apart < needed)
            return false;
    }
    return true;
}

} // namespace

double ChartPicture::YPixel(double shown) const {
    const double range = yTicks.max - yTicks.min;
    return plot.bottom() - (shown - yTicks.min) / range * plot.height();
}

std::vector<const ChartText*> ChartPicture::Texts() const {
    std::vector<const ChartText*> all;
    for (const ChartText* t : {&title, &x.title, &y.title})
        if (!t->text.isEmpty())
            all.push_back(t);
    for (const ChartAxis* axis : {&x, &y})
        for (const ChartText& label : axis->labels)
            all.push_back(&label);
    return all;
}

QFont ChartFont() {
    return QGuiApplication::font();
}

QString TickLabel(const AxisTicks& ticks, double value) {
    // The format is "%.<digits>f" or "%.<digits>g".
    const QString format = ticks.LabelFormat();
    const char kind = format.back().toLatin1();
    const int digits = format.mid(2, format.size() - 3).toInt();
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, kind, digits);
}

ChartPicture EmptyChartPicture(const QString& title, QSize size) {
    return MakeFrame(title, size, kMargin).picture;
}

ChartPicture HistogramPicture(const Histogram& histogram, QSize size, QChar sep) {
    const QFontMetricsF fm(ChartFont());
    const QFontMetricsF fb(BoldFont());
    const int bins = int(histogram.counts.size());
    // Labelled edges stand centred on their edge: the last one may be the plot's right end,
    // and the panel keeps room for its right half.
    std::vector<std::size_t> labelled;
    std::vector<QString> texts;
    // Six labels at most, fewer where long numbers would run into each other.
    for (int most = 6; most >= 2; --most) {
        labelled = LabelledEdges(histogram, most);
        texts.clear();
        for (std::size_t j : labelled)
            texts.push_back(FloatToStr(histogram.edges[j], sep));
        if (LabelsFit(labelled, texts, bins, fm, size.width() - 100))
            break;
    }
    const double half = texts.empty() ? 0 : std::ceil(fm.horizontalAdvance(texts.back()) / 2);
    Frame f = MakeFrame(QStringLiteral("直方图Histogram"), size, std::max(kMargin, half + 2));
    ChartPicture& p = f.picture;

    std::int64_t highest = 0;
    for (std::int64_t c : histogram.counts)
        highest = std::max(highest, c);
    // From 10 up the ticks are whole numbers.
    const AxisTicks ticks = RoundAxis(0, double(std::max<std::int64_t>(highest, 10)));
    const QString xTitle = QStringLiteral("数值Value");
    const double top = f.content.top() + f.titleBlock + f.labelBlock / 2 + 1;
    const double xTitleBlock = std::round(TextHeight(xTitle, fb) + 4);
    const double bottom = f.content.bottom() - 2 - xTitleBlock - 3 - f.labelBlock - 4;
    AddValueAxis(p, ticks, QStringLiteral("频数Count"), f.content, top, f.content.right() - 1.5,
                 bottom);
    const QRectF& plot = p.plot;

    const double barWidth = bins > 0 ? plot.width() / bins : plot.width();
    p.barBorders = barWidth >= 4;
    p.bars.reserve(std::size_t(bins));
    for (int i = 0; i < bins; ++i) {
        const double y = p.YPixel(double(histogram.counts[std::size_t(i)]));
        p.bars.emplace_back(plot.left() + i * barWidth, y, barWidth, plot.bottom() - y);
    }

    // Grid lines and tick marks at the plot's ends and the labelled edges.
    std::vector<double> xs{plot.left()};
    for (std::size_t k = 0; k < labelled.size(); ++k) {
        const double px = plot.left() + double(labelled[k]) * barWidth;
        p.x.tickPixels.push_back(px);
        ChartText label = TextAt(texts[k], fm, false, 0, plot.bottom() + 6);
        // Centred on its edge, but never past the widget's sides.
        const double left = std::clamp(px - label.box.width() / 2, 0.0,
                                       std::max(0.0, size.width() - label.box.width()));
        label.box.moveLeft(left);
        label.baseline.setX(left);
        p.x.labels.push_back(label);
        if (labelled[k] != 0 && int(labelled[k]) != bins)
            xs.push_back(px);
    }
    xs.push_back(plot.right());
    for (double px : xs) {
        p.grid.emplace_back(px, plot.top(), px, plot.bottom());
        p.axisLines.emplace_back(px, plot.bottom(), px, plot.bottom() + kTickLength);
    }
    p.x.title = TextAt(xTitle, fb, true, 0, plot.bottom() + 4 + f.labelBlock + 3 + 2);
    p.x.title.box.moveLeft(plot.center().x() - p.x.title.box.width() / 2);
    p.x.title.baseline.setX(p.x.title.box.left());
    return p;
}

ChartPicture BoxPlotPicture(const BoxPlot& b, double lo, double hi, QSize size) {
    Frame f = MakeFrame(QStringLiteral("箱线图Box Plot"), size, kMargin);
    ChartPicture& p = f.picture;
    // The value axis keeps to the data, with round ticks inside.
    const AxisTicks ticks = RoundAxis(lo, hi).Hugging(lo, hi, 0.04);
    const double top = f.content.top() + f.titleBlock + f.labelBlock / 2 + 1;
    AddValueAxis(p, ticks, QStringLiteral("数值Value"), f.content, top, f.content.right() - 0.5,
                 f.content.bottom() - 8);
    const QRectF& plot = p.plot;
    // The unlabelled horizontal axis runs from -0.5 to 0.5 with a tick at each end.
    for (double px : {plot.left(), plot.right()})
        p.axisLines.emplace_back(px, plot.bottom(), px, plot.bottom() + kTickLength);

    const double cx = plot.center().x();
    const double half = plot.width() / 4; // the box is half the axis wide
    const auto y = [&](double value) { return p.YPixel(ticks.Shown(value)); };
    p.box = QRectF(QPointF(cx - half, y(b.q3)), QPointF(cx + half, y(b.q1)));
    p.median = QLineF(cx - half, y(b.median), cx + half, y(b.median));
    p.whiskers = {QLineF(cx, y(b.q3), cx, y(b.highWhisker)),
                  QLineF(cx - half, y(b.highWhisker), cx + half, y(b.highWhisker)),
                  QLineF(cx, y(b.q1), cx, y(b.lowWhisker)),
                  QLineF(cx - half, y(b.lowWhisker), cx + half, y(b.lowWhisker))};

    // Outliers closer than a mark's height spread sideways, so each one shows.
    std::vector<double> shown;
    shown.reserve(b.outliers.size());
    for (double o : b.outliers)
        shown.push_back(ticks.Shown(o));
    const double markInValues = (ticks.max - ticks.min) * p.markSize / plot.height();
    const int columns = int(plot.width() * 0.8 / 5.5);
    const std::vector<double> sideways = SpreadSideways(shown, markInValues, 0.4, columns);
    // Marks that would fall on the same pixel as one already there add nothing to the picture,
    // only to the time it takes: of many thousands, those are left out.
    const bool many = shown.size() >= 2000;
    const int w = int(size.width()) + 1, h = int(size.height()) + 1;
    std::vector<bool> taken(many ? std::size_t(w) * std::size_t(h) : 0);
    p.marks.reserve(many ? 4096 : shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QPointF centre(plot.left() + (sideways[i] + 0.5) * plot.width(), p.YPixel(shown[i]));
        if (many) {
            const int px = std::clamp(int(std::lround(centre.x())), 0, w - 1);
            const int py = std::clamp(int(std::lround(centre.y())), 0, h - 1);
            const std::size_t at = std::size_t(py) * std::size_t(w) + std::size_t(px);
            if (taken[at])
                continue;
            taken[at] = true;
        }
        p.marks.push_back(centre);
    }
    return p;
}

PictureChart::PictureChart(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setAccessibleName(title);
}

void PictureChart::Remake() {
    picture_ = hasData_ ? MakePicture() : EmptyChartPicture(title_, size());
    update();
}

void PictureChart::resizeEvent(QResizeEvent*) {
    if (picture_.size != size())
        Remake();
}

void PictureChart::paintEvent(QPaintEvent*) {
    const ChartPicture& p = picture_;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(p.background, kRoundness, kRoundness);

    painter.setPen(QPen(kGridColour, 1));
    painter.drawLines(p.grid.data(), int(p.grid.size()));
    painter.setPen(QPen(kAxisColour, 1));
    painter.drawLines(p.axisLines.data(), int(p.axisLines.size()));

    if (!p.bars.empty()) {
        // Touching bars are one staircase to fill, far quicker than a fill a bar; their
        // borders are its outline and the edges between bars, each as high as the higher of
        // its two bars, which is what bordered bars drawn one after another leave.
        const double bottom = p.plot.bottom();
        QPolygonF outline;
        outline.reserve(qsizetype(2 * p.bars.size() + 2));
        outline << QPointF(p.bars.front().left(), bottom);
        for (const QRectF& bar : p.bars)
            outline << bar.topLeft() << bar.topRight();
        outline << QPointF(p.bars.back().right(), bottom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBarColour);
        painter.drawPolygon(outline);
        if (p.barBorders) {
            // Each run of bars that are not empty has its outline; an empty bin leaves the
            // axis as it is.
            painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            std::vector<QLineF> edges;
            QPolygonF run;
            for (std::size_t i = 0; i <= p.bars.size(); ++i) {
                const bool filled = i < p.bars.size() && p.bars[i].top() < bottom;
                if (filled) {
                    if (run.isEmpty())
                        run << QPointF(p.bars[i].left(), bottom);
                    else
                        edges.emplace_back(p.bars[i].left(), bottom, p.bars[i].left(),
                                           std::min(p.bars[i - 1].top(), p.bars[i].top()));
                    run << p.bars[i].topLeft() << p.bars[i].topRight();
                } else if (!run.isEmpty()) {
                    run << QPointF(p.bars[i - 1].right(), bottom);
                    painter.drawPolygon(run);
                    run.clear();
                }
            }
            painter.drawLines(edges.data(), int(edges.size()));
        }
    }
    if (!p.box.isNull()) {
        painter.setPen(QPen(kBoxPenColour, 2));
        painter.drawLines(p.whiskers.data(), int(p.whiskers.size()));
        painter.setBrush(kBarColour);
        painter.drawRect(p.box);
        painter.drawLine(p.median);
    }
    if (!p.marks.empty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMarkColour);
        const double r = p.markSize / 2;
        for (const QPointF& m : p.marks)
            painter.drawEllipse(m, r, r);
    }

    painter.setPen(kTextColour);
    const QFont normal = ChartFont();
    const QFont bold = BoldFont();
    for (const ChartText* t : p.Texts()) {
        painter.setFont(t->bold ? bold : normal);
        if (!t->vertical) {
            painter.drawText(t->baseline, t->text);
            continue;
        }
        painter.save();
        painter.translate(t->box.center());
        painter.rotate(-90);
        painter.drawText(t->baseline, t->text);
        painter.restore();
    }
}

HistogramChart::HistogramChart(QWidget* parent)
    : PictureChart(QStringLiteral("直方图Histogram"), parent) {}

void HistogramChart::SetHistogram(const Histogram& histogram, QChar sep) {
    histogram_ = histogram;
    sep_ = sep;
    hasData_ = true;
    Remake();
}

ChartPicture HistogramChart::MakePicture() const {
    return HistogramPicture(histogram_, size(), sep_);
}

BoxPlotChart::BoxPlotChart(QWidget* parent)
    : PictureChart(QStringLiteral("箱线图Box Plot"), parent) {}

void BoxPlotChart::SetBoxPlot(const BoxPlot& box, double lo, double hi) {
    box_ = box;
    lo_ = lo;
    hi_ = hi;
    hasData_ = true;
    Remake();
}

ChartPicture BoxPlotChart::MakePicture() const {
    return BoxPlotPicture(box_, lo_, hi_, size());
}
