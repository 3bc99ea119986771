#pragma once

namespace korva {

/// The installer and the maintenance shell share their procedures, which differ in a few texts and rules.
enum class Caller { installer, shell };

} // namespace korva
