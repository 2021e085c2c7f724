// The help file AYUDA8B.HLP: a UTF-8 text of topics, read by the help viewer.
//
// Format, line by line (CR LF or LF line ends, an optional byte-order mark):
//
//   #topic <id> <title>     starts a topic. <id> is a help context number
//                           (digits, as the menus and windows use them) or a
//                           name (a letter, then letters, digits, '_' or '-';
//                           compared without regard to case). The title is
//                           the rest of the line and may not be empty.
//   #keywords a; b; c       keywords of the current topic for the search;
//                           may be repeated, blanks around each are dropped.
//   ## any text             a comment, skipped.
//   any other line          the topic's body, an HTML fragment. Links to
//                           other topics are written <a href="topic:ID">.
//
// Two names are reserved: "contenido" is the contents page and "ayuda" the
// page on how to use the help. A malformed line (an unknown #directive, a
// #topic without a valid id or title, a repeated id, text or keywords before
// the first topic) is skipped with a warning that names its line; a topic
// whose #topic line is malformed is skipped as a whole. The rest of the file
// is still read.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace limdet {

struct HelpTopic {
    QString id;       // the id as written after #topic, lower case for names
    int context = -1; // the help context number, or -1 for a named topic
    QString title;
    QStringList keywords; // as written, in file order
    QString body;         // HTML fragment
    int line = 0;         // line of the #topic line in the file (1-based), 0 if not from a file
};

// Where the program finds its help file, given the folder of its
// executable: installed, AYUDA8B.HLP in the data folder that lies where
// the installation put it relative to the programs' folder (bin/ ->
// share/limdet/ under any prefix, so an installation that is moved
// elsewhere still finds it); else, in a build tree, the copy beside the
// program; else the installed path, which the viewer then names as
// missing.
QString helpFileLocation(const QString& programDir);

class HelpFile {
public:
    static inline const QString kContentsId = QStringLiteral("contenido");
    static inline const QString kHelpOnHelpId = QStringLiteral("ayuda");

    // Reads the format above from a text. Never fails; what it cannot use it
    // reports in warnings().
    static HelpFile parse(const QString& text);

    // Reads the file at `path` (UTF-8). Throws std::runtime_error with a
    // Spanish message naming the path (UTF-8 in what()) when the file does
    // not exist, cannot be read or holds no topic.
    static HelpFile load(const QString& path);

    const QList<HelpTopic>& topics() const { return topics_; }
    QStringList warnings() const { return warnings_; }

    // Index into topics() of the topic with this context number or id, or -1.
    int indexOfContext(int context) const;
    int indexOfId(const QString& id) const;

    // Adds a topic made by the program (e.g. a contents page for a file that
    // has none). Returns false, adding nothing, when its id is taken.
    bool addTopic(const HelpTopic& topic);

    // Every keyword of the file once (the first spelling met), sorted without
    // regard to case and accents.
    QStringList keywords() const;
    // Indexes of the topics that carry this keyword (case and accents ignored),
    // in file order.
    QList<int> topicsForKeyword(const QString& keyword) const;

    // The key by which keywords are compared and filtered: lower case, with
    // the accents taken off ("Cálculos" -> "calculos"; "ñ" -> "n").
    static QString foldKey(const QString& text);

private:
    void addWarning(int line, const QString& text);

    QList<HelpTopic> topics_;
    QStringList warnings_;
    QHash<QString, int> byId_; // id (lower case) -> index
};

} // namespace limdet
