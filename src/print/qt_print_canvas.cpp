#include "print/qt_print_canvas.h"

#include "core/errors.h"

#include <QFontMetrics>
#include <QPrinter>

namespace limdet {

QtPrintCanvas::QtPrintCanvas(QPrinter& printer) : printer_(printer) {}

QtPrintCanvas::~QtPrintCanvas()
{
    if (painter_.isActive())
        painter_.end();
}

void QtPrintCanvas::beginDoc()
{
    if (!painter_.begin(&printer_))
        throw StudyError("No se pudo iniciar la impresión en la impresora elegida.");
}

void QtPrintCanvas::endDoc()
{
    if (painter_.isActive() && !painter_.end())
        throw StudyError("La impresora no aceptó la página.");
}

void QtPrintCanvas::abortDoc()
{
    printer_.abort();
    if (painter_.isActive())
        painter_.end();
}

int QtPrintCanvas::pageWidth() const { return printer_.width(); }
int QtPrintCanvas::pageHeight() const { return printer_.height(); }

void QtPrintCanvas::setFont(const std::string& name, int points)
{
    QFont font(QString::fromStdString(name));
    font.setPointSize(points);
    painter_.setFont(font);
    points_ = points;
}

int QtPrintCanvas::fontHeight() const
{
    // Rounded as the classic MulDiv does.
    const int dpi = printer_.logicalDpiY();
    return -((points_ * dpi + 36) / 72);
}

int QtPrintCanvas::fontSize() const { return points_; }

int QtPrintCanvas::textWidth(const std::string& text) const
{
    return painter_.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

void QtPrintCanvas::textOut(int x, int y, const std::string& text)
{
    painter_.drawText(x, y + painter_.fontMetrics().ascent(), QString::fromStdString(text));
}

void QtPrintCanvas::moveTo(int x, int y) { pen_ = QPoint(x, y); }

void QtPrintCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    painter_.drawLine(pen_, to);
    pen_ = to;
}

} // namespace limdet
