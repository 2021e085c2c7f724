// The two printed pages (general information, results) in the two page
// layouts (laser, DeskJet), drawn on an abstract printer canvas. Every
// vertical position is a line number times the line height and every
// horizontal one a column number times the column unit, both taken once
// per job at the header font.
#pragma once

#include "core/detection.h"
#include "core/study.h"

#include <string>

namespace limdet {

struct PrintFooter;

// What a page needs of the printer service. Coordinates are device pixels
// of the printable area, origin top-left, text placed by its top-left
// corner. Texts are UTF-8.
class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;
    virtual void beginDoc() = 0;
    virtual void endDoc() = 0;
    // Abandons a job that was begun and cannot be finished.
    virtual void abortDoc() = 0;
    virtual int pageWidth() const = 0;
    // The printable height: only the footer of a page printed with a lab
    // archive looks at it.
    virtual int pageHeight() const = 0;
    // Font by name and size in points, default pitch and style.
    virtual void setFont(const std::string& name, int points) = 0;
    // The font's height in device pixels (a negative value means the same
    // height, as some printer services report it).
    virtual int fontHeight() const = 0;
    virtual int fontSize() const = 0;
    virtual int textWidth(const std::string& text) const = 0;
    virtual void textOut(int x, int y, const std::string& text) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
};

// The printer-type choice that sets the DeskJet path's font sizes.
enum class PrinterType { DeskJet = 0, LaserJet = 1 };

// Layout values of one path, set by its header routine at the start of
// every job and read by the page routine that called it.
struct PageLayout {
    int headerFontSize = 0;
    int bodyFontSize = 0;
    int lineHeight = 0;
    int columnUnit = 0;
};

// The laser path.
class LaserPrintout {
public:
    // Both pages are one print job each. The general page converts the
    // counts as it draws them: a count that is not a whole number abandons
    // the job and throws ConversionError; a count no study can hold (blanks
    // or levels outside 2..10, replicate counts that are negative or exceed
    // the data grid) abandons it and throws StudyError with the
    // completeness check's message. The DeskJet general page does the same.
    // With a `footer` (a lab archive is set up) every page of either path
    // ends with it, below what the page draws (core/record_footer.h);
    // without one the page is exactly as laid out here.
    void LaserGeneralPage(PrintCanvas& canvas, const StudyView& study, const PrintFooter* footer = nullptr);
    void LaserResultsPage(PrintCanvas& canvas, const StudyView& study, DetectionResult result,
                          const std::string& decimalSeparator, const PrintFooter* footer = nullptr);
    const PageLayout& layout() const { return layout_; }

private:
    void LaserPageHeader(PrintCanvas& canvas);
    PageLayout layout_;
};

// The DeskJet path; its font sizes follow the printer type at job start.
class DeskJetPrintout {
public:
    void DeskJetGeneralPage(PrintCanvas& canvas, const StudyView& study, PrinterType type,
                            const PrintFooter* footer = nullptr);
    void DeskJetResultsPage(PrintCanvas& canvas, const StudyView& study, DetectionResult result,
                            const std::string& decimalSeparator, PrinterType type, const PrintFooter* footer = nullptr);
    const PageLayout& layout() const { return layout_; }

private:
    void DeskJetPageHeader(PrintCanvas& canvas, PrinterType type);
    PageLayout layout_;
};

} // namespace limdet
