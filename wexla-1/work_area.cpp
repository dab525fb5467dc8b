#include "wexla-1/work_area.h"

namespace wexla {

WorkArea phi;

}  // namespace wexla
