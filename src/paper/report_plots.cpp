/*
 * Draws the two figures of a validation report with QPainter. paintReportFigure picks the
 * calibration or residual painter by the figure's kind. Each painter takes its scales and curves
 * from the core plot functions. It lets drawAxes reserve room for the title, legend, tick labels
 * and axis titles and draw the grid, and gets back a PlotFrame that maps data values to device
 * coordinates. Fills, curves and points are then drawn clipped to the plot area, and the frame
 * last so its border lies over them. Every length is a multiple of `pt`, the device units in a
 * typographic point, so the layout keeps its proportions at any resolution.
 */
#include "paper/report_plots.h"

#include "core/analysis_plots.h"
#include "paper/fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ReportPlots", text); }

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Opaque colours only: PDF/A-1 has no transparency.
const QColor kGrid(225, 225, 225);
const QColor kLine(0, 0, 139);
const QColor kConfidence(0, 100, 0);
const QColor kConfidenceFill(214, 236, 214);
const QColor kPrediction(139, 0, 0);
const QColor kPredictionFill(248, 226, 226);
const QColor kData(30, 30, 30);

// Where the values of the two scales fall in the plot area.
class PlotFrame {
public:
    PlotFrame(const QRectF& area, const AxisScale& x, const AxisScale& y) : area_(area), x_(x), y_(y) {}

    // A linear map of each scale onto the area; y is subtracted from the bottom because device y
    // grows downwards. With x from 0 to 10 over an area 500 wide starting at 100, x = 5 lands at
    // 350; with y from 0 to 2 over an area 400 high ending at 600, y = 0.5 lands at 500.
    QPointF at(double x, double y) const
    {
        return {area_.left() + (x - x_.min) / (x_.max - x_.min) * area_.width(),
                area_.bottom() - (y - y_.min) / (y_.max - y_.min) * area_.height()};
    }
    QPointF at(const PlotPoint& p) const { return at(p.x, p.y); }
    const QRectF& area() const { return area_; }
    const AxisScale& x() const { return x_; }
    const AxisScale& y() const { return y_; }

    // Joins the points in order: the first starts the path and each later one adds a segment; an
    // empty vector gives an empty path.
    QPainterPath polyline(const std::vector<PlotPoint>& points) const
    {
        QPainterPath path;
        for (std::size_t i = 0; i < points.size(); ++i)
            i == 0 ? path.moveTo(at(points[i])) : path.lineTo(at(points[i]));
        return path;
    }

    // The region between `upper` and `lower`, sampled at the same x.
    QPainterPath band(const std::vector<PlotPoint>& upper, const std::vector<PlotPoint>& lower) const
    {
        QPainterPath path = polyline(upper);
        // The lower curve is walked backwards, right to left, so the outline runs along the upper
        // curve and back along the lower one without crossing itself; closing the subpath joins
        // the last lower point to the first upper one.
        for (auto p = lower.rbegin(); p != lower.rend(); ++p)
            path.lineTo(at(*p));
        path.closeSubpath();
        return path;
    }

private:
    QRectF area_;
    AxisScale x_, y_;
};

// The plot area inside `target` once the title, the tick labels and the
// axis titles have their room; draws them and the grid, the frame after.
PlotFrame drawAxes(QPainter& painter, const QRectF& target, const AxisScale& xs, const AxisScale& ys,
                   const ReportFigure& figure, const std::string& separator, double pt, double legendHeight)
{
    const QFont titleFont = sansFontPoints(10, true), labelFont = sansFontPoints(8), axisFont = sansFontPoints(8.5);
    const QFontMetricsF title(titleFont, painter.device()), label(labelFont, painter.device()),
        axis(axisFont, painter.device());
    double labelWidth = 0;
    // The widest y tick label sets the room left of the axis, so every label fits right-aligned
    // against its tick.
    for (int i = 0; i < ys.ticks; ++i)
        labelWidth = std::max(labelWidth, label.horizontalAdvance(qs(axisTickLabel(ys, i, separator))));
    // On the left go the rotated y title, a 4 pt gap, the widest label and another 4 pt gap. The
    // top leaves room for the title, 6 pt and the legend's line, and the bottom for the x title
    // and one label line, each with a 4 pt gap. The right keeps half the width of four digits for
    // the last x label, which is centred on the right edge.
    const double left = target.left() + axis.height() + 4 * pt + labelWidth + 4 * pt;
    const double top = target.top() + title.height() + 6 * pt + legendHeight;
    const double bottom = target.bottom() - axis.height() - 4 * pt - label.height() - 4 * pt;
    const double right = target.right() - label.horizontalAdvance(QStringLiteral("0000")) / 2;
    const PlotFrame frame(QRectF(QPointF(left, top), QPointF(right, bottom)), xs, ys);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(target.left(), target.top(), target.width(), title.height()), Qt::AlignCenter,
                     qs(figure.title));

    // Grid and ticks.
    painter.setFont(labelFont);
    const double tick = 3 * pt;
    for (int i = 0; i < xs.ticks; ++i) {
        // Tick i stands at min + i·step; only the x of the mapped point is used.
        const double x = frame.at(xs.min + xs.step * i, ys.min).x();
        painter.setPen(QPen(kGrid, 0.5 * pt));
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        painter.setPen(QPen(Qt::black, 0.7 * pt));
        painter.drawLine(QPointF(x, bottom), QPointF(x, bottom + tick));
        const QString text = qs(axisTickLabel(xs, i, separator));
        const double width = label.horizontalAdvance(text);
        // The box is twice the label's width and centred on the tick, so the label stays centred
        // under it; the 3 pt tick plus one pt gives the 4 pt gap that the bottom margin left.
        painter.drawText(QRectF(x - width, bottom + tick + pt, 2 * width, label.height()), Qt::AlignHCenter, text);
    }
    for (int i = 0; i < ys.ticks; ++i) {
        const double y = frame.at(xs.min, ys.min + ys.step * i).y();
        painter.setPen(QPen(kGrid, 0.5 * pt));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        painter.setPen(QPen(Qt::black, 0.7 * pt));
        painter.drawLine(QPointF(left - tick, y), QPointF(left, y));
        painter.drawText(QRectF(left - tick - pt - labelWidth, y - label.height() / 2, labelWidth, label.height()),
                         Qt::AlignRight | Qt::AlignVCenter, qs(axisTickLabel(ys, i, separator)));
    }

    // Axis titles: x below, y turned along the left side.
    painter.setFont(axisFont);
    painter.drawText(QRectF(left, target.bottom() - axis.height(), right - left, axis.height()), Qt::AlignCenter,
                     qs(figure.xTitle));
    painter.save();
    // Turned a quarter turn anticlockwise about the middle of the left edge, the text box of
    // length bottom−top lies along the plot's height, and its axis.height thickness falls in the
    // strip reserved at the far left; the text reads bottom to top, and restore undoes the turn.
    painter.translate(target.left(), (top + bottom) / 2);
    painter.rotate(-90);
    painter.drawText(QRectF(-(bottom - top) / 2, 0, bottom - top, axis.height()), Qt::AlignCenter, qs(figure.yTitle));
    painter.restore();
    return frame;
}

// Drawn after the clipped contents so the border covers the edges of fills and curves; the empty
// brush keeps the rectangle from filling over them.
void drawFrame(QPainter& painter, const PlotFrame& frame, double pt)
{
    painter.setPen(QPen(Qt::black, 0.8 * pt));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.area());
}

void drawPoints(QPainter& painter, const PlotFrame& frame, const std::vector<PlotPoint>& points, double pt)
{
    painter.setPen(QPen(kData, 0.6 * pt));
    painter.setBrush(QColor(90, 90, 90));
    for (const PlotPoint& p : points)
        painter.drawEllipse(frame.at(p), 2.2 * pt, 2.2 * pt);
    painter.setBrush(Qt::NoBrush);
}

struct LegendEntry {
    QString name;
    QPen pen;
    QBrush fill;
    bool point = false;
};

// One line of entries centred under the title.
double legendHeight(QPainter& painter) { return QFontMetricsF(sansFontPoints(8), painter.device()).height() * 1.4; }

void drawLegend(QPainter& painter, const QRectF& target, double top, const std::vector<LegendEntry>& entries, double pt)
{
    const QFont font = sansFontPoints(8);
    const QFontMetricsF metrics(font, painter.device());
    const double swatch = 14 * pt, gap = 4 * pt, spacing = 14 * pt;
    double width = 0;
    for (const LegendEntry& entry : entries)
        width += swatch + gap + metrics.horizontalAdvance(entry.name) + spacing;
    // The last entry's trailing spacing is taken off so the row centres on its true width.
    width -= spacing;
    double x = target.center().x() - width / 2;
    const double middle = top + metrics.height() / 2;
    painter.setFont(font);
    for (const LegendEntry& entry : entries) {
        if (entry.point) {
            painter.setPen(QPen(kData, 0.6 * pt));
            painter.setBrush(QColor(90, 90, 90));
            painter.drawEllipse(QPointF(x + swatch / 2, middle), 2.2 * pt, 2.2 * pt);
        } else {
            if (entry.fill.style() != Qt::NoBrush)
                painter.fillRect(QRectF(x, middle - 3 * pt, swatch, 6 * pt), entry.fill);
            painter.setPen(entry.pen);
            painter.drawLine(QPointF(x, middle), QPointF(x + swatch, middle));
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        x += swatch + gap;
        const double textWidth = metrics.horizontalAdvance(entry.name);
        painter.drawText(QRectF(x, top, textWidth + pt, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         entry.name);
        x += textWidth + spacing;
    }
}

void paintCalibration(QPainter& painter, const QRectF& target, const AnalysisReport& report, const ReportFigure& figure,
                      double pt)
{
    const CalibrationPlot plot = calibrationPlot(report.analysis);
    const double legend = legendHeight(painter);
    const PlotFrame frame = drawAxes(painter, target, plot.x, plot.y, figure, report.decimalSeparator, pt, legend);
    const QPen linePen(kLine, 1.4 * pt);
    const QPen confidencePen(kConfidence, 0.8 * pt, Qt::DashLine);
    const QPen predictionPen(kPrediction, 0.8 * pt, Qt::DotLine);
    drawLegend(painter, target, frame.area().top() - legend,
               {{tr("Datos"), QPen(), QBrush(), true},
                {tr("Recta"), linePen, QBrush()},
                {tr("Confianza 95 %"), confidencePen, kConfidenceFill},
                {tr("Predicción 95 %"), predictionPen, kPredictionFill}},
               pt);

    painter.save();
    painter.setClipRect(frame.area());
    // The prediction band is filled first and the confidence band over it, then every outline and
    // last the points, so no fill hides a line.
    painter.fillPath(frame.band(plot.predictionUpper, plot.predictionLower), kPredictionFill);
    painter.fillPath(frame.band(plot.confidenceUpper, plot.confidenceLower), kConfidenceFill);
    painter.setBrush(Qt::NoBrush);
    for (const auto& [pen, curve] :
         {std::pair<QPen, const std::vector<PlotPoint>*>{predictionPen, &plot.predictionUpper},
          {predictionPen, &plot.predictionLower},
          {confidencePen, &plot.confidenceUpper},
          {confidencePen, &plot.confidenceLower},
          {linePen, &plot.line}}) {
        painter.setPen(pen);
        painter.drawPath(frame.polyline(*curve));
    }
    drawPoints(painter, frame, plot.data, pt);
    painter.restore();
    drawFrame(painter, frame, pt);
}

void paintResiduals(QPainter& painter, const QRectF& target, const AnalysisReport& report, const ReportFigure& figure,
                    double pt)
{
    const ResidualPlot plot = residualPlot(report.analysis);
    const PlotFrame frame = drawAxes(painter, target, plot.x, plot.y, figure, report.decimalSeparator, pt, 0);
    painter.save();
    painter.setClipRect(frame.area());
    painter.setPen(QPen(Qt::black, 0.8 * pt));
    // The zero residual line, drawn across the whole x scale.
    painter.drawLine(frame.at(plot.x.min, 0), frame.at(plot.x.max, 0));
    drawPoints(painter, frame, plot.residuals, pt);
    painter.restore();
    drawFrame(painter, frame, pt);
}

} // namespace

void paintReportFigure(QPainter& painter, const QRectF& target, const AnalysisReport& report,
                       const ReportFigure& figure, double point)
{
    // save and restore keep the antialiasing, pens, brushes, fonts and clips set below from
    // reaching the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (figure.kind == ReportFigure::Kind::Calibration)
        paintCalibration(painter, target, report, figure, point);
    else
        paintResiduals(painter, target, report, figure, point);
    painter.restore();
}

} // namespace limdet
