/*
 * Checks how texts are looked up in the local language and when the English ones take their place.
 * A group of English texts is registered under a short name and gets an id, and get_local_str
 * combines that id with an index into the group. The configuration supplies the translations and
 * the decimal separator.
 */
#include "foundation/support/text.h"
#include "foundation/system/language.h"
#include "tests/support/configuration.h"
#include "tests/support/doubles/logger.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

const char* const kEnglish[] = {"yes", "no", "maybe", nullptr};

// The argument fills the field `english`: 0 uses the local texts, 1 selects English. The fifth
// character of "DEUT," is the decimal separator. With two translations for three English texts,
// the last must fall back to "maybe".
std::string german(int english)
{
    return formatted(R"(
        table LANGINFO
            field english u16
            field rest text[5]
            record %d "DEUT,"
        partition all
        table DEMOWTXT
            field text text[80]
            record ja
            record nein
    )",
                     english);
}

TEST(Language, LocalTextsReplaceTheEnglishOnesInEveryPartition)
{
    loadConfiguration("partitions 2\n" + german(0));
    int id = -1;
    // The id is obtained in the second partition and used outside it, so ids must be valid across
    // partitions.
    runProcess(
        "DEMO", 100, [&] { id = get_arrptr_english_id("DEMO", kEnglish, 0); }, 1);
    EXPECT_STREQ(get_local_str(1, id), "nein");
    EXPECT_STREQ(get_local_str(2, id), "maybe");

    int local = 0;
    const char* description = nullptr;
    get_local_language(&local, &description);
    EXPECT_EQ(local, 1);
    // The text "DEUT," fills its field completely and leaves no room for a terminator, hence the
    // explicit length.
    EXPECT_EQ(std::string(description, 4), "DEUT");

    char number[] = "12.5";
    subst_decsep(number);
    EXPECT_STREQ(number, "12,5");
    reverse_subst_decsep(number);
    EXPECT_STREQ(number, "12.5");
}

TEST(Language, ALocalTextWithoutAnEndGivesWayToTheEnglishOne)
{
    // Eighty characters fill the field without a terminating zero, so the entry cannot be used as
    // a string.
    loadConfiguration(german(0) + "record " + std::string(80, 'x'));
    EXPECT_STREQ(get_local_str(2, get_arrptr_english_id("DEMO", kEnglish, 0)), "maybe");
}

TEST(Language, EnglishCanBeSelected)
{
    loadConfiguration(german(1));
    EXPECT_STREQ(get_local_str(1, get_arrptr_english_id("DEMO", kEnglish, 0)), "no");
    char number[] = "12.5";
    subst_decsep(number);
    EXPECT_STREQ(number, "12.5");
}

TEST(Language, WarnsOnceOfMissingTranslations)
{
    loadConfiguration();
    const int id = get_arrptr_english_id("DEMO", kEnglish, 0);
    EXPECT_THAT(takeLoggedLines(), ElementsAre(StartsWith("W102a"), StartsWith("W102b")));
    // The first four letters decide, so DEMOS gets the id of DEMO and no second warning appears.
    EXPECT_EQ(get_arrptr_english_id("DEMOS", kEnglish, 0), id);
    EXPECT_THAT(takeLoggedLines(), IsEmpty());
    // Index 3 is the null pointer that ends the English list, so there is nothing to fall back to.
    EXPECT_STREQ(get_local_str(3, id), "ERROR");
    EXPECT_THAT(takeLoggedLines(), ElementsAre(StartsWith("W105")));
}

TEST(Language, StaysWithinItsTables)
{
    loadConfiguration(german(0));
    // The fifty names differ within four letters and fill the table. The next one is refused with
    // -1.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(get_arrptr_english_id(formatted("A%03d", i).c_str(), kEnglish, 1), i);
    EXPECT_EQ(get_arrptr_english_id("MORE", kEnglish, 1), -1);
    for (const auto& [number, id] : {std::pair{-1, 0}, {0, -1}, {0, 50}})
        EXPECT_STREQ(get_local_str(number, id), "ERROR");
}

} // namespace
