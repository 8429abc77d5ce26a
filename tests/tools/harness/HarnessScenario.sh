#!/usr/bin/env bash
# One demonstration through the harness, driven as a user would, and what it
# must show: its exit status, the boxes and dialogs on stderr, the call log,
# the window on top and its screenshot.
#   HarnessScenario.sh HARNESS PROGRAM_FOLDER SCRATCH_FOLDER SCENARIO
set -u
HARNESS=$1
APP=$2
WORK=$3
SCENARIO=$4

rm -rf "$WORK"
mkdir -p "$WORK"
CALLS=$WORK/calls.tsv
PNG=$WORK/screen.png
unset QT_QPA_PLATFORM
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

TAB=$'\t'
rc=0 seconds=0 OUT=$WORK/stdout.txt ERR=$WORK/stderr.txt

# Runs the harness with the arguments given: rc, seconds, $OUT and $ERR.
run_harness() {
  local t0=$SECONDS
  timeout 110 "$HARNESS" "$@" >"$OUT" 2>"$ERR"
  rc=$?
  seconds=$((SECONDS - t0))
  echo "qz-harness $* -> $rc after $seconds s"
  grep -v "XDG_RUNTIME_DIR\|does not support" "$OUT" "$ERR" | cut -c1-300
}

fail() {
  echo "FAILED: $*"
  exit 1
}

expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }
# A line of the file matches the extended regular expression.
expect_line() { grep -Eq -- "$2" "$1" || fail "$(basename "$1") has no line matching: $2"; }
expect_no_line() { ! grep -Eq -- "$2" "$1" || fail "$(basename "$1") has a line matching: $2"; }
count_lines() { grep -Ec -- "$2" "$1"; }
# The harness refuses the run (status 2) and says why on stderr.
expect_refused() {
  local why=$1
  shift
  run_harness "$@"
  expect_rc 2
  [ -z "$why" ] || expect_line "$ERR" "$why"
}

# The data lines of an acquisition file (after its header and column line).
data_lines() { tail -n +3 "$1" | tr -d '\r' | grep -c .; }
# The live frames that reached the program: block 1 read with its bytes.
frames_read() { count_lines "$CALLS" "${TAB}ReadBlock${TAB}0x1${TAB}[0-9]*${TAB}${TAB}[0-9a-f]{2}( [0-9a-f]{2})*${TAB}ok${TAB}0$"; }
# How often the most frequent data line stands in the file, its time left
# out: a frame frozen on the screen and recorded again and again shows here.
# The longest run of consecutive data lines with the same values (the time
# left out). The simulated engine can hold still for a few frames, and two
# frames can decode to the same values (the hundredths truncated); but a
# tick without a frame that recorded the last one again would repeat it for
# the whole dropout, and every dropout of these scenarios is a hundred ticks
# or more.
longest_repeated_run() { tail -n +3 "$1" | tr -d '\r' | grep . | cut -f2- | uniq -c | sort -rn | awk 'NR == 1 { print $1 }'; }
# A recording made while the link failed: no more lines than frames came,
# no frame recorded again on the ticks without one, and some recorded at all.
expect_recorded_frames_only() {
  local lines frames repeated
  lines=$(data_lines "$1")
  frames=$(frames_read)
  repeated=$(longest_repeated_run "$1")
  echo "$(basename "$1"): $lines data lines, $frames frames read, the longest run of one line $repeated"
  [ "$lines" -ge 1 ] || fail "no data line in $1"
  [ "$lines" -le "$frames" ] || fail "$lines data lines from $frames frames read"
  [ "${repeated:-0}" -le 50 ] || fail "one line recorded $repeated times in a row"
}
# The graph, opened from the live view, loads the file without a box.
expect_loads_in_graph() {
  run_harness --profile "type=30" --run-ms 800 \
    --keys "Right Right Return wait:300 click:LabelAcquisizioni click:ImageView wait:300 click:ImageLoadFile" --open "$1"
  expect_rc 0
  expect_line "$OUT" "^window: TFormGraficoDrt"
  expect_line "$ERR" "^dialog${TAB}open${TAB}.*${TAB}$1$"
  expect_no_line "$ERR" "^box${TAB}"
}

# A copy of the program folder, in $folder.
copy_program() {
  folder=$WORK/program
  cp -r "$APP" "$folder"
}

# "Nuovo firmware" with the file of the program copy's Firmware folder named
# first, on a type 30 ECU: the P04 box, the log names the file and gives the
# reason that matches the second, and nothing is downloaded.
expect_firmware_refused() {
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 1000 --calls "$CALLS" \
    --keys "click:ImageProgramma" --open "$folder/Firmware/$1"
  expect_rc 0
  expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}.*\\(ERR.CODE: P04\\)${TAB}Ok$"
  expect_line "$ERR" "$1\" refused: $2"
  expect_no_line "$CALLS" "${TAB}ProgramFirmwareImage${TAB}"
}

# A copy of the program folder in $folder, with a configuration saved through
# the program's own dialog as the file given below it (its make folder made
# first).
program_with_saved_configuration() {
  copy_program
  mkdir -p "$(dirname "$folder/$1")"
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 500 --keys "click:ImageSalva" --save "$folder/$1"
  expect_rc 0
}

# Mounts a tmpfs of its own on DIR (made if missing), 64 KiB unless OPTIONS
# say otherwise ("size=4k"), with the mount options OPTIONS added, unmounted
# when the scenario ends; root only, else the scenario skips.
#   mount_tmpfs DIR [OPTIONS]
mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "size=64k${2:+,$2}" tmpfs "$1" 2>/dev/null || { echo "skipped: cannot mount a tmpfs"; exit 77; }
  trap "umount -l $(printf %q "$1")" EXIT
}

# The line number on stderr of the first line matching the regular expression.
line_of() { grep -En -m1 -- "$1" "$ERR" | cut -d: -f1; }

# A copy of the program folder in $folder whose "Acquisition" folder is a
# read-only file system of its own (a tmpfs; root only, else the scenario
# skips).
program_with_read_only_acquisition() {
  copy_program
  acq="$folder/Acquisition"
  mount_tmpfs "$acq" ro
}
# A recording that cannot start: one box with the text of a recording that
# cannot start and the reason, all in the language given (0 Italian, the
# default, or 1 English); one log line naming the temporary file with the
# system's words, no save dialog, and nothing written.
expect_recording_refused() {
  local language=${1:-0}
  expect_rc 0
  [ "$(count_lines "$ERR" "^box${TAB}")" = 1 ] || fail "not one box"
  expect_box "$(text_of "$language" 801)\\n$(text_of "$language" 811)" Ok
  expect_boxes_in_language "$language"
  [ "$(count_lines "$ERR" " not started: ")" = 1 ] || fail "not one log line"
  expect_line "$ERR" "^acquisition \".*/Acquisition/__acqtmp0\.tmp\" not started: .*Read-only file system$"
  expect_no_line "$ERR" "^dialog${TAB}save${TAB}"
  [ -z "$(ls -A "$acq")" ] || fail "files in the read-only folder"
  [ -s "$PNG" ] || fail "no screenshot"
}

# A copy of the program folder in $folder whose "Acquisition" folder is a
# disk of its own with room for the header and some 80 lines (a 4 KiB tmpfs;
# root only, else the scenario skips).
program_with_small_acquisition() {
  copy_program
  acq="$folder/Acquisition"
  mount_tmpfs "$acq" size=4k
}
# The lines of a recording, whole: the header, the column line, and data
# lines of as many fields as the column line has, the last one too (a
# recording's last line has no break after it: the break stands before each
# line, so a line cut short is the last line, with fewer fields or a break
# at the very end).
expect_whole_lines() {
  local lines
  lines=$(data_lines "$1")
  echo "$(basename "$1"): $lines data lines, $(wc -c <"$1") bytes, ending $(tail -c 12 "$1" | od -An -c | tr -s ' ')"
  head -n 1 "$1" | grep -Eq "^Ver\. 1 [12] real time data, " || fail "no header in $1"
  [ "$lines" -ge 50 ] || fail "only $lines data lines in $1"
  awk -F'\t' '{ sub(/\r$/, "") } NR == 2 { n = NF } NR > 2 && NF != n { bad = NR } END { exit bad ? 1 : 0 }' "$1" ||
    fail "a line of $1 has not every field"
  tail -c 1 "$1" | grep -q '[0-9]' || fail "$1 does not end with the last field of a line"
}
# A window (--window $1) that records on a program folder whose "Acquisition"
# disk fills up, driven by the keys $2, which end by asking the states of
# the recording's controls; the lines kept saved as kept.txt beside the
# temporary file. What it must show: the window $3 on top at the end; one
# box, said before the states, with the window's text of an interrupted
# recording and the reason in Italian; one log line naming the temporary
# file with the system's words; the window not recording (the states given
# after $3, one an argument: "NAME enabled|disabled shown|hidden"); the
# lines kept saved once, whole, and loaded in the graph.
record_on_a_disk_that_fills_up() {
  local window=$1 keys=$2 class=$3 saved state
  shift 3
  program_with_small_acquisition
  saved=$acq/kept.txt
  run_harness --program-folder "$folder" --window "$window" --profile "type=30;warmup=1" --run-ms 300 \
    --size 1024x768 --screenshot "$PNG" --keys "$keys" --save "$saved"
  expect_rc 0
  expect_line "$OUT" "^window: $class "
  [ "$(count_lines "$ERR" "^box${TAB}")" = 1 ] || fail "not one box"
  expect_box "$(text_of 0 802)\\n$(text_of 0 810)" Ok
  expect_boxes_in_language 0
  [ "$(count_lines "$ERR" "^acquisition ")" = 1 ] || fail "not one log line"
  expect_line "$ERR" "^acquisition \".*/Acquisition/__acqtmp0\.tmp\" interrupted: cannot write .*: No space left on device$"
  [ "$(count_lines "$ERR" "^dialog${TAB}save${TAB}")" = 1 ] || fail "not one save dialog"
  for state in "$@"; do
    expect_line "$ERR" "^state${TAB}${state// /$TAB}(${TAB}|$)"
    [ "$(line_of "^box${TAB}")" -lt "$(line_of "^state${TAB}")" ] || fail "the box came after the run"
  done
  [ "$(line_of "^box${TAB}")" -lt "$(line_of "^dialog${TAB}save${TAB}")" ] || fail "the box came after the save"
  [ -s "$PNG" ] || fail "no screenshot"
  expect_whole_lines "$saved"
  expect_loads_in_graph "$saved"
}

# The string tables, to tell the boxes' languages: 0 Italian, 1 English (the
# setting "Language").
STRINGS=$(cd "$(dirname "$0")/../../../resources/strings" && pwd)
LANGUAGE_FILES=(it en)
# The text of a string number in a language, as a box line writes it (line
# breaks as \n).
text_of() { awk -F'\t' -v n="$2" '$1 == n { sub(/^[^\t]*\t/, ""); print; exit }' "$STRINGS/${LANGUAGE_FILES[$1]}.txt"; }
# A box whose whole text is the one given, answered with the button given.
expect_box() { grep -qxF -- "$1${TAB}$2" <(grep "^box${TAB}" "$ERR" | cut -f3-) || fail "no box \"$1\" answered $2"; }
# Every line of every box's text is a line of a text of the language's table
# (or an error code): no word of the other language on the screen.
expect_boxes_in_language() {
  local table=$STRINGS/${LANGUAGE_FILES[$1]}.txt text part n=0
  while IFS= read -r text; do
    n=$((n + 1))
    while IFS= read -r part; do
      case "$part" in "(ERR.CODE: "*) continue ;; esac
      cut -f2- "$table" | sed 's/\\n/\n/g' | grep -qxF -- "$part" ||
        fail "a box line that is no text of ${LANGUAGE_FILES[$1]}.txt: $part"
    done < <(printf '%s\n' "$text" | sed 's/\\n/\n/g')
  done < <(grep "^box${TAB}" "$ERR" | cut -f3)
  [ "$n" -ge 1 ] || fail "no box"
}

case "$SCENARIO" in
config_empty_file_in_each_language)
  # An empty configuration file chosen in the file dialog while connected,
  # in Italian and in English: "save first?" No, then the load's failure with
  # its reason and the retry question, No; every box in the one language.
  copy_program
  mkdir -p "$folder/ConfigLPG/DEMO"
  : >"$folder/ConfigLPG/DEMO/Empty.zc4"
  for language in 0 1; do
    run_harness --program-folder "$folder" --language $language --profile "type=30" --run-ms 1500 --size 1024x768 \
      --screenshot "$WORK/config_empty_$language.png" --keys "click:ImageCarica" --answers No,No \
      --open "$folder/ConfigLPG/DEMO/Empty.zc4"
    expect_rc 0
    expect_box "$(text_of $language 301)\\n$(text_of $language 820)\\n$(text_of $language 47)" No
    expect_boxes_in_language $language
    expect_line "$ERR" "^configuration file \".*/DEMO/Empty.zc4\" refused: empty$"
  done
  ;;

firmware_empty_file_in_each_language)
  # "Nuovo firmware" with an empty file, in Italian and in English: the P04
  # box says the file is empty, in the one language, and nothing is sent.
  copy_program
  : >"$folder/Firmware/Empty.zp4"
  for language in 0 1; do
    run_harness --program-folder "$folder" --language $language --profile "type=30" --run-ms 1000 --size 1024x768 \
      --screenshot "$WORK/firmware_empty_$language.png" --calls "$CALLS" --keys "click:ImageProgramma" \
      --open "$folder/Firmware/Empty.zp4"
    expect_rc 0
    expect_box "$(text_of $language 42)\\n$(text_of $language 820)\\n(ERR.CODE: P04)" Ok
    expect_boxes_in_language $language
    expect_line "$ERR" "^firmware file \".*/Firmware/Empty.zp4\" refused: the file is empty$"
    expect_no_line "$CALLS" "${TAB}ProgramFirmwareImage${TAB}"
  done
  ;;

connect_read_failure_in_each_language)
  # The first row of a table read at connect fails once, in Italian and in
  # English: the retry question says the link was lost, in the one language;
  # Yes reads the ECU again, and the log names the call, the item, the row
  # and the status.
  for language in 0 1; do
    run_harness --language $language --profile "type=30;fail=ReadRow:0x812c:row0:skip0:times1" --run-ms 500 \
      --size 1024x768 --screenshot "$WORK/connect_read_$language.png" --calls "$CALLS"
    expect_rc 0
    [ "$(count_lines "$ERR" "^box${TAB}")" = 1 ] || fail "not one box"
    expect_box "$(text_of $language 303)\\n$(text_of $language 830)\\n$(text_of $language 47)" Yes
    expect_boxes_in_language $language
    expect_line "$ERR" "^ECU call ReadRow item 0x812c row 0 failed: status 0x1 "
    expect_line "$CALLS" "${TAB}ReadRow${TAB}0x812c${TAB}0${TAB}.*${TAB}ok${TAB}0$"
  done
  ;;

graph_by_clicks)
  # The live view's "Acquisizioni", its SCOPE picture, then RUN in the graph
  # window, left recording for two seconds.
  run_harness --profile "type=30;warmup=1" --run-ms 2000 --screenshot "$PNG" --calls "$CALLS" \
    --keys "Right Right Return wait:500 click:LabelAcquisizioni click:ImageView wait:300 click:ImageRunStop"
  expect_rc 0
  expect_line "$OUT" "^window: TFormGraficoDrt"
  [ -s "$PNG" ] || fail "no screenshot"
  # The live polls with the frame's bytes in hexadecimal.
  polls=$(count_lines "$CALLS" "${TAB}ReadBlock${TAB}0x1${TAB}[0-9]*${TAB}${TAB}[0-9a-f]{2}( [0-9a-f]{2})+${TAB}ok${TAB}0$")
  # 20 ms a poll: a loaded machine may take fewer in the time.
  [ "$polls" -ge 20 ] || fail "only $polls live polls with their bytes in the call log"
  ;;

firmware_download)
  # "Nuovo firmware" clicked on the main window, the file chosen in its
  # dialog; the download, its image size and its result in the call log.
  run_harness --profile "type=30;programms=200;rebootms=200" --run-ms 8000 --calls "$CALLS" \
    --keys "click:ImageProgramma" --open "$APP/Firmware/Demo_T30_V30.5.zp4"
  expect_rc 0
  expect_line "$ERR" "^dialog${TAB}open${TAB}.*${TAB}.*/Demo_T30_V30.5.zp4$"
  n=$(count_lines "$CALLS" "${TAB}ProgramFirmwareImage${TAB}")
  [ "$n" = 1 ] || fail "$n downloads in the call log, expected 1"
  expect_line "$CALLS" "${TAB}ProgramFirmwareImage${TAB}[1-9][0-9]*${TAB}${TAB}${TAB}0${TAB}ok${TAB}0$"
  ;;

firmware_after_a_wrong_file)
  # An ECU in boot mode: the connect offers the firmware, a file of another
  # type is chosen (P02), the program stays offline and quiet; "Nuovo
  # firmware" again with the right file programs the ECU.
  run_harness --profile "type=3;boottype=30;programms=200;rebootms=200" --run-ms 8000 --calls "$CALLS" \
    --keys "wait:2500 click:ImageProgramma" --open "$APP/Firmware/Demo_T31_V41.3.zp8,$APP/Firmware/Demo_T30_V30.5.zp4"
  expect_rc 0
  n=$(count_lines "$ERR" "^box${TAB}.*\\(ERR.CODE: P02\\)${TAB}Ok$")
  [ "$n" = 1 ] || fail "$n P02 boxes, expected 1"
  expect_no_line "$ERR" "errore 2"
  expect_line "$ERR" "^dialog${TAB}open${TAB}.*${TAB}.*/Demo_T30_V30.5.zp4$"
  n=$(count_lines "$CALLS" "${TAB}ProgramFirmwareImage${TAB}")
  [ "$n" = 1 ] || fail "$n downloads in the call log, expected 1"
  expect_line "$CALLS" "${TAB}ProgramFirmwareImage${TAB}[1-9][0-9]*${TAB}${TAB}${TAB}0${TAB}ok${TAB}0$"
  ;;

firmware_refused_below_the_application)
  # A firmware file with one data record moved below the application's
  # range: the P04 box, its reason on stderr, and no download.
  copy_program
  "$VYXFILE" decrypt "$APP/Firmware/Demo_T30_V30.5.zp4" "$WORK/plain.s19" || fail "cannot decrypt"
  # The first data record S2 24 004000 ... moved to 0x3000, its checksum
  # made right, so that only its place is wrong.
  line=$(sed -n 4p "$WORK/plain.s19" | tr -d '\r')
  [ "${line:0:10}" = "S224004000" ] || fail "unexpected first data record $line"
  body="24003000${line:10:$((${#line} - 12))}"
  sum=0
  for ((i = 0; i < ${#body}; i += 2)); do sum=$((sum + 16#${body:i:2})); done
  moved=$(printf 'S2%s%02X' "$body" $(((~sum) & 0xFF)))
  awk -v moved="$moved" 'NR == 4 { printf "%s\r\n", moved; next } { print }' "$WORK/plain.s19" >"$WORK/low.s19"
  "$VYXFILE" encrypt "$WORK/low.s19" "$folder/Firmware/Low_T30.zp4" || fail "cannot encrypt"
  expect_firmware_refused Low_T30.zp4 "line 4 .*0x3000"
  ;;

damaged_protocol_library)
  # A copy of the program folder whose protocol library has its dynamic
  # section zeroed: the file and the reason on stderr, the missing
  # library's boxes, and the program ends its start without a crash.
  copy_program
  read -r offset size < <(readelf -W -S "$folder/libProtoVyx.so" | awk '$2 == ".dynamic" { print $5, $6 }')
  [ -n "$offset" ] || fail "no dynamic section found"
  dd if=/dev/zero of="$folder/libProtoVyx.so" bs=1 seek=$((16#$offset)) count=$((16#$size)) conv=notrunc status=none
  run_harness --program-folder "$folder" --run-ms 500
  expect_rc 0
  expect_line "$ERR" "libProtoVyx.so refused: the probe was ended by signal 11"
  expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}[^${TAB}]*dll not found[^${TAB}]*${TAB}Ok$"
  expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}[^${TAB}]*not possible to start the program[^${TAB}]*${TAB}Ok$"

  # An out-of-date library (the stand-in told to report version 0.9) and
  # none at all: the same two boxes, and one log line each with the file's
  # whole path and the reason.
  cp "$APP/libProtoVyx.so" "$folder/libProtoVyx.so"
  for library in old missing; do
    if [ "$library" = old ]; then
      PROTOVYX_SIM_DLLVERSION=0.9.0.0 run_harness --program-folder "$folder" --run-ms 500
      why="version 0[.]9[.]0[.]0, major 1 or newer needed"
    else
      rm "$folder/libProtoVyx.so"
      run_harness --program-folder "$folder" --run-ms 500
      why="not in the program folder or LD_LIBRARY_PATH; the system's search path: .*No such file"
    fi
    expect_rc 0
    [ "$(count_lines "$ERR" "refused")" = 1 ] || fail "$library library: not one refusal logged"
    expect_line "$ERR" "^run-time library $folder/libProtoVyx.so refused: $why"
    [ "$(count_lines "$ERR" "^box$TAB")" = 2 ] || fail "$library library: not two boxes"
    expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}[^${TAB}]*dll not found[^${TAB}]*${TAB}Ok$"
    expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}[^${TAB}]*not possible to start the program[^${TAB}]*${TAB}Ok$"
  done
  ;;

config_file_dialog)
  # A copy of the program folder: a configuration saved through the
  # program's own dialog into a make folder, then opened through it while
  # connected, with its writes and their values in the call log.
  copy_program
  mkdir -p "$folder/ConfigLPG/DEMOCAR"
  file="$folder/ConfigLPG/DEMOCAR/Prova Golf.zc4"
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 1500 \
    --keys "click:ImageSalva" --save "$file"
  expect_rc 0
  [ -s "$file" ] || fail "the save wrote no $file"
  expect_line "$OUT" "Configurazione Prova Golf"

  # Opened: "save first?" answered No, the file chosen in its make folder.
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 3000 --calls "$CALLS" \
    --keys "click:ImageCarica" --answers No --open "$file"
  expect_rc 0
  expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}[^${TAB}]*${TAB}No$"
  expect_line "$ERR" "^dialog${TAB}open${TAB}configuration file${TAB}.*/DEMOCAR/Prova Golf.zc4$"
  writes=$(count_lines "$CALLS" "${TAB}Write[A-Za-z]*${TAB}")
  [ "$writes" -ge 100 ] || fail "only $writes writes in the call log"
  # Every write the ECU took shows the values it sent.
  expect_no_line "$CALLS" "${TAB}Write[A-Za-z]*${TAB}0x[0-9a-f]+${TAB}[0-9]*${TAB}[0-9]*${TAB}${TAB}ok${TAB}"
  expect_line "$CALLS" "${TAB}WriteValue${TAB}0x34${TAB}${TAB}${TAB}[0-9]+${TAB}ok${TAB}0$"

  # A file outside the fuel folder and its makes is none the dialog can
  # choose.
  run_harness --program-folder "$folder" --profile "type=30" --keys "click:ImageCarica" --answers No \
    --open "$WORK/elsewhere.zc4"
  expect_rc 2
  expect_line "$ERR" "is not in .*ConfigLPG or one of its make folders"
  ;;

config_file_long_names)
  # A configuration saved through the dialog, then copies of it under base
  # names of 29, 60 and 120 characters, as files that arrive by e-mail: each
  # is listed, chosen and written into the ECU by its whole name.
  program_with_saved_configuration ConfigLPG/MAIL/Golf.zc4
  for length in 29 60 120; do
    name=$(printf 'Golf-1.6-GPL-%0*d' $((length - 13)) 0)
    mkdir -p "$folder/ConfigLPG/MAIL$length"
    cp "$folder/ConfigLPG/MAIL/Golf.zc4" "$folder/ConfigLPG/MAIL$length/$name.zc4"
    run_harness --program-folder "$folder" --profile "type=30" --run-ms 3000 --calls "$CALLS" \
      --keys "click:ImageCarica" --answers No --open "$folder/ConfigLPG/MAIL$length/$name.zc4"
    expect_rc 0
    expect_no_line "$ERR" "Impossibile aprire"
    writes=$(count_lines "$CALLS" "${TAB}Write[A-Za-z]*${TAB}")
    [ "$writes" -ge 100 ] || fail "a base name of $length characters: only $writes writes in the call log"
  done
  ;;

config_save_on_a_full_disk)
  # A make folder on a full disk of its own (a 64 KiB tmpfs; root only): the
  # save over the earlier file says 304 and the system's reason, the log
  # names the file, and the earlier file is kept.
  copy_program
  disk="$folder/ConfigLPG/FULL"
  mount_tmpfs "$disk"
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 500 \
    --keys "click:ImageSalva" --save "$disk/Golf.zc4"
  expect_rc 0
  cp "$disk/Golf.zc4" "$WORK/before.zc4"
  dd if=/dev/zero of="$disk/filler" bs=1k count=1000 status=none 2>/dev/null
  # "The file exists. Overwrite?" Yes; the failure's retry question No. The
  # save closes the ECU's session and reconnects before it writes the file:
  # time for that.
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 8000 \
    --keys "click:ImageSalva" --answers Yes,No --save "$disk/Golf.zc4"
  expect_rc 0
  expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}Impossibile completare[^${TAB}]*\\\\nSpazio esaurito sul disco\\.\\\\nRiprovare\\?${TAB}No$"
  expect_line "$ERR" "^file \".*/FULL/Golf.zc4\" not saved: .*No space left on device$"
  cmp -s "$disk/Golf.zc4" "$WORK/before.zc4" || fail "the earlier file was changed"
  ;;

config_file_without_ufficiale)
  # A configuration file without the key "Ufficiale" is an official one: it
  # is written into the ECU with no question, the mark set.
  program_with_saved_configuration ConfigLPG/DEMO/Saved.zc4
  "$VYXFILE" descramble "$folder/ConfigLPG/DEMO/Saved.zc4" "$WORK/saved.ini" || fail "cannot descramble"
  grep -q "^Ufficiale=" "$WORK/saved.ini" || fail "unexpected file"
  grep -v "^Ufficiale=" "$WORK/saved.ini" >"$WORK/official.ini"
  "$VYXFILE" scramble "$WORK/official.ini" "$folder/ConfigLPG/DEMO/Official.zc4" || fail "cannot scramble"
  # Only "save first?" is asked, and answered No.
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 3000 --calls "$CALLS" \
    --keys "click:ImageCarica" --answers No --open "$folder/ConfigLPG/DEMO/Official.zc4"
  expect_rc 0
  [ "$(count_lines "$ERR" "^box${TAB}")" = 1 ] || fail "a question beyond \"save first?\""
  writes=$(count_lines "$CALLS" "${TAB}Write[A-Za-z]*${TAB}")
  [ "$writes" -ge 100 ] || fail "only $writes writes in the call log"
  # The description item with the mark (bit 7 of its first element).
  expect_line "$CALLS" "${TAB}WriteItem${TAB}0x1e135${TAB}${TAB}${TAB}(12[89]|1[3-9][0-9]|2[0-5][0-9]),"
  ;;

saved_after_a_dropped_read)
  # The connect's read dropped and was given up: the image is the default
  # set, and a file saved of it names no ECU's firmware.
  copy_program
  mkdir -p "$folder/ConfigLPG/DEMO"
  run_harness --program-folder "$folder" --profile "type=30;fw=30.4;fail=ReadItem:-1:skip5:lose" --answers No \
    --run-ms 500 --keys "click:ImageSalva" --save "$folder/ConfigLPG/DEMO/Dropped.zc4"
  expect_rc 0
  "$VYXFILE" descramble "$folder/ConfigLPG/DEMO/Dropped.zc4" "$WORK/dropped.ini" || fail "cannot descramble"
  expect_line "$WORK/dropped.ini" "^Prt0000=xxx\.xx"
  expect_no_line "$WORK/dropped.ini" "^Prt0000=30\.4"
  ;;

firmware_damaged_record_logged)
  # A firmware file with one digit of a data record changed: the P04 box, and
  # the log names the file and the line whose checksum is wrong.
  copy_program
  "$VYXFILE" decrypt "$APP/Firmware/Demo_T30_V30.5.zp4" "$WORK/plain.s19" || fail "cannot decrypt"
  awk 'NR == 6 { sub(/^S2240/, "S2241") } { print }' "$WORK/plain.s19" >"$WORK/bad.s19"
  "$VYXFILE" encrypt "$WORK/bad.s19" "$folder/Firmware/Bad_T30.zp4" || fail "cannot encrypt"
  expect_firmware_refused Bad_T30.zp4 "line 6: the record has a wrong checksum$"
  ;;

damaged_configuration_values)
  # A configuration file with a value that is no number and one its item
  # cannot hold, opened while connected and answered with the defaults:
  # the damaged-values question, and nothing written into the ECU.
  program_with_saved_configuration ConfigLPG/DEMO/Good.zc4
  "$VYXFILE" descramble "$folder/ConfigLPG/DEMO/Good.zc4" "$WORK/good.ini" || fail "cannot descramble"
  grep -q "^RifLambda=" "$WORK/good.ini" && grep -q "^MappaK0_0=" "$WORK/good.ini" || fail "unexpected file"
  sed -e 's/^RifLambda=.*/RifLambda=abc/' -e 's/^MappaK0_0=.*/MappaK0_0=300/' "$WORK/good.ini" >"$WORK/bad.ini"
  "$VYXFILE" scramble "$WORK/bad.ini" "$folder/ConfigLPG/DEMO/Bad.zc4" || fail "cannot scramble"
  # "Save first?" No; the damaged-values question takes its default.
  run_harness --program-folder "$folder" --profile "type=30" --run-ms 1500 --calls "$CALLS" \
    --keys "click:ImageCarica" --answers No --open "$folder/ConfigLPG/DEMO/Bad.zc4"
  expect_rc 0
  expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}[^${TAB}]* 2 [^${TAB}]*\\(MappaK0_0, RifLambda\\)[^${TAB}]*${TAB}No$"
  expect_no_line "$CALLS" "${TAB}Write[A-Za-z]*${TAB}"
  ;;

lost_link_answered_no)
  # The link lost while the connect reads the ECU: "Riprovare?" answered
  # No, the program goes on disconnected and the run ends as usual, long
  # before its start would have timed out.
  run_harness --profile "type=30;fail=ReadItem:-1:skip5:lose" --answers No --run-ms 500 --calls "$CALLS"
  expect_rc 0
  expect_line "$ERR" "^box${TAB}[^${TAB}]*${TAB}[^${TAB}]*Riprovare\\?${TAB}No$"
  expect_no_line "$ERR" "start is not over"
  expect_line "$CALLS" "${TAB}Disconnect${TAB}"
  [ "$seconds" -le 20 ] || fail "the run took $seconds s"
  ;;

lost_link_answered_yes_forever)
  # Every "Riprovare?" answered Yes: the run still ends, at its time, and
  # says so by its status.
  run_harness --profile "type=30;fail=ReadItem:-1:skip5:lose" --run-ms 500 --calls "$CALLS"
  expect_rc 3
  expect_line "$ERR" "Riprovare\\?${TAB}Yes$"
  [ -s "$CALLS" ] || fail "no call log"
  ;;

live_view_recording_while_link_lost)
  # The link lost a few seconds into a recording of the live view: one
  # "errore 2" box, and the file holds only the frames that came before.
  run_harness --profile "type=30;warmup=1;fail=ReadItem:-1:skip300:lose" --run-ms 300 --calls "$CALLS" \
    --keys "Right Right Return click:LabelAcquisizioni click:ImageRec wait:8000 click:ImageStop" --save "$WORK/lost.txt"
  expect_rc 0
  [ "$(count_lines "$ERR" "^box${TAB}.*errore 2\.${TAB}Ok$")" = 1 ] || fail "not one errore 2 box"
  expect_recorded_frames_only "$WORK/lost.txt"
  expect_loads_in_graph "$WORK/lost.txt"
  ;;

live_view_recording_while_frames_fail)
  # Every frame read failing while the reconnect works: no box, a reconnect
  # on every tick, and a recording of only the 60 frames that came.
  run_harness --profile "type=30;warmup=1;fail=ReadBlock:1:skip60:times100000" --run-ms 300 --calls "$CALLS" \
    --keys "Right Right Return click:LabelAcquisizioni click:ImageRec wait:4000 click:ImageStop" \
    --save "$WORK/failing.txt"
  expect_rc 0
  expect_no_line "$ERR" "^box${TAB}"
  reconnects=$(count_lines "$CALLS" "${TAB}BeginReconnect${TAB}")
  [ "$reconnects" -ge 50 ] || fail "only $reconnects reconnects"
  [ "$(frames_read)" = 60 ] || fail "$(frames_read) frames read, expected 60"
  expect_recorded_frames_only "$WORK/failing.txt"
  expect_loads_in_graph "$WORK/failing.txt"
  ;;

graph_run_while_frames_fail)
  # The graph's RUN through 200 failing frame reads (four seconds at the
  # timer's pace, more on a busy machine): the saved recording holds the
  # frames that came, with the gap in its times. The reads fail from about
  # 70 reads after RUN and come back by read 300 of the live windows, well
  # before STOP even at half the timer's pace.
  run_harness --profile "type=30;warmup=1;fail=ReadBlock:1:skip100:times200" --run-ms 300 --calls "$CALLS" \
    --keys "Right Right Return wait:300 click:LabelAcquisizioni click:ImageView wait:300 click:ImageRunStop wait:15000 click:ImageRunStop click:ImageSaveFile" \
    --save "$WORK/run.txt"
  expect_rc 0
  expect_recorded_frames_only "$WORK/run.txt"
  gap=$(tail -n +3 "$WORK/run.txt" | tr -d '\r' | awk -F'\t' 'NR > 1 && $1 - t > g { g = $1 - t } { t = $1 } END { print g + 0 }')
  [ "$gap" -ge 3000 ] || fail "the longest time between two lines is $gap ms"
  expect_loads_in_graph "$WORK/run.txt"
  ;;

autocal_recording_while_frames_fail)
  run_harness --window taratura --profile "type=30;warmup=1;fail=ReadBlock:1:skip60:times100000" --run-ms 300 \
    --calls "$CALLS" --keys "click:ImageRec wait:4000 click:ImageStop" --save "$WORK/autocal.txt"
  expect_rc 0
  expect_recorded_frames_only "$WORK/autocal.txt"
  ;;

live_view_recording_on_a_read_only_disk)
  # REC with the "Acquisition" folder on a read-only disk, then STOP: the
  # refusal is said once and the window shows no recording.
  program_with_read_only_acquisition
  run_harness --program-folder "$folder" --window visualizza --profile "type=30;warmup=1" --run-ms 500 \
    --screenshot "$PNG" --keys "click:LabelAcquisizioni click:ImageRec wait:2000 click:ImageStop" \
    --save "$acq/rec.txt"
  expect_recording_refused
  ;;

graph_run_on_a_read_only_disk)
  # RUN with the "Acquisition" folder on a read-only disk, then SAVE: the
  # refusal is said once, the graph stays stopped and SAVE has nothing to
  # save.
  program_with_read_only_acquisition
  run_harness --program-folder "$folder" --window visualizza --profile "type=30;warmup=1" --run-ms 500 \
    --screenshot "$PNG" \
    --keys "click:LabelAcquisizioni click:ImageView wait:300 click:ImageRunStop wait:2000 click:ImageSaveFile" \
    --save "$acq/run.txt"
  expect_line "$OUT" "^window: TFormGraficoDrt"
  expect_recording_refused
  ;;

graph_save_on_a_read_only_disk)
  # RUN and STOP, then SAVE onto a read-only disk: one box with the reason
  # and one log line with the system's words; the recording stays, and the
  # dialog that follows saves it elsewhere whole.
  copy_program
  ro="$WORK/readonly"
  mount_tmpfs "$ro" ro
  run_harness --program-folder "$folder" --window visualizza --profile "type=30;warmup=1" --run-ms 500 \
    --screenshot "$PNG" --calls "$CALLS" \
    --keys "click:LabelAcquisizioni click:ImageView wait:300 click:ImageRunStop wait:2000 click:ImageRunStop click:ImageSaveFile" \
    --save "$ro/run.txt,$WORK/run.txt"
  expect_rc 0
  [ "$(count_lines "$ERR" "^box${TAB}")" = 1 ] || fail "not one box"
  expect_box "$(text_of 0 800)\\n$(text_of 0 811)" Ok
  [ "$(count_lines "$ERR" "^acquisition ")" = 1 ] || fail "not one log line"
  expect_line "$ERR" "^acquisition \".*/readonly/run\.txt\" not saved: .*Read-only file system$"
  [ "$(count_lines "$ERR" "^dialog${TAB}save${TAB}")" = 2 ] || fail "not two save dialogs"
  expect_recorded_frames_only "$WORK/run.txt"
  [ -z "$(ls -A "$ro")" ] || fail "files on the read-only disk"
  ;;

autocal_recording_on_a_read_only_disk)
  # REC with the "Acquisition" folder on a read-only disk, then STOP.
  program_with_read_only_acquisition
  run_harness --program-folder "$folder" --window taratura --profile "type=30;warmup=1" --run-ms 500 \
    --screenshot "$PNG" --keys "click:ImageRec wait:2000 click:ImageStop" --save "$acq/autocal.txt"
  expect_recording_refused
  ;;

live_view_recording_on_a_disk_that_fills_up)
  # REC on a disk with room for some 80 lines, six seconds and no STOP: the
  # box comes while the recording runs, the window stops recording, and the
  # save dialog that follows keeps the lines beside it.
  record_on_a_disk_that_fills_up visualizza \
    "click:LabelAcquisizioni click:ImageRec wait:6000 state:ImageRec state:ImageStop state:ShapeAcquisisciOn" \
    TFormVisualizza "ImageRec enabled shown" "ImageStop disabled shown" "ShapeAcquisisciOn [a-z]+ hidden"
  ;;

graph_run_on_a_disk_that_fills_up)
  # RUN on a disk with room for some 80 lines: the box comes during the run,
  # the run ends as STOP ends it, and SAVE keeps the lines.
  record_on_a_disk_that_fills_up visualizza \
    "click:LabelAcquisizioni click:ImageView wait:300 click:ImageRunStop wait:6000 state:LabelRunStop state:ImageSaveFile click:ImageSaveFile" \
    TFormGraficoDrt "LabelRunStop enabled shown${TAB}RUN" "ImageSaveFile enabled shown"
  ;;

autocal_recording_on_a_disk_that_fills_up)
  record_on_a_disk_that_fills_up taratura "click:ImageRec wait:6000 state:ImageRec state:ImageStop state:ShapeAcquisisciOn" \
    TFormCalibraTar "ImageRec enabled shown" "ImageStop disabled shown" "ShapeAcquisisciOn [a-z]+ hidden"
  ;;

recording_refused_in_each_language)
  # REC on a read-only disk in Italian (language 0), then in English
  # (language 1): the whole box in the user's language, the system's words
  # in the log only.
  program_with_read_only_acquisition
  for language in 0 1; do
    run_harness --program-folder "$folder" --window visualizza --profile "type=30;warmup=1" --language $language \
      --run-ms 300 --size 1024x768 --screenshot "$WORK/refused_$language.png" \
      --keys "click:LabelAcquisizioni click:ImageRec wait:500"
    PNG=$WORK/refused_$language.png expect_recording_refused $language
  done
  ;;

cell_centres_by_double_click)
  # A double click on an axis cell of the emissions map opens the
  # cell-centre dialog.
  run_harness --window config --page TabEmissioni --profile "type=55" --run-ms 800 --screenshot "$PNG" \
    --keys "wait:300 dclick:DrawGridEmissioni@10,40"
  expect_rc 0
  expect_line "$OUT" "^window: TFormCentriCelle"
  [ -s "$PNG" ] || fail "no screenshot"
  ;;

diagnostics_options_by_their_squares)
  # "Abilita diagnosi" clicked at the centre of its square, the rear valve
  # near its square's corner: the option word, then the rear-valve bit of
  # enable word 0, written into the ECU.
  run_harness --window diagnosi --profile "type=55" --run-ms 300 --calls "$CALLS" \
    --keys "click:CheckDiagnosi wait:300 click:CheckPosteriore@2,2 wait:300"
  expect_rc 0
  expect_line "$CALLS" "${TAB}WriteItem${TAB}0x2303${TAB}${TAB}${TAB}[0-9]+,[0-9]+${TAB}ok${TAB}0$"
  expect_line "$CALLS" "${TAB}WriteElement${TAB}0x1c${TAB}0${TAB}${TAB}249${TAB}ok${TAB}0$"
  expect_line "$CALLS" "${TAB}WriteElement${TAB}0x1c${TAB}0${TAB}${TAB}253${TAB}ok${TAB}0$"
  ;;

wiring_diagram_from_the_menu)
  # "Schemi", its menu's entry by its text: the browser of the electrical
  # CNG diagrams; CARICA opens the first one with the system's viewer.
  run_harness --offline --run-ms 500 --screenshot "$PNG" \
    --keys "click:ImageSchemi menu:Schemi%20elettrici%20CNG wait:300 click:ImageOk"
  expect_rc 0
  expect_line "$OUT" "^window: TFormSchemi"
  expect_line "$ERR" "^document${TAB}open${TAB}.*/Schematics/ElectricalCNG/CNG 4 cylinders.pdf$"
  [ -s "$PNG" ] || fail "no screenshot"
  # The entry by its place: the pneumatic LPG diagrams are the fourth.
  run_harness --offline --run-ms 300 --keys "click:ImageSchemi menu:#4 wait:300 click:ImageOk"
  expect_rc 0
  expect_line "$ERR" "^document${TAB}open${TAB}.*/Schematics/PneumaticLPG/LPG 4 cylinders.pdf$"
  ;;

editor_outside_its_limits)
  # The ECU holds 0 degrees (raw 195) as the reducer's switch-over
  # temperature, below the editor's 20..90: the editor shows 20 marked and
  # its tool tip names 0 degrees; Return writes 20 degrees (raw 141) once,
  # the mark goes, and a second Return writes nothing.
  run_harness --window config --page TabCommutazione --profile "type=30;set=0xf:195" --screenshot "$PNG" --calls "$CALLS" \
    --keys "hover:EditTempRiduttore wait:300 click:EditTempRiduttore Return wait:300 click:EditTempRiduttore Return wait:300 hover:EditTempRiduttore"
  expect_rc 0
  expect_line "$ERR" "^tooltip${TAB}EditTempRiduttore${TAB}La centralina contiene 0 °C, "
  expect_line "$ERR" "^tooltip${TAB}EditTempRiduttore${TAB}\(none\)$"
  n=$(count_lines "$CALLS" "${TAB}Write[A-Za-z]*${TAB}0xf${TAB}")
  [ "$n" = 1 ] || fail "$n writes of item 0xf, expected 1"
  expect_line "$CALLS" "${TAB}WriteValue${TAB}0xf${TAB}${TAB}${TAB}141${TAB}ok${TAB}0$"
  [ -s "$PNG" ] || fail "no screenshot"
  ;;

config_tabs_that_act)
  # The exit and connect tabs act and leave the page that was current, so
  # that --page clicks them once: the exit tab closes the window; the
  # connect tab disconnects, and the window stays, without another connect
  # and its question.
  run_harness --window config --page TabEsci --profile "type=30"
  expect_rc 0
  expect_line "$OUT" "^window: TFormMain"
  run_harness --window config --page TabConnect --profile "type=30"
  expect_rc 0
  expect_line "$OUT" "^window: TFormConfig"
  expect_no_line "$ERR" "^box"
  ;;

wrong_actions)
  expect_refused "hover:NoSuchWidget: no visible widget named NoSuchWidget" --offline --keys "hover:NoSuchWidget"
  # A page whose tab the ECU type does not show is none the user can open.
  for spec in "TabFiltroBenzina 30 Filtro" "TabSequenza 30 Iniettori \\+" "TabEmissioni 50 Emissioni" \
    "TabVariatore 50 Variatore"; do
    read -r page type name <<<"$spec"
    expect_refused "--page $page: the page \"$name\" \\($page\\) has no tab on ECU type $type" \
      --window config --page "$page" --profile "type=$type"
    expect_no_line "$OUT" "^window:"
  done
  expect_refused "--page: no page TabNessuna" --window config --page TabNessuna
  expect_refused "--page: no page -1" --window config --page -1
  # A menu entry that no open menu has.
  expect_refused "menu:Schemi elettrici GPL: no entry reads .*Schemi elettrici LPG" \
    --offline --keys "click:ImageSchemi menu:Schemi%20elettrici%20GPL"
  expect_refused "menu:#1: no menu is open" --offline --keys "menu:#1"
  expect_refused "click:NoSuchWidget: no visible widget named NoSuchWidget" --offline --keys "click:NoSuchWidget"
  expect_refused "outside the widget" --offline --keys "dclick:ImageConfig@5000,5"
  # The offline warning has only its OK button.
  expect_refused "the box has no button No" --offline --answers No
  expect_refused "" --offline --keys "wait:soon"
  expect_refused "" --offline --answers Maybe
  expect_refused "" --offline --program-folder "$WORK/none"
  ;;

*)
  fail "unknown scenario $SCENARIO"
  ;;
esac
echo "passed: $SCENARIO"
