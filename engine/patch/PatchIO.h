#pragma once
// Between a part of the engine and a patch record.
//
// In:   a part's values in the ParamStore and its layer-zone source requests (capture); a
//       PatchData and the patch lock (apply).
// Out:  a PatchData with the part's non-default values 0 .. kPatchParamEnd - 1 and its source
//       ids (capture); the part's patch parameters and sources replaced, except the groups the
//       lock protects (apply). The part-mix values belong to the multi: neither touches them.
// Threads: both run on the message thread, or on a host's thread restoring a state or choosing a
//       program (the processor holds its session lock around every load), while audio may run.
//       Values are single float stores the next block copies into the part's snapshot; the
//       voices are silenced by a request the audio thread carries out at the start of its next
//       block, never touched from here.
//
// PatchIO is a namespace spread over the files that read and write patches: PatchFile.h
// (patch elements and files), MultiFile.h (multi elements and files), and the user folders.
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"

namespace orrery {

class Multi;

namespace PatchIO {

// The part's current patch: a fresh record (name "Init", category "Uncategorized", library
// "User") holding every value that differs from its default, in ascending order, and the
// source id of every layer zone. Callers that want the part's name copy it from their record.
PatchData capture(Multi& multi, int part);

// Makes the part play the patch: voices asked to fade, unprotected patch parameters back to
// their defaults, the patch's values written through the store (non-finite values become the
// default, values are clamped and rounded), its sources requested unless `lock.src` is set,
// then the engine's resources synchronised. Pairs outside 0 .. kPatchParamEnd - 1 are skipped.
// A part outside 0..7 is ignored.
void apply(Multi& multi, int part, const PatchData& patch, const SoundLock& lock);

} // namespace PatchIO
} // namespace orrery
