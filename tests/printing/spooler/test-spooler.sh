#!/usr/bin/env bash
# STAMPA through a real CUPS spooler: the main window prints to the private
# spooler's default queue, and the spooler is asked what the job wants.
#   test-spooler.sh <stampa-test-executable>
stampa=${1:?usage: test-spooler.sh <stampa-test-executable>}
source "$(dirname "$0")/private-spooler.sh"

# The main window prints with three copies.
CH8BIS_SPOOLER_QUEUE="$queue" CH8BIS_SPOOL_DIR="$dir/spool" timeout 30 "$stampa" \
  stampaSendsOneJobToTheDefaultQueue || fail "STAMPA through the spooler"

spooler_jobs
echo "The spooler's jobs:"
grep -E '^(job-id|job-name|copies|orientation-requested|landscape|media|document-format|job-state) ' "$dir/attributes"

[ "$(value job-id | wc -l)" -eq 1 ] || fail "expected one job, the spooler holds $(value job-id | wc -l)"
[ "$(value copies)" = 3 ] || fail "copies: expected 3, the job asks for '$(value copies)'"
# Qt lays the landscape page out in the document itself (checked by the
# executable); the job must not ask the printer to turn it back to portrait.
# Qt 6.4 sends its "landscape" option without a value, which the spooler
# records as landscape=false: no rotation asked, the page already lies so.
orientation=$(value orientation-requested)
case "$orientation" in
  "" | landscape | 4 | reverse-landscape | 5) ;;
  *) fail "orientation: the job asks for orientation-requested '$orientation'" ;;
esac
case "$(value media)" in
  A4 | a4 | iso_a4_210x297mm) ;;
  *) fail "media: expected A4, the job asks for '$(value media)'" ;;
esac
echo "PASS: one job, 3 copies, A4, a landscape page"

# A printer with a driver of its own, Letter paper and both sides by default,
# and edges it cannot print on wider than the slip's margins: the slip still
# goes out on one side of A4 landscape, every box where the form has it.
letter=ch8bis-letter
timeout 20 "$lpadmin" -p "$letter" -E -v "file://$dir/letter.prn" \
  -P "$(dirname "$0")/letter-printer.ppd" >>"$dir/log/lpadmin" 2>&1 ||
  fail "no queue with a driver on the private cupsd: $(tail -1 "$dir/log/lpadmin")"
timeout 20 "$lpadmin" -d "$letter" >>"$dir/log/lpadmin" 2>&1 || fail "Letter queue cannot be the default"
timeout 20 cupsdisable "$letter" || fail "Letter queue cannot be stopped"
CH8BIS_SPOOLER_QUEUE="$letter" CH8BIS_SPOOL_DIR="$dir/spool" timeout 30 "$stampa" \
  stampaSendsOneJobToTheDefaultQueue || fail "STAMPA on a Letter printer"
spooler_jobs "$letter"
# Asked for its own Letter, the printer would shrink the sheet to it.
case "$(value media)" in
  A4 | a4 | iso_a4_210x297mm) ;;
  *) fail "media on the Letter printer: expected A4, the job asks for '$(value media)'" ;;
esac
# Printing on both sides by itself, it would put the next slip on the back
# of a form.
[ "$(value sides)" = one-sided ] || fail "sides on the Letter printer: the job asks for '$(value sides)'"
timeout 20 "$lpadmin" -d "$queue" >>"$dir/log/lpadmin" 2>&1 || fail "raw queue cannot be the default again"
echo "PASS: a Letter printer printing both sides gets the slip on one side of A4 landscape"

# A queue whose defaults waste forms: a banner page before each job, two
# pages on a sheet, the page fitted to the paper. The job asks for none of
# them, and its document holds the slip with every box where the form has it.
hostile=ch8bis-hostile
timeout 20 "$lpadmin" -p "$hostile" -E -v "file://$dir/hostile.prn" -m raw \
  -o job-sheets-default=standard -o number-up-default=2 -o fit-to-page-default=true \
  >>"$dir/log/lpadmin" 2>&1 || fail "no queue with wasteful defaults: $(tail -1 "$dir/log/lpadmin")"
timeout 20 "$lpadmin" -d "$hostile" >>"$dir/log/lpadmin" 2>&1 || fail "the wasteful queue cannot be the default"
timeout 20 cupsdisable "$hostile" || fail "the wasteful queue cannot be stopped"
CH8BIS_SPOOLER_QUEUE="$hostile" CH8BIS_SPOOL_DIR="$dir/spool" timeout 30 "$stampa" \
  stampaSendsOneJobToTheDefaultQueue || fail "STAMPA on a queue with wasteful defaults"
spooler_jobs "$hostile"
grep -E '^(job-sheets|number-up|fit-to-page|print-scaling|sides|media|page-ranges) ' "$dir/attributes"
[ "$(value job-sheets)" = none,none ] || fail "banner pages: the job asks for '$(value job-sheets)'"
[ "$(value number-up)" = 1 ] || fail "pages per sheet: the job asks for '$(value number-up)'"
[ "$(value fit-to-page)" = false ] || fail "fit to page: the job asks for '$(value fit-to-page)'"
[ "$(value print-scaling)" = none ] || fail "scaling: the job asks for '$(value print-scaling)'"
[ "$(value sides)" = one-sided ] || fail "sides: the job asks for '$(value sides)'"
[ -z "$(value page-ranges)" ] || fail "the job asks for pages $(value page-ranges) only"
case "$(value media)" in
  A4 | a4 | iso_a4_210x297mm) ;;
  *) fail "media on the wasteful queue: expected A4, the job asks for '$(value media)'" ;;
esac
timeout 20 "$lpadmin" -d "$queue" >>"$dir/log/lpadmin" 2>&1 || fail "raw queue cannot be the default again"
echo "PASS: a queue with banner pages, two pages a sheet and fit to page gets one slip on one A4 sheet"

CH8BIS_SPOOLER_QUEUE="$queue" CH8BIS_SPOOL_DIR="$dir/spool" timeout 30 "$stampa" \
  registerRefusedInThePrinterSetupLeavesTheQueue || fail "the register refused in the printer setup"
echo "PASS: the register refused as the file to print to, STAMPA prints on the queue"

# A queue that rejects jobs, then a spooler gone after the program started:
# both bring the error message and count no job as printed.
timeout 20 cupsreject "$queue" || skip "private queue cannot reject jobs"
CH8BIS_SPOOLER_QUEUE="$queue" CH8BIS_SPOOLER_REFUSES=1 timeout 30 "$stampa" \
  refusedJobShowsTheErrorMessage || fail "STAMPA on a queue that rejects jobs"
timeout 20 cupsaccept "$queue" || fail "private queue cannot accept jobs again"
CH8BIS_SPOOLER_QUEUE="$queue" CH8BIS_SPOOLER_REFUSES=1 CH8BIS_SPOOLER_PID="$daemon" timeout 30 \
  "$stampa" refusedJobShowsTheErrorMessage || fail "STAMPA with the spooler gone"
echo "PASS: a refused job and a gone spooler bring the error message"

# Each job followed to its end, through a fresh spooler that knows a printer
# that jams.
cleanup
CH8BIS_SPOOLER_BACKENDS="$(dirname "$0")/devices"
source "$(dirname "$0")/private-spooler.sh"
CH8BIS_SPOOLER_DIR="$dir" CH8BIS_SPOOLER_PID="$daemon" timeout 60 "$stampa" \
  jobIsFollowedToItsEnd jobWaitingAtTheEndIsLookedUpAtTheNextStart \
  twoProgramsOnOneRegisterRecordEachJobOnce \
  spoolerThatStopsAnsweringKeepsTheJob defaultPrinterIsFollowedWithoutARestart \
  batchCancelledAtThePrinterNamesItsSlips ||
  fail "jobs followed to the printer"
echo "PASS: a job printed, cancelled, given up, left waiting, and a spooler that stops answering"

# The spooler hangs before STAMPA, the batch and the calibration sheet: each
# waits a few seconds for it, the window answering, then says so.
CH8BIS_SPOOLER_DIR="$dir" CH8BIS_SPOOLER_PID="$daemon" timeout 60 "$stampa" \
  frozenSpoolerLeavesTheWindowAnswering || fail "prints with the spooler hanging"
kill -CONT "$daemon" 2>/dev/null
echo "PASS: a spooler that hangs leaves the window answering"

# A spooler with no printer when the program starts, and the office's printer
# installed while it runs: STAMPA prints on it. The spooler before is gone.
cleanup
source "$(dirname "$0")/private-spooler.sh"
timeout 20 "$lpadmin" -x "$queue" >>"$dir/log/lpadmin" 2>&1 || fail "private queue cannot be removed"
CH8BIS_SPOOLER_QUEUE="$queue" CH8BIS_SPOOLER_DEVICE="file://$dir/out.prn" \
  CH8BIS_SPOOL_DIR="$dir/spool" timeout 30 "$stampa" printerInstalledAfterTheStartPrints ||
  fail "STAMPA on a printer installed after the start"
echo "PASS: a printer installed after the start prints"
