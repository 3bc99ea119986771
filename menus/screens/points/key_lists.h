/// The keys of the point screens and the buffer screens.
#pragma once

#include "menus/screens/screens.h"

namespace korva::menus {

constexpr int kUnforceKey = key::control('U');
constexpr int kUpdateKey = key::control('U');
constexpr int kZeroKey = key::control('Z');
constexpr int kDeleteAllKey = key::control('A');
constexpr int kDeleteToCursorKey = key::control('U');
constexpr int kSortKey = key::control('F');
constexpr int kExportKey = key::control('X');

namespace offer {
constexpr vr_key_entry detail{kDetailWanted, Text::keyDetail};
constexpr vr_key_entry detailPoints{kDetailWanted, Text::keyDetailPoints};
constexpr vr_key_entry force{kForceWanted, Text::keyForce};
constexpr vr_key_entry unforce{kUnforceKey, Text::keyUnforce};
constexpr vr_key_entry zeroData{kZeroKey, Text::keyZeroData};
constexpr vr_key_entry top{key::topMenu, Text::keyTopMenu};
constexpr vr_key_entry escape{key::escape, ""};
constexpr vr_key_entry goTo{key::goTo, Text::keyGotoPoint};
constexpr vr_key_entry goToDevice{key::goTo, Text::keyGotoDevice};
constexpr vr_key_entry next{key::next, Text::keyNext};
constexpr vr_key_entry previous{key::previous, Text::keyPrevious};
constexpr vr_key_entry nextPoint{key::next, Text::keyNextPoint};
constexpr vr_key_entry previousPoint{key::previous, Text::keyPreviousPoint};
constexpr vr_key_entry deleteAll{kDeleteAllKey, Text::keyDeleteAll};
constexpr vr_key_entry deleteToCursor{kDeleteToCursorKey, Text::keyDeleteToCursor};
} // namespace offer

// clang-format off
inline constexpr vr_key_entry di_menu_key_list[] = {
    offer::detail, offer::force, offer::unforce, offer::top, offer::goTo, offer::next, offer::previous, {}};
inline constexpr vr_key_entry ds_menu_key_list[] = {
    offer::detail, offer::top, offer::goToDevice, offer::next, offer::previous, {kZeroKey, Text::keyZeroAll}, {}};
inline constexpr vr_key_entry co_menu_key_list[] = {
    offer::detail, offer::unforce, offer::top, offer::goTo, offer::next, offer::previous, {}};

inline constexpr vr_key_entry soe_menu_key_list[] = {
    offer::top, offer::goTo, offer::next, offer::previous, offer::deleteAll, offer::deleteToCursor,
    {kSortKey, Text::keyRefresh}, {}};
inline constexpr vr_key_entry cos_menu_key_list[] = {
    offer::top, offer::goTo, offer::next, offer::previous, offer::deleteAll, offer::deleteToCursor, {}};
inline constexpr vr_key_entry login_menu_key_list[] = {
    offer::top, offer::goTo, offer::next, offer::previous, {kExportKey, Text::keyExportToCsv}, {}};

inline constexpr vr_key_entry f_menu_key_list[] = {
    offer::top, offer::escape, offer::goTo, offer::nextPoint, offer::previousPoint, {kUpdateKey, Text::keyUpdateValue},
    {}};
inline constexpr vr_key_entry d_menu_key_list[] = {
    offer::top, offer::escape, offer::goTo, offer::nextPoint, offer::previousPoint, offer::force, {}};
inline constexpr vr_key_entry detail_ds_menu_key_list[] = {
    offer::top, offer::escape, offer::goToDevice, {key::next, Text::keyNextDevice},
    {key::previous, Text::keyPreviousDevice}, offer::zeroData, {}};
inline constexpr vr_key_entry detail_co_menu_key_list[] = {
    offer::top, offer::escape, offer::goTo, offer::nextPoint, offer::previousPoint, offer::detailPoints, {}};
inline constexpr vr_key_entry detail_gd_menu_key_list[] = {
    offer::top, offer::escape, offer::goTo, offer::nextPoint, offer::previousPoint, offer::detailPoints, offer::force,
    {}};
// clang-format on

} // namespace korva::menus
