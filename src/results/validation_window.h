// The validation analysis window "Análisis de validación": limits by every
// accepted approach, the calibration and residual plots, linearity and
// outliers, with export to PDF and CSV and printing. Like the results
// window it shows the study as it was when the command ran.
#pragma once

#include "core/validation_analysis.h"
#include "ui/analysis_window_factory.h"

#include <QWidget>

#include <string>

class QChart;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace limdet {

class StudyHost;

class ValidationWindow : public QWidget {
    Q_OBJECT
public:
    ValidationWindow(StudyHost* host, ValidationAnalysis analysis, ValidationStudyHeading heading,
                     std::string decimalSeparator, QWidget* parent = nullptr);

    QTabWidget* sections;
    QLabel* warningsLabel; // the analysis' warnings; hidden when there are none
    QTableWidget* limitsTable;
    QTableWidget* dinTable;
    QComboBox* approachChoice; // the σ whose limits the calibration plot marks
    QChart* calibrationChart;
    QChart* residualChart;
    QTableWidget* pointsTable;
    QPlainTextEdit* linearityText;
    QTableWidget* outliersTable;
    QPushButton* exportPdfButton;
    QPushButton* printButton;
    QPushButton* exportCsvButton;

    const ValidationAnalysis& analysis() const { return analysis_; }

    // The pages of every section on `device` (a PDF file or a printer).
    void paintPages(QPagedPaintDevice& device) const;
    // Writes the PDF or CSV file; false after telling the analyst why not.
    bool writePdf(const QString& path);
    bool writeCsv(const QString& path);

    void exportPdfClick();
    void printClick();
    void exportCsvClick();

public slots:
    // The study was saved under another name: the caption names it.
    void setStudyDocument(const QString& document);

private:
    QWidget* buildLimitsPage();
    QWidget* buildCalibrationPage();
    QWidget* buildResidualsPage();
    QWidget* buildLinearityPage();
    void markLimits();
    // A constant of a fixed text (the 3.3 of "3.3 σ / b") written with the
    // analyst's decimal separator.
    QString constant(const char* digits) const;
    QString limitsHeading() const;
    // ";" where the decimal separator is the comma, as spreadsheets of such
    // regional settings read CSV files; "," otherwise.
    QChar csvFieldSeparator() const;
    QStringList analysisWarningTexts() const;
    // " (mg)", or nothing without units.
    QString unitsInParentheses() const;
    QString dinHeading() const;
    // Writes an export through the replacing writer; false after telling
    // the analyst why not.
    bool writeExport(const QString& kind, const QString& path, const QByteArray& bytes);
    QString number(double value) const;

    StudyHost* host_;
    ValidationAnalysis analysis_;
    ValidationStudyHeading heading_;
    std::string separator_;
};

} // namespace limdet
