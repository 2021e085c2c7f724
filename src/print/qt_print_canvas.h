// The printer canvas of the printed pages, drawn with QPainter on a
// QPrinter. The font height is the font's pixel height at the printer's
// resolution (12 pt at 600 dpi is 100 pixels), reported negative as the
// classic printer services do; the page width and height are the printable
// area's.
#pragma once

#include "core/print_layout.h"

#include <QPainter>
#include <QPoint>

class QPrinter;

namespace limdet {

class QtPrintCanvas : public PrintCanvas {
public:
    explicit QtPrintCanvas(QPrinter& printer);
    ~QtPrintCanvas() override;

    void beginDoc() override;
    void endDoc() override;
    void abortDoc() override;
    int pageWidth() const override;
    int pageHeight() const override;
    void setFont(const std::string& name, int points) override;
    int fontHeight() const override;
    int fontSize() const override;
    int textWidth(const std::string& text) const override;
    void textOut(int x, int y, const std::string& text) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

private:
    QPrinter& printer_;
    QPainter painter_;
    int points_ = 0;
    QPoint pen_;
};

} // namespace limdet
