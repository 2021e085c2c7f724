#include "finfo.h"

#include "child_windows.h"
#include "main_form.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace limdet {

QFont resultsFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    return font;
}

TFinfo::TFinfo(TMainForm* mainForm, QWidget* parent) : QWidget(parent), main_(mainForm)
{
    setObjectName(QStringLiteral("Finfo"));
    setWindowTitle(QStringLiteral("Límite de detección y cuantificación del sistema"));
    setFont(resultsFont());
    resize(540, 291);

    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setEnabled(false); // nothing to edit, select or scroll
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A disabled text is drawn grey; results must stay as legible as any text.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
    memo->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
}

void TFinfo::appendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        memo->appendPlainText(QString::fromStdString(line));
}

void TFinfo::FormClose() { childWindowClosing(*main_); }

void TFinfo::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

} // namespace limdet
