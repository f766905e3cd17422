// The screens of the network-fault bills that data may name, and the row
// class of their list.
#pragma once

namespace kiv {

void registerNetfaultScreens();

}  // namespace kiv
