// Everything of the preferences layer: the store story code reads and writes, and
// the storage it keeps its file in.
#pragma once

#include "engine/prefs/prefs_storage.hpp"
#include "engine/prefs/prefs_store.hpp"
