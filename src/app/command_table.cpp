#include "command_table.h"

#include "main_form.h"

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
    using F = TMainForm;
    static const std::vector<MenuItemEntry> items = {
        {"FileMenu", "FileNewItem", "&Nuevo", "Archivo|Crea un nuevo archivo", "Ctrl+N", 2, true, true, &F::FileNew},
        {"FileMenu", "FileOpenItem", "&Abrir...", "Archivo|Abre un archivo ya existente", "Ctrl+A", 3, true, true,
         &F::FileOpen},
        {"FileMenu", "mnuclose", "C&errar", "Archivo|Cierra la ventana activa", nullptr, 4, false, true,
         &F::mnucloseClick},
        {"FileMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"FileMenu", "FileSaveItem", "&Guardar", "Archivo|Guarda el archivo", "Ctrl+G", 5, false, true, &F::FileSave},
        {"FileMenu", "FileSaveAsItem", "Guardar &como...",
         "Archivo|Guarda el archivo con un nuevo nombre y/o trayectoria", nullptr, 6, false, true, &F::FileSaveAs},
        {"FileMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"FileMenu", "FilePrintItem", "&Imprimir...", "Archivo|Imprime el archivo actual", nullptr, 7, false, true,
         nullptr, true},
        {"FilePrintItem", "PrintLasser", "Lasser", nullptr, nullptr, 0, false, true, &F::PrintLasserClick},
        {"FilePrintItem", "PrintDeskjet", "Deskjet", nullptr, nullptr, 0, false, false, &F::FilePrint},
        {"FileMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"FileMenu", "FileExitItem", "&Salir", "Salir del módulo DRENTAX", nullptr, 8, true, true, &F::FileExit},

        {"mnucalculos", "mnudunet", "&Detección y Cuantificación",
         "Cálculos|Límite de detección y cuantificación del sistema", nullptr, 11, false, true, &F::mnudunetClick},
        {"mnucalculos", "mnuinforme", "&Informe", "Cálculos|Presenta datos y resultados", nullptr, 19, false, true,
         &F::mnuinformeClick},
        {"mnucalculos", "mnuvalidacion", "&Análisis de validación",
         "Cálculos|Límites por cada enfoque, gráficas de calibración y residuos, linealidad y valores atípicos",
         nullptr, 12, false, true, &F::mnuvalidacionClick},

        {"WindowMenu", "WindowTileItem", "&Mosaico", "Ventana|Arregla las ventanas en mosaico", nullptr, 20, false,
         true, &F::WindowTile},
        {"WindowMenu", "WindowCascadeItem", "&Cascada", "Ventana|Arregla las ventanas en cascada", nullptr, 20, false,
         true, &F::WindowCascade},

        {"HelpMenu", "HelpContentsItem", "&Contenido", "Ayuda|Presenta el contenido de la ayuda", "F1", 31, true, true,
         &F::HelpContents},
        {"HelpMenu", "HelpSearchItem", "&Buscar ayuda sobre...", "Ayuda|Busca ayuda sobre", "Ctrl+F1", 32, true, true,
         &F::HelpSearch},
        {"HelpMenu", "HelpHowToUseItem", "Como &usar  la ayuda", "Ayuda|Como usar la ayuda", nullptr, 0, true, true,
         &F::HelpHowToUse},
        {"HelpMenu", nullptr, nullptr, nullptr, nullptr, 0, true, true, nullptr},
        {"HelpMenu", "HelpAboutItem", "&Acerca...", "Ayuda|Presenta información del programa", nullptr, 33, true, true,
         &F::HelpAbout},
    };
    return items;
}

const std::vector<SpeedButtonEntry>& speedButtonEntries()
{
    using F = TMainForm;
    static const std::vector<SpeedButtonEntry> buttons = {
        {"spdnuevo", 8, 25, "Nuevo|Crea un nuevo archivo", "FileNewItem", &F::FileNew, true, true, true},
        {"spdabrir", 40, 25, "Abrir|Abre un archivo de los Blancos", "FileOpenItem", &F::FileOpen, true, true, true},
        {"spdguardar", 64, 25, "Guardar|Guarda el archivo ", "FileSaveItem", &F::FileSave, false, true, true},
        {"spdprint", 96, 23, "Imprimir en Lasser", "PrintLasser", &F::PrintLasserClick, false, true, false},
        {"spdprint1", 120, 23, "Imprimir en Deskjet", "PrintDeskjet", &F::FilePrint, false, false, false},
        {"spdclose", 148, 25, "Cerrar|Cierra la ventana activa", "mnuclose", &F::mnucloseClick, false, true, true},
        {"spdexit", 174, 25, "Salir|Salir del módulo \"FERNIQ (Blancos)\"", "FileExitItem", &F::FileExit, true, true,
         true},
        {"spdmosaico", 204, 25, "Mosaico|Arregla las ventanas en mosaico", "WindowTileItem", &F::WindowTile, false,
         true, true},
        {"spdcascada", 228, 25, "Cascada|Arregla las ventanas en cascada", "WindowCascadeItem", &F::WindowCascade,
         false, true, true},
        {"spdcontenido", 252, 25, "Contenido|Presenta el contenido de la ayuda", "HelpContentsItem", &F::HelpContents,
         true, true, true},
    };
    return buttons;
}

} // namespace limdet
