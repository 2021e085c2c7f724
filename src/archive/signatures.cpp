#include "archive/signatures.h"

#include <QCoreApplication>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Signatures", text); }

constexpr SignatureMeaning meanings[] = {SignatureMeaning::Performed, SignatureMeaning::Reviewed,
                                         SignatureMeaning::Approved};

} // namespace

QString signatureMeaningCode(SignatureMeaning meaning)
{
    switch (meaning) {
    case SignatureMeaning::Performed:
        return QStringLiteral("realizado");
    case SignatureMeaning::Reviewed:
        return QStringLiteral("revisado");
    case SignatureMeaning::Approved:
        return QStringLiteral("aprobado");
    }
    return {};
}

std::optional<SignatureMeaning> signatureMeaningFromCode(const QString& code)
{
    for (SignatureMeaning meaning : meanings)
        if (signatureMeaningCode(meaning) == code)
            return meaning;
    return std::nullopt;
}

QString signatureMeaningText(SignatureMeaning meaning)
{
    switch (meaning) {
    case SignatureMeaning::Performed:
        return tr("Realizado por");
    case SignatureMeaning::Reviewed:
        return tr("Revisado por");
    case SignatureMeaning::Approved:
        return tr("Aprobado por");
    }
    return {};
}

} // namespace limdet
