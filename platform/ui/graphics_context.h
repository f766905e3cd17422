// The drawing seam: views draw their custom content through a
// phone::GraphicsContext, which the graphics layer (platform/graphics)
// defines. The view tree only passes it on.
#pragma once

namespace phone {
class GraphicsContext;
}
