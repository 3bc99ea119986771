/// The wiring of the HDLC channels of "os/hdlc.h".
#pragma once

namespace host {

/// Joins the two channels of the main board (0) or of the expansion card (1). Without a cable, frames go nowhere.
void fitHdlcCable(int board);

} // namespace host
