#include "results/validation_window.h"

#include "core/result_format.h"
#include "core/validation_report.h"
#include "results/text_lines.h"
#include "ui/fonts.h"
#include "ui/help_context.h"
#include "ui/interaction.h"
#include "ui/replacing_file_writer.h"
#include "ui/study_host.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace limdet {

namespace {

QTableWidget* makeTable(QWidget* parent, const char* name, const QStringList& headers, int rows)
{
    auto* table = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void setCell(QTableWidget* table, int row, int column, const QString& text)
{
    table->setItem(row, column, new QTableWidgetItem(text));
}

// A highlighted row: the value a test flags.
const QColor kFlagged(255, 214, 214);

QLineSeries* lineSeries(const QString& name, const QPen& pen)
{
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(pen);
    return series;
}

// An axis titled `title`, shown as plain text (axis titles are rich text).
QValueAxis* axis(const QString& title)
{
    auto* a = new QValueAxis;
    a->setTitleText(title.toHtmlEscaped());
    return a;
}

// The axis from `min` to `max`, widened to ticks on round values: the
// smallest step of 1, 2 or 5 times a power of ten that needs at most 8
// intervals; each label with the decimals of the step.
void setRoundRange(QValueAxis* axis, double min, double max)
{
    if (!std::isfinite(min) || !std::isfinite(max)) {
        min = 0;
        max = 1;
    }
    if (!(max > min)) {
        const double pad = min != 0 ? std::fabs(min) / 10 : 1;
        min -= pad;
        max += pad;
    }
    constexpr int kMostIntervals = 8;
    for (double power = std::pow(10.0, std::floor(std::log10((max - min) / kMostIntervals)));; power *= 10) {
        for (double multiple : {1.0, 2.0, 5.0}) {
            const double step = multiple * power;
            const double low = std::floor(min / step);
            const double high = std::ceil(max / step);
            if (high - low > kMostIntervals)
                continue;
            axis->setRange(low * step, high * step);
            axis->setTickCount(static_cast<int>(high - low) + 1);
            const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
            axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
            return;
        }
    }
}

// The locale whose decimal point is `separator`, for the axes' numbers.
QLocale numberLocale(const std::string& separator)
{
    const QString point = QString::fromStdString(separator);
    QLocale locale = QLocale::c();
    if (point == QLatin1String(","))
        locale = QLocale(QLocale::Spanish, QLocale::Spain);
    else if (point != QLatin1String(".") && QLocale::system().decimalPoint() == point)
        locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// A chart whose axes write numbers with `separator`.
QChart* makeChart(const char* name, const QString& title, const std::string& separator)
{
    auto* chart = new QChart;
    chart->setObjectName(QString::fromLatin1(name));
    chart->setTitle(title);
    chart->setLocale(numberLocale(separator));
    chart->setLocalizeNumbers(true);
    return chart;
}

void attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

QString pdfTitle(const QString& section)
{
    return QCoreApplication::translate("ValidationWindow", "Análisis de validación — ") + section;
}

} // namespace

ValidationWindow::ValidationWindow(StudyHost* host, ValidationAnalysis analysis, ValidationStudyHeading heading,
                                   std::string decimalSeparator, QWidget* parent)
    : QWidget(parent), host_(host), analysis_(std::move(analysis)), heading_(std::move(heading)),
      separator_(std::move(decimalSeparator))
{
    setObjectName(QStringLiteral("Fvalidacion"));
    setHelpContext(this, 12);
    setStudyDocument(heading_.document);
    setFont(sansFont(13));

    sections = new QTabWidget(this);
    sections->setObjectName(QStringLiteral("secciones"));
    sections->addTab(buildLimitsPage(), tr("Límites"));
    sections->addTab(buildCalibrationPage(), tr("Calibración"));
    sections->addTab(buildResidualsPage(), tr("Residuos"));
    sections->addTab(buildLinearityPage(), tr("Linealidad y valores atípicos"));

    exportPdfButton = new QPushButton(tr("Exportar PDF…"), this);
    exportPdfButton->setObjectName(QStringLiteral("btnpdf"));
    printButton = new QPushButton(tr("Imprimir…"), this);
    printButton->setObjectName(QStringLiteral("btnimprimir"));
    exportCsvButton = new QPushButton(tr("Exportar CSV…"), this);
    exportCsvButton->setObjectName(QStringLiteral("btncsv"));
    connect(exportPdfButton, &QPushButton::clicked, this, [this] { exportPdfClick(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printClick(); });
    connect(exportCsvButton, &QPushButton::clicked, this, [this] { exportCsvClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportPdfButton);
    buttons->addWidget(printButton);
    buttons->addWidget(exportCsvButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sections, 1);
    layout->addLayout(buttons);
    // Below this the plots, their legends and the tables stop being usable.
    setMinimumSize(800, 560);
}

QString ValidationWindow::number(double value) const
{
    return QString::fromStdString(formatResult(value, kDefaultPrecision, separator_));
}

QString ValidationWindow::constant(const char* digits) const
{
    return QString::fromLatin1(digits).replace(QLatin1Char('.'), QString::fromStdString(separator_));
}

QStringList ValidationWindow::analysisWarningTexts() const
{
    QStringList texts;
    for (const std::string& warning : analysisWarnings(analysis_, separator_))
        texts << QString::fromStdString(warning);
    if (!heading_.readingNotice.isEmpty())
        texts << heading_.readingNotice;
    return texts;
}

QString ValidationWindow::unitsInParentheses() const
{
    return heading_.units.isEmpty() ? QString() : QStringLiteral(" (") + heading_.units + ')';
}

QString ValidationWindow::limitsHeading() const
{
    return tr("Límites de detección (%1 σ / b) y de cuantificación (10 σ / b)").arg(constant("3.3"));
}

QString ValidationWindow::dinHeading() const { return tr("DIN 32645 (α = β = %1, k = 3)").arg(constant("0.01")); }

void ValidationWindow::setStudyDocument(const QString& document)
{
    heading_.document = document;
    QStringList caption{tr("Análisis de validación")};
    if (!heading_.method.isEmpty())
        caption << heading_.method;
    if (!document.isEmpty())
        caption << QFileInfo(document).fileName(); // "Nuevo" for a study not saved yet
    setWindowTitle(caption.join(QStringLiteral(" — ")));
}

QWidget* ValidationWindow::buildLimitsPage()
{
    auto* page = new QWidget;
    const QString units = unitsInParentheses();
    limitsTable =
        makeTable(page, "tablalimites",
                  {tr("Enfoque (σ)"), tr("Límite de detección") + units, tr("Límite de cuantificación") + units},
                  static_cast<int>(sigmaApproaches().size()));
    int row = 0;
    for (const SigmaApproach& approach : sigmaApproaches()) {
        setCell(limitsTable, row, 0, QString::fromUtf8(approach.name));
        setCell(limitsTable, row, 1, number(analysis_.lod.*approach.limit));
        setCell(limitsTable, row, 2, number(analysis_.loq.*approach.limit));
        ++row;
    }

    const Din32645Limits& din = analysis_.din32645;
    dinTable = makeTable(page, "tabladin", {dinHeading(), tr("Valor") + units}, 4);
    setCell(dinTable, 0, 0, tr("Límite de decisión (método de calibración)"));
    setCell(dinTable, 0, 1, number(din.decisionLimit));
    setCell(dinTable, 1, 0, tr("Límite de detección (método de calibración)"));
    setCell(dinTable, 1, 1, number(din.detectionLimit));
    setCell(dinTable, 2, 0, tr("Límite de cuantificación (método de calibración)"));
    setCell(dinTable, 2, 1, QString::fromStdString(quantificationLimitText(din, separator_)));
    setCell(dinTable, 3, 0, tr("Límite de decisión (método de los blancos)"));
    setCell(dinTable, 3, 1, number(din.blankDecisionLimit));

    // What the numbers do not say themselves (a falling line, blanks
    // without scatter), first, as plain text.
    warningsLabel = new QLabel(page);
    warningsLabel->setObjectName(QStringLiteral("advertencias"));
    warningsLabel->setTextFormat(Qt::PlainText);
    warningsLabel->setWordWrap(true);
    warningsLabel->setFrameShape(QFrame::StyledPanel);
    warningsLabel->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: black; padding: 4px; }"));
    const QStringList warnings = analysisWarningTexts();
    warningsLabel->setText(warnings.join('\n'));
    warningsLabel->setVisible(!warnings.isEmpty());

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(warningsLabel);
    layout->addWidget(new QLabel(limitsHeading() + ':', page));
    layout->addWidget(limitsTable, 1);
    layout->addWidget(dinTable, 1);
    return page;
}

QWidget* ValidationWindow::buildCalibrationPage()
{
    auto* page = new QWidget;
    approachChoice = new QComboBox(page);
    approachChoice->setObjectName(QStringLiteral("cbenfoque"));
    for (const SigmaApproach& approach : sigmaApproaches())
        approachChoice->addItem(QString::fromUtf8(approach.name));

    calibrationChart = makeChart("graficacalibracion", tr("Curva de calibración con bandas al 95 %"), separator_);
    auto* xAxis = axis(tr("Cantidad adicionada") + unitsInParentheses());
    auto* yAxis = axis(heading_.property.isEmpty() ? tr("Respuesta") : heading_.property);
    calibrationChart->addAxis(xAxis, Qt::AlignBottom);
    calibrationChart->addAxis(yAxis, Qt::AlignLeft);

    auto* points = new QScatterSeries;
    points->setName(tr("Datos"));
    points->setObjectName(QStringLiteral("datos"));
    points->setMarkerSize(8);
    double xMin = 0, xMax = 0;
    for (const PointAnalysis& p : analysis_.points) {
        points->append(p.x, p.y);
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
    }
    // Every limit the plot may mark lies inside it.
    for (const SigmaApproach& approach : sigmaApproaches())
        for (double limit : {analysis_.lod.*approach.limit, analysis_.loq.*approach.limit})
            if (std::isfinite(limit)) {
                xMin = std::min(xMin, limit);
                xMax = std::max(xMax, limit);
            }
    const double margin = (xMax - xMin) * 0.05;
    setRoundRange(xAxis, xMin - margin, xMax + margin);
    xMin = xAxis->min();
    xMax = xAxis->max();

    const DetectionResult& d = analysis_.detection;
    auto* line = lineSeries(tr("Recta"), QPen(Qt::darkBlue, 2));
    line->setObjectName(QStringLiteral("recta"));
    auto* confidenceUpper = lineSeries(tr("Confianza 95 %"), QPen(Qt::darkGreen, 1, Qt::DashLine));
    confidenceUpper->setObjectName(QStringLiteral("confianzasuperior"));
    auto* confidenceLower = lineSeries(QString(), QPen(Qt::darkGreen, 1, Qt::DashLine));
    confidenceLower->setObjectName(QStringLiteral("confianzainferior"));
    auto* predictionUpper = lineSeries(tr("Predicción 95 %"), QPen(Qt::darkRed, 1, Qt::DotLine));
    predictionUpper->setObjectName(QStringLiteral("prediccionsuperior"));
    auto* predictionLower = lineSeries(QString(), QPen(Qt::darkRed, 1, Qt::DotLine));
    predictionLower->setObjectName(QStringLiteral("prediccioninferior"));
    constexpr int kSteps = 60;
    double yMin = std::numeric_limits<double>::max(), yMax = std::numeric_limits<double>::lowest();
    for (int i = 0; i <= kSteps; ++i) {
        const double x = xMin + (xMax - xMin) * i / kSteps;
        const double y = d.intercept + d.slope * x;
        const BandPoint band = bandAt(analysis_, x);
        line->append(x, y);
        confidenceUpper->append(x, y + band.confidence);
        confidenceLower->append(x, y - band.confidence);
        predictionUpper->append(x, y + band.prediction);
        predictionLower->append(x, y - band.prediction);
        yMin = std::min(yMin, y - band.prediction);
        yMax = std::max(yMax, y + band.prediction);
    }
    for (const PointAnalysis& p : analysis_.points) {
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{
             predictionUpper, predictionLower, confidenceUpper, confidenceLower, line, points})
        attach(calibrationChart, series, xAxis, yAxis);
    // The lower band lines share their upper line's legend entry.
    for (QLineSeries* lower : {confidenceLower, predictionLower})
        for (QLegendMarker* marker : calibrationChart->legend()->markers(lower))
            marker->setVisible(false);

    auto* detection = lineSeries(QStringLiteral("LD"), QPen(Qt::black, 1, Qt::DashDotLine));
    detection->setObjectName(QStringLiteral("marcald"));
    auto* quantification = lineSeries(QStringLiteral("LC"), QPen(Qt::gray, 1, Qt::DashDotLine));
    quantification->setObjectName(QStringLiteral("marcalc"));
    attach(calibrationChart, detection, xAxis, yAxis);
    attach(calibrationChart, quantification, xAxis, yAxis);
    const double yMargin = (yMax - yMin) * 0.05;
    setRoundRange(yAxis, yMin - yMargin, yMax + yMargin);
    connect(approachChoice, &QComboBox::currentIndexChanged, this, [this] { markLimits(); });
    markLimits();

    auto* view = new QChartView(calibrationChart, page);
    view->setObjectName(QStringLiteral("vistacalibracion"));
    view->setRenderHint(QPainter::Antialiasing);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(tr("Límites marcados en el eje x:"), page));
    choice->addWidget(approachChoice, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choice);
    layout->addWidget(view, 1);
    return page;
}

// Vertical marks at the LOD and LOQ of the chosen approach, from the foot
// of the plot a fifth of the way up, named in the legend with their value,
// unit and approach. Legend labels are rich text: the unit, as typed, is
// escaped.
void ValidationWindow::markLimits()
{
    const SigmaApproach& approach = sigmaApproaches()[std::max(0, approachChoice->currentIndex())];
    const QString approachName =
        QString::fromUtf8(approach.name).replace(QStringLiteral("Desviación estándar"), QStringLiteral("σ"));
    const QString unit = heading_.units.isEmpty() ? QString() : ' ' + heading_.units.toHtmlEscaped();
    auto* yAxis = qobject_cast<QValueAxis*>(calibrationChart->axes(Qt::Vertical).value(0));
    const double bottom = yAxis ? yAxis->min() : 0;
    const double height = yAxis ? (yAxis->max() - yAxis->min()) / 5 : 1;
    const struct {
        const char* series;
        const char* symbol;
        double limit;
    } marks[] = {{"marcald", "LD", analysis_.lod.*approach.limit}, {"marcalc", "LC", analysis_.loq.*approach.limit}};
    for (const auto& m : marks) {
        for (QAbstractSeries* series : calibrationChart->series()) {
            if (series->objectName() != QLatin1String(m.series))
                continue;
            auto* mark = static_cast<QLineSeries*>(series);
            mark->clear();
            if (std::isfinite(m.limit))
                mark->append({QPointF(m.limit, bottom), QPointF(m.limit, bottom + height)});
            mark->setName(QStringLiteral("%1 = %2%3<br>(%4)")
                              .arg(QLatin1String(m.symbol), number(m.limit), unit, approachName.toHtmlEscaped()));
        }
    }
}

QWidget* ValidationWindow::buildResidualsPage()
{
    auto* page = new QWidget;
    residualChart = makeChart("graficaresiduos", tr("Residuos contra cantidad adicionada"), separator_);
    residualChart->legend()->hide();
    auto* xAxis = axis(tr("Cantidad adicionada") + unitsInParentheses());
    auto* yAxis = axis(tr("Residuo"));
    residualChart->addAxis(xAxis, Qt::AlignBottom);
    residualChart->addAxis(yAxis, Qt::AlignLeft);
    auto* residuals = new QScatterSeries;
    residuals->setObjectName(QStringLiteral("residuos"));
    residuals->setMarkerSize(8);
    double xMin = 0, xMax = 0, extent = 0, responses = 0;
    for (const PointAnalysis& p : analysis_.points) {
        residuals->append(p.x, p.residual);
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        extent = std::max(extent, std::fabs(p.residual));
        responses = std::max(responses, std::fabs(p.y));
    }
    const double margin = (xMax - xMin) * 0.05;
    setRoundRange(xAxis, xMin - margin, xMax + margin);
    // Residuals at the level of rounding noise, or none, are drawn on a
    // scale well below the responses' resolution rather than magnified.
    extent = std::max(extent * 1.15, responses > 0 ? responses * 1e-9 : 1.0);
    setRoundRange(yAxis, -extent, extent);
    auto* zero = lineSeries(QString(), QPen(Qt::black, 1));
    zero->setObjectName(QStringLiteral("cero"));
    zero->append({QPointF(xAxis->min(), 0), QPointF(xAxis->max(), 0)});
    attach(residualChart, zero, xAxis, yAxis);
    attach(residualChart, residuals, xAxis, yAxis);

    pointsTable = makeTable(page, "tablapuntos",
                            {tr("Nivel"), tr("Réplica"), QStringLiteral("x"), QStringLiteral("y"), tr("Ajustado"),
                             tr("Residuo"), tr("Estandarizado"), tr("Calculado"), tr("Recuperación %")},
                            static_cast<int>(analysis_.points.size()));
    int row = 0;
    for (const PointAnalysis& p : analysis_.points) {
        const QStringList cells = {QString::number(p.level),
                                   QString::number(p.replicate),
                                   number(p.x),
                                   number(p.y),
                                   number(p.fitted),
                                   number(p.residual),
                                   number(p.standardized),
                                   number(p.backCalculated),
                                   p.recovery ? number(*p.recovery) : QStringLiteral("—")};
        for (int column = 0; column < cells.size(); ++column)
            setCell(pointsTable, row, column, cells[column]);
        const auto& grubbs = analysis_.grubbsLevels[static_cast<std::size_t>(p.level - 1)];
        if (grubbs && grubbs->outlier && grubbs->index == p.replicate)
            for (int column = 0; column < cells.size(); ++column)
                pointsTable->item(row, column)->setBackground(kFlagged);
        ++row;
    }

    auto* view = new QChartView(residualChart, page);
    view->setObjectName(QStringLiteral("vistaresiduos"));
    view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(view, 3);
    layout->addWidget(pointsTable, 2);
    return page;
}

QWidget* ValidationWindow::buildLinearityPage()
{
    auto* page = new QWidget;
    linearityText = new QPlainTextEdit(page);
    linearityText->setObjectName(QStringLiteral("textolinealidad"));
    linearityText->setReadOnly(true);
    linearityText->setPlainText(QString::fromStdString(lackOfFitVerdict(analysis_, separator_)) + "\n\n" +
                                QString::fromStdString(mandelVerdict(analysis_, separator_)));

    const std::size_t levels = analysis_.grubbsLevels.size();
    outliersTable =
        makeTable(page, "tablaatipicos", {tr("Grupo"), tr("Valores"), tr("G"), tr("G crítico (95 %)"), tr("Resultado")},
                  static_cast<int>(levels + 1));
    std::vector<std::vector<double>> groups(levels);
    for (const PointAnalysis& p : analysis_.points)
        groups[static_cast<std::size_t>(p.level - 1)].push_back(p.y);
    const auto fill = [&](int row, const QString& group, const std::vector<double>& values,
                          const std::optional<GrubbsTest>& test) {
        QStringList shown;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const bool flagged = test && test->outlier && test->index == static_cast<int>(i) + 1;
            shown << (flagged ? QStringLiteral("[") + number(values[i]) + ']' : number(values[i]));
        }
        setCell(outliersTable, row, 0, group);
        setCell(outliersTable, row, 1, shown.join(QStringLiteral("  ")));
        setCell(outliersTable, row, 2, test ? number(test->G) : QStringLiteral("—"));
        setCell(outliersTable, row, 3, test ? number(test->Gcrit) : QStringLiteral("—"));
        setCell(outliersTable, row, 4,
                !test                ? tr("No aplica")
                : test->outlier      ? tr("Valor %1 atípico").arg(test->index)
                : test->inconclusive ? tr("No concluyente: valores iguales a la resolución de los datos")
                                     : tr("Sin atípicos"));
        if (test && test->outlier)
            for (int column = 0; column < outliersTable->columnCount(); ++column)
                outliersTable->item(row, column)->setBackground(kFlagged);
    };
    fill(0, tr("Blancos"), analysis_.blanks, analysis_.grubbsBlanks);
    for (std::size_t i = 0; i < levels; ++i)
        fill(static_cast<int>(i) + 1, tr("Nivel %1").arg(i + 1), groups[i], analysis_.grubbsLevels[i]);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(linearityText, 1);
    layout->addWidget(new QLabel(tr("Prueba de Grubbs (bilateral, α = %1): señala valores, no los "
                                    "elimina ni cambia ningún resultado.")
                                     .arg(constant("0.05")),
                                 page));
    layout->addWidget(outliersTable, 1);
    return page;
}

void ValidationWindow::paintPages(QPagedPaintDevice& device) const
{
    QPainter painter(&device);
    const QRect page = painter.viewport();
    const double dpi = device.logicalDpiY();
    const auto pointsToPixels = [dpi](double points) { return static_cast<int>(points * dpi / 72.0); };
    QFont body = sansFont(12);
    body.setPointSizeF(9.5);
    QFont title = sansFont(12, true);
    title.setPointSizeF(13);
    const int margin = pointsToPixels(40);
    const QRect area = page.adjusted(margin, margin, -margin, -margin);
    int y = area.top();

    const auto newPage = [&] {
        device.newPage();
        y = area.top();
    };
    const auto text = [&](const QString& line, const QFont& font) {
        painter.setFont(font);
        const QRect bounds =
            painter.boundingRect(QRect(area.left(), y, area.width(), area.height()), Qt::TextWordWrap, line);
        if (y + bounds.height() > area.bottom())
            newPage();
        painter.drawText(QRect(area.left(), y, area.width(), bounds.height()), Qt::TextWordWrap, line);
        y += std::max(bounds.height(), QFontMetrics(font, &device).lineSpacing());
    };
    const auto chart = [&](QChart* c) {
        const QRectF target(area.left(), y, area.width(), area.height() * 0.55);
        const QRectF old = c->geometry();
        // The chart is drawn at the page's proportions, in the page's own
        // resolution, so lines stay vectors in a PDF file.
        const double scale = target.width() / 720.0;
        c->resize(QSizeF(720.0, target.height() / scale));
        c->scene()->render(&painter, target, c->geometry());
        c->setGeometry(old);
        y += static_cast<int>(target.height()) + pointsToPixels(8);
    };

    const std::vector<std::string> all = validationAnalysisLines(analysis_, heading_.units.toStdString(), separator_);
    // Sections of the text lines, separated by blank lines: limits | DIN |
    // linearity | outliers | points | bands | warnings (when there are any,
    // printed on the first page instead).
    std::vector<std::vector<QString>> blocks(1);
    for (const std::string& line : all) {
        if (line.empty())
            blocks.emplace_back();
        else
            blocks.back().push_back(QString::fromStdString(line));
    }

    text(pdfTitle(tr("Límites")), title);
    for (const QString& line :
         {tr("Método: ") + heading_.method, tr("Analista: ") + heading_.analyst,
          tr("Fecha del análisis: ") + heading_.date, tr("Propiedad medida: ") + heading_.property,
          tr("Unidades: ") + heading_.units, tr("Archivo del estudio: ") + heading_.document,
          QStringLiteral("Fecha de impresión: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))})
        text(line, body);
    y += pointsToPixels(8);
    if (const QStringList warnings = analysisWarningTexts(); !warnings.isEmpty()) {
        QFont bold = body;
        bold.setBold(true);
        text(tr("Advertencias"), bold);
        for (const QString& warning : warnings)
            text(warning, body);
        y += pointsToPixels(6);
    }
    for (std::size_t b = 0; b < 2 && b < blocks.size(); ++b) {
        for (const QString& line : blocks[b])
            text(line, body);
        y += pointsToPixels(6);
    }

    newPage();
    text(pdfTitle(tr("Calibración")), title);
    chart(calibrationChart);
    if (blocks.size() > 5)
        for (const QString& line : blocks[5])
            text(line, body);

    newPage();
    text(pdfTitle(tr("Residuos")), title);
    chart(residualChart);
    if (blocks.size() > 4)
        for (const QString& line : blocks[4])
            text(line, body);

    newPage();
    text(pdfTitle(tr("Linealidad y valores atípicos")), title);
    for (std::size_t b = 2; b < 4 && b < blocks.size(); ++b) {
        for (const QString& line : blocks[b])
            text(line, body);
        y += pointsToPixels(6);
    }
}

bool ValidationWindow::writePdf(const QString& path)
{
    // Drawn in memory first, then saved whole: a failed write leaves any
    // earlier file of that name as it was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        writer.setTitle(tr("Análisis de validación"));
        writer.setCreator(QStringLiteral("limdet"));
        paintPages(writer);
    }
    return writeExport(QStringLiteral("PDF"), path, pdf.data());
}

QChar ValidationWindow::csvFieldSeparator() const { return separator_ == "," ? QLatin1Char(';') : QLatin1Char(','); }

bool ValidationWindow::writeCsv(const QString& path)
{
    const QChar field = csvFieldSeparator();
    const auto full = [this](double value) { return QString::fromStdString(formatResult(value, 15, separator_)); };
    QString csv;
    csv += QStringList{tr("Nivel"),   tr("Réplica"),       QStringLiteral("x"), QStringLiteral("y"), tr("Ajustado"),
                       tr("Residuo"), tr("Estandarizado"), tr("Calculado"),     tr("Recuperación %")}
               .join(field) +
           QStringLiteral("\r\n");
    for (const PointAnalysis& p : analysis_.points)
        csv += QStringList{QString::number(p.level),
                           QString::number(p.replicate),
                           full(p.x),
                           full(p.y),
                           full(p.fitted),
                           full(p.residual),
                           full(p.standardized),
                           full(p.backCalculated),
                           p.recovery ? full(*p.recovery) : QString()}
                   .join(field) +
               QStringLiteral("\r\n");
    // UTF-8 with a byte-order mark, which spreadsheets take for UTF-8.
    return writeExport(QStringLiteral("CSV"), path, "\xEF\xBB\xBF" + csv.toUtf8());
}

bool ValidationWindow::writeExport(const QString& kind, const QString& path, const QByteArray& bytes)
{
    if (const std::optional<FileWriteFailure> failure = writeFileReplacing(path, bytes)) {
        interaction().showError(this, fileWriteFailureMessage(kind, path, *failure));
        return false;
    }
    return true;
}

void ValidationWindow::exportPdfClick()
{
    FileDialogOptions options;
    options.title = tr("Exportar PDF");
    options.filter = tr("Documento PDF (*.pdf)");
    options.defaultSuffix = QStringLiteral("pdf");
    options.overwritePrompt = true;
    if (const std::optional<QString> path = interaction().saveFileName(this, options))
        writePdf(*path);
}

void ValidationWindow::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(tr("Análisis de validación"));
    if (interaction().runPrintDialog(this, printer))
        paintPages(printer);
}

void ValidationWindow::exportCsvClick()
{
    FileDialogOptions options;
    options.title = tr("Exportar CSV");
    options.filter = csvFieldSeparator() == ';' ? tr("Valores separados por punto y coma (*.csv)")
                                                : tr("Valores separados por comas (*.csv)");
    options.defaultSuffix = QStringLiteral("csv");
    options.overwritePrompt = true;
    if (const std::optional<QString> path = interaction().saveFileName(this, options))
        writeCsv(*path);
}

} // namespace limdet
