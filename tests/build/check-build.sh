#!/usr/bin/env bash
# Configures a fresh build of the source the way a user or packager would, one case per
# sub-command, and checks what CMake says and which tests it sets up:
#   without_test_libraries SOURCE WORK CMAKE CTEST   GoogleTest and Google Benchmark missing
#   testing_off SOURCE WORK CMAKE CTEST              -DBUILD_TESTING=OFF
#   presets SOURCE WORK CMAKE CTEST                  the presets of CMakePresets.json
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

what=$1 source=$2 work=$3 cmake=$4 ctest=$5
rm -rf "$work"
mkdir -p "$work"

configure() {  # ARGS...: configures $work/build, output in $work/configure.log
  "$cmake" -S "$source" -B "$work/build" "$@" >"$work/configure.log" 2>&1 ||
    fail "configure $*: $(cat "$work/configure.log")"
}

tests() {
  (cd "$work/build" && "$ctest" -N) | sed -n 's/^ *Test *#[0-9]*: //p'
}

case $what in
  without_test_libraries)
    configure -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    grep -q 'GoogleTest was not found (Debian: libgtest-dev' "$work/configure.log" ||
      fail "no word that the tests are skipped: $(cat "$work/configure.log")"
    grep -q 'Google Benchmark was not found (Debian: libbenchmark-dev' "$work/configure.log" ||
      fail "no word that the benchmarks are skipped: $(cat "$work/configure.log")"
    list=$(tests)
    ! grep -qE '^(core|ui)_|\.' <<<"$list" || fail "GoogleTest tests without GoogleTest: $list"
    grep -q '^install_deb$' <<<"$list" || fail "the install tests went too: $list"
    [ ! -e "$work/build/bench" ] || fail "the benchmarks are still configured"
    ;;
  testing_off)
    configure -DBUILD_TESTING=OFF
    [ -z "$(tests)" ] || fail "BUILD_TESTING=OFF still sets up tests: $(tests)"
    [ ! -e "$work/build/tests" ] || fail "BUILD_TESTING=OFF still configures tests/"
    ;;
  presets)
    (cd "$source" && "$cmake" --list-presets=all) >"$work/presets.log" 2>&1 ||
      fail "CMakePresets.json: $(cat "$work/presets.log")"
    for preset in release debug benchmarks; do
      grep -q "\"$preset\"" "$work/presets.log" || fail "no preset $preset: $(cat "$work/presets.log")"
    done
    ;;
  *) fail "unknown sub-command $what" ;;
esac
echo "$what: checked"
