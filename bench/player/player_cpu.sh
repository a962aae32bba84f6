#!/bin/sh
# CPU of the real program while it plays, beside `ffplay -nodisp` on the same
# file for the same time. The program runs under Xvfb with its window shown
# and the spectrum on, on a private session bus, and plays through SDL's
# dummy driver (real time, no sound card); the play key is pressed over MPRIS
# as a desktop would. Then the same for the program with nothing playing,
# beside an idle audacious when one is installed.
#
# Usage: bench/player/player_cpu.sh [BUILD_DIR] [SECONDS] [DISPLAY]
# Needs: Xvfb, dbus-run-session, dbus-send, ffmpeg, ffplay.
set -eu

build=${1:-build}
seconds=${2:-20}
display=${3:-:99}
program=$(cd "$build" && pwd)/zarvo
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
for tool in Xvfb dbus-run-session dbus-send ffmpeg ffplay; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zarvo-cpu-XXXXXX)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

song=$work/pink.mp3
ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=d=$((seconds + 30)):c=pink:a=0.3:r=44100" \
    -ac 2 -c:a libmp3lame -b:a 192k "$song"

home=$work/home
mkdir -p "$home"
printf '[音乐播放器列表文件]\r\n%s|  1|噪声 - 粉红|%02d:%02d|真' "$song" $(((seconds + 30) / 60)) $(((seconds + 30) % 60)) \
    >"$home/ZVmDefaultList.dll"
printf '[Orther]\r\nNextPlay=1\r\nMode=2\r\nLyricOn=F\r\n[Vision]\r\nSpectrum=T\r\nEffects=F\r\n' >"$home/Setting.ini"

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

# Ticks of a process (user + system) from /proc.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# percent of one core that process $1 takes over $seconds
measure() {
    before=$(ticks "$1")
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(ticks "$1")
    end=$(date +%s.%N)
    echo "$before $after $start $end $hz" | awk '{printf "%.2f", ($2 - $1) / $5 / ($4 - $3) * 100}'
}


runtime=$work/run
mkdir -p "$runtime"
chmod 700 "$runtime"
export seconds program hz
result=$(
    XDG_RUNTIME_DIR=$runtime ZARVO_HOME=$home DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
        dbus-run-session -- sh -c '
        ticks() { awk "{print \$14 + \$15}" "/proc/$1/stat"; }
        measure() {
            before=$(ticks "$1"); start=$(date +%s.%N)
            sleep "$seconds"
            after=$(ticks "$1"); end=$(date +%s.%N)
            echo "$before $after $start $end $hz" | awk "{printf \"%.2f\", (\$2 - \$1) / \$5 / (\$4 - \$3) * 100}"
        }
        "$program" >/dev/null 2>&1 &
        pid=$!
        sleep 3
        idle=$(measure $pid)
        dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.zarvo /org/mpris/MediaPlayer2 \
            org.mpris.MediaPlayer2.Player.PlayPause
        sleep 2
        status=$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.zarvo /org/mpris/MediaPlayer2 \
            org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:PlaybackStatus \
            | sed -n "s/.*string \"\(.*\)\"/\1/p")
        playing=$(measure $pid)
        kill $pid
        wait $pid 2>/dev/null || true
        echo "$idle $playing $status"')
idle=${result%% *}
rest=${result#* }
playing=${rest%% *}
status=${rest#* }

ffplay_cpu=$(
    SDL_AUDIODRIVER=dummy ffplay -nodisp -autoexit -loglevel quiet "$song" &
    pid=$!
    sleep 1
    measure $pid
    kill $pid
)

audacious_cpu="not installed"
if command -v audacious >/dev/null; then
    audacious_cpu=$(
        DISPLAY=$display XDG_RUNTIME_DIR=$runtime HOME=$work audacious >/dev/null 2>&1 &
        pid=$!
        sleep 3
        echo "$(measure $pid) %"
        kill $pid
    )
fi

echo "CPU of one core over $seconds s, pink-noise MP3, SDL dummy driver, Xvfb $display"
echo "  playing ($status), spectrum on:"
echo "    zarvo          $playing %   (goal: at most half of ffplay)"
echo "    ffplay -nodisp $ffplay_cpu %"
echo "  nothing playing:"
echo "    zarvo          $idle %   (goal <= 0.5 %)"
echo "    audacious      $audacious_cpu"
