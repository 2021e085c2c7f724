// The calibration and residual plots of the validation analysis drawn with
// QPainter alone: lines, bands and marks as paths (vector graphics in a
// PDF), axes ticked on round values with labels in the report's decimal
// separator.
#pragma once

#include "core/analysis_report.h"

class QPainter;
class QRectF;

namespace limdet {

// Draws `figure` of `report` into `target`, in device units; `point` is the
// size of a typographic point in them.
void paintReportFigure(QPainter& painter, const QRectF& target, const AnalysisReport& report,
                       const ReportFigure& figure, double point);

} // namespace limdet
