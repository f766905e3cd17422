// The classes of the work-order framework that data may name: the fault-cause
// set, which a catalogue row of KIV_CL_VERSION_ITEM names "FaultCauseBO".
#pragma once

namespace kiv {

// Registers them once; safe to call again.
void registerWorkOrderClasses();

}  // namespace kiv
