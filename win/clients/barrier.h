/// The start-up barrier, which keeps data from flowing before everyone is ready for it:
///
/// - Clients that open on an active controller wait until those that opened on standby have closed.
/// - DPAs wait in `win_open` until every complex object and generic point is defined.
/// - Owners wait until every expected DPA has written `kDpaReady`: in `win_open`, or in their last definition.
///
/// Only a process can wait; any other task that would have to gets `kWaitFailed`.
#pragma once

#include "win/blocks.h"

namespace korva::win {

[[nodiscard]] win_result passFirstOpen(Node node);
void noteClosed(Node node);

[[nodiscard]] win_result awaitDefinitions(Node node);
[[nodiscard]] win_result awaitDpas(Node node, unsigned dca);
[[nodiscard]] win_result noteDefinition(Node node, unsigned dca);

/// How many definitions these points need.
inline std::uint32_t definitionsFor(const win_point_counts& points)
{
    return points.of(Type::complexObject) + points.of(Type::generic);
}

} // namespace korva::win
