// The one application of the benchmarks that show a window in their own process, on Qt's
// offscreen platform: the figures are about the program's own work, not a display server's.
#pragma once

class QApplication;

namespace maladies::bench {

// Made at the first call, prepared as the program prepares its own.
QApplication& OffscreenApplication();

}  // namespace maladies::bench
