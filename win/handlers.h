/// The routines behind the cells of the command table and of the event table. They run in the writer's task.
///
/// A routine that takes its data by reference or as `EventData` is not called without data.
#pragma once

#include "win/events/event_data.h"

namespace korva::win {

// What an event's routine returns, beside `kOk` (deliver it) and an error.
constexpr win_result kSuppressed = 0xFF00;
constexpr win_result kHandled = 0xFFFF;
constexpr win_result kPriorityEvent = 0xFFF0;

// registration.cpp
win_result win_report_enable(win_handle& handle, win_code code, const win_enable_request& request);
win_result win_report_disable(win_handle& handle, win_code code, void* unused);
win_result win_freeze_enable(win_handle& handle, win_code code, const win_enable_request& request);
win_result win_data_updated(win_handle& handle, win_code code, void* unused);

// barrier.cpp
win_result win_dpa_ready(win_handle& handle, win_code code, void* unused);

// answers.cpp
win_result win_ack_nack_event(win_handle& handle, win_code code, void* data);
win_result win_get_originator(win_handle& handle, win_code code, win_originator& originator);

// force.cpp
win_result win_force(win_handle& handle, win_code code, void* request);
win_result win_unforce(win_handle& handle, win_code code, void* request);
win_result win_unforce_all(win_handle& handle, win_code code, void* unused);
win_result win_force_data_event(win_handle& handle, win_code code, EventData event);
win_result win_unforce_data_event(win_handle& handle, win_code code, EventData event);

// outputs.cpp
win_result win_output_request(win_handle& handle, win_code code, win_output_command& command);
win_result win_group_output(win_handle& handle, win_code code, win_group_output_command& command);

// time_outputs.cpp
/// `code` is `kTimeOutput`, or that of the request from which the time output was made.
win_result win_time_output_request(win_handle& handle, win_code code, win_group_output_command& command);

// lock_groups.cpp
win_result win_get_ownership_id(win_handle& handle, win_code code, win_group_ownership& ownership);
win_result win_get_group_ownership(win_handle& handle, win_code code, win_group_ownership& ownership);

// freeze.cpp
win_result win_freeze_clear(win_handle& handle, win_code code, win_freeze_command& command);
/// Both apply an answered command to the points of the owner that answered.
win_result win_freeze_data(win_handle& owner, win_code code, const std::uint8_t* points);
win_result win_clear_data(win_handle& owner, win_code code, const std::uint8_t* points);

// system_commands.cpp
win_result win_system_reset(win_handle& handle, win_code code, win_system_request& request);
win_result win_system_active(win_handle& handle, win_code code, win_system_request& request);
win_result win_system_failure(win_handle& handle, win_code code, win_system_request& request);
win_result win_service_mode(win_handle& handle, win_code code, win_system_request& request);
win_result win_ccu_status(win_handle& handle, win_code code, win_system_status& status);
win_result win_2nd_ccu_status(win_handle& handle, win_code code, win_system_status& status);
win_result win_table_change(win_handle& handle, win_code code, win_table_change_data& change);

// device_config.cpp
win_result win_put_get_config(win_handle& handle, win_code code, win_config_request& request);

// time_setting.cpp
win_result win_adjust_time(win_handle& handle, win_code code, win_time_change& change);

// complex_objects.cpp
win_result win_define_complex_object(win_handle& handle, win_code code, const win_co_definition& definition);
/// These two run before the routine of every command and every event of a complex object, and see to its members.
win_result win_complex_object_command(win_handle& handle, win_code code, const win_co_command* command);
win_result win_complex_object_event(win_handle& handle, win_code code, const win_event_data* event);

// generic_data.cpp
win_result win_define_generic_data(win_handle& handle, win_code code, const win_generic_definition& definition);

// point_events.cpp
win_result win_init_point_event(win_handle& handle, win_code code, EventData event);
win_result win_init_multi_point_event(win_handle& handle, win_code code, const win_multi_point_data& event);
win_result win_data_change_event(win_handle& handle, win_code code, EventData event);

// flag_events.cpp
win_result win_on_line_event(win_handle& handle, win_code code, EventData event);
win_result win_off_line_event(win_handle& handle, win_code code, EventData event);
win_result win_restart_detected_event(win_handle& handle, win_code code, EventData event);
win_result win_restart_complete_event(win_handle& handle, win_code code, EventData event);
win_result win_loss_comm_event(win_handle& handle, win_code code, EventData event);
win_result win_restored_comm_event(win_handle& handle, win_code code, EventData event);
win_result win_1_chatter_enable_event(win_handle& handle, win_code code, EventData event);
win_result win_1_chatter_disable_event(win_handle& handle, win_code code, EventData event);
win_result win_4_over_range_event(win_handle& handle, win_code code, EventData event);
win_result win_4_in_range_event(win_handle& handle, win_code code, EventData event);
win_result win_4_reference_good_event(win_handle& handle, win_code code, EventData event);
win_result win_4_reference_bad_event(win_handle& handle, win_code code, EventData event);

// statistics.cpp
win_result win_6_change_trans_event(win_handle& handle, win_code code, const win_event_data& event);
win_result win_6_change_retries_event(win_handle& handle, win_code code, const win_event_data& event);
win_result win_6_change_failures_event(win_handle& handle, win_code code, const win_event_data& event);
win_result win_6_change_ab_status_event(win_handle& handle, win_code code, win_event_data& event);
win_result win_clear_comm_data(win_handle& handle, win_code code, const be32* point);

} // namespace korva::win
