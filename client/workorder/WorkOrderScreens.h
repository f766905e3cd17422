// The screens of the work-order framework that menus may name.
#pragma once

namespace kiv {

void registerWorkOrderScreens();

}  // namespace kiv
