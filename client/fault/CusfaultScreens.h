// The screens and row classes of the customer-fault module that data names.
#pragma once

namespace kiv {

void registerCusfaultScreens();

}  // namespace kiv
