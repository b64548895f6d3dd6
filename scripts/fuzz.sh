#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (address and undefined-behaviour
# sanitizers on) in build-fuzz/ and runs each for FUZZ_SECONDS (default 60)
# from its seed inputs, all at once. Fails if any program reports a crash, a
# sanitizer finding, a leak or an input that runs longer than 30 s (or breaks
# the limits a program brings). The inputs that fail are kept in
# build-fuzz/artifacts/. Extra arguments go to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORZO_FUZZ=ON "$@" >/dev/null
if ! cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1; then
  tail -n 80 "$build/build.log"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/artifacts
mkdir -p "$artifacts"

names=()
pids=()
while read -r name program seeds options; do
  [ -n "$name" ] || continue
  mkdir -p "$work/$name"
  if [ -d "$seeds" ]; then
    cp -r "$seeds/." "$work/$name/"
  fi
  # A target whose inputs are larger (whole index pages) names its own
  # limit in a file beside its seeds.
  max_len=4096
  [ -f "$seeds.max_len" ] && max_len=$(cat "$seeds.max_len")
  echo "== fuzz $name (${seconds} s)"
  # Only the program's own findings fail it; the ASan options match the unit
  # tests' sanitizer run. A program may bring limits of its own.
  limits=${options:--timeout=30 -rss_limit_mb=2048}
  # shellcheck disable=SC2086
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$program" -max_total_time="$seconds" $limits -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work/$name" \
      >"$work/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done <"$build/fuzz_targets.txt"

failed=0
for i in "${!names[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: passed ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    failed=1
    echo "fuzz ${names[$i]}: FAILED"
    tail -n 60 "$work/${names[$i]}.log"
  fi
done
exit $failed
