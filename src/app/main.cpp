// limdet start-up: the main window until the full shell lands.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Límite de Detección y Cuantificación del Sistema (Blancos)"));
    window.setCentralWidget(new QMdiArea(&window));
    window.showMaximized();
    return app.exec();
}
