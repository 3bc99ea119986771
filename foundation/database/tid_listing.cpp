#include "foundation/config/field_printer.h"
#include "foundation/database/checksums.h"
#include "foundation/database/listings.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/database/tree.h"

#include <string>

namespace korva {

namespace {

struct ControlWord {
    std::uint16_t mask;
    std::uint16_t value;
    const char* text;
};

constexpr ControlWord kControlWords[] = {
    {kElementKindMask, SINGLE_ELEMENT, "SINGLE_ELEMENT "},
    {kElementKindMask, MULTI_ELEMENT, "MULTI_ELEMENT "},
    {kElementKindMask, BIT_TABLE, "BIT_TABLE "},
    {kStorageMask, EPROM_TBL, "EPROM_TBL "},
    {kStorageMask, NVRAM_TBL, "NVRAM_TBL "},
    {kStorageMask, RAM_TBL, "RAM_TBL "},
    {kStorageMask, GLOBAL_TBL, "GLOBAL_TBL "},
    {READ_ONLY_FLAG, READ_ONLY_FLAG, "READ_ONLY_FLAG "},
    {EXCLUSIVE_FLAG, EXCLUSIVE_FLAG, "EXCLUSIVE_FLAG "},
    {USE_DATA_IN_NVRAM, USE_DATA_IN_NVRAM, "USE_DATA_IN_NVRAM "},
    {TBL_CSUM_CALCULATED, TBL_CSUM_CALCULATED, "TBL_CSUM_CALCULATED "},
};

std::string controlText(std::uint16_t control)
{
    std::string text;
    for (const ControlWord& word : kControlWords)
        if ((control & word.mask) == word.value)
            text += word.text;
    const int partition = partitionOf(control);
    return text + "Partition:" + (partition == kGlobalPartition ? "GLOBAL" : std::to_string(partition));
}

void printLink(const FieldPrinter& print, const char* label, const Ptr32<TID>& link)
{
    print(&link, "%s" KORVA_POINTER, label, link.address());
    if (const TID* linked = tidAt(link.address()))
        os::printf(" [%.8s]", linked->table_name);
    os::puts("");
}

void printDefinition(const FieldPrinter& print, const TID& tid)
{
    print(&tid.record_def, "record_def:   " KORVA_POINTER "\n", tid.record_def.address());
    if (!tid.record_def)
        return;
    const auto elements = elementDefinitions(tid);
    os::printf("  num_element:%d \n", static_cast<int>(elements.size()));
    int index = 0;
    for (const ElementDefinition& element : elements)
        os::printf("    %2d) offset:%3d size:%3d\n", index++, static_cast<std::int16_t>(element.offset),
                   element.size.value());
}

void printChecksum(const FieldPrinter& print, const char* label, const be16& stored, std::uint16_t expected)
{
    print(&stored, "%s: $%04x Expecting:$%04x - %s\n", label, stored.value(), expected,
          stored == expected ? "OK" : "Bad");
}

} // namespace

void J581_PrintTID(const TID* tid, int verbose)
{
    const FieldPrinter print{verbose != 0};
    const auto printNumber = [&](const char* label, const auto& field) {
        const int digits = 2 * sizeof field;
        print(&field, "%s$%0*x (%d)\n", label, digits, field.value(), field.value());
    };

    printLink(print, "parent_node:  ", tid->parent_node);
    printLink(print, "lesser_node:  ", tid->lesser_node);
    printLink(print, "greater_node: ", tid->greater_node);
    print(tid->table_name, "table_name:   '%.8s'\n", tid->table_name);
    print(&tid->db_addr, "db_addr:      " KORVA_POINTER "\n", tid->db_addr.address());
    printDefinition(print, *tid);
    printNumber("max_records:  ", tid->max_records);
    printNumber("valid_records:", tid->valid_records);
    print(&tid->owner, "owner:        $%08x\n", number(tid->owner.value()));
    printNumber("record_size:  ", tid->record_size);
    printNumber("elements:     ", tid->elements);
    print(&tid->control, "control:      $%04x %s\n", tid->control.value(), controlText(tid->control).c_str());
    if (const int size = J581_DataTblSize(tid); size > 0)
        printChecksum(print, "tbl_checksum", tid->tbl_checksum, tvx_checksum(tid->db_addr, size));
    else
        print(&tid->tbl_checksum, "tbl_checksum: $%04x - Not Verified\n", tid->tbl_checksum.value());
    printChecksum(print, "tid_checksum", tid->tid_checksum, expectedTidChecksum(*tid));
}

int J581_PrintTableTID(const char* name, int verbose)
{
    if (!name || *name == '\0') {
        os::puts(name ? "ERROR: Invalid table name: <nul>" : "ERROR: Invalid table name: <null>");
        return -1;
    }
    TID* tid = nullptr;
    if (find_table(name, &tid) != DB_OK) {
        os::printf("ERROR: Could not find table '%s'\n", name);
        return -1;
    }
    os::printf("TID:          " KORVA_POINTER "\r\n", toAddress(tid));
    J581_PrintTID(tid, verbose);
    return 0;
}

} // namespace korva
