# The build and the timing of the benchmarks, sourced by bench/run.sh and bench/html.sh:
# a command's seconds, its peak memory, the median of rounds, comparisons
# run side by side, and the lines that report them.
# shellcheck shell=bash
# bench_build FOLDER TARGET...: the programs of the build in FOLDER, or when
# it is empty of build-bench, configured and built here with TARGET...; sets
# build, dump and make.
bench_build() {
  local given=$1
  shift
  build=${given:-build-bench}
  if [ -z "$given" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVI_TESTS=OFF -DZORVI_BENCH=ON >/dev/null
    ninja -C "$build" "$@" >/dev/null
  fi
  # shellcheck disable=SC2034
  dump=$(realpath "$build/bin/zorvi-dump")
  # shellcheck disable=SC2034
  make=$(realpath "$build/bench/zorvi-bench-make")
}
# The microseconds one shell command takes. The clock is the shell's own
# (EPOCHREALTIME), so that no process started to read it is counted: a
# date before and after added 2 to 3 ms to every command.
seconds() {
  local t0 t1
  t0=${EPOCHREALTIME/./}
  eval "$1" >/dev/null 2>&1
  t1=${EPOCHREALTIME/./}
  echo $(( t1 - t0 ))
}
# The peak resident memory of one run of a command, in KiB.
peak() {
  /usr/bin/time -f %M -o peak.txt sh -c "$1" >/dev/null 2>&1
  tail -1 peak.txt
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

# side_by_side ROUNDS BEFORE NAME 'COMMAND' NAME 'COMMAND'...: ROUNDS rounds,
# each command once a round, in turn, the shell command BEFORE before each
# (such as dropping the caches); sets T_NAME to the median in seconds.
side_by_side() {
  local rounds=$1 before=$2
  shift 2
  local -a names=() cmds=()
  while [ $# -gt 0 ]; do names+=("$1"); cmds+=("$2"); shift 2; done
  local -A us=()
  local r k
  for r in $(seq "$rounds"); do
    for k in "${!names[@]}"; do
      eval "$before"
      us[$k]="${us[$k]:-} $(seconds "${cmds[$k]}")"
    done
  done
  for k in "${!names[@]}"; do
    # shellcheck disable=SC2086
    printf -v "T_${names[$k]}" '%s' "$(awk -v us="$(median ${us[$k]})" 'BEGIN { printf "%.4f", us / 1e6 }')"
  done
}
row() { printf '  %-62s %9.4f s\n' "$1" "$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# verdict VALUE OP LIMIT: "met" or "NOT met".
verdict() { awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN { ok = op == "<=" ? v <= l : v >= l; print ok ? "met" : "NOT met" }'; }

