// Reading the help file; the format is described in help_file.h.
#include "help/help_file.h"

#include "ui/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>

// The help folder relative to the programs' folder, from the install
// layout (bin -> share/limdet).
#ifndef LIMDET_HELP_RELATIVE_DIR
#define LIMDET_HELP_RELATIVE_DIR "../share/limdet"
#endif

namespace limdet {

namespace {

// Directives are compared by matchDirective, where a matching prefix alone is not enough, so
// "#topics" is never taken for "#topic".
const QString kTopicDirective = QStringLiteral("#topic");
const QString kKeywordsDirective = QStringLiteral("#keywords");

// Whether the line is the directive ("#topic", "#keywords") followed by a
// blank or by the end of the line; `argument` gets the rest, trimmed.
bool matchDirective(const QString& line, const QString& directive, QString* argument)
{
    if (!line.startsWith(directive))
        return false;
    const QString rest = line.mid(directive.size());
    // For "#topicx" the next character is not a blank, so this returns false and the line later
    // gets the unknown-directive warning.
    if (!rest.isEmpty() && !rest.front().isSpace())
        return false;
    *argument = rest.trimmed();
    return true;
}

// Every load failure ends here, so callers see only std::runtime_error, with the translated
// message turned into UTF-8 by toStdString.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

} // namespace

QString helpFileLocation(const QString& programDir)
{
    // The candidates come in order of preference, and the first one that is an existing regular
    // file wins.
    const QStringList locations =
        programFileLocations(programDir, QStringLiteral(LIMDET_HELP_RELATIVE_DIR), QStringLiteral("AYUDA8B.HLP"));
    for (const QString& location : locations)
        if (QFileInfo(location).isFile())
            return location;
    // When no candidate is a file, the first one is returned unchecked, and load then reports it
    // as not found.
    return locations.first();
}

QString HelpFile::foldKey(const QString& text)
{
    // Decomposition splits "á" into "a" plus a combining accent, which the loop drops as a
    // non-spacing mark. Case folding and simplified() then turn "  Cálculos " into "calculos",
    // collapsing inner blanks to one.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded().simplified();
}

void HelpFile::addWarning(int line, const QString& text)
{
    warnings_.append(QCoreApplication::translate("HelpFile", "línea %1: %2").arg(line).arg(text));
}

HelpFile HelpFile::parse(const QString& text)
{
    // The patterns are static so they are compiled once. numberId accepts digits only, and nameId
    // accepts a letter followed by letters, digits, '_' or '-'.
    static const QRegularExpression numberId(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression nameId(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*$"));

    HelpFile file;
    QString source = text;
    // A leading byte-order mark would otherwise stay at the start of the first line and stop a
    // "#topic" there from matching.
    if (source.startsWith(QChar(0xFEFF)))
        source.remove(0, 1);
    const QStringList lines = source.split(QLatin1Char('\n'));

    // The topic being read; none before the first #topic and after a
    // malformed one (its lines are then dropped with the one warning).
    HelpTopic current;
    bool inTopic = false;
    // skipping silences repeated warnings. After a rejected #topic or stray text, further text and
    // #keywords lines are dropped quietly until a #topic is accepted.
    bool skipping = false;
    QStringList body;

    // Trims blank lines at both ends of the body. It records the index in byId_ before appending,
    // so the index equals the topic's position. It runs at each #topic and once at the end of the
    // text.
    auto finishTopic = [&]() {
        if (inTopic) {
            while (!body.isEmpty() && body.back().trimmed().isEmpty())
                body.removeLast();
            while (!body.isEmpty() && body.front().trimmed().isEmpty())
                body.removeFirst();
            current.body = body.join(QLatin1Char('\n'));
            file.byId_.insert(current.id, file.topics_.size());
            file.topics_.append(current);
        }
        inTopic = false;
        body.clear();
        current = HelpTopic();
    };

    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines.at(i);
        // Splitting on '\n' leaves the '\r' of CR LF endings behind; chopping it lets both
        // line-end styles parse alike.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

        // Checked before the directives, because "##" also starts with '#'.
        if (line.startsWith(QLatin1String("##")))
            continue;

        QString topicArg;
        if (matchDirective(line, kTopicDirective, &topicArg)) {
            // The previous topic is closed before the new line is validated, so even a rejected
            // #topic ends it.
            finishTopic();
            skipping = true;
            // The id is the text up to the first whitespace. For example, "#topic 120 Cálculos"
            // gives the id "120" and the title "Cálculos".
            const int blank = topicArg.indexOf(QRegularExpression(QStringLiteral("\\s")));
            const QString idText = blank < 0 ? topicArg : topicArg.left(blank);
            const QString title = blank < 0 ? QString() : topicArg.mid(blank).trimmed();
            if (idText.isEmpty()) {
                file.addWarning(lineNo, QCoreApplication::translate(
                                            "HelpFile", "#topic sin identificador ni título; se omite el tema"));
                continue;
            }
            HelpTopic topic;
            if (numberId.match(idText).hasMatch()) {
                bool ok = false;
                // A digit string can still overflow int, as "99999999999" would, and toInt reports
                // that through ok.
                const int context = idText.toInt(&ok);
                if (!ok) {
                    file.addWarning(lineNo, QCoreApplication::translate(
                                                "HelpFile", "número de contexto «%1» fuera de rango; se omite el tema")
                                                .arg(idText));
                    continue;
                }
                topic.context = context;
                // Renumbering normalises the id, so "007" is stored as "7" and indexOfContext(7)
                // finds it.
                topic.id = QString::number(context);
            } else if (nameId.match(idText).hasMatch()) {
                // Names are stored in lower case, and indexOfId lowers its argument, so case never
                // matters in a lookup.
                topic.id = idText.toLower();
            } else {
                file.addWarning(lineNo, QCoreApplication::translate(
                                            "HelpFile", "identificador de tema «%1» no válido; se omite el tema")
                                            .arg(idText));
                continue;
            }
            if (title.isEmpty()) {
                file.addWarning(
                    lineNo,
                    QCoreApplication::translate("HelpFile", "el tema «%1» no tiene título; se omite").arg(topic.id));
                continue;
            }
            // The topic before this line was already finished, so byId_ holds every accepted
            // topic. The warning cites the line of the first occurrence.
            if (file.byId_.contains(topic.id)) {
                file.addWarning(lineNo, QCoreApplication::translate(
                                            "HelpFile", "el tema «%1» ya existe (línea %2); se omite el repetido")
                                            .arg(topic.id)
                                            .arg(file.topics_.at(file.byId_.value(topic.id)).line));
                continue;
            }
            topic.title = title;
            topic.line = lineNo;
            current = topic;
            inTopic = true;
            skipping = false;
            continue;
        }

        QString keywordsArg;
        if (matchDirective(line, kKeywordsDirective, &keywordsArg)) {
            if (!inTopic) {
                if (!skipping)
                    file.addWarning(lineNo,
                                    QCoreApplication::translate("HelpFile", "#keywords fuera de un tema; se omite"));
                continue;
            }
            // For example, "#keywords a; ; b " adds "a" and "b" and drops the empty piece. Further
            // #keywords lines keep appending.
            for (const QString& keyword : keywordsArg.split(QLatin1Char(';'))) {
                const QString k = keyword.simplified();
                if (!k.isEmpty())
                    current.keywords.append(k);
            }
            continue;
        }

        // Any other '#' line is reported by its first word and dropped, even inside a topic, so it
        // never reaches the body.
        if (line.startsWith(QLatin1Char('#'))) {
            file.addWarning(lineNo,
                            QCoreApplication::translate("HelpFile", "directiva desconocida «%1»; se omite la línea")
                                .arg(line.section(QRegularExpression(QStringLiteral("\\s")), 0, 0)));
            continue;
        }

        if (inTopic) {
            body.append(line);
        } else if (!skipping && !line.trimmed().isEmpty()) {
            file.addWarning(lineNo, QCoreApplication::translate(
                                        "HelpFile", "texto fuera de un tema; se omite hasta el siguiente #topic"));
            skipping = true;
        }
    }
    // Closes the last topic, which no further #topic ends.
    finishTopic();
    return file;
}

HelpFile HelpFile::load(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        fail(QCoreApplication::translate("HelpFile", "No se encontró el archivo de ayuda \"%1\".").arg(shown));
    QFile f(path);
    // A folder exists but cannot be read as a file, so it gets the read-failure message rather
    // than the not-found one.
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        fail(QCoreApplication::translate("HelpFile", "No se pudo leer el archivo de ayuda \"%1\".").arg(shown));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fail(QCoreApplication::translate("HelpFile", "No se pudo leer el archivo de ayuda \"%1\".").arg(shown));

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    HelpFile file = parse(text);
    // Invalid UTF-8 does not stop the parse. The decoder substitutes characters, and this warning
    // is put first in the list.
    if (decoder.hasError())
        file.warnings_.prepend(QCoreApplication::translate(
            "HelpFile", "el archivo no está escrito en UTF-8; algunos caracteres se perdieron"));
    // parse never fails, so a file whose topics were all rejected, or that is empty, is refused
    // here instead.
    if (file.topics_.isEmpty())
        fail(QCoreApplication::translate("HelpFile", "El archivo de ayuda \"%1\" no contiene ningún tema.").arg(shown));
    return file;
}

int HelpFile::indexOfContext(int context) const
{
    // parse stores context ids only from digit strings, so a negative number can never match one.
    if (context < 0)
        return -1;
    return byId_.value(QString::number(context), -1);
}

int HelpFile::indexOfId(const QString& id) const { return byId_.value(id.trimmed().toLower(), -1); }

bool HelpFile::addTopic(const HelpTopic& topic)
{
    HelpTopic t = topic;
    // Keys the topic as parse would: by its number when it has a context, else by its trimmed,
    // lower-case id.
    t.id = t.context >= 0 ? QString::number(t.context) : t.id.trimmed().toLower();
    if (t.id.isEmpty() || byId_.contains(t.id))
        return false;
    byId_.insert(t.id, topics_.size());
    topics_.append(t);
    return true;
}

QStringList HelpFile::keywords() const
{
    // Keyed by the folded form, so "Cálculos" and "calculos" become one entry that shows whichever
    // spelling came first in file order.
    QHash<QString, QString> byKey; // folded -> first spelling
    QStringList order;
    for (const HelpTopic& topic : topics_) {
        for (const QString& keyword : topic.keywords) {
            const QString key = foldKey(keyword);
            if (!byKey.contains(key)) {
                byKey.insert(key, keyword);
                order.append(key);
            }
        }
    }
    // The folded keys are sorted, which gives an order that ignores case and accents; the first
    // spellings are then looked up in that order.
    std::stable_sort(order.begin(), order.end());
    QStringList result;
    result.reserve(order.size());
    for (const QString& key : order)
        result.append(byKey.value(key));
    return result;
}

QList<int> HelpFile::topicsForKeyword(const QString& keyword) const
{
    const QString key = foldKey(keyword);
    QList<int> result;
    // An empty or all-blank keyword folds to an empty key and matches no topic.
    if (key.isEmpty())
        return result;
    for (int i = 0; i < topics_.size(); ++i) {
        for (const QString& k : topics_.at(i).keywords) {
            if (foldKey(k) == key) {
                // The break lists each topic at most once, even when several of its keywords fold
                // to the same key.
                result.append(i);
                break;
            }
        }
    }
    return result;
}

} // namespace limdet
