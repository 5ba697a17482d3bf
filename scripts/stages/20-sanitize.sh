#!/usr/bin/env bash
# The whole test suite under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer (part of ASan on Linux), then the concurrency test under
# ThreadSanitizer. Any report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

# Reports abort the test at once; a leak fails the program at exit.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure() {  # configure BUILD_DIR SANITIZERS [extra cmake args]
  local dir=$1 sanitize=$2
  shift 2
  CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTROVA_WERROR=ON -DKESTROVA_SANITIZE="$sanitize" "$@" >/dev/null
}

asan=${BUILD_DIR:-build/ci}-asan
configure "$asan" address,undefined
cmake --build "$asan" -j"$jobs"
ctest --test-dir "$asan" -j"$jobs" --output-on-failure

tsan=${BUILD_DIR:-build/ci}-tsan
configure "$tsan" thread -DKESTROVA_BUILD_TOOLS=OFF
cmake --build "$tsan" -j"$jobs" --target concurrency_test
ctest --test-dir "$tsan" -R '^ConcurrencyTest\.' --no-tests=error --output-on-failure
