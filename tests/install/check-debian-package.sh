#!/usr/bin/env bash
# A new user's way from this checkout to an installed program, on a Debian system that has only
# what debootstrap put there (scripts/test-in-debian --install-check runs it as root, in a
# throwaway copy of such a chroot): scripts/run first, then every command of the README's sh
# blocks as it is written there (README.it.md has the same ones, as the install check makes
# sure): the install steps, with the package's Depends, a start from the menu entry, what the
# README says the installed program answers, the removal and a purge checked on the way; the
# program from the build folder; CMake's own install and removal; the browser page, served and
# built by hand. Lintian and appstreamcli last, installed only after the purge so that nothing
# they bring can stand in for a missing dependency.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() {
  echo "== $*"
}

version=$(sed -nE 's/^project\([A-Za-z]+ VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
arch=$(dpkg --print-architecture)
deb=build-release/caldovan-engine_$version-1_$arch.deb
# A user answers apt's questions with yes; nobody is there to answer them here.
echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90caldovan-assume-yes
export DEBIAN_FRONTEND=noninteractive

step "scripts/run --version"
out=$(scripts/run --version </dev/null | tail -n 1)
[ "$out" = "caldovan-engine $version" ] || fail "scripts/run --version printed: $out"

# With only what scripts/run installed, packing stops and says what is missing.
missing=()
command -v file >/dev/null || missing+=(file)
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
if [ ${#missing[@]} -gt 0 ]; then
  step "cpack without ${missing[*]}"
  rm -rf /tmp/guard
  if (cd build && cpack -G DEB -B /tmp/guard) >/tmp/guard.log 2>&1; then
    fail "cpack without ${missing[*]} succeeded: $(cat /tmp/guard.log)"
  fi
  [ -z "$(find /tmp/guard -name '*.deb' 2>/dev/null)" ] || fail "cpack wrote a .deb anyway"
  for p in "${missing[@]}"; do
    grep -q "$p" /tmp/guard.log || fail "cpack does not name $p: $(cat /tmp/guard.log)"
  done
  tail -n 4 /tmp/guard.log
else
  echo "(file and dpkg-dev came with what scripts/run installed: nothing to refuse)"
fi

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' caldovan-engine 2>/dev/null || true)" = installed ]
}

check_depends() {
  local depends names p
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  names=$(sed -E 's/ *\([^)]*\)//g; s/, */\n/g' <<<"$depends")
  # Debian 13 renamed some libraries for the 64-bit time_t transition (libqt6core6t64).
  for p in libc6 'libstdc\+\+6' 'libqt6core6(t64)?' 'libqt6gui6(t64)?' 'libqt6widgets6(t64)?' \
    fonts-liberation; do
    grep -qxE "$p" <<<"$names" || fail "Depends lacks $p: $depends"
  done
}

# The desktop entry's command, as a menu would run it; on Qt's offscreen platform, for there is
# no display here. Still running after five seconds means the window opened.
start_from_menu() {
  local entry command status=0
  entry=/usr/share/applications/org.example.CaldovanEngine.desktop
  [ -f "$entry" ] || fail "no desktop entry installed"
  command=$(sed -n 's/^Exec=//p' "$entry")
  echo "Exec=$command"
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(mktemp -d) timeout 5 $command </dev/null ||
    status=$?
  [ "$status" = 124 ] || fail "the menu entry's command ended with status $status"
}

# What the README says of the installed program, and the commands it names in passing.
check_installed() {
  local report=/usr/share/doc/caldovan-engine/report.txt out
  [ "$(head -n 1 "$report" | tr -d '\r')" = "Relazione sul programma Solar Caldovan 1.2" ] ||
    fail "no report in $report"
  out=$(caldovan-engine --version)
  [ "$out" = "caldovan-engine $version" ] || fail "caldovan-engine --version printed: $out"
  out=$(caldovan-engine --help)
  for option in --help --help-all --version; do
    grep -q -- "$option" <<<"$out" || fail "--help does not list $option"
  done
  ! grep -q -- '-platform' <<<"$out" || fail "--help lists Qt's options"
  caldovan-engine --help-all | grep -q -- '-platform' || fail "--help-all does not list -platform"
  if command -v man >/dev/null; then
    man -P cat caldovan-engine 2>/dev/null | grep -qF "$report" ||
      fail "man caldovan-engine does not name $report"
  fi
  [ "$(dpkg --print-architecture)" = "$arch" ] || fail "dpkg --print-architecture"
  scripts/install-deps --package --list | grep -qx qt6-base-dev ||
    fail "scripts/install-deps --package --list does not list qt6-base-dev"
  [ -s /etc/debian_version ] || fail "no /etc/debian_version"
  keeps_running 5 env QT_QPA_PLATFORM=offscreen caldovan-engine
  echo "installed: the report, --version, --help, --help-all and the manual page as the README says"
}

# Runs a command that starts the window and keeps it open, on Qt's offscreen platform: still
# running after `seconds` means the window opened.
keeps_running() {
  local seconds=$1 status=0
  shift
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(mktemp -d) timeout "$seconds" "$@" </dev/null ||
    status=$?
  [ "$status" = 124 ] || fail "$* ended with status $status"
}

# scripts/run --web builds the page and serves it until stopped, on port 8000 or PORT: the page
# it serves is fetched.
serve_page() {
  local port=${1:-8000} log=/tmp/serve.log server address
  if [ -n "${1:-}" ]; then
    PORT=$port setsid scripts/run --web </dev/null >"$log" 2>&1 &
  else
    setsid scripts/run --web </dev/null >"$log" 2>&1 &
  fi
  server=$!
  for _ in $(seq 1800); do
    grep -q '^Open http' "$log" && break
    kill -0 "$server" 2>/dev/null || fail "scripts/run --web ended: $(tail -n 20 "$log")"
    sleep 1
  done
  address=$(grep -oE 'http://127\.0\.0\.1:[0-9]+/' "$log" | head -n 1)
  [ "$address" = "http://127.0.0.1:$port/" ] ||
    fail "scripts/run --web printed no address on port $port: $(tail -n 20 "$log")"
  local page=""
  for _ in $(seq 30); do
    page=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
      "$address" 2>/dev/null) && break
    sleep 1
  done
  kill -- -"$server" 2>/dev/null || kill "$server"
  wait "$server" 2>/dev/null || true
  grep -q 'page.js' <<<"$page" || fail "$address served no page"
  echo "scripts/run --web served the page at $address"
}

step "every command of the README"
steps=$(bash tests/install/check-install.sh readme-commands README.md)
while IFS= read -r line; do
  echo "\$ $line"
  case $line in
    caldovan-engine)
      installed || fail "the package is not installed"
      start_from_menu
      check_installed
      ;;
    scripts/run)
      keeps_running 120 scripts/run
      ;;
    "scripts/run --web")
      serve_page
      echo "\$ PORT=8080 scripts/run --web"
      serve_page 8080
      ;;
    *"apt remove"*)
      bash -c "sudo() { \"\$@\"; }; $line" </dev/null || fail "$line"
      ! installed || fail "the package is still installed"
      # Whatever the removal kept (configuration, say) goes with the purge.
      echo "\$ dpkg --purge caldovan-engine"
      dpkg --purge caldovan-engine </dev/null
      [ -z "$(dpkg-query -W -f='${db:Status-Status}' caldovan-engine 2>/dev/null || true)" ] ||
        [ "$(dpkg-query -W -f='${db:Status-Status}' caldovan-engine)" = not-installed ] ||
        fail "the package is not purged"
      for f in /usr/bin/caldovan-engine /usr/share/doc/caldovan-engine \
        /usr/share/applications/org.example.CaldovanEngine.desktop; do
        [ ! -e "$f" ] || fail "$f is left after the purge"
      done
      ;;
    *)
      bash -c "sudo() { \"\$@\"; }; $line" </dev/null || fail "$line"
      case $line in
        *"cpack -G DEB"*) check_depends ;;
        *"cmake --install build-release --prefix /usr/local"*)
          [ "$(/usr/local/bin/caldovan-engine --version)" = "caldovan-engine $version" ] ||
            fail "the program installed in /usr/local does not answer"
          ;;
        *install_manifest.txt*)
          [ ! -e /usr/local/bin/caldovan-engine ] || fail "/usr/local/bin/caldovan-engine is left"
          ;;
        "DESTDIR=/tmp/stage cmake --install build-release")
          [ -x /tmp/stage/usr/local/bin/caldovan-engine ] || fail "nothing was staged in /tmp/stage"
          ;;
        "scripts/run --web-file")
          [ -s build-web/caldovan-engine.html ] || fail "scripts/run --web-file wrote no page"
          ;;
        *"cmake --build build-web"*)
          [ -s build-web/caldovan-engine.html ] || fail "the page's build wrote no single file"
          [ -s build-web/site/index.html ] || fail "the page's build wrote no site"
          ;;
      esac
      ;;
  esac
done <<<"$steps"
[ -f "$deb" ] || fail "the steps made no $deb"

step "lintian"
apt-get install -y -qq --no-install-recommends lintian </dev/null >/dev/null
tags=$(lintian --no-tag-display-limit --display-info --pedantic "$deb" 2>/dev/null) ||
  fail "lintian: $tags"
echo "${tags:-(nothing to say)}"
! grep -qE '^[EW]: |(unused|mismatched)-override' <<<"$tags" || fail "lintian: $tags"

step "appstreamcli validate --pedantic"
apt-get install -y -qq --no-install-recommends appstream </dev/null >/dev/null
rm -rf /tmp/unpacked
dpkg-deb -x "$deb" /tmp/unpacked
appstreamcli --version
appstreamcli validate --pedantic --no-net /tmp/unpacked/usr/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli validate"

echo "every command of the README run; installed, started from the menu, purged; lintian and appstreamcli as above"
