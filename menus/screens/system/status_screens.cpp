/*
 * Runs two small screens: one with the system's name and the controllers' states, one with the
 * counters of the link between the controllers. Each entry function first demands the view right
 * and then looks for its table, and returns the Escape key without a screen when either is
 * lacking. Otherwise a screen object lives for the length of `run`, holds a reference to the
 * table's data and reads it again at each refresh. The link screen can also write through its
 * reference, to zero the counters.
 */
#include "menus/screens/system/status_screens.h"

#include "menus/screens/engine/dialogs.h"
#include "menus/screens/points/key_lists.h"
#include "menus/screens/system/system_screen.h"
#include "monitor/option_table.h"

namespace korva::menus {
namespace {

constexpr int kSystemStatusBit = 19;
// Seeing the counters and zeroing them test this same bit, but under different rights: view to
// open the screen, change to zero.
constexpr int kCommStatusBit = 20;

// The empty entry ends a list, because its label is null.
constexpr vr_key_entry sd_menu_key_list[] = {offer::top, offer::escape, {}};
constexpr vr_key_entry cc_menu_key_list[] = {offer::top, offer::escape, offer::zeroData, {}};

/// How the table of the link to the second controller begins.
struct LinkStatistics {
    be32 sendFailures;
    be32 receiveFailures;
    be32 transactions;
};

// Null unless the records together hold the 12 bytes of the three counters: three records of 4
// bytes pass, two do not.
LinkStatistics* linkStatistics()
{
    constexpr char kTable[] = "PONGSTAT";
    void* data = nullptr;
    std::uint16_t size = 0;
    const int records = get_rec_size(kTable, &size) == DB_OK ? get_tbl(kTable, &data) : 0;
    // The count is tested first, as a negative one would become a huge unsigned product and pass
    // the size test.
    return records > 0 && std::uint64_t{size} * records >= sizeof(LinkStatistics) ? static_cast<LinkStatistics*>(data)
                                                                                  : nullptr;
}

const char* ccuStateText(win::CcuState state)
{
    // The redundancy application has three further states of standby, and three of service.
    using enum Text;
    // A state's number is its index here, so the order matters: 8 to 10 read as standby, 11 to 13
    // as secondary service, and 14 or more falls through to the unknown text.
    constexpr std::array kTexts{ccuActive,
                                ccuGeneralFailure,
                                ccuStandby,
                                ccuPrimaryService,
                                ccuSecondaryService,
                                ccuNotAvailable,
                                ccuCommunicationFailure,
                                ccuInvalidConfiguration,
                                ccuStandby,
                                ccuStandby,
                                ccuStandby,
                                ccuSecondaryService,
                                ccuSecondaryService,
                                ccuSecondaryService};
    return text(number(state) < kTexts.size() ? kTexts[number(state)] : ccuUnknown);
}

std::string_view systemName()
{
    // "Not configured" stands only when there are no option records. With records but no name
    // among them the value stays empty, and of several names the last one wins.
    std::string_view name = optionRecords().empty() ? text(Text::notConfigured) : "";
    for (const OptionRecord& option : optionRecords())
        if (option.code == Option::systemName)
            name = fieldText(option.text);
    return name;
}

class SystemStatus : public SystemScreen {
public:
    SystemStatus(vr_wcb* window, const win_system_record& system)
        : SystemScreen(window, Text::systemStatusTitle, sd_menu_key_list), system_(system)
    {
    }

private:
    void refresh() override
    {
        show(9, Text::systemNameLabel, systemName());
        show(11, Text::primaryCcuLabel, ccuStateText(system_.state));
        show(13, Text::secondaryCcuLabel, ccuStateText(system_.secondCcu));
        // The temporary string lives until `show` returns, which is long enough for the view
        // passed to it.
        show(15, Text::partitionCountLabel, std::to_string(system_.nodeCount));
    }

    void show(int row, Text label, std::string_view value)
    {
        shadow_.put(row, 23, text(label));
        shadow_.putLine(row, 42, value);
    }

    // Not a copy: the record must outlive the screen.
    const win_system_record& system_;
};

class CommStatus : public SystemScreen {
public:
    CommStatus(vr_wcb* window, LinkStatistics& link)
        : SystemScreen(window, Text::commStatusTitle, cc_menu_key_list), link_(link)
    {
    }

private:
    void refresh() override
    {
        show(10, Text::sendFailures, link_.sendFailures);
        show(12, Text::receiveFailures, link_.receiveFailures);
        show(14, Text::transactionTotal, link_.transactions);
    }

    void show(int row, Text label, std::uint32_t count)
    {
        shadow_.put(row, 25, text(label));
        shadow_.putLine(row, 50, std::to_string(count));
    }

    int react(int key) override
    {
        // Other keys keep their usual meaning, so only the zero key is tested against the change
        // right.
        if (key != kZeroKey)
            return Screen::react(key);
        // Clears just the three counters at the start of the table; whatever follows them there is
        // left alone. Granted or refused, the screen is then drawn again.
        if (permitted(window_, Right::change, kCommStatusBit))
            link_ = {};
        else
            q935_access_denied(window_);
        return key::redraw;
    }

    LinkStatistics& link_;
};

} // namespace

int vr_display_system_data(vr_wcb* window)
{
    if (!demand(window, Right::view, kSystemStatusBit))
        return key::escape;
    const auto system = tableRecords<const win_system_record>(win::kSystemTable);
    // Only the first record is shown.
    return system.empty() ? key::escape : SystemStatus(window, system.front()).run();
}

int vr_comm_status_display(vr_wcb* window)
{
    // The table is not even looked up for a user without the view right, and a null pointer then
    // covers both cases.
    LinkStatistics* link = demand(window, Right::view, kCommStatusBit) ? linkStatistics() : nullptr;
    return link ? CommStatus(window, *link).run() : key::escape;
}

} // namespace korva::menus
