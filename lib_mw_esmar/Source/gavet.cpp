#include "gavet.h"

#include "wrappers.h"

#include <utility>

MW_DEFINE_SPEAKER_WRAPPERS (gavet, corvane::shared::Gavet::msg, "lib_mw_esmar/Source/gavet")
