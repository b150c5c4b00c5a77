#include "cadrin.h"

#include "wrappers.h"

#include <utility>

MW_DEFINE_SPEAKER_WRAPPERS (cadrin, corvane::shared::Cadrin::msg, "lib_mw_esmar/Source/cadrin")
