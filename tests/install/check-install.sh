#!/usr/bin/env bash
# Checks of the installed program, one per sub-command:
#   stage BUILD STAGE CMAKE   install BUILD into STAGE/usr, as a distribution would (DESTDIR)
#   desktop STAGE             the desktop entry is valid and points at what was installed
#   metainfo STAGE VERSION    the AppStream metadata is valid, matches the desktop entry and
#                             names VERSION as its newest release
#   manual STAGE              the manual page renders without warnings, lists every option
#                             and says where the installed report is
#   icons STAGE               every hicolor PNG has the size its folder says
#   run STAGE VERSION         the staged program opens its window, with its icon, under a
#                             private Xvfb, and answers its command line there
#   cli STAGE VERSION         --help, --version, a wrong option and a start without a display
#   deb BUILD OUT CPACK STAGE VERSION
#                             the Debian package holds the staged files, the right Depends and
#                             a changelog whose newest entry is its version, the report, and lintian
#                             finds no error and no warning in it
#   deb-tools BUILD OUT CPACK without file or dpkg-shlibdeps, cpack makes no package and says
#                             which Debian package to install
#   readme-steps README       prints the commands of README's install steps, without comments
#   readme-commands README    prints every command of README's sh blocks, without comments
#   readme-shape README       prints what README is made of, section by section
#   readme SOURCE VERSION     both READMEs: the same sections, paragraphs and commands; install
#                             steps that install the tools packaging needs first and the .deb
#                             of VERSION
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  command -v "$1" >/dev/null || fail "$1 is missing (Debian package $2)"
}

# The one desktop entry installed; its name is the application id.
app_id() {
  local entries=("$1"/usr/share/applications/*.desktop)
  if [ ${#entries[@]} -ne 1 ] || [ ! -f "${entries[0]}" ]; then
    fail "expected one desktop entry in $1"
  fi
  basename "${entries[0]}" .desktop
}

entry_value() {  # FILE KEY: the value of KEY in the [Desktop Entry] group
  sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$2" | head -n 1
}

png_size() {  # the width and height from the IHDR chunk
  local b
  read -r -a b < <(od -An -v -tu1 -j16 -N8 "$1")
  [ ${#b[@]} -eq 8 ] || return 1
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

is_png() {
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ]
}

stage() {
  local build=$1 dest=$2 cmake=$3
  rm -rf "$dest"
  DESTDIR=$dest "$cmake" --install "$build" --prefix /usr --component runtime >/dev/null
  [ -x "$dest/usr/bin/caldovan-engine" ] || fail "the program was not installed to /usr/bin"
  [ -z "$(find "$dest" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files installed outside /usr"
}

desktop() {
  local dest=$1 id file out
  need desktop-file-validate desktop-file-utils
  id=$(app_id "$dest")
  file=$dest/usr/share/applications/$id.desktop
  out=$(desktop-file-validate --no-hints "$file" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate warns: $out"

  local exec icon
  exec=$(entry_value Exec "$file")
  [ -x "$dest/usr/bin/${exec%% *}" ] || fail "Exec=$exec is not an installed program"
  icon=$(entry_value Icon "$file")
  [ "$icon" = "$id" ] || fail "Icon=$icon, expected the application id $id"
  for key in 'Name\[it\]' 'Comment\[it\]'; do
    [ -n "$(entry_value "$key" "$file")" ] || fail "no ${key//\\/} in $file"
  done
}

metainfo() {
  local dest=$1 version=$2 id file out
  need appstreamcli appstream
  id=$(app_id "$dest")
  file=$dest/usr/share/metainfo/$id.metainfo.xml
  [ -f "$file" ] || fail "no metainfo for $id"
  out=$(appstreamcli validate --pedantic --no-net "$file" 2>&1) || fail "appstreamcli validate: $out"
  # Every note counts but two: the id keeps its capitals, being the desktop entry's and the
  # icons' name; AppStream before 1.0 does not know <developer>, which 1.0 wants.
  local notes
  notes=$(grep -E '^[EWIP]:' <<<"$out" | grep -vE ': cid-contains-uppercase-letter ' |
    grep -vE ': unknown-tag developer$' || true)
  [ -z "$notes" ] || fail "appstreamcli validate --pedantic: $out"
  # The tree check ties the metadata to the installed desktop entry (launchable, icon).
  out=$(appstreamcli validate-tree --no-net "$dest/usr" 2>&1) || fail "appstreamcli validate-tree: $out"
  ! grep -qE '^[EW]:' <<<"$out" || fail "appstreamcli validate-tree: $out"

  grep -q "<id>$id</id>" "$file" || fail "metainfo <id> is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$file" ||
    fail "metainfo does not launch $id.desktop"
  local newest
  newest=$(grep -m1 -o '<release version="[^"]*"' "$file" | cut -d'"' -f2)
  [ "$newest" = "$version" ] || fail "the newest release in the metainfo is $newest, not $version"
}

manual() {
  local dest=$1 page text warnings option
  need man man-db
  page=$dest/usr/share/man/man1/caldovan-engine.1.gz
  [ -f "$page" ] || fail "no manual page in section 1"
  [ "$(od -An -tx1 -N2 "$page" | tr -d ' \n')" = 1f8b ] || fail "the manual page is not gzipped"
  # The same check as lintian's: groff's warnings while it renders the page.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' BUGS; do
    grep -q "^$section" <<<"$text" || fail "the manual page has no $section"
  done
  # Every option that --help lists is in the manual.
  for option in $(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/nonexistent \
    "$dest/usr/bin/caldovan-engine" --help 2>/dev/null | grep -oE -- '(^| )--?[a-z][a-z-]*'); do
    grep -qE -- "(^| )$option([ ,]|$)" <<<"$text" || fail "the manual page lacks $option"
  done
  # Where it says the hidden report is, the report is.
  local report=/usr/share/doc/caldovan-engine/report.txt
  grep -qF "$report" <<<"$(tr -d '\n' <<<"$text" | tr -s ' ')" || fail "the manual page does not say where the report is"
  [ "$(head -n 1 "$dest$report" | tr -d '\r')" = "Relazione sul programma Solar Caldovan 1.2" ] ||
    fail "$report is not the program's report"
  echo "manual page checked"
}

icons() {
  local dest=$1 id dir size file
  id=$(app_id "$dest")
  dir=$dest/usr/share/icons/hicolor
  for size in 16 22 24 32 48 64 128 256; do
    file=$dir/${size}x$size/apps/$id.png
    [ -f "$file" ] || fail "no ${size}x$size icon"
  done
  for file in "$dir"/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$file")")")
    is_png "$file" || fail "$file is not a PNG"
    [ "$(png_size "$file")" = "$size" ] || fail "$file is $(png_size "$file"), not $size"
  done
  file=$dir/scalable/apps/$id.svg
  grep -qs '<svg' "$file" || fail "no scalable icon"
}

xserver=$(dirname "$0")/../xserver.py

# Set by run, read by its exit trap.
tmp='' program=''

# shellcheck disable=SC2317  # runs from the trap
cleanup() {
  if [ -n "$program" ] && kill "$program" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  [ -z "$tmp" ] || rm -rf "$tmp"
}

run() {
  local dest=$1 version=$2
  need Xvfb xvfb
  need xdotool xdotool
  need xprop x11-utils
  need python3 python3
  trap cleanup EXIT
  trap 'exit 1' INT TERM
  tmp=$(mktemp -d "$(dirname "$dest")/run.XXXXXX")
  mkdir -m 700 "$tmp/runtime"
  # run-shown says what failed.
  python3 "$xserver" run --screen 1600x1000x24 -- bash "$0" run-shown "$dest" "$tmp" "$version" ||
    exit 1
}

# Inside run, under its private X server.
run_shown() {
  local dest=$1 work=$2 version=$3
  trap cleanup EXIT
  XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$dest/usr/bin/caldovan-engine" </dev/null \
    >"$work/program.log" 2>&1 &
  program=$!
  local wid icons
  wid=$(python3 "$xserver" window --timeout 30 --alive "$program") ||
    fail "the program showed no window within 30 s: $(cat "$work/program.log")"
  # Window lists and task bars show the icon the window carries.
  icons=$(xprop -id "$wid" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x [0-9]+\)' | tr '\n' ' ')
  for size in 16 32 48; do
    grep -q "Icon ($size x $size)" <<<"$icons" || fail "_NET_WM_ICON lacks $size x $size: $icons"
  done
  echo "window up on $DISPLAY with its icon: $icons"

  # With a display there, the command line answers as without one.
  tmp=$work
  answers "$dest" "$version" "on a real X server" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"}
  echo "command line checked on $DISPLAY"
}

# Runs the staged program with a clean environment, a user's UTF-8 locale and the given
# assignments; sets out, err and status. Ends it after five seconds: whatever is still running
# then opened a window.
start() {
  local dest=$1
  shift
  out=$tmp/out err=$tmp/err status=0
  env -i PATH=/usr/bin:/bin HOME="$tmp" XDG_RUNTIME_DIR="$tmp/runtime" LANG=C.UTF-8 "$@" \
    timeout 5 "$dest/usr/bin/caldovan-engine" "${args[@]}" </dev/null >"$out" 2>"$err" || status=$?
}

expect_status() {  # STATUS WHAT
  [ "$status" = "$1" ] || fail "$2: exit status $status, expected $1 (stderr: $(cat "$err"))"
}

expect_one_line() {  # PATTERN WHAT: stderr is exactly one line and matches PATTERN
  [ "$(wc -l <"$err")" -eq 1 ] || fail "$2: expected one line on stderr, got: $(cat "$err")"
  grep -qE "$1" "$err" || fail "$2: stderr does not match '$1': $(cat "$err")"
}

# Help, version and usage errors answer alike whatever display the assignments give: the
# arguments are read before anything opens one.
answers() {  # DEST VERSION WHERE [ASSIGNMENT...]
  local dest=$1 version=$2 where=$3 args option
  shift 3
  args=(--version)
  start "$dest" "$@"
  expect_status 0 "--version $where"
  [ "$(cat "$out")" = "caldovan-engine $version" ] || fail "--version $where printed: $(cat "$out")"
  args=(-platform offscreen -style fusion -reverse --version)
  start "$dest" "$@"
  expect_status 0 "Qt's options before --version $where"
  [ "$(cat "$out")" = "caldovan-engine $version" ] || fail "Qt's options changed --version $where"
  args=(--help)
  start "$dest" "$@"
  expect_status 0 "--help $where"
  grep -q '^Usage: .*caldovan-engine \[options\]' "$out" || fail "--help $where: no usage: $(cat "$out")"
  for option in -h --help --help-all -v --version; do
    grep -qE -- "(^| )$option([ ,]|$)" "$out" || fail "--help $where does not list $option"
  done
  # What the manual page promises --help-all lists: Qt's options too.
  args=(--help-all)
  start "$dest" "$@"
  expect_status 0 "--help-all $where"
  for option in platform display style reverse; do
    grep -qE -- "^ +--?$option( |$)" "$out" || fail "--help-all $where does not list -$option"
  done
  args=(--frobnicate)
  start "$dest" "$@"
  expect_status 2 "an unknown option $where"
  expect_one_line "^caldovan-engine: .*'frobnicate'.*--help" "an unknown option $where"
  args=(-platform offscreen extra)
  start "$dest" "$@"
  expect_status 2 "an argument $where"
  expect_one_line "^caldovan-engine: .*'extra'" "an argument $where"
  args=(--style)
  start "$dest" "$@"
  expect_status 2 "a Qt option without its value $where"
  expect_one_line "^caldovan-engine: .*'-*style'" "a Qt option without its value $where"
}

cli() {
  local dest=$1 version=$2 args
  trap cleanup EXIT
  tmp=$(mktemp -d "$(dirname "$dest")/cli.XXXXXX")
  mkdir -m 700 "$tmp/runtime"
  ulimit -c 0

  # The display that a real one is checked with is run's.
  local absent=:$((RANDOM % 1000 + 5000))
  answers "$dest" "$version" "without a display"
  answers "$dest" "$version" "with an absent X server" DISPLAY=$absent
  answers "$dest" "$version" "with an absent X server, xcb" DISPLAY=$absent QT_QPA_PLATFORM=xcb
  answers "$dest" "$version" "on Qt's offscreen platform" QT_QPA_PLATFORM=offscreen

  # No display: one line that says so, status 1, no core dump; in any locale.
  args=()
  for locale in C.UTF-8 C; do
    start "$dest" LANG=$locale
    expect_status 1 "no display, LANG=$locale"
    expect_one_line '^caldovan-engine: no X11 or Wayland display .*DISPLAY' "no display, LANG=$locale"
  done
  start "$dest" QT_QPA_PLATFORM=xcb
  expect_status 1 "xcb without DISPLAY"
  expect_one_line '^caldovan-engine: no X11 display' "xcb without DISPLAY"
  # A Wayland socket that nobody serves, with nothing chosen: Qt would try it and then X11.
  start "$dest" WAYLAND_DISPLAY=wayland-gone
  expect_status 1 "a dead Wayland socket"
  expect_one_line "^caldovan-engine: no Wayland compositor answers on $tmp/runtime/wayland-gone " \
    "a dead Wayland socket"
  # A display that is named but not there gets as far as Qt, which must not abort.
  start "$dest" DISPLAY=$absent QT_QPA_PLATFORM=xcb
  expect_status 1 "an absent X server"
  expect_one_line '^caldovan-engine: cannot open the window: could not connect to display' \
    "an absent X server"

  # A platform that starts without a screen: Qt would abort when the window is made.
  start "$dest" QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0
  expect_status 1 "linuxfb without its framebuffer"
  expect_one_line '^caldovan-engine: cannot open the window: linuxfb has no screen: .*/nonexistent/fb0' \
    "linuxfb without its framebuffer"

  # A platform without a display is Qt's business: offscreen opens the window and keeps it.
  start "$dest" QT_QPA_PLATFORM=offscreen
  expect_status 124 "offscreen start"
  echo "command line and start-up checked"
}

deb() {
  local build=$1 out=$2 cpack=$3 dest=$4 version=$5
  need dpkg-deb dpkg
  need dpkg-shlibdeps dpkg-dev
  rm -rf "$out"
  mkdir -p "$out"
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$out/cpack.log")"
  local debs=("$out"/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one .deb in $out"
  fi
  local pkg=${debs[0]}

  [ "$(dpkg-deb -f "$pkg" Package)" = caldovan-engine ] || fail "wrong package name"
  [ "$(dpkg-deb -f "$pkg" Version)" = "$version-1" ] || fail "package version $(dpkg-deb -f "$pkg" Version)"
  local changelog=$out/changelog
  dpkg-deb --fsys-tarfile "$pkg" | tar -xO ./usr/share/doc/caldovan-engine/changelog.Debian.gz |
    gzip -dc >"$changelog" || fail "no changelog.Debian.gz in the package"
  [ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version-1" ] ||
    fail "the changelog's newest entry is not $version-1: $(head -n 1 "$changelog")"
  [ "$(dpkg-deb -f "$pkg" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
  local depends
  depends=$(dpkg-deb -f "$pkg" Depends)
  for p in libc6 libqt6widgets6 fonts-liberation; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
  done

  dpkg-deb --fsys-tarfile "$pkg" | tar -tv ./usr/share/doc/caldovan-engine/report.txt |
    grep -q '^-rw-r--r-- ' || fail "the package lacks the report in its documentation folder"

  # The package holds exactly what a plain install puts under /usr.
  dpkg-deb -c "$pkg" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$out/deb.list"
  (cd "$dest" && find . ! -type d | sed 's|^\./|/|' | sort) >"$out/stage.list"
  diff -u "$out/stage.list" "$out/deb.list" >&2 || fail "the package and the install differ"

  # Lintian at every level: no error, no warning, no override that matches nothing; the
  # informational and pedantic tags are shown.
  need lintian lintian
  local tags
  tags=$(lintian --no-tag-display-limit --display-info --pedantic "$pkg" 2>/dev/null) ||
    fail "lintian: $tags"
  ! grep -qE '^[EW]: |(unused|mismatched)-override' <<<"$tags" || fail "lintian: $tags"
  echo "$(basename "$pkg"): Depends: $depends; lintian clean${tags:+; notes: $tags}"
}

deb_tools() {
  local build=$1 out=$2 cpack=$3 hidden farm f
  need file file
  need dpkg-shlibdeps dpkg-dev
  rm -rf "$out"
  mkdir -p "$out"
  # Everything on PATH but the hidden tools.
  farm=$out/path
  mkdir -p "$farm"
  for f in /bin /usr/bin /usr/local/bin; do
    [ ! -d "$f" ] || find "$f"/ -maxdepth 1 ! -type d -exec ln -sft "$farm" {} +
  done
  for hidden in file dpkg-shlibdeps "file dpkg-shlibdeps"; do
    rm -rf "$out/pack"
    for f in file dpkg-shlibdeps; do
      if [[ " $hidden " == *" $f "* ]]; then rm -f "$farm/$f"; else ln -sf "$(command -v "$f")" "$farm/"; fi
    done
    if PATH=$farm "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out/pack" \
      >"$out/cpack.log" 2>&1; then
      fail "cpack without $hidden succeeded: $(cat "$out/cpack.log")"
    fi
    [ -z "$(find "$out/pack" -name '*.deb' 2>/dev/null)" ] || fail "cpack without $hidden wrote a .deb"
    local tool package
    for tool in $hidden; do
      package=$([ "$tool" = file ] && echo file || echo dpkg-dev)
      grep -q "without.*$package" <(tr '\n' ' ' <"$out/cpack.log") ||
        fail "cpack without $hidden does not name $package: $(cat "$out/cpack.log")"
    done
  done
  echo "cpack refuses to pack without file or dpkg-dev"
}

# The first sh block after the README's first level-two heading: its install steps.
readme_steps() {
  awk '/^## / { n++ } n == 1 && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on' "$1" |
    sed -E 's/[[:space:]]+#.*$//'
}

# Every command of the README's sh blocks, in order, without comments.
readme_commands() {
  awk '/^```sh$/ { on = 1; next } on && /^```$/ { on = 0 } on' "$1" | sed -E 's/[[:space:]]+#.*$//'
}

# What a README is made of, section by section: its headings' levels, how many paragraphs,
# list items, table rows and pictures each holds, and every command of its sh blocks.
readme_shape() {
  awk '
    function flush() {
      if (headings) printf "  %d paragraphs, %d items, %d rows, %d pictures\n", paras, items, rows, pics
      paras = items = rows = pics = 0
    }
    fence && /^```$/ { fence = 0; next }
    fence == "sh" { sub(/[[:space:]]+#.*$/, ""); print "  $ " $0; next }
    fence { next }
    /^```/ { fence = substr($0, 4); if (fence == "") fence = "text"; block = 0; next }
    /^#+ / { flush(); match($0, /^#+/); print "heading " (++headings) ", level " RLENGTH; block = 0; next }
    /^<!--/ || /^[[:space:]]*$/ { block = 0; next }
    /^\|/ { rows++; block = 0; next }
    /^- / { items++; block = 1; next }
    /^!\[/ { pics++; block = 0; next }
    /^  / && block { next }
    !block { paras++; block = 1 }
    END { flush() }
  ' "$1"
}

readme() {
  local source=$1 version=$2 steps
  steps=$(readme_steps "$source/README.md")
  [ -n "$steps" ] || fail "README.md has no install steps"
  [ "$steps" = "$(readme_steps "$source/README.it.md")" ] ||
    fail "README.it.md's install steps differ from README.md's"
  # The translation says all that the original says, in the same order and with the same
  # commands.
  local shapes
  shapes=$(diff -u <(readme_shape "$source/README.md") <(readme_shape "$source/README.it.md")) ||
    fail "README.it.md's sections are not README.md's (- README.md, + README.it.md): $shapes"
  [ "$(head -n 1 <<<"$steps")" = "scripts/install-deps --package" ] ||
    fail "the install steps do not start by installing what they need: $steps"
  local listed p
  listed=$("$source/scripts/install-deps" --package --list)
  for p in file dpkg-dev g++ cmake qt6-base-dev; do
    grep -qx "$p" <<<"$listed" || fail "scripts/install-deps --package does not install $p"
  done
  grep -q "cpack -G DEB" <<<"$steps" || fail "the install steps make no package"
  grep -q "apt install ./.*/caldovan-engine_$version-1_[a-z0-9]*\.deb$" <<<"$steps" ||
    fail "the install steps do not install the .deb of $version: $steps"
  echo "install steps of both READMEs checked"
}

cmd=${1:?sub-command}
shift
case $cmd in
  stage | desktop | metainfo | manual | icons | run | cli | deb | readme) "$cmd" "$@" ;;
  run-shown) run_shown "$@" ;;
  deb-tools) deb_tools "$@" ;;
  readme-steps) readme_steps "$@" ;;
  readme-shape) readme_shape "$@" ;;
  readme-commands) readme_commands "$@" ;;
  *) fail "unknown sub-command $cmd" ;;
esac
