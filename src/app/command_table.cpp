#include "app/command_table.h"

#include "app/main_window.h"

namespace limdet {

const std::vector<MenuEntry>& menuEntries()
{
    static const std::vector<MenuEntry> menus = {
        {"FileMenu", "&Archivo", "Crea,abre,guarda e imrpime un archivo", 1, true},
        {"mnucalculos", "&Cálculos", "Cálculos de Precisión del sistema", 10, false},
        {"WindowMenu", "&Ventana", "Arregla las ventanas presentes", 20, false},
        {"HelpMenu", "A&yuda", "Ayuda del módulo VUSK", 30, true},
    };
    return menus;
}

const std::vector<MenuItemEntry>& menuItemEntries()
{
    using F = MainWindow;
    static const std::vector<MenuItemEntry> items = {
        {"FileMenu", "FileNewItem", "&Nuevo", "Archivo|Crea un nuevo archivo", "Ctrl+N", 2, true, true, &F::newStudy},
        {"FileMenu", "FileOpenItem", "&Abrir...", "Archivo|Abre un archivo ya existente", "Ctrl+A", 3, true, true,
         &F::openStudy},
        {"FileMenu", "mnuclose", "C&errar", "Archivo|Cierra la ventana activa", nullptr, 4, false, true,
         &F::closeWindowCommand},
        {"FileMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"FileMenu", "FileSaveItem", "&Guardar", "Archivo|Guarda el archivo", "Ctrl+G", 5, false, true, &F::save},
        {"FileMenu", "FileSaveAsItem", "Guardar &como...",
         "Archivo|Guarda el archivo con un nuevo nombre y/o trayectoria", nullptr, 6, false, true, &F::saveAs},
        {"FileMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"FileMenu", "FilePrintItem", "&Imprimir...", "Archivo|Imprime el archivo actual", nullptr, 7, false, true,
         nullptr, true},
        {"FilePrintItem", "PrintLasser", "Lasser", nullptr, nullptr, 0, false, true, &F::printLaser},
        {"FilePrintItem", "PrintDeskjet", "Deskjet", nullptr, nullptr, 0, false, false, &F::printDeskJet},
        {"FileMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"FileMenu", "FileExitItem", "&Salir", "Salir del módulo DRENTAX", nullptr, 8, true, true, &F::exitProgram},

        {"mnucalculos", "mnudunet", "&Detección y Cuantificación",
         "Cálculos|Límite de detección y cuantificación del sistema", nullptr, 11, false, true, &F::showResults},
        {"mnucalculos", "mnuinforme", "&Informe", "Cálculos|Presenta datos y resultados", nullptr, 19, false, true,
         &F::showReport},
        {"mnucalculos", "mnuvalidacion", "&Análisis de validación",
         "Cálculos|Límites por cada enfoque, gráficas de calibración y residuos, linealidad y valores atípicos",
         nullptr, 12, false, true, &F::showValidationAnalysis},

        {"WindowMenu", "WindowTileItem", "&Mosaico", "Ventana|Arregla las ventanas en mosaico", nullptr, 20, false,
         true, &F::tileWindows},
        {"WindowMenu", "WindowCascadeItem", "&Cascada", "Ventana|Arregla las ventanas en cascada", nullptr, 20, false,
         true, &F::cascadeWindows},

        {"HelpMenu", "HelpContentsItem", "&Contenido", "Ayuda|Presenta el contenido de la ayuda", "F1", 31, true, true,
         &F::helpContents},
        {"HelpMenu", "HelpSearchItem", "&Buscar ayuda sobre...", "Ayuda|Busca ayuda sobre", "Ctrl+F1", 32, true, true,
         &F::helpSearch},
        {"HelpMenu", "HelpHowToUseItem", "Como &usar  la ayuda", "Ayuda|Como usar la ayuda", nullptr, 0, true, true,
         &F::helpHowToUse},
        {"HelpMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"HelpMenu", "HelpAboutItem", "&Acerca...", "Ayuda|Presenta información del programa", nullptr, 33, true, true,
         &F::helpAbout},
    };
    return items;
}

const std::vector<SpeedButtonEntry>& speedButtonEntries()
{
    using F = MainWindow;
    static const std::vector<SpeedButtonEntry> buttons = {
        {"spdnuevo", 8, 25, "Nuevo|Crea un nuevo archivo", "FileNewItem", &F::newStudy, true, true, true},
        {"spdabrir", 40, 25, "Abrir|Abre un archivo de los Blancos", "FileOpenItem", &F::openStudy, true, true, true},
        {"spdguardar", 64, 25, "Guardar|Guarda el archivo ", "FileSaveItem", &F::save, false, true, true},
        {"spdprint", 96, 23, "Imprimir en Lasser", "PrintLasser", &F::printLaser, false, true, false},
        {"spdprint1", 120, 23, "Imprimir en Deskjet", "PrintDeskjet", &F::printDeskJet, false, false, false},
        {"spdclose", 148, 25, "Cerrar|Cierra la ventana activa", "mnuclose", &F::closeWindowCommand, false, true, true},
        {"spdexit", 174, 25, "Salir|Salir del módulo \"FERNIQ (Blancos)\"", "FileExitItem", &F::exitProgram, true, true,
         true},
        {"spdmosaico", 204, 25, "Mosaico|Arregla las ventanas en mosaico", "WindowTileItem", &F::tileWindows, false,
         true, true},
        {"spdcascada", 228, 25, "Cascada|Arregla las ventanas en cascada", "WindowCascadeItem", &F::cascadeWindows,
         false, true, true},
        {"spdcontenido", 252, 25, "Contenido|Presenta el contenido de la ayuda", "HelpContentsItem", &F::helpContents,
         true, true, true},
    };
    return buttons;
}

} // namespace limdet
