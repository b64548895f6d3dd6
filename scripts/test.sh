#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the unit tests, the
# SQL tests against a real PostgreSQL 15 server, the server and shard tests
# in throw-away clusters, the unit tests again under the address and
# undefined-behaviour sanitizers, those of base/ under the thread sanitizer,
# then the fuzz programs for a bounded time each. Every build it makes treats
# a warning of the project's code as an error (VORZO_WERROR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install_deps.sh

echo "== layering check"
bash scripts/check_layering.sh

echo "== build"
BUILD_DIR=$root/build bash scripts/build.sh -DVORZO_WERROR=ON
echo "== unit tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== install the extension"
cmake --install build >/dev/null
echo "== SQL tests"
bash scripts/run_sql_tests.sh
echo "== server tests (crash recovery, concurrent sessions)"
bash scripts/run_server_tests.sh
echo "== shard tests (a table partitioned over shard servers)"
bash scripts/run_shard_tests.sh

echo "== main job (scripts/demo.sh)"
demo_log=$(mktemp)
if ! bash scripts/demo.sh >"$demo_log" 2>&1; then
  cat "$demo_log"
  exit 1
fi
rm -f "$demo_log"

echo "== unit tests under sanitizers"
BUILD_DIR=$root/build-sanitize bash scripts/build.sh -DSANITIZE=address,undefined -DVORZO_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"

# Only base/ and its tests: the locks, pools, sessions and thread pool that
# every thread shares. A report fails the run (the sanitizer's exit code).
echo "== base unit tests under the thread sanitizer"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread -DVORZO_WERROR=ON >/dev/null
cmake --build "$root/build-tsan" -j"$(nproc)" --target tarvic_base_tests
"$root/build-tsan/base/tarvic_base_tests" --gtest_brief=1

echo "== fuzz programs"
bash scripts/fuzz.sh -DVORZO_WERROR=ON
