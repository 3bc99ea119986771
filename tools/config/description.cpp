/*
 * Turns the text of a description into a Configuration, one line at a time. Each line is split
 * into words, and its first word selects an entry of kStatements, whose function changes the
 * Reader or the Configuration. A table under construction stays in the Reader and joins the
 * Configuration when a statement that does not belong to a table, or the end of the text, closes
 * it. An include reads its file through a new Reader on the same Configuration. Errors are given
 * the file and line where they arose as they pass the innermost readText.
 */
#include "tools/config/configuration.h"
#include "tools/config/table_description.h"
#include "tools/config/words.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace make_config {

namespace {

// Compared with the number of files already being read: a file below 16 others is still accepted,
// one below 17 is refused.
constexpr std::size_t kDeepestInclude = 16;
constexpr std::int64_t kLargestWord = std::numeric_limits<std::uint32_t>::max();
// Some editors begin a file with this, which is not part of its text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using Files = std::vector<std::filesystem::path>;

/// A complaint that already says where it arose, which the files that include it do not repeat.
struct LocatedError : Error {
    using Error::Error;
};

/// One text. Where its tables go, and the table it is at, do not carry over into or out of an included file.
struct Reader {
    // Shared by the readers of all included files, so their tables end up in one list in the order
    // in which they are closed.
    Configuration& configuration;
    std::filesystem::path directory;
    Files including{}; ///< The files that are being read, outermost first; this text's own is the last.
    int partition = 0;
    std::optional<TableDescription> openTable{};
    std::string where{}; ///< The line being read, as "file:line".
    // Where the open table began. `where` has moved on to later lines by the time the table is
    // closed.
    std::string tableOrigin{};

    TableDescription& table()
    {
        if (!openTable)
            throw Error("this belongs below a table");
        return *openTable;
    }

    // Replaces a table that is still open without storing it, so closeTable has to come first;
    // runStatement sees to that, because "table" is not marked as belonging in a table.
    void openAt(TableDescription table)
    {
        openTable.emplace(std::move(table));
        tableOrigin = where;
    }

    void closeTable()
    {
        if (!openTable)
            return;
        configuration.tables.push_back(openTable->table());
        configuration.tables.back().origin = tableOrigin;
        openTable.reset();
    }
};

void readFile(Configuration& configuration, const std::filesystem::path& file, Files including);

std::vector<std::string_view> threeParts(std::string_view text, char separator)
{
    auto parts = splitAt(text, separator);
    if (parts.size() != 3)
        throw Error("expected a date and a time such as 2024-12-31 23:59:59");
    return parts;
}

// Packs each part into its own bits, so that 2024-12-31 becomes 0x07E80C1F and 23:59:59 becomes
// 0x00173B3B. The ranges are checked first, then the calendar, which refuses 2023-02-29. Both
// words exist because the statement asks for exactly two.
void setCreated(Reader& reader, Words words)
{
    const auto date = threeParts(words[0].value, '-');
    const int year = parseInteger(date[0], 1970, 9999);
    const unsigned month = parseInteger(date[1], 1, 12);
    const unsigned day = parseInteger(date[2], 1, 31);
    if (!(std::chrono::year(year) / month / day).ok())
        throw Error("there is no such day as " + quotedWord(words[0].value));
    reader.configuration.date = year << 16 | month << 8 | day;

    const auto time = threeParts(words[1].value, ':');
    reader.configuration.time =
        parseInteger(time[0], 0, 23) << 16 | parseInteger(time[1], 0, 59) << 8 | parseInteger(time[2], 0, 59);
}

// Holds for the tables opened from here on, as each takes the partition when it is opened. The
// number is not compared with the count of partitions here, which may be stated further down;
// buildImage does that.
void choosePartition(Reader& reader, Words words)
{
    reader.partition = words[0].value == "all" ? kEveryPartition : static_cast<int>(parseInteger(words[0].value, 0, 7));
}

// The first word of `usage` is also the statement's name, and the whole of it is the error text
// for a wrong call. `arguments` is the exact number of words after the name, or the least number
// if `takesMore` is set.
struct Statement {
    std::string_view usage;
    std::size_t arguments;
    bool takesMore;
    bool inTable;
    void (*run)(Reader& reader, Words words);
};

constexpr Statement kStatements[] = {
    {"name TEXT", 1, false, false,
     [](Reader& r, Words w) {
         r.configuration.name = w[0].value;
         r.configuration.nameOrigin = r.where;
     }},
    {"version NUMBER", 1, false, false,
     [](Reader& r, Words w) { r.configuration.version = parseInteger(w[0].value, 0, kLargestWord); }},
    {"created DATE TIME", 2, false, false, setCreated},
    {"partitions COUNT", 1, false, false,
     [](Reader& r, Words w) { r.configuration.partitions = parseInteger(w[0].value, 1, 8); }},
    {"include FILE", 1, false, false,
     [](Reader& r, Words w) { readFile(r.configuration, r.directory / w[0].value, r.including); }},
    {"partition NUMBER|all", 1, false, false, choosePartition},
    {"global", 0, false, false, [](Reader& r, Words) { r.partition = kGlobal; }},
    {"table NAME [OPTION...]", 1, true, false,
     [](Reader& r, Words w) { r.openAt(TableDescription(w[0].value, w.subspan(1), r.partition)); }},
    {"field NAME TYPE [OPTION...]", 2, true, true,
     [](Reader& r, Words w) { r.table().addField(w[0].value, w[1].value, w.subspan(2)); }},
    {"pad SIZE", 1, false, true, [](Reader& r, Words w) { r.table().addPadding(parseInteger(w[0].value, 1, 0xFFFF)); }},
    {"record [VALUE...]", 0, true, true, [](Reader& r, Words w) { r.table().addRecords(1, w); }},
    {"records COUNT [VALUE...]", 1, true, true,
     [](Reader& r, Words w) { r.table().addRecords(parseInteger(w[0].value, 0, kLargestWord), w.subspan(1)); }},
};

// Expects at least one word, which readText ensures by skipping empty lines.
void runStatement(Reader& reader, Words line)
{
    // For "global", which has no space, find returns npos and substr yields the whole text.
    const auto* statement = std::ranges::find(kStatements, line.front().value, [](const Statement& candidate) {
        return candidate.usage.substr(0, candidate.usage.find(' '));
    });
    if (statement == std::end(kStatements))
        throw Error("unknown statement " + quotedWord(line.front().value));

    const Words words = line.subspan(1);
    const bool counted =
        statement->takesMore ? words.size() >= statement->arguments : words.size() == statement->arguments;
    const auto plain = [](const Word& word) { return word.key.empty(); };
    // The name and the required arguments must be plain words without a key; options may follow
    // them. The count is tested first, because first() may not ask for more words than the line
    // has.
    if (!counted || !std::ranges::all_of(line.first(1 + statement->arguments), plain))
        throw Error("expected: " + std::string(statement->usage));
    // Done before the statement runs, so that a new table finds none open and the tables of an
    // included file come after the one above the include.
    if (!statement->inTable)
        reader.closeTable();
    statement->run(reader, words);
}

void readText(Reader reader, std::string_view text, const std::string& source)
{
    int lineNumber = 0;
    for (const std::string_view line : splitAt(text, '\n')) {
        reader.where = source + ":" + std::to_string(++lineNumber);
        try {
            if (const auto words = splitWords(line); !words.empty())
                runStatement(reader, words);
        } catch (const LocatedError&) {
            // An included file has already put its own line in front. This handler has to precede
            // the one for Error, the base class, which would catch it as well. A file that cannot
            // be opened throws a plain Error and so gets the line of its include.
            throw;
        } catch (const Error& error) {
            throw LocatedError(reader.where + ": " + error.what());
        }
    }
    reader.closeTable();
}

/// The same file under each of its names, as far as they can be told apart.
std::filesystem::path identityOf(const std::filesystem::path& file)
{
    std::error_code error;
    // Resolves links and dots even if the file does not exist; if that fails, the name is merely
    // tidied as text.
    std::filesystem::path identity = std::filesystem::weakly_canonical(file, error);
    return error ? file.lexically_normal() : identity;
}

void readFile(Configuration& configuration, const std::filesystem::path& file, Files including)
{
    const std::filesystem::path identity = identityOf(file);
    // `including` is passed by value and holds just the chain of files above this one, so a file
    // may be included twice in succession but not from within itself.
    if (std::ranges::find(including, identity) != including.end())
        throw Error("the files include one another");
    if (including.size() > kDeepestInclude)
        throw Error("includes are nested more than " + std::to_string(kDeepestInclude) + " deep");
    // A device or a pipe could give text for ever, or keep the reader waiting.
    std::error_code error;
    // A missing file passes this test and is reported when the stream fails to open.
    if (std::filesystem::exists(file, error) && !std::filesystem::is_regular_file(file, error))
        throw Error("cannot read " + shortened(file.string()) + ": it is not a plain file");
    std::ifstream stream(file);
    if (!stream)
        throw Error("cannot read " + shortened(file.string()));
    std::ostringstream content;
    content << stream.rdbuf();
    // The view points into `content`, which must live until readText returns.
    std::string_view text = content.view();
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    // Listed before its text is read, so a file precedes those that it includes.
    configuration.files.push_back(file);
    including.push_back(identity);
    readText({configuration, file.parent_path(), std::move(including)}, text, file.string());
}

} // namespace

Configuration parseDescription(std::string_view text, const std::filesystem::path& directory)
{
    Configuration configuration;
    // The text has no file of its own: nothing is added to `files`, and errors begin with
    // "description:" and the line. Unlike readDescription, this accepts a text without tables.
    readText({configuration, directory}, text, "description");
    return configuration;
}

Configuration readDescription(const std::filesystem::path& file)
{
    Configuration configuration;
    readFile(configuration, file, {});
    if (configuration.tables.empty())
        throw Error(file.string() + ": defines no table");
    return configuration;
}

} // namespace make_config
