#!/bin/bash
# CPU of the real program while it plays, beside `ffplay -nodisp` playing the
# same file. The machine this runs on is shared and its load comes and goes
# by several times within seconds, so programs timed one after another
# cannot be compared: every program here runs at once and is measured over
# the same windows, round after round, and each round gives a ratio to
# ffplay; the medians are printed.
#
# Measured together, each zarvo on its own Xvfb display and private session
# bus, all through SDL's dummy driver (real time, no sound card):
#   zarvo playing, window shown, spectrum on
#   zarvo playing, spectrum off
#   zarvo with nothing playing
#   ffplay -nodisp on the same file
#   clock_floor, when built: a Qt window with an empty 30 ms clock, the
#   least a program drawing on the spectrum's clock can cost
# The play key is pressed over MPRIS as a desktop would; the first seconds
# after it (the new song's lyric and cover lookups) are left out.
#
# With ZARVO_BENCH_OUTPUT=pulse every player plays to the null sink of a
# private PulseAudio instead, as on a desktop, and qmmp (when installed)
# plays beside them with its default skinned window, whose analyser runs
# while it plays: a player that also draws its sound.
#
# Usage: [ZARVO_BENCH_OUTPUT=pulse] bench/player/player_cpu.sh [BUILD_DIR] [ROUNDS] [SECONDS]
# Needs: Xvfb, dbus-run-session, dbus-send, ffmpeg, ffplay (pulseaudio and pactl for
# the PulseAudio run).
set -eu

build=$(cd "${1:-build}" && pwd)
rounds=${2:-12}
seconds=${3:-5}
warmup=15
program=$build/zarvo
floor=$build/bench/player/clock_floor
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
for tool in Xvfb dbus-run-session dbus-send ffmpeg ffplay; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zarvo-cpu-XXXXXX)
cleanup() {
    for file in "$work"/*.pid "$work"/*.xvfb; do
        [ -f "$file" ] && kill "$(cat "$file")" 2>/dev/null
    done
    [ -n "${PULSE_SERVER:-}" ] && XDG_RUNTIME_DIR=$work/pulse pulseaudio --kill 2>/dev/null
    sleep 0.5
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

output=dummy
if [ "${ZARVO_BENCH_OUTPUT:-}" = pulse ]; then
    command -v pulseaudio >/dev/null || { echo "pulseaudio is missing" >&2; exit 1; }
    mkdir -p "$work/pulse"
    chmod 700 "$work/pulse"
    XDG_RUNTIME_DIR=$work/pulse HOME=$work/pulse pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=bench" --load=module-native-protocol-unix >/dev/null 2>&1
    export PULSE_SERVER=unix:$work/pulse/pulse/native
    for _ in $(seq 50); do
        pactl set-default-sink bench 2>/dev/null && break
        sleep 0.1
    done
    output=pulseaudio
fi

length=$((warmup + rounds * seconds + 60))
song=$work/pink.mp3
ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=d=$length:c=pink:a=0.3:r=44100" \
    -ac 2 -c:a libmp3lame -b:a 192k "$song"

# Starts an Xvfb on a free display; prints the display's name.
new_display() {
    local name=$1
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/$name.display" >/dev/null 2>&1 &
    echo $! >"$work/$name.xvfb"
    for _ in $(seq 50); do
        [ -s "$work/$name.display" ] && break
        sleep 0.1
    done
    echo ":$(cat "$work/$name.display")"
}

# start_player NAME SPECTRUM(T/F) PLAY(yes/no)
start_player() {
    local name=$1 spectrum=$2 play=$3
    local home=$work/$name runtime=$work/$name.run display
    mkdir -p "$home" "$runtime"
    chmod 700 "$runtime"
    printf '[音乐播放器列表文件]\r\n%s|  1|噪声 - 粉红|%02d:%02d|真' "$song" $((length / 60)) $((length % 60)) \
        >"$home/ZVmDefaultList.dll"
    printf '[Orther]\r\nNextPlay=1\r\nMode=2\r\nLyricOn=F\r\n[Vision]\r\nSpectrum=%s\r\nEffects=F\r\n' "$spectrum" \
        >"$home/Setting.ini"
    display=$(new_display "$name")
    XDG_RUNTIME_DIR=$runtime ZARVO_HOME=$home DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=$output \
        program=$program pidfile=$work/$name.pid statusfile=$work/$name.status play=$play dbus-run-session -- sh -c '
        "$program" >/dev/null 2>&1 &
        echo $! >"$pidfile"
        sleep 3
        [ "$play" = yes ] && dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.zarvo \
            /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.PlayPause
        sleep 2
        dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.zarvo /org/mpris/MediaPlayer2 \
            org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:PlaybackStatus |
            sed -n "s/.*string \"\(.*\)\"/\1/p" >"$statusfile"
        wait' >/dev/null 2>&1 &
}

start_player spectrum T yes
start_player plain F yes
start_player idle T no
sleep 3
SDL_AUDIODRIVER=$output ffplay -nodisp -autoexit -loglevel quiet "$song" &
echo $! >"$work/ffplay.pid"
names="spectrum plain idle ffplay"
if [ "$output" = pulseaudio ] && command -v qmmp >/dev/null; then
    mkdir -p "$work/qmmp/.config/qmmp"
    chmod 700 "$work/qmmp"
    printf '[Output]\ncurrent_plugin=pulseaudio\n' >"$work/qmmp/.config/qmmp/qmmprc"
    HOME=$work/qmmp XDG_RUNTIME_DIR=$work/qmmp DISPLAY=$(new_display qmmp) dbus-run-session -- \
        qmmp "$song" >/dev/null 2>&1 &
    for _ in $(seq 50); do
        pid=$(pgrep -n -x qmmp) && break
        sleep 0.1
    done
    echo "$pid" >"$work/qmmp.pid"
    names="$names qmmp"
fi
if [ -x "$floor" ]; then
    DISPLAY=$(new_display floor) QT_QPA_PLATFORM=xcb "$floor" >/dev/null 2>&1 &
    echo $! >"$work/floor.pid"
    names="$names floor"
fi
sleep "$warmup"

# CPU time of a process so far, in nanoseconds, all its threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'; }

echo "round $names (percent of one core)" >"$work/rounds"
for round in $(seq "$rounds"); do
    before=()
    for name in $names; do before+=("$(cpu_ns "$(cat "$work/$name.pid")")"); done
    start=$(date +%s%N)
    sleep "$seconds"
    line="$round"
    i=0
    elapsed=$(($(date +%s%N) - start))
    for name in $names; do
        after=$(cpu_ns "$(cat "$work/$name.pid")")
        line="$line $(awk -v a="${before[$i]}" -v b="$after" -v t="$elapsed" 'BEGIN {printf "%.3f", (b - a) / t * 100}')"
        i=$((i + 1))
    done
    echo "$line" >>"$work/rounds"
done

awk -v rounds="$rounds" -v seconds="$seconds" '
    function median(values, n,   i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && values[j - 1] > values[j]; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
    NR == 1 { for (i = 2; i <= NF; i++) column[$i] = i; next }
    {
        n++
        for (name in column) cpu[name, n] = $(column[name])
        for (name in column) if ($(column["ffplay"]) > 0) ratio[name, n] = $(column[name]) / $(column["ffplay"])
    }
    function show(name, label, goal,   i, c, r) {
        if (!(name in column)) return
        for (i = 1; i <= n; i++) { c[i] = cpu[name, i]; r[i] = ratio[name, i] }
        printf "  %-34s %6.2f %%   ÷ ffplay %5.2f   %s\n", label, median(c, n), median(r, n), goal
    }
    END {
        printf "CPU of one core, medians of %d rounds of %d s, all programs at once\n", rounds, seconds
        printf "(pink-noise MP3, SDL output %s, each zarvo on its own Xvfb; players: %s):\n", output, states
        show("spectrum", "zarvo playing, spectrum on", "(goal: at most 0.5)")
        show("plain", "zarvo playing, spectrum off", "")
        show("ffplay", "ffplay -nodisp", "")
        show("qmmp", "qmmp, skinned window (analyser)", "")
        show("floor", "clock_floor (empty 30 ms clock)", "")
        show("idle", "zarvo, nothing playing", "(goal: at most 0.5 %)")
    }' output="$output" states="$(cat "$work"/spectrum.status "$work"/plain.status "$work"/idle.status 2>/dev/null | tr '\n' ' ')" "$work/rounds"
echo "per round:"
column -t "$work/rounds" 2>/dev/null || cat "$work/rounds"
