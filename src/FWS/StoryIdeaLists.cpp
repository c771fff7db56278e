/*
 * Turns word files built into the program into lists and lookup tables. A list is found through
 * its row in kListFiles, the row names the file, and the file's text is split into lines. Lists
 * and tables are parsed on first use and kept for the rest of the run; a missing file or malformed
 * table line throws std::logic_error.
 */
#include "FWS/StoryIdeaLists.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace vellane::fws {

namespace {

struct EmbeddedFile {
    std::string_view name;
    std::string_view text;
};

// The include supplies the rows at compile time, so nothing is read from disk at run time.
constexpr EmbeddedFile kFiles[] = {
#include <vellane/words/WordFiles.inc>
};

std::string_view fileText(std::string_view name) {
    for (const EmbeddedFile& file : kFiles)
        if (file.name == name) return file.text;
    throw std::logic_error("no embedded word file " + std::string(name));
}

// One entry a line, kept exactly: only the line breaks are taken away.
QStringList splitLines(std::string_view text) {
    QStringList lines = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(u'\n');
    // A closing line break leaves one empty piece, which is dropped; empty lines elsewhere stay as
    // entries.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// "key = value" a line; the key and the value may hold blanks.
QHash<QString, QString> readTable(std::string_view name) {
    QHash<QString, QString> table;
    for (const QString& line : splitLines(fileText(name))) {
        // The first separator counts: "a = b = c" gives key "a" and value "b = c". A repeated key
        // keeps its last value.
        const qsizetype at = line.indexOf(QLatin1String(" = "));
        if (at < 0)
            throw std::logic_error("word table " + std::string(name) + ": no \" = \" in " +
                                   line.toStdString());
        table.insert(line.left(at), line.mid(at + 3));
    }
    return table;
}

struct ListFile {
    StoryList list;
    std::string_view file;
};

// Every StoryList value needs exactly one row: the row count sizes the array in entries(), which
// is indexed by the enum value. The order of the rows is free.
constexpr ListFile kListFiles[] = {
    {StoryList::FantasyFN, "fantasy-syllables"},
    {StoryList::CommonFN, "common-first-names"},
    {StoryList::NounLN, "surname-nouns"},
    {StoryList::AdjPrefLN, "surname-adjective-prefixes"},
    {StoryList::Noun2LN, "surname-second-nouns"},
    {StoryList::AdjSuffLN, "surname-adjective-suffixes"},
    {StoryList::AdjLN, "epithets"},
    {StoryList::CommonLN, "common-surnames"},
    {StoryList::TownStart, "town-starts"},
    {StoryList::TownEnd, "town-ends"},
    {StoryList::SubjAH, "hook-subjects"},
    {StoryList::VerbAH, "hook-verbs"},
    {StoryList::ObjAH, "hook-objects"},
    {StoryList::AdjAH, "hook-adjectives"},
};

std::string_view fileOf(StoryList list) {
    for (const ListFile& entry : kListFiles)
        if (entry.list == list) return entry.file;
    throw std::logic_error("story list without a file");
}

}  // namespace

QString storyListName(StoryList list) {
    const std::string_view file = fileOf(list);
    return QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size()));
}

const QStringList& storyIdeaLists::entries(StoryList list) {
    // All lists are built together on the first call, and the references handed out stay valid for
    // the run.
    static const auto lists = [] {
        std::array<QStringList, std::size(kListFiles)> all;
        for (const ListFile& entry : kListFiles)
            all[static_cast<std::size_t>(entry.list)] = splitLines(fileText(entry.file));
        return all;
    }();
    return lists.at(static_cast<std::size_t>(list));
}

// The list must not be empty and must outlive the returned reference. With four words a draw of
// 0.6 picks index 2.
const QString& storyIdeaLists::getWord(const QStringList& list, RandomSource& random) {
    return list.at(pickIndex(random, static_cast<int>(list.size())));
}

const PluralTables& storyPluralTables() {
    // If reading either table throws, nothing is kept and the next call tries again.
    static const PluralTables tables{.nounPluralExceptions = readTable("noun-plurals"),
                                     .verbPluralExceptions = readTable("verb-singulars")};
    return tables;
}

}  // namespace vellane::fws
