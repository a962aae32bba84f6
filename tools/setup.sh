#!/usr/bin/env bash
# Installs every Debian 12 package the build, the program and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  # build and tests
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  # window-and-unit runtime
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6dbus6 libgl-dev
  # the desktop lyrics ask the X server whether a compositor runs and shape
  # where the lyric strip takes input; Qt's Wayland plugin for Wayland sessions
  libxcb1-dev libxcb-shape0-dev qt6-wayland
  # decoding and output
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libsdl2-dev
  # network, JSON, regular expressions
  libcurl4-openssl-dev zlib1g-dev nlohmann-json3-dev libpcre2-dev libssl-dev openssl ca-certificates
  # pictures and fonts
  libgif-dev fonts-wqy-microhei fonts-dseg
  # test oracles and desktop test tools
  ffmpeg python3 python3-mutagen libtag1-dev mediainfo flac vorbis-tools libcpp-httplib-dev
  eyed3 id3v2 libimage-exiftool-perl
  # the encoder whose ID3v1 and ID3v2 tags the MP3 save tests start from
  lame
  # Monkey's Audio encoder (jmac, a Java program) for the tag-save harness
  libjmac-java openjdk-17-jre-headless
  xvfb xauth x11-utils xcompmgr imagemagick xdotool dbus dbus-bin desktop-file-utils
  # desktop sessions of the desktop tests: two window managers, compositors,
  # a headless Wayland compositor and a small system tray
  openbox picom xfwm4 weston trayer
  # Qt's own dialogs and buttons in Chinese
  qt6-translations-l10n
  # real translated text the 8-bit text judgement is measured on: country,
  # language and currency names, and the message catalogues of a few
  # packages with many Chinese, Japanese, Korean and Western translations
  iso-codes libc-l10n libgtk-3-common libglib2.0-data gettext coreutils
  # Mandarin readings (Unihan) that spell Chinese names in pinyin for it
  unicode-data
)
if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${packages[@]}"
