#include "dolvek.h"

#include "wrappers.h"

#include <utility>

MW_DEFINE_SPEAKER_WRAPPERS (dolvek, corvane::shared::Dolvek::msg, "lib_mw_esmar/Source/dolvek")
