#!/usr/bin/env bash
# Runs one fuzz target from its seed corpus, keeping what it finds in a work folder of its own
# (the committed seeds are only read), with any crashing input saved there too.
#   run.sh TARGET SEEDS WORK [libFuzzer options...]
set -euo pipefail
target=$1 seeds=$2 work=$3
shift 3
mkdir -p "$work/corpus" "$work/artifacts"
# Inputs are given time in inverse proportion to what they cost: a loader input repeated to fill
# the store costs ten times a plain one, and would otherwise take most of the run.
exec "$target" -print_final_stats=1 -entropic_scale_per_exec_time=1 \
  -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
