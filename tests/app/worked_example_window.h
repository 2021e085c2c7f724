// The laboratory's worked example as the analyst leaves it in the
// data-entry window once every page has been filled and accepted.
#pragma once

#include "finforma.h"
#include "string_grid.h"

#include <QLineEdit>
#include <QStringList>

namespace limdet::testing {

inline void fillWorkedExample(TFinforma* f)
{
    f->esistema->setText(QStringLiteral("Valoración de cafeína"));
    f->eanalista->setText(QStringLiteral("Q. F. B. Ana López"));
    f->efecha->setText(QStringLiteral("17/12/2026"));
    f->ecanad->setText(QStringLiteral("mg"));
    f->epmedida->setText(QStringLiteral("Absorbancia"));
    f->enivel->setText(QStringLiteral("3"));
    f->stgnivel->setColCount(4);
    f->stgdatos->setRowCount(10);
    const QStringList blanks = {"0.012", "0.010", "0.013", "0.011", "0.009"};
    for (int k = 1; k <= 5; ++k)
        f->stgblanco->setCells(1, k, blanks[k - 1]);
    for (int i = 1; i <= 3; ++i) {
        f->stgnivel->setCells(i, 0, QStringLiteral("Nivel %1").arg(i));
        f->stgnivel->setCells(i, 1, QString::number(i));
        f->stgnivel->setCells(i, 2, QStringLiteral("3"));
    }
    const QStringList data = {"0.105", "0.103", "0.104", "0.203", "0.206", "0.201", "0.305", "0.302", "0.307"};
    f->stgdatos->setCells(1, 0, QStringLiteral("Absorbancia"));
    for (int r = 1; r <= 9; ++r) {
        f->stgdatos->setCells(0, r, QStringLiteral("Nivel %1 , Replica %2").arg((r - 1) / 3 + 1).arg((r - 1) % 3 + 1));
        f->stgdatos->setCells(1, r, data[r - 1]);
    }
}

} // namespace limdet::testing
