/*
 * Carries out the commands that read or change the controller's state, and those that announce a
 * changed table. The state is kept twice: in the system record of the global block, and in a copy
 * in the node's local block, which the two status commands use instead once the node is in service
 * mode. Changes are made under a semaphore that is given back before events go out, because
 * `sendSystemStatus` takes the global one itself.
 */
#include "win/commands/system_commands.h"

#include "foundation/database/images.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "foundation/system/requests.h"
#include "win/events/distribution.h"
#include "win/handlers.h"
#include "win/processes.h"

#include <string>

namespace korva::win {
namespace {

win_system_status statusOf(const win_local_block& local, const win_system_record& system)
{
    return {local.node.value(), system.nodeCount.value(), number(system.state.value()),
            number(system.secondCcu.value())};
}

win_system_status systemStatus(Node node)
{
    const Taken record(node.global.semaphore);
    return statusOf(node.local, systemRecord(node.global));
}

win_result findInOtherPartition(const std::string& name, int partition)
{
    // The call wants somewhere to put the table and its offset, but only its result is used.
    TID* table = nullptr;
    std::int32_t offset = 0;
    switch (find_image_table(name.c_str(), &table, &offset, partition)) {
    case DB_OK:
        return kOk;
    case DB_NO_RECORD_DEF:
        return kTableUndefined;
    case DB_BAD_AREA:
        return kNoSuchPartition;
    default:
        return kNoSuchTable;
    }
}

/// On an active controller, also says where the table is.
win_result findHere(Node node, const std::string& name, win_table_change_data& change)
{
    std::uint16_t control = 0;
    if ((get_ctrl_word(name.c_str(), &control) & DB_NOT_FOUND) != 0)
        return kNoSuchTable;
    // In any other state `change.partition` stays as the caller filled it in, and goes out like
    // that with the event.
    if (systemRecord(node.global).state == CcuState::active)
        change.partition =
            (control & GLOBAL_TBL) != 0 ? win_table_change_data::kGlobal : static_cast<std::int16_t>(node.local.node);
    return kOk;
}

} // namespace

void sendSystemStatus(Node node)
{
    win_system_status status = systemStatus(node);
    win_send_event(node, kSystemStatusEvent, &status);
}

void enterServiceMode(win_local_block& local, const win_system_request& request)
{
    {
        // Held for the change alone, and given back before the executive is called.
        const Taken copy(local.handlerSemaphore);
        local.serviceMode = 1;
        // Every state but active becomes secondary service. Only the node's copy changes, the
        // global record keeps its state.
        local.system.state =
            local.system.state == CcuState::active ? CcuState::primaryService : CcuState::secondaryService;
    }
    system_service(request.application, request.code);
}

win_result win_system_reset(win_handle&, win_code, win_system_request& request)
{
    system_reset(request.application, request.code);
}

win_result win_system_active(win_handle& handle, win_code, win_system_request& request)
{
    const Node node = nodeOf(handle);
    {
        const Taken record(node.global.semaphore);
        systemRecord(node.global).state = CcuState::active;
        node.local.system.state = CcuState::active;
    }
    system_active(request.application, request.code);
    win_send_event(node, code(Event::systemActive, Type::system), &request);
    sendSystemStatus(node);
    return kOk;
}

win_result win_system_failure(win_handle& handle, win_code, win_system_request& request)
{
    // The handlers are told before the executive is, the other way round than in
    // `win_system_active`.
    win_send_event(nodeOf(handle), code(Event::systemFailure, Type::system), &request);
    system_fail(request.application, request.code);
    return kOk;
}

win_result win_service_mode(win_handle& handle, win_code, win_system_request& request)
{
    const Node node = nodeOf(handle);
    enterServiceMode(node.local, request);
    win_invoke_event_handler(node, code(Event::serviceMode, Type::system), &request);
    sendSystemStatus(node);
    return kOk;
}

win_result win_ccu_status(win_handle& handle, win_code, win_system_status& status)
{
    const Node node = nodeOf(handle);
    // Held to the end, so that the node cannot enter service mode between the test and the
    // reading. Outside service mode `systemStatus` takes the global semaphore inside this one, so
    // code that needs both has to take them in the same order, or two tasks may block each other.
    const Taken copy(node.local.handlerSemaphore);
    status = node.local.serviceMode != 0 ? statusOf(node.local, node.local.system) : systemStatus(node);
    return kOk;
}

win_result win_2nd_ccu_status(win_handle& handle, win_code, win_system_status& status)
{
    const Node node = nodeOf(handle);
    // Read once, so that the semaphore taken and the record written belong together.
    const bool ownCopy = node.local.serviceMode != 0;
    {
        const Taken record(ownCopy ? node.local.handlerSemaphore : node.global.semaphore);
        (ownCopy ? node.local.system : systemRecord(node.global)).secondCcu =
            CcuState{static_cast<std::uint16_t>(status.secondCcu)};
    }
    win_send_event(node, code(Event::secondCcuStatus, Type::system), &status);
    sendSystemStatus(node);
    return kOk;
}

win_result win_table_change(win_handle& handle, win_code, win_table_change_data& change)
{
    const Node node = nodeOf(handle);
    if (node.local.serviceMode != 0)
        return kInServiceMode;

    // On standby, the first node receives the tables of all partitions from the active controller.
    const bool forOthers = isStandby(systemRecord(node.global).state) && node.local.node == 1 && change.partition != 1;
    // On a standby first node, a change for partition 3 is looked up in partition 3, and one for
    // partition 1 here, as on every other node.
    const std::string name(fieldText(change.name));
    const win_result result = forOthers ? findInOtherPartition(name, change.partition) : findHere(node, name, change);
    // A table that is not found causes no event, and the caller gets the reason.
    return result == kOk ? win_send_event(node, code(Event::tableChange, Type::database), &change) : result;
}

} // namespace korva::win
