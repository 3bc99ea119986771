#include "win/dispatch.h"

#include "foundation/system/link_stubs.h"
#include "win/events/distribution.h"
#include "win/events/priority_events.h"
#include "win/handlers.h"
#include "win/lists.h"
#include "win/processes.h"

#include <initializer_list>
#include <type_traits>

namespace korva::win {
namespace {

/// Callbacks run no more urgently than this, so that they hold up no owner.
constexpr int kDeliveryPriority = 150;

using Routine = win_result(win_handle& handle, win_code code, void* data);

template <typename Data>
win_result callWith(win_result (&routine)(win_handle&, win_code, Data), win_handle& handle, win_code code, void* data)
{
    if constexpr (std::is_pointer_v<Data>)
        return routine(handle, code, static_cast<Data>(data));
    else if constexpr (std::is_reference_v<Data>)
        return data ? routine(handle, code, *static_cast<std::remove_reference_t<Data>*>(data)) : kBadArguments;
    else
        return data ? routine(handle, code, EventData(code, data)) : kBadArguments;
}

/// Gives a routine its data as the type that it asks for.
template <auto& routine>
win_result typed(win_handle& handle, win_code code, void* data)
{
    return callWith(routine, handle, code, data);
}

win_result win_no_op(win_handle&, win_code, void*)
{
    return kOk;
}

win_result win_error(win_handle&, win_code, void*)
{
    return kBadCode;
}

/// A command that only asks, or tells, whoever listens.
template <Event event>
win_result announce(win_handle& handle, win_code command, void* data)
{
    return win_send_event(nodeOf(handle), code(event, typeOf(command)), data);
}

constexpr Routine* win_system_reset_request = announce<Event::resetRequest>;
constexpr Routine* win_service_mode_request = announce<Event::serviceModeRequest>;
constexpr Routine* win_switch_over_request = announce<Event::switchOverRequest>;
constexpr Routine* win_switch_over_complete = announce<Event::switchOverComplete>;
constexpr Routine* win_fail_over_request = announce<Event::failOverRequest>;
constexpr Routine* win_download_request = announce<Event::downloadRequest>;
constexpr Routine* win_download_complete = announce<Event::downloadComplete>;
constexpr Routine* win_dbase_sync_request = announce<Event::syncRequest>;
constexpr Routine* win_dbase_sync_complete = announce<Event::syncComplete>;

class CommandTable {
public:
    constexpr CommandTable() { cells_.fill(win_no_op); }

    constexpr Routine*& operator[](win_code code) { return cells_[indexOf(code)]; }
    constexpr Routine* operator[](win_code code) const { return cells_[indexOf(code)]; }
    constexpr void set(Command command, std::initializer_list<Type> types, Routine* routine)
    {
        for (const Type type : types)
            (*this)[code(command, type)] = routine;
    }

private:
    static constexpr unsigned indexOf(win_code code)
    {
        return (number(commandOf(code)) - 1) * kTypeCount + number(typeOf(code));
    }

    std::array<Routine*, number(Command::groupOutput) * kTypeCount> cells_{};
};

constexpr void addPointCommands(CommandTable& table)
{
    using enum win_data_type;
    const auto reported = {digitalInput, digitalOutput, counter,  analogInput,   analogOutput,
                           statistics,   system,        database, complexObject, generic};
    const auto frozen = {digitalInput, counter, analogInput, complexObject};
    const auto forced = {digitalInput, digitalOutput, counter, analogInput, analogOutput, complexObject, generic};
    const auto operated = {digitalOutput, analogOutput, generic};

    table.set(Command::reportEnable, reported, typed<win_report_enable>);
    table.set(Command::reportDisable, reported, win_report_disable);
    table.set(Command::freeze, frozen, typed<win_freeze_clear>);
    table.set(Command::clear, frozen, typed<win_freeze_clear>);
    table.set(Command::force, forced, win_force);
    table.set(Command::unforce, forced, win_unforce);
    table.set(Command::unforceAll, forced, win_unforce_all);
    table.set(Command::output, operated, typed<win_output_request>);
    table.set(Command::getOriginator, operated, typed<win_get_originator>);
    table.set(Command::getConfig, {generic}, win_error);
    table.set(Command::putConfig, {generic}, win_error);
}

constexpr CommandTable win_cmd_functions = [] {
    CommandTable table;
    addPointCommands(table);
    table[kDataUpdated] = win_data_updated;
    table[kDpaReady] = win_dpa_ready;
    table[kFreezeEnable] = typed<win_freeze_enable>;
    table[kGetOwnershipId] = typed<win_get_ownership_id>;
    table[kGetGroupOwnership] = typed<win_get_group_ownership>;
    table[kTimeOutput] = typed<win_time_output_request>;
    table[kGroupOutput] = typed<win_group_output>;
    table[kGetConfig] = typed<win_put_get_config>;
    table[kPutConfig] = typed<win_put_get_config>;
    table[kClearStatistics] = typed<win_clear_comm_data>;
    table[kSystemResetRequest] = win_system_reset_request;
    table[kSystemReset] = typed<win_system_reset>;
    table[kSystemActive] = typed<win_system_active>;
    table[kSystemFailure] = typed<win_system_failure>;
    table[kCcuStatus] = typed<win_ccu_status>;
    table[kSecondCcuStatus] = typed<win_2nd_ccu_status>;
    table[kServiceModeRequest] = win_service_mode_request;
    table[kServiceMode] = typed<win_service_mode>;
    table[kSwitchOverRequest] = win_switch_over_request;
    table[kSwitchOverComplete] = win_switch_over_complete;
    table[kFailOverRequest] = win_fail_over_request;
    table[kAdjustTime] = typed<win_adjust_time>;
    table[kDownloadRequest] = win_download_request;
    table[kDownloadComplete] = win_download_complete;
    table[kTableChange] = typed<win_table_change>;
    table[kSyncRequest] = win_dbase_sync_request;
    table[kSyncComplete] = win_dbase_sync_complete;
    return table;
}();

/// The events behind these are WIN's own.
constexpr auto win_event_functions = [] {
    std::array<Routine*, number(Event::failOverRequest) + 1> table{};
    table.fill(win_no_op);
    const auto set = [&table](Event event, Routine* routine) { table[number(event)] = routine; };
    set(Event::all, win_error);
    set(Event::initPoint, typed<win_init_point_event>);
    set(Event::dataChange, typed<win_data_change_event>);
    set(Event::forceData, typed<win_force_data_event>);
    set(Event::unforceData, typed<win_unforce_data_event>);
    set(Event::chatterEnable, typed<win_1_chatter_enable_event>);
    set(Event::chatterDisable, typed<win_1_chatter_disable_event>);
    set(Event::overRange, typed<win_4_over_range_event>);
    set(Event::inRange, typed<win_4_in_range_event>);
    set(Event::onLine, typed<win_on_line_event>);
    set(Event::offLine, typed<win_off_line_event>);
    set(Event::restartDetected, typed<win_restart_detected_event>);
    set(Event::restartComplete, typed<win_restart_complete_event>);
    set(Event::lossOfCommunication, typed<win_loss_comm_event>);
    set(Event::restoredCommunication, typed<win_restored_comm_event>);
    set(Event::referenceGood, typed<win_4_reference_good_event>);
    set(Event::referenceBad, typed<win_4_reference_bad_event>);
    set(Event::ack, win_ack_nack_event);
    set(Event::nack, win_ack_nack_event);
    set(Event::transactions, typed<win_6_change_trans_event>);
    set(Event::retries, typed<win_6_change_retries_event>);
    set(Event::failures, typed<win_6_change_failures_event>);
    set(Event::pathA, typed<win_6_change_ab_status_event>);
    set(Event::pathB, typed<win_6_change_ab_status_event>);
    set(Event::initMultiPoint, typed<win_init_multi_point_event>);
    return table;
}();

win_result writersResult(win_result result)
{
    return result == kSuppressed || result == kHandled ? kOk : result;
}

win_result writeCommand(win_handle& handle, win_code code, void* data)
{
    syslog_logWinEvent(&handle, number(code), data);
    win_result result = kOk;
    if (typeOf(code) == Type::complexObject)
        result = typed<win_complex_object_command>(handle, code, data);
    result = result == kOk ? runCommand(handle, code, data) : writersResult(result);
    if (result != kOk)
        syslog_logWinCmdResult(&handle, number(code), static_cast<std::uint16_t>(result));
    return result;
}

win_result writeEvent(win_handle& handle, win_code code, void* data)
{
    if (eventOf(code) == Event::defineComplexObject)
        return typed<win_define_complex_object>(handle, code, data);
    if (eventOf(code) == Event::defineGenericData)
        return typed<win_define_generic_data>(handle, code, data);

    win_result result = kOk;
    if (typeOf(code) == Type::complexObject)
        result = typed<win_complex_object_event>(handle, code, data);
    return result == kOk ? win_distribute_event(handle, code, data) : writersResult(result);
}

} // namespace

win_result dispatch(win_handle& handle, win_code code, void* data)
{
    if (number(typeOf(code)) >= kTypeCount)
        return kBadCode;
    if (isAnswer(code))
        return win_ack_nack_event(handle, code, data);
    return commandOf(code) != Command::none ? writeCommand(handle, code, data) : writeEvent(handle, code, data);
}

win_result runCommand(win_handle& handle, win_code code, void* data)
{
    if (number(typeOf(code)) >= kTypeCount || commandOf(code) == Command::none)
        return kBadCode;
    return win_cmd_functions[code](handle, code, data);
}

win_result win_distribute_event(win_handle& handle, win_code code, void* data)
{
    if (number(typeOf(code)) >= kTypeCount || number(eventOf(code)) >= win_event_functions.size())
        return kBadCode;

    const win_result result = win_event_functions[number(eventOf(code))](handle, code, data);
    if (result == kPriorityEvent)
        return win_pedi_event(nodeOf(handle), code, *static_cast<win_event_data*>(data));
    if (result != kOk)
        return writersResult(result);

    const PriorityWithin lowered(PriorityWithin::kLowest, kDeliveryPriority);
    return win_send_event(nodeOf(handle), code, data);
}

void q926_install_cmds() {}

int win_init_functions(win_init_record* chain, std::uint32_t first, std::uint32_t second)
{
    for (const win_init_record& record : Linked(chain))
        record.function.get()(record.argument, first, second);
    return 0;
}

} // namespace korva::win
