#include "foundation/config/header_listing.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/field_printer.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace korva {

namespace {

/// A line that shows up to three words that follow one another in the header.
struct WordLine {
    const void* first;
    const char* format;
};

void printWords(const FieldPrinter& print, std::initializer_list<WordLine> lines)
{
    for (const auto& [first, format] : lines) {
        const std::string_view text = format;
        std::array<std::uint32_t, 3> words{};
        std::copy_n(static_cast<const be32*>(first), std::ranges::count(text, '%'), words.begin());
        print(first, format, words[0], words[1], words[2]);
    }
}

void refuseOtherKind()
{
    os::puts("--- Cannot continue - exit");
}

void printSingleBody(const FieldPrinter& print, const nvhead& header)
{
    const HeaderStart& start = header.start;
    printWords(print, {{&start.eprom_base, "eprom_base:   $%08x    eprom_size:     $%08x\n"},
                       {&start.nvram_base, "nvram_base:   $%08x    nvram_size:     $%08x\n"},
                       {&start.ram_base, "ram_base:     $%08x    ram_size:       $%08x\n"},
                       {&start.reserved2, "reserved2:    $%08x    reserved3:      $%08x\n"},
                       {&start.nvram_free, "nvram_free:   $%08x    vme_ioanchor:   $%08x  dbase_anchor:$%08x\n"},
                       {&start.user_anchor, "user_anchor:  $%08x    sys_stat_anchor:$%08x\n"},
                       {&start.reserved4, "reserved4:    $%08x    reserved5:      $%08x  reserved6: $%08x\n"}});
    print(start.cfg_name, "cfg_name      [%.16s]\n", start.cfg_name);
    printWords(print, {{&start.create_date, "create_date:  $%08x    create_time:    $%08x\n"},
                       {&start.num_pointer, "num_pointer:  %d\n"},
                       {&start.pointers[0], "pointer1:     $%08x    pointer2:       $%08x  pointer3:  $%08x\n"},
                       {&start.pointers[3], "pointer4:     $%08x    pointer5:       $%08x\n"},
                       {&header.redun_system, "redun_system: $%08x\n"}});
    print(&header.vme, "vme[VME_SLOTS:%d]@$%08x\n", VME_SLOTS, toAddress(&header.vme));
    print(&header.reboot_count, "reboot_count: %-8d     cfg_storage_size:%d\n", header.reboot_count.value(),
          header.end.cfg_storage_size.value());
    printWords(print, {{&header.end.nvram_trailer, "nvram_trailer:$%08x    config_version: %d\n"},
                       {&header.end.static_crc, "static_crc:   $%08x    header_crc:     $%08x\n"}});
}

void printGlobalBody(const FieldPrinter& print, const multinode_nvhead& header)
{
    const HeaderStart& start = header.start;
    printWords(print, {{&start.eprom_base, "glob_mem_base:  $%08x  glob_mem_size:  $%08x\n"},
                       {&start.nvram_base, "glob_nvram_base:$%08x  glob_nvram_size:$%08x\n"},
                       {&start.ram_base, "glob_ram_base:  $%08x  glob_ram_size:  $%08x\n"},
                       {&start.reserved2, "reserved2:      $%08x  reserved3:      $%08x\n"},
                       {&start.nvram_free, "gl_nvram_free:  $%08x  gl_vme_ioanchor:$%08x\n"},
                       {&start.dbase_anchor, "gl_dbase_anchor:$%08x  gl_user_anchor: $%08x\n"},
                       {&start.sys_stat_anchor, "gl_sys_stat_anchor:$%08x\n"},
                       {&start.reserved4, "reserved4:      $%08x  reserved5:      $%08x  reserved6: $%08x\n"}});
    print(start.cfg_name, "ccu_name        [%.16s]\n", start.cfg_name);
    printWords(print, {{&start.create_date, "create_date:    $%08x  create_time:    $%08x\n"},
                       {&start.num_pointer, "num_pointer:    %d\n"},
                       {&start.pointers[0], "pointer1:       $%08x  pointer2:       $%08x  pointer3:  $%08x\n"},
                       {&start.pointers[3], "pointer4:       $%08x  pointer5:       $%08x\n"},
                       {&header.reserved7, "reserved7:      $%08x\n"}});

    const int slots = print.showAddresses ? MAX_NODES : kMaxPartitions;
    print(&header.partitions, "partitions[MAX_NODES:%d] @ $%08x\n", slots, toAddress(&header.partitions));
    for (int i = 0; i < slots; ++i) {
        const PartitionSlot& slot = header.partitions[i];
        print(&slot, "    %d) node_anchor: $%08x     update_status:$%04x\n", i, slot.node_anchor.address(),
              slot.update_status.value());
    }

    print(&header.vme, "vme[VME_SLOTS:%d]@$%08x\n", VME_SLOTS, toAddress(&header.vme));
    printWords(print, {{&header.end.cfg_storage_size, "cfg_storage_size:%d\n"},
                       {&header.end.nvram_trailer, "nvram_trailer:  $%08x  config_version: %d\n"},
                       {&header.end.static_crc, "static_crc:     $%08x  header_crc:     $%08x\n"}});
}

void printPartitionHeaders(const multinode_nvhead& global)
{
    os::puts("\n-------------\nPartitions:\n-------------");
    for (int i = 0; i < kMaxPartitions; ++i) {
        const std::uint32_t anchor = global.partitions[i].node_anchor.address();
        os::printf("Partition #%d @ $%08x:\n", i, anchor);
        if (const auto* header = configRecord<nvhead>(anchor))
            J592_PrintConfigSingleNodeHeader(header, 0);
        else
            os::puts("<< Empty Partition >>");
        os::puts("--------------");
    }
}

} // namespace

int J592_PrintConfigHeader(int showAddresses)
{
    if (baseHeader().cfg_type == ConfigType::singlePartition) {
        os::puts("KORVA Configuration");
        J592_PrintConfigSingleNodeHeader(fromAddress<nvhead>(kConfigBase), showAddresses);
        os::puts("");
    } else if (baseHeader().cfg_type == ConfigType::multiPartition) {
        os::puts("Multi-Partition KORVA Configuration");
        J592_PrintConfigMultiNodeHeader(fromAddress<multinode_nvhead>(kConfigBase), showAddresses);
    } else {
        os::puts("ERROR: Configuration type is not set");
    }
    return 0;
}

int J592_PrintConfigSingleNodeHeader(const nvhead* header, int showAddresses)
{
    const FieldPrinter print{showAddresses != 0};
    const HeaderStart& start = header->start;
    print(start.userflag, "userflag      [%.4s]\n", start.userflag);
    printWords(print, {{&start.curr_time, "curr_time:    $%08x    curr_date:      $%08x\n"}});
    if (start.cfg_type == ConfigType::multiPartition) {
        print(&start.cfg_type, "cfg_type:     Multi-Partition KORVA\n");
        refuseOtherKind();
        return 0;
    }
    if (start.cfg_type == ConfigType::singlePartition)
        print(&start.cfg_type, "cfg_type:     KORVA\n");
    else
        print(&start.cfg_type, "cfg_type:     %d (Not Set)\n", number(start.cfg_type));
    printSingleBody(print, *header);
    return 0;
}

int J592_PrintConfigMultiNodeHeader(const multinode_nvhead* header, int showAddresses)
{
    const FieldPrinter print{showAddresses != 0};
    const HeaderStart& start = header->start;
    print(start.userflag, "userflag        [%.4s]\n", start.userflag);
    printWords(print, {{&start.curr_time, "curr_time:      $%08x  curr_date:      $%08x\n"}});
    if (start.cfg_type == ConfigType::singlePartition) {
        print(&start.cfg_type, "cfg_type:       KORVA\n");
        refuseOtherKind();
        return 0;
    }
    if (start.cfg_type == ConfigType::multiPartition)
        print(&start.cfg_type, "cfg_type:       Multi-Partition KORVA: %d partitions\n", start.partition_count);
    else
        print(&start.cfg_type, "cfg_type:       %d (Not Set)\n", number(start.cfg_type));
    printGlobalBody(print, *header);
    if (!showAddresses)
        printPartitionHeaders(*header);
    os::puts("");
    return 0;
}

} // namespace korva
