// The validation analysis report on paged devices: a PDF file or a
// printer. Each section of the report starts a page headed "Análisis de
// validación — <section>"; the first page also carries the study's heading
// and the warnings. Tables and paragraphs are drawn from the report's
// structure; the figures are drawn by whoever owns the plots (the analysis
// window renders its charts), through a callback, so that this writer
// needs no charting library and is tested with a stand-in.
#pragma once

#include "core/analysis_report.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace limdet {

// Draws `figure` into `target` (device pixels) with `painter`.
using ReportFigurePainter = std::function<void(QPainter& painter, const ReportFigure& figure, const QRectF& target)>;

// The report on `device`, one section after another, each from a new page.
// `printDate` is the date printed in the heading ("dd/MM/yyyy").
void paintAnalysisReport(QPagedPaintDevice& device, const AnalysisReport& report,
                         const ReportFigurePainter& paintFigure, const QString& printDate);

// The report as a PDF document (A4, 600 dpi), dated today.
QByteArray analysisReportPdf(const AnalysisReport& report, const ReportFigurePainter& paintFigure);

} // namespace limdet
