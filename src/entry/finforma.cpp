#include "finforma.h"

#include "child_windows.h"
#include "command_states.h"
#include "completeness.h"
#include "conversions.h"
#include "error_guard.h"
#include "errors.h"
#include "focus_coordinator.h"
#include "fonts.h"
#include "hints.h"
#include "interaction.h"
#include "main_form.h"
#include "string_grid.h"
#include "study.h"
#include "widget_study_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace limdet {

namespace {

const QString kModified = QStringLiteral("Modificado");

int wholeNumber(const QString& text) { return toWholeNumber(text.toStdString()); }

bool isNumber(const QString& text)
{
    try {
        toReal(text.toStdString(), regionalDecimalSeparator());
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

bool isWholeNumber(const QString& text)
{
    try {
        wholeNumber(text);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// A key press that produces a character in a field: printable characters,
// Enter and Backspace.
QChar typedCharacter(const QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return QChar('\r');
    if (key->key() == Qt::Key_Backspace)
        return QChar('\b');
    const QString text = key->text();
    if (text.size() == 1 && text[0].isPrint())
        return text[0];
    return QChar();
}

QString rowsAndColumns(int rows, int columns)
{
    return QStringLiteral("%1 %2 por %3 %4")
        .arg(rows)
        .arg(rows == 1 ? QStringLiteral("fila") : QStringLiteral("filas"))
        .arg(columns)
        .arg(columns == 1 ? QStringLiteral("columna") : QStringLiteral("columnas"));
}

QString pasteDoesNotFitMessage(int rows, int columns, int roomRows, int roomColumns)
{
    return QStringLiteral("Los datos pegados (%1) no caben en la tabla a partir de la celda actual, que deja lugar "
                          "para %2. No se pegó nada.")
        .arg(rowsAndColumns(rows, columns), rowsAndColumns(roomRows, roomColumns));
}

} // namespace

TFinforma::TFinforma(TMainForm* mainForm, QWidget* parent) : QWidget(parent), main_(mainForm)
{
    setObjectName(QStringLiteral("Finforma"));
    setFont(sansFont(13));
    resize(691, 382);

    Thojas = new QTabWidget(this);
    Thojas->setObjectName(QStringLiteral("Thojas"));
    Thojas->tabBar()->setUsesScrollButtons(false);
    // Pages change by mouse or Ctrl+PageDown/PageUp. A click on a tab does
    // not take the focus, which would count as leaving the control being
    // typed in; the notebook holds it only when given it ("Aceptar replicas
    // por nivel") or by Tab from the control before it.
    Thojas->tabBar()->setFocusPolicy(Qt::NoFocus);
    Thojas->tabBar()->setFont(sansFont(11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Thojas);
    Thojas->addTab(buildGeneralPage(), QStringLiteral("Información General"));
    Thojas->addTab(buildBlanksPage(), QStringLiteral("Información de los blancos"));
    Thojas->addTab(buildLevelsPage(), QStringLiteral("Información de niveles"));
    Thojas->addTab(buildDataPage(), QStringLiteral("Captura de Datos"));

    focus_ = new FocusCoordinator(this, Thojas);
    // Page changes by the analyst go through the focus steps too, so the
    // checks they set off run once the new page is in front.
    Thojas->tabBar()->installEventFilter(this);
    Thojas->installEventFilter(this);
    focus_->addControl(eblanco, nullptr, [this] { eblancoExit(); });
    focus_->addControl(enivel, [this] { enivelEnter(); }, [this] { enivelExit(); });
    // A read-only grid (an opened study) is only looked at: entering and
    // leaving it check and build nothing.
    const auto unlessReadOnly = [](StringGrid* grid, std::function<void()> handler) {
        return [grid, handler] {
            if (!grid->isReadOnly())
                handler();
        };
    };
    focus_->addControl(stgblanco, unlessReadOnly(stgblanco, [this] { stgblancoEnter(); }),
                       unlessReadOnly(stgblanco, [this] { stgblancoExit(); }));
    focus_->addControl(stgnivel, unlessReadOnly(stgnivel, [this] { stgnivelEnter(); }),
                       unlessReadOnly(stgnivel, [this] { stgnivelExit(); }));
    focus_->addControl(stgdatos, unlessReadOnly(stgdatos, [this] { stgdatosEnter(); }),
                       unlessReadOnly(stgdatos, [this] { stgdatosExit(); }));
    for (QWidget* control : std::initializer_list<QWidget*>{esistema, eanalista, efecha, epmedida, ecanad, boton1,
                                                            bnivel, botonr})
        focus_->addControl(control, nullptr, nullptr);

    fieldKeyHandlers_ = {
        {esistema, &TFinforma::esistemaKeyPress}, {eanalista, &TFinforma::eanalistaKeyPress},
        {efecha, &TFinforma::efechaKeyPress},     {epmedida, &TFinforma::epmedidaKeyPress},
        {ecanad, &TFinforma::ecanadKeyPress},     {eblanco, &TFinforma::eblancoKeyPress},
        {enivel, &TFinforma::enivelKeyPress},
    };

    // Tab follows the designed order of each page.
    setTabOrder(esistema, eanalista);
    setTabOrder(eanalista, efecha);
    setTabOrder(efecha, epmedida);
    setTabOrder(epmedida, ecanad);
    setTabOrder(eblanco, boton1);
    setTabOrder(boton1, stgblanco);
    setTabOrder(enivel, bnivel);
    setTabOrder(bnivel, stgnivel);
    setTabOrder(stgnivel, botonr);

    FormCreate();
}

QLineEdit* TFinforma::addField(QWidget* page, const char* name, int left, int top, int width, int maxLength)
{
    auto* field = new QLineEdit(page);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(left, top, width, 24);
    field->setMaxLength(maxLength);
    typingLimits_.insert(field, maxLength);
    field->installEventFilter(this);
    // Any change the analyst makes (a paste, an undo, an input method)
    // marks the study, not only the keys that type a character.
    connect(field, &QLineEdit::textEdited, this, [this] { markModified(); });
    return field;
}

QLabel* TFinforma::addLabel(QWidget* page, const char* name, const QString& caption, int left, int top,
                            QWidget* buddy)
{
    auto* label = new QLabel(caption, page);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QPushButton* TFinforma::addButton(QWidget* page, const char* name, const QString& caption, int left, int top,
                                  int width, int height, void (TFinforma::*handler)())
{
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, width, height);
    button->setAutoDefault(true); // Enter on the focused button presses it
    connect(button, &QPushButton::clicked, this, [this, handler] { handle([this, handler] { (this->*handler)(); }); });
    return button;
}

QWidget* TFinforma::buildGeneralPage()
{
    auto* page = new QWidget;
    esistema = addField(page, "esistema", 16, 34, 577, 60);
    eanalista = addField(page, "eanalista", 16, 99, 577, 60);
    efecha = addField(page, "efecha", 16, 164, 225, 20);
    epmedida = addField(page, "epmedida", 16, 224, 577, 60);
    ecanad = addField(page, "ecanad", 16, 288, 113, 5);
    addLabel(page, "Lmetodo", QStringLiteral("Nombre del &método:"), 16, 14, esistema);
    addLabel(page, "Lanalista", QStringLiteral("Nombre del A&nalista:"), 16, 79, eanalista);
    addLabel(page, "Lfecha", QStringLiteral("&Fecha:"), 16, 144, efecha);
    addLabel(page, "Lpmed", QStringLiteral("Nombre de la &propiedad medida"), 16, 204, epmedida);
    addLabel(page, "Lucad", QStringLiteral("&Unidades de la cantidad adicionada:"), 16, 268, ecanad);
    return page;
}

QWidget* TFinforma::buildBlanksPage()
{
    auto* page = new QWidget;
    eblanco = addField(page, "eblanco", 16, 58, 33, 2);
    addLabel(page, "Lcondicion", QStringLiteral("Número de &determinaciones del blanco:"), 16, 38, eblanco);
    boton1 = addButton(page, "boton1", QStringLiteral("Aceptar número de &blancos"), 72, 80, 209, 33,
                       &TFinforma::boton1Click);
    stgblanco = new StringGrid(2, 6, 0, page);
    stgblanco->setObjectName(QStringLiteral("stgblanco"));
    stgblanco->setGeometry(312, 24, 225, 153);
    stgblanco->setDefaultSizes(100, 24);
    connectGrid(stgblanco, &TFinforma::stgblancoKeyPress);
    return page;
}

QWidget* TFinforma::buildLevelsPage()
{
    auto* page = new QWidget;
    enivel = addField(page, "enivel", 16, 46, 33, 2);
    addLabel(page, "lnivel", QStringLiteral("Número de niveles de cantidad adicionada:"), 16, 22, nullptr);
    bnivel = addButton(page, "bnivel", QStringLiteral("Aceptar niveles"), 192, 59, 177, 33, &TFinforma::bnivelClick);
    stgnivel = new StringGrid(4, 3, 0, page);
    stgnivel->setObjectName(QStringLiteral("stgnivel"));
    stgnivel->setGeometry(16, 108, 545, 101);
    stgnivel->setDefaultSizes(100, 24);
    connectGrid(stgnivel, &TFinforma::stgnivelKeyPress);
    botonr = addButton(page, "botonr", QStringLiteral("Aceptar replicas por nivel"), 192, 227, 177, 33,
                       &TFinforma::botonrClick);
    return page;
}

QWidget* TFinforma::buildDataPage()
{
    auto* page = new QWidget;
    stgdatos = new StringGrid(2, 10, 1, page);
    stgdatos->setObjectName(QStringLiteral("stgdatos"));
    stgdatos->setGeometry(120, 16, 297, 260);
    stgdatos->setDefaultSizes(130, 24);
    // Its hint, like every other: tooltip and status line.
    const Hint hint = splitHint(QStringLiteral("opciones botón derecho"));
    stgdatos->setToolTip(hint.shortText);
    stgdatos->setStatusTip(hint.longText);
    connectGrid(stgdatos, &TFinforma::stgdatosKeyPress);
    // Nothing else on the data page takes the focus: Tab out of the last
    // cell leaves for the notebook and comes back, checking the data.
    connect(stgdatos, &StringGrid::tabFoundNoControl, this, [this] { handle([this] { stgdatosExit(); }); });

    pmenu = new QMenu(this);
    pmenu->setObjectName(QStringLiteral("pmenu"));
    pmnudunet = pmenu->addAction(QStringLiteral("&Detección y Cuantificación"));
    pmnudunet->setObjectName(QStringLiteral("pmnudunet"));
    pmnudunet->setToolTip(QStringLiteral("Cálculos"));
    pmnudunet->setStatusTip(QStringLiteral("Límite de detección y cuantificación del sistema"));
    pmnudunet->setEnabled(false);
    connect(pmnudunet, &QAction::triggered, this, [this] { runGuarded(this, [this] { pmnudunetClick(); }); });
    main_->watchMenu(pmenu);
    stgdatos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(stgdatos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmenu->popup(stgdatos->viewport()->mapToGlobal(at)); });
    return page;
}

void TFinforma::connectGrid(StringGrid* grid, void (TFinforma::*onKey)(QChar))
{
    // Grids are created with Tab moving from cell to cell.
    grid->setTabSetting(StringGrid::TabSetting::CellToCell);
    connect(grid, &StringGrid::keyTyped, this,
            [this, onKey](QChar key) { handle([this, onKey, key] { (this->*onKey)(key); }); });
    connect(grid, &StringGrid::cellEdited, this, [this] { markModified(); });
    connect(grid, &StringGrid::pasteDoesNotFit, this, [this](int rows, int columns, int roomRows, int roomColumns) {
        handle([=] { message(pasteDoesNotFitMessage(rows, columns, roomRows, roomColumns)); });
    });
}

void TFinforma::FormCreate()
{
    stgdatos->setColWidth(0, 140);
    loadStudy(StudyRecord::newStudy());
}

void TFinforma::loadStudy(const StudyView& study)
{
    const auto text = [&study](StudyField field) { return QString::fromStdString(study.text(field)); };
    showStoredText(esistema, text(StudyField::MethodName));
    showStoredText(eanalista, text(StudyField::AnalystName));
    showStoredText(efecha, text(StudyField::AnalysisDate));
    showStoredText(ecanad, text(StudyField::QuantityUnits));
    showStoredText(epmedida, text(StudyField::PropertyName));
    showStoredText(eblanco, text(StudyField::BlankCount));
    showStoredText(enivel, text(StudyField::LevelCount));
    const std::pair<StudyGrid, StringGrid*> grids[] = {
        {StudyGrid::Blanks, stgblanco}, {StudyGrid::Levels, stgnivel}, {StudyGrid::Data, stgdatos}};
    for (const auto& [which, grid] : grids) {
        grid->setColCount(study.columnCount(which));
        grid->setRowCount(study.rowCount(which));
        // The hidden columns (the data grid's stored text) come along.
        const int columns = grid->colCount() + grid->hiddenColCount();
        for (int col = 0; col < columns; ++col)
            for (int row = 0; row < grid->rowCount(); ++row)
                grid->setCells(col, row, QString::fromStdString(study.cell(which, col, row)));
    }
    setWindowTitle(text(StudyField::DocumentName));
}

void TFinforma::showStoredText(QLineEdit* field, const QString& text)
{
    // A line edit cuts what it is given to its maximum length; a study read
    // from a file may hold longer texts (the file has no limits), which are
    // kept and saved back as they are.
    field->setMaxLength(std::max(typingLimits_.value(field, field->maxLength()), int(text.size())));
    field->setText(text);
}

// Before each edit: a stored text longer than the field's limit may be
// shortened, and typing never makes it longer than it is, nor than the
// limit once it is within it.
void TFinforma::fitTypingLimit(QLineEdit* field)
{
    const int limit = std::max(typingLimits_.value(field, field->maxLength()), int(field->text().size()));
    if (limit >= field->maxLength())
        return;
    // Setting the length puts the text in again: keep the caret and selection.
    const int cursor = field->cursorPosition();
    const int selectionStart = field->selectionStart();
    const int selectionLength = field->selectionLength();
    field->setMaxLength(limit);
    if (selectionStart >= 0 && selectionLength > 0) {
        const bool caretAtStart = cursor == selectionStart;
        field->setSelection(caretAtStart ? selectionStart + selectionLength : selectionStart,
                            caretAtStart ? -selectionLength : selectionLength);
    } else {
        field->setCursorPosition(cursor);
    }
}

void TFinforma::setReadOnlyStudy()
{
    for (QLineEdit* field : {esistema, eanalista, efecha, ecanad, epmedida, eblanco, enivel})
        field->setReadOnly(true);
    // The grids stay reachable: they take the focus and scroll, so every
    // value of the study can be looked at, but no cell can be changed.
    for (StringGrid* grid : {stgblanco, stgnivel, stgdatos})
        grid->setReadOnly(true);
}

void TFinforma::ThojasEnter()
{
    if (firstFocusDone_)
        return;
    firstFocusDone_ = true;
    focus_->start(esistema);
}

// Every handler runs inside the error guard and as one focus step.
void TFinforma::handle(const std::function<void()>& handler)
{
    runGuarded(this, [this, &handler] { focus_->run(handler); });
}

void TFinforma::message(const QString& text) { interaction().showMessage(this, text); }

void TFinforma::failWith(const QString& text, QWidget* control)
{
    message(text);
    focus_->fail(control);
}

void TFinforma::markModified() { main_->setEstado(kModified); }

// ---- Field keys ------------------------------------------------------------

bool TFinforma::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Thojas->tabBar() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = Thojas->tabBar()->tabAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index >= 0) {
            if (index != Thojas->currentIndex())
                handle([this, index] { focus_->showPage(index); });
            return true;
        }
    }
    if (watched == Thojas && event->type() == QEvent::KeyPress) {
        // Ctrl+PageDown and Ctrl+PageUp (Ctrl+Tab where the frame leaves it)
        // turn the pages.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool forward = key->key() == Qt::Key_PageDown ||
                             (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        const bool backward = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_Backtab ||
                              (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if ((forward || backward) && (key->modifiers() & Qt::ControlModifier)) {
            const int step = forward ? 1 : -1;
            const int index = (Thojas->currentIndex() + step + Thojas->count()) % Thojas->count();
            handle([this, index] { focus_->showPage(index); });
            return true;
        }
    }
    if (auto* field = qobject_cast<QLineEdit*>(watched); field && typingLimits_.contains(field)) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            fitTypingLimit(field);
            break;
        default:
            break;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const QChar key = field ? typedCharacter(static_cast<QKeyEvent*>(event)) : QChar();
        if (!key.isNull()) {
            if (const auto handler = fieldKeyHandlers_.value(field)) {
                handle([this, handler, key] { (this->*handler)(key); });
                // Enter has done its work; every other key goes on to the field.
                return key == QChar('\r');
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFinforma::fieldKeyPress(QLineEdit* field, QChar key, QWidget* successor)
{
    markModified();
    if (key == QChar('\r') && !field->text().isEmpty())
        focus_->moveFocus(successor);
}

void TFinforma::esistemaKeyPress(QChar key) { fieldKeyPress(esistema, key, eanalista); }
void TFinforma::eanalistaKeyPress(QChar key) { fieldKeyPress(eanalista, key, efecha); }
void TFinforma::efechaKeyPress(QChar key) { fieldKeyPress(efecha, key, ecanad); }
void TFinforma::ecanadKeyPress(QChar key) { fieldKeyPress(ecanad, key, epmedida); }
void TFinforma::epmedidaKeyPress(QChar key) { fieldKeyPress(epmedida, key, ecanad); }
void TFinforma::eblancoKeyPress(QChar key) { fieldKeyPress(eblanco, key, boton1); }
void TFinforma::enivelKeyPress(QChar key) { fieldKeyPress(enivel, key, bnivel); }

// ---- Count fields ------------------------------------------------------------

void TFinforma::eblancoExit()
{
    const QString text = eblanco->text();
    if (text.isEmpty())
        return failWith(QStringLiteral("Falta capturar el número de determinaciones del blanco"), eblanco);
    if (!isWholeNumber(text))
        return failWith(QStringLiteral("El valor de captura no es un valor numérico."), eblanco);
    const int count = wholeNumber(text);
    if (count < 2 || count > 10)
        return failWith(QStringLiteral("Datos fuera de rango, 2-10 determinaciones del blanco"), eblanco);
    focus_->moveFocus(boton1);
}

void TFinforma::enivelExit()
{
    const QString text = enivel->text();
    if (text.isEmpty())
        return failWith(QStringLiteral("Falta capturar el número de niveles."), enivel);
    if (!isWholeNumber(text))
        return failWith(QStringLiteral("El valor de captura no es un valor numérico."), enivel);
    const int count = wholeNumber(text);
    if (count < 2 || count > 10)
        return failWith(QStringLiteral("Datos fuera de rango, 2-10 número de niveles"), enivel);
    focus_->moveFocus(bnivel);
}

// ---- Accept buttons ------------------------------------------------------------

void TFinforma::boton1Click()
{
    const int count = wholeNumber(eblanco->text());
    stgblanco->setRowCount(count + 1);
    for (int k = 1; k <= count; ++k)
        stgblanco->setCells(0, k, QString::number(k) + QStringLiteral(" >>"));
    if (stgblanco->isEnabled() && !stgblanco->isReadOnly())
        focus_->moveFocus(stgblanco);
}

void TFinforma::bnivelClick()
{
    const int count = wholeNumber(enivel->text());
    stgnivel->setColCount(count + 1);
    for (int k = 1; k <= count; ++k)
        stgnivel->setCells(k, 0, QStringLiteral("Nivel ") + QString::number(k));
    if (stgnivel->isEnabled() && !stgnivel->isReadOnly())
        focus_->moveFocus(stgnivel);
}

void TFinforma::botonrClick()
{
    // The data page comes to the front and the focus goes to the notebook;
    // Tab (or a click) then enters the data grid, which is built as it is
    // entered, on its first datum.
    focus_->showPage(3);
    // Given by a command, the focus is shown on the page's tab.
    Thojas->setFocus(Qt::ShortcutFocusReason);
}

// ---- Entry checks ------------------------------------------------------------

void TFinforma::stgblancoEnter()
{
    if (wholeNumber(eblanco->text()) != stgblanco->rowCount() - 1)
        failWith(QStringLiteral("El número de celdas de captura para los blancos, no coincide con el número de "
                                "blancos especificado."),
                 eblanco);
}

void TFinforma::enivelEnter() { stgblancoEnter(); }

void TFinforma::stgnivelEnter()
{
    if (wholeNumber(enivel->text()) != stgnivel->colCount() - 1)
        failWith(QStringLiteral("El número de celdas de captura para los niveles, no coincide con el número de "
                                "niveles especificado."),
                 enivel);
}

void TFinforma::stgdatosEnter()
{
    // Save, Save As and the calculations menu, as the state table's column
    // for the data grid says.
    applyCommandStates(*main_, StateColumn::D);
    stgdatos->setCells(1, 0, epmedida->text());

    const int levels = wholeNumber(enivel->text());
    const WidgetStudyView study(*this);
    std::vector<int> counts;
    for (int i = 1; i <= levels; ++i)
        counts.push_back(toWholeNumber(replicateCountText(study, i)));
    // Replicate counts that would shift the rows or overflow the data grid
    // and the study file are refused on the levels page.
    if (const auto problem = replicateCountProblem(counts))
        return failWith(QString::fromStdString(*problem), stgnivel);
    int rows = 0;
    for (int count : counts)
        rows += count;
    stgdatos->setRowCount(rows + 1);

    int offset = 0;
    for (int i = 1; i <= levels; ++i) {
        const int replicates = counts[static_cast<std::size_t>(i - 1)];
        for (int j = 1; j <= replicates; ++j)
            stgdatos->setCells(0, offset + j,
                               QStringLiteral("Nivel %1 , Replica %2").arg(i).arg(j));
        offset += replicates;
    }

    // Every level column of the grid counts here, whatever the level count
    // says, so a count changed without "Aceptar niveles" is caught. The
    // further columns' counts are held to the same bounds, and summed in
    // 64 bits: no set of counts can wrap around to the rows built.
    for (int i = levels + 1; i <= stgnivel->colCount() - 1; ++i)
        counts.push_back(toWholeNumber(replicateCountText(study, i)));
    if (const auto problem = replicateCountProblem(counts))
        return failWith(QString::fromStdString(*problem), stgnivel);
    long long all = 0;
    for (int count : counts)
        all += count;
    if (all != stgdatos->rowCount() - 1)
        failWith(QStringLiteral("El número de celdas de captura, no coincide con el número de replicas por nivel."),
                 stgnivel);
}

// ---- Grid keys ------------------------------------------------------------

void TFinforma::followCurrentCell(StringGrid* grid)
{
    if (grid->col() != grid->colCount() - 1)
        return;
    grid->setTabSetting(grid->row() == grid->rowCount() - 1 ? StringGrid::TabSetting::LeaveGrid
                                                             : StringGrid::TabSetting::CellToCell);
}

void TFinforma::stgblancoKeyPress(QChar key)
{
    markModified();
    followCurrentCell(stgblanco);
    const bool lastCell = stgblanco->col() == stgblanco->colCount() - 1 && stgblanco->row() == stgblanco->rowCount() - 1;
    if (key == QChar('\r') && lastCell) {
        stgblanco->setTabSetting(StringGrid::TabSetting::LeaveGrid);
        focus_->showPage(2);
        focus_->moveFocus(enivel);
    }
}

void TFinforma::stgnivelKeyPress(QChar key)
{
    markModified();
    followCurrentCell(stgnivel);
    const bool lastCell = stgnivel->col() == stgnivel->colCount() - 1 && stgnivel->row() == stgnivel->rowCount() - 1;
    if (key == QChar('\r') && lastCell) {
        stgnivel->setTabSetting(StringGrid::TabSetting::LeaveGrid);
        focus_->moveFocus(botonr);
    }
}

void TFinforma::stgdatosKeyPress(QChar)
{
    markModified();
    followCurrentCell(stgdatos);
    applyCommandStates(*main_, StateColumn::E);
    pmnudunet->setEnabled(true);
}

// ---- Exit checks ------------------------------------------------------------

void TFinforma::stgblancoExit()
{
    stgblanco->setTabSetting(StringGrid::TabSetting::CellToCell);
    stgblanco->setCurrentCellAt(1, 1);
    for (int k = 1; k <= stgblanco->rowCount() - 1; ++k) {
        const QString value = stgblanco->cells(1, k);
        if (value.isEmpty())
            return failWith(QStringLiteral("Falta capturar el %1 º dato de los blancos.").arg(k), stgblanco);
        if (!isNumber(value))
            return failWith(QStringLiteral("El dato del control negativo %1 no es un valor numérico.").arg(k),
                            stgblanco);
    }
}

void TFinforma::stgnivelExit()
{
    stgnivel->setTabSetting(StringGrid::TabSetting::CellToCell);
    stgnivel->setCurrentCellAt(1, 1);
    for (int i = 1; i <= stgnivel->colCount() - 1; ++i) {
        for (int row = 1; row <= 2; ++row) {
            const QString value = stgnivel->cells(i, row);
            if (value.isEmpty())
                return failWith(QStringLiteral("Falta capturar algún dato"), stgnivel);
            if (!isNumber(value))
                return failWith(QStringLiteral("Algún dato no es un valor numérico."), stgnivel);
        }
    }
    focus_->moveFocus(botonr);
}

void TFinforma::stgdatosExit()
{
    stgdatos->setTabSetting(StringGrid::TabSetting::CellToCell);
    stgdatos->setCurrentCellAt(1, 1);
    for (int k = 1; k <= stgdatos->rowCount() - 1; ++k) {
        const QString value = stgdatos->cells(1, k);
        if (value.isEmpty())
            return failWith(QStringLiteral("Falta capturar el %1 º dato .").arg(k), stgdatos);
        if (!isNumber(value))
            return failWith(QStringLiteral("El dato %1 no es un valor numérico.").arg(k), stgdatos);
    }
    // Complete data keep the focus in the grid, unless the analyst went to
    // another page.
    if (Thojas->currentIndex() == 3)
        focus_->moveFocus(stgdatos);
}

// ---- Popup menu, closing ------------------------------------------------------

void TFinforma::pmnudunetClick() { main_->mnudunetClick(); }

bool TFinforma::FormCloseQuery()
{
    if (main_->estado() != kModified)
        return true;
    const std::optional<bool> yes = interaction().askYesNo(
        this, QStringLiteral("Se realizaron cambios!\nQuiere guardar su información?"),
        QStringLiteral("Guardar archivo?"), QMessageBox::Question, true);
    // A box dismissed without an answer loses nothing: the window stays.
    if (!yes)
        return false;
    if (!*yes) {
        main_->setEstado(QStringLiteral(" "));
        return true;
    }
    // A study that was not written stays open instead of being lost.
    return main_->saveStudy();
}

void TFinforma::FormClose()
{
    applyCommandStates(*main_, isLastChildWindow(*main_, this) ? StateColumn::H : StateColumn::G);
    main_->releaseDataEntryWindow(this);
}

void TFinforma::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    if (!runGuarded(this, [&] { mayClose = FormCloseQuery(); }) || !mayClose) {
        event->ignore();
        return;
    }
    runGuarded(this, [this] { FormClose(); });
    event->accept();
}

} // namespace limdet
