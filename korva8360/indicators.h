/// What the controller shows of its state.
#pragma once

namespace korva {

/// 1 in a redundant pair of controllers, else 0.
int korvaIsRedandentCCU();
void korvaReadyLEDOn();
void korvaReadyLEDOff();

} // namespace korva
