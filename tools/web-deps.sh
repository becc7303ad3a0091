#!/usr/bin/env bash
# Builds the libraries the core needs for WebAssembly from Debian's source packages,
# once per machine, into a cache outside the clone. Prints the cache's prefix (with
# include/ and lib/) on its last line.
#
# The cache's key covers the Debian versions of the sources, the compiler and the
# flags, so a new Debian version or a change of flags builds a new prefix beside
# the old one; an unchanged key finds the finished prefix and does nothing.
# The OpenCV version must match the desktop's: the reader is tested against it.
set -euo pipefail

# Flags every library is compiled with; the application's own code uses the same.
WEB_FLAGS=${ZENVOR_WEB_FLAGS:-"-O3 -msimd128 -fwasm-exceptions"}
# Bump when the way a library is built changes, so that old prefixes are not reused.
RECIPE=3
CACHE_ROOT=${ZENVOR_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zenvor/web-deps}
JOBS=${JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

say() { echo "web-deps: $*" >&2; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Source package -> the binary package whose installed version it must match.
declare -A SOURCES=(
  [zlib]=zlib1g-dev
  [opencv]=libopencv-dev
  [sqlite3]=libsqlite3-dev
  [pugixml]=libpugixml-dev
  [nlohmann-json3]=nlohmann-json3-dev
)
# Header-only libraries added since: each goes into the finished prefix once (its
# marker names its version), without building the others again.
declare -A ADDONS=(
  [fmtlib]=libfmt-dev
)

need_tools() {
  local missing=()
  for p in emscripten tcl make dpkg-dev xz-utils bzip2; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  for p in "${SOURCES[@]}" "${ADDONS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# A deb-src entry for every deb entry of the image, so that apt-get source works.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  say "adding deb-src entries beside the image's deb entries"
  local out=/etc/apt/sources.list.d/zenvor-deb-src
  if [ -s /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee "$out.list" >/dev/null
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case "$f" in */zenvor-deb-src.sources) continue ;; esac
    # deb822 stanzas with "Types: deb" become deb-src stanzas.
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f"
  done | as_root tee "$out.sources" >/dev/null
  as_root apt-get update -qq
}

source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

cache_key() {
  {
    echo "recipe $RECIPE"
    echo "flags $WEB_FLAGS"
    emcc --version | head -1
    local s
    for s in $(printf '%s\n' "${!SOURCES[@]}" | sort); do echo "$s $(source_version "${SOURCES[$s]}")"; done
  } | sha256sum | cut -c1-16
}

# Unpacks the source package matching the installed version into $WORK/<name>.
fetch_source() {
  local name=$1 version
  version=$(source_version "${SOURCES[$name]:-${ADDONS[$name]}}")
  if [ ! -d "$WORK/$name" ]; then
    say "apt-get source $name=$version"
    mkdir -p "$WORK/dl-$name"
    (cd "$WORK/dl-$name" && apt-get source -qq "$name=$version" >/dev/null 2>&1) \
      || { say "apt-get source $name=$version failed"; exit 1; }
    local dir
    dir=$(find "$WORK/dl-$name" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$dir" "$WORK/$name"
    rm -rf "$WORK/dl-$name"
  fi
}

build_zlib() {
  fetch_source zlib
  local src=$WORK/zlib obj=$WORK/zlib-obj
  mkdir -p "$obj" "$PREFIX/include" "$PREFIX/lib"
  [ -f "$src/zconf.h" ] || cp "$src/zconf.h.in" "$src/zconf.h"
  local c objs=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc $WEB_FLAGS -DHAVE_UNISTD_H -I"$src" -c "$src/$c.c" -o "$obj/$c.o"
    objs+=("$obj/$c.o")
  done
  rm -f "$PREFIX/lib/libz.a"
  emar rcs "$PREFIX/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$PREFIX/include/"
}

build_opencv() {
  fetch_source opencv
  local flags="$WEB_FLAGS"
  emcmake cmake -S "$WORK/opencv" -B "$WORK/opencv-build" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DBUILD_LIST=core,imgproc -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DBUILD_opencv_apps=OFF -DBUILD_PACKAGE=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF \
    -DBUILD_ZLIB=OFF -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
    -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_OPENCL=OFF -DWITH_TBB=OFF -DWITH_OPENMP=OFF \
    -DWITH_PTHREADS_PF=OFF -DWITH_LAPACK=OFF -DWITH_EIGEN=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF \
    -DWITH_PROTOBUF=OFF -DWITH_JPEG=OFF -DWITH_PNG=OFF -DWITH_TIFF=OFF -DWITH_WEBP=OFF \
    -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF \
    -DWITH_V4L=OFF -DWITH_GTK=OFF -DWITH_QT=OFF -DWITH_1394=OFF -DWITH_ADE=OFF -DWITH_QUIRC=OFF \
    -DWITH_CAROTENE=OFF -DWITH_OPENVX=OFF -DWITH_HALIDE=OFF -DWITH_VULKAN=OFF -DWITH_CUDA=OFF \
    -DCV_ENABLE_INTRINSICS=ON -DCPU_BASELINE= -DCPU_DISPATCH= -DCV_TRACE=OFF \
    -DOPENCV_GENERATE_PKGCONFIG=OFF -DOPENCV_ENABLE_NONFREE=OFF >"$WORK/opencv-configure.log" 2>&1 \
    || { tail -30 "$WORK/opencv-configure.log" >&2; exit 1; }
  cmake --build "$WORK/opencv-build" -j "$JOBS" >"$WORK/opencv-build.log" 2>&1 \
    || { tail -30 "$WORK/opencv-build.log" >&2; exit 1; }
  cmake --install "$WORK/opencv-build" >/dev/null
}

# SQLite's source tree makes its single-file amalgamation with the host compiler
# and tclsh; the amalgamation then compiles with emcc.
build_sqlite() {
  fetch_source sqlite3
  local src=$WORK/sqlite3
  if [ ! -f "$WORK/sqlite-host/sqlite3.c" ]; then
    mkdir -p "$WORK/sqlite-host"
    (cd "$WORK/sqlite-host" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  fi
  # No threads in the page; no load_extension; the WAL needs shared memory, which
  # Emscripten's file system does not have, so the default rollback journal stays.
  emcc $WEB_FLAGS -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0 \
    -DSQLITE_ENABLE_FTS5 -DSQLITE_DQS=0 -c "$WORK/sqlite-host/sqlite3.c" -o "$WORK/sqlite3.o"
  rm -f "$PREFIX/lib/libsqlite3.a"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite3.o"
  cp "$WORK/sqlite-host/sqlite3.h" "$src/src/sqlite3ext.h" "$PREFIX/include/" 2>/dev/null \
    || cp "$WORK/sqlite-host/sqlite3.h" "$PREFIX/include/"
}

build_pugixml() {
  fetch_source pugixml
  local src=$WORK/pugixml
  em++ $WEB_FLAGS -std=c++17 -c "$src/src/pugixml.cpp" -o "$WORK/pugixml.o"
  rm -f "$PREFIX/lib/libpugixml.a"
  emar rcs "$PREFIX/lib/libpugixml.a" "$WORK/pugixml.o"
  cp "$src/src/pugixml.hpp" "$src/src/pugiconfig.hpp" "$PREFIX/include/"
}

# Header-only, used with FMT_HEADER_ONLY.
build_fmtlib() {
  fetch_source fmtlib
  mkdir -p "$PREFIX/include"
  rm -rf "$PREFIX/include/fmt"
  cp -r "$WORK/fmtlib/include/fmt" "$PREFIX/include/"
}

# Header-only.
build_nlohmann() {
  fetch_source nlohmann-json3
  mkdir -p "$PREFIX/include"
  rm -rf "$PREFIX/include/nlohmann"
  cp -r "$WORK/nlohmann-json3/include/nlohmann" "$PREFIX/include/"
}

step() {
  local name=$1
  if [ -f "$PREFIX/.done-$name" ]; then return; fi
  say "building $name for wasm"
  local t0=$SECONDS
  "build_$name"
  touch "$PREFIX/.done-$name"
  say "$name done in $((SECONDS - t0)) s"
}

addon_marker() { echo "$PREFIX/.done-$1-$(source_version "${ADDONS[$1]}")"; }

addons_done() {
  local a
  for a in "${!ADDONS[@]}"; do [ -f "$(addon_marker "$a")" ] || return 1; done
}

main() {
  need_tools
  ensure_deb_src
  mkdir -p "$CACHE_ROOT"
  local key
  key=$(cache_key)
  PREFIX=$CACHE_ROOT/$key
  if [ -f "$PREFIX/.complete" ] && addons_done; then echo "$PREFIX"; return; fi
  # One build of a prefix at a time: a second caller waits for the first.
  exec 9>"$CACHE_ROOT/$key.lock"
  if ! flock -n 9; then
    say "another build of $PREFIX is running; waiting for it"
    flock 9
  fi
  if [ ! -f "$PREFIX/.complete" ]; then
    WORK=$CACHE_ROOT/$key.work
    mkdir -p "$PREFIX" "$WORK"
    step zlib
    step opencv
    step sqlite
    step pugixml
    step nlohmann
    touch "$PREFIX/.complete"
  fi
  local a
  for a in "${!ADDONS[@]}"; do
    [ -f "$(addon_marker "$a")" ] && continue
    WORK=$CACHE_ROOT/$key.work
    mkdir -p "$WORK"
    say "adding $a to $PREFIX"
    "build_$a"
    touch "$(addon_marker "$a")"
  done
  rm -rf "$CACHE_ROOT/$key.work"
  echo "$PREFIX"
}

main "$@"
