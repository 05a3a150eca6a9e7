#!/usr/bin/env bash
# Installs the Debian packages into a fresh minimal Debian 12 (debootstrap's minbase) with apt,
# as a technician installs them, and draws the window there under several locales with only the
# fonts the packages pull in: the pictures show whether every text, "℃" and the Song face the
# window asks for, is drawn on a machine that has nothing else.
# Usage: check-fresh-debian.sh PACKAGE_DIR OUT_DIR
#   PACKAGE_DIR holds vx16t_*.deb (scripts/check-package.sh leaves them in WORK_DIR/out).
#   OUT_DIR receives fonts.txt (what fontconfig finds and picks there) and one PNG per locale.
# Needs root (debootstrap, chroot) and Debian's archive. VX16T_FRESH_ROOT is where the minimal
# system is unpacked (default: a temporary directory); the debootstrap result is kept as
# /var/cache/vx16t/bookworm-minbase.tgz so that a second run starts at once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
vx16t_install_packages debootstrap imagemagick

packages=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
main_deb=$(ls "$packages"/vx16t_*.deb | head -n 1)
[ -f "$main_deb" ] || { echo "no vx16t_*.deb in $packages"; exit 1; }

cache=/var/cache/vx16t
base=$cache/bookworm-minbase.tgz
mkdir -p "$cache"
if [ ! -f "$base" ]; then
  seed=$(mktemp -d)
  debootstrap --variant=minbase bookworm "$seed" http://deb.debian.org/debian
  tar -C "$seed" -czf "$base.partial" .
  mv "$base.partial" "$base"
  rm -rf "$seed"
fi

root=${VX16T_FRESH_ROOT:-$(mktemp -d)}
cleanup() {
  for m in dev/pts dev proc; do umount "$root/$m" 2>/dev/null || true; done
  [ -n "${VX16T_FRESH_ROOT:-}" ] || rm -rf "$root"
}
trap cleanup EXIT
rm -rf "${root:?}"/*
tar -C "$root" -xzf "$base"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/pkg"
cp "$main_deb" "$root/pkg/"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
# The same in the background, as one process whose id $! is (chroot and env each exec the next),
# so that it can be ended.
in_root_bg() { (exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@") & }
in_root apt-get update -qq
# The package as a technician installs it: apt's defaults, Recommends included.
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /pkg/vx16t_*.deb' \
  >"$out/install.log" 2>&1 || { tail -n 30 "$out/install.log"; exit 1; }
# A display to draw on and keys to press, without the fonts or anything else they recommend.
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xdotool' \
  >>"$out/install.log" 2>&1 || { tail -n 30 "$out/install.log"; exit 1; }

{
  echo "# fonts in the fresh system"
  in_root fc-list : family | sort
  echo "# faces that hold U+2103 (℃)"
  in_root fc-list ':charset=2103' family | sort
  echo "# what 宋体 resolves to"
  in_root fc-match '宋体'
} >"$out/fonts.txt"

for lang in zh_CN.UTF-8 zh_TW.UTF-8 en_US.UTF-8 C.UTF-8; do
  fb=$root/tmp/fb
  rm -rf "$fb"
  mkdir -p "$fb"
  # Xvfb picks a free display itself and writes its number (the host's displays share the
  # abstract socket names with the fresh system's).
  rm -f "$root/tmp/display"
  in_root_bg sh -c 'exec Xvfb -displayfd 3 -screen 0 1366x768x24 -fbdir /tmp/fb -nolisten tcp 3>/tmp/display'
  xvfb=$!
  for _ in $(seq 50); do
    [ -s "$root/tmp/display" ] && break
    sleep 0.1
  done
  display=$(tr -dc 0-9 <"$root/tmp/display")
  [ -n "$display" ] || { echo "Xvfb did not start in the fresh system"; exit 1; }
  in_root_bg DISPLAY=":$display" LANG="$lang" HOME=/root vx16t
  tool=$!
  # The start-up picture, then the window; the trend opens from the menu bar (Ctrl+T).
  sleep 8
  convert "xwd:$fb/Xvfb_screen0" "$out/main-$lang.png"
  in_root DISPLAY=":$display" xdotool key ctrl+t || true
  sleep 3
  convert "xwd:$fb/Xvfb_screen0" "$out/trend-$lang.png"
  kill "$tool" 2>/dev/null || true
  wait "$tool" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
done
echo "fresh Debian 12: $(basename "$main_deb") installed; fonts and pictures in $out"
