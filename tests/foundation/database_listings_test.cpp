/*
 * Captures what the header, table and database print functions write to the console and compares
 * it with expected text. The tests build a configuration from a textual description, patch headers
 * or table descriptors in place where a special state is needed, and then call the print function
 * inside outputOf. The expected addresses follow from the memory layout that loading produces, so
 * a changed structure size or placement order shifts them.
 */
#include "foundation/config/config_memory.h"
#include "foundation/config/header_listing.h"
#include "foundation/database/listings.h"
#include "foundation/time/clock.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/console.h"

using namespace korva;
using namespace korva::test;
using testing::AllOf;
using testing::ContainsRegex;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

TEST(HeaderListing, ShowsASinglePartition)
{
    EXPECT_EQ(outputOf([] { J592_PrintConfigHeader(0); }), "ERROR: Configuration type is not set\n");
    // The clock values reappear byte by byte: 05:06:07 as $00050607, and 4 March 2021 as
    // $07e50304, because 2021 is 0x7E5.
    _set_t({2021, 3, 4}, {0, 5, 6, 7}, 0);
    // The name has sixteen characters and must be printed whole. The creation time is packed like
    // the clock: 29 is 0x1d, and 23:59:58 gives 17 3b 3a.
    loadConfiguration("name SIXTEEN_LETTERS_\nversion 42\ncreated 2020-02-29 23:59:58");
    // These fields are patched after loading, which fills in the header. The value -1 shows that
    // the reboot count is printed as a signed number, while the two checksums appear in
    // hexadecimal.
    ownHeader()->reboot_count = -1;
    ownHeader()->end.static_crc = 0xAB;
    ownHeader()->end.header_crc = 0xCD;
    EXPECT_EQ(outputOf([] { J592_PrintConfigHeader(0); }), R"(KORVA Configuration
userflag      [USED]
curr_time:    $00050607    curr_date:      $07e50304
cfg_type:     KORVA
eprom_base:   $60000000    eprom_size:     $10000000
nvram_base:   $50010000    nvram_size:     $00ff0000
ram_base:     $00000000    ram_size:       $40000000
reserved2:    $00000000    reserved3:      $00000000
nvram_free:   $5001015c    vme_ioanchor:   $00000000  dbase_anchor:$50010128
user_anchor:  $00000000    sys_stat_anchor:$00000000
reserved4:    $00000000    reserved5:      $00000000  reserved6: $00000000
cfg_name      [SIXTEEN_LETTERS_]
create_date:  $07e4021d    create_time:    $00173b3a
num_pointer:  0
pointer1:     $00000000    pointer2:       $00000000  pointer3:  $00000000
pointer4:     $00000000    pointer5:       $00000000
redun_system: $00000000
vme[VME_SLOTS:10]@$50010084
reboot_count: -1           cfg_storage_size:348
nvram_trailer:$00000000    config_version: 42
static_crc:   $000000ab    header_crc:     $000000cd

)");
}

TEST(HeaderListing, ShowsPartitionsOrAddresses)
{
    loadConfiguration("partitions 2");
    // All five partition slots are listed although only two are configured. An unused slot has
    // address zero and is printed as an empty partition instead of being followed.
    EXPECT_THAT(outputOf([] { J592_PrintConfigHeader(0); }),
                AllOf(HasSubstr("cfg_type:       Multi-Partition KORVA: 2 partitions\n"),
                      HasSubstr("partitions[MAX_NODES:5] @ $50010084\n"),
                      HasSubstr("Partition #0 @ $5001058c:\nuserflag      [USED]\n"),
                      EndsWith("Partition #4 @ $00000000:\n<< Empty Partition >>\n--------------\n\n")));
    // With argument 1 the lines begin with the address of the field shown, and the list of
    // partitions is left out.
    EXPECT_THAT(outputOf([] { J592_PrintConfigHeader(1); }),
                AllOf(HasSubstr("$500100ae:     7) node_anchor: $00000000     update_status:$0000\n"
                                "$500104b4: vme[VME_SLOTS:10]@$500104b4\n"),
                      Not(HasSubstr("Partitions:"))));
    // The single-node listing receives the global header here. It recognises the multi-partition
    // type and stops, since such a header has no tables of one node to show.
    EXPECT_THAT(outputOf([] { J592_PrintConfigSingleNodeHeader(fromAddress<nvhead>(kConfigBase), 0); }),
                EndsWith("cfg_type:     Multi-Partition KORVA\n--- Cannot continue - exit\n"));
}

TEST(TidListing, ShowsEveryField)
{
    // The only word is 0x00000102, whose bytes 1 and 2 add up to the table checksum $0003 expected
    // below.
    loadConfiguration(describeWords("A elements capacity=16", {0x0102}));
    // Only the descriptor's own checksum is spoilt, so the listing has to call it bad and still
    // accept the checksum of the data.
    tableNamed("A")->tid_checksum = 0xFFFF;
    // The lower-case name finds table A. The return value is checked inside the lambda because
    // outputOf hands back only the text.
    EXPECT_EQ(outputOf([] { EXPECT_EQ(J581_PrintTableTID("a", 0), 0); }), "TID:          0x5001015c\r\n"
                                                                          R"(parent_node:  0x50010128 [MMMMMMMM]
lesser_node:  0x0
greater_node: 0x0
table_name:   'A'
db_addr:      0x50010190
record_def:   0x500101d0
  num_element:1 
     0) offset:  0 size:  4
max_records:  $00000010 (16)
valid_records:$00000001 (1)
owner:        $00000000
record_size:  $0004 (4)
elements:     $0001 (1)
control:      $4012 MULTI_ELEMENT NVRAM_TBL TBL_CSUM_CALCULATED Partition:0
tbl_checksum: $0003 Expecting:$0003 - OK
tid_checksum: $ffff Expecting:$032a - Bad
)");
    EXPECT_THAT(outputOf([] { J581_PrintTableTID("MMMMMMMM", 1); }),
                HasSubstr("\n$50010156: tbl_checksum: $0000 - Not Verified\n"));
    // A null pointer and an empty name are reported as invalid, whereas an unknown name is looked
    // up and not found. The result is -1 in the three cases.
    EXPECT_EQ(outputOf([] {
                  for (const char* name : {static_cast<const char*>(nullptr), "", "none"})
                      EXPECT_EQ(J581_PrintTableTID(name, 0), -1);
              }),
              "ERROR: Invalid table name: <null>\nERROR: Invalid table name: <nul>\n"
              "ERROR: Could not find table 'none'\n");
}

TEST(DatabaseDump, ListsEveryTreeByName)
{
    loadConfiguration(describeWords("A", {1, 2}));
    createWords("Z", NVRAM_TBL, 3);
    // The listing is sorted by name, so A comes before the root MMMMMMMM and Z after it. End
    // addresses are inclusive: three records of 4 bytes from $500101ec end at $500101f7. The star
    // marks Z, which was created after loading.
    EXPECT_THAT(outputOf(J581_DumpDatabase),
                AllOf(StartsWith("$50010000: userflag      [USED]\n"),
                      HasSubstr("$5001015c: [A       ]  Data @ $50010190 - $50010197 ( 2 x  4 =  8 bytes) NV@$"),
                      EndsWith("$50010128: [MMMMMMMM]   <No Data Table>             ( 0 x  0 =  0 bytes)\n"
                               "$500101a8: [Z       ]* Data @ $500101ec - $500101f7 ( 3 x  4 = 12 bytes)\n")));

    loadConfiguration("partitions 2\npartition 1\ntable SECOND");
    // Clearing the anchor of the first partition must give "No tables" there without keeping the
    // listing from going on to the second.
    partitionHeader(0)->start.dbase_anchor = nullptr;
    EXPECT_THAT(outputOf(J581_DumpDatabase), AllOf(HasSubstr("* Global Tables: root:$50010558\n"),
                                                   HasSubstr("\n** No tables\n--------------\nPartition #1 header:\n"),
                                                   ContainsRegex("Partition #1 Tables: root:.*SECOND")));
}

} // namespace
