#pragma once

// Every device model's message structures: include this to reach any of them.

#include "BovinMessages.h"
#include "CadrinMessages.h"
#include "DolvekMessages.h"
#include "Encoding.h"
#include "EsmarMessages.h"
#include "FolrinMessages.h"
#include "GavetMessages.h"
#include "HestorMessages.h"
#include "MessageHeader.h"
#include "Messages.h"
#include "PresetRecords.h"
#include "SharedRecords.h"
#include "SpeakerMessages.h"
