#!/usr/bin/env bash
# Batches of slips through a real CUPS spooler: one job for the whole batch
# with its copies collated, nothing at all after "Annulla" or a slip that
# cannot be read, a failure when the queue rejects jobs.
#   test-spooler-batch.sh <batch-test-executable>
batch=${1:?usage: test-spooler-batch.sh <batch-test-executable>}
source "$(dirname "$0")/private-spooler.sh"

run() {
  CH8BIS_SPOOLER_QUEUE="$queue" CH8BIS_SPOOL_DIR="$dir/spool" timeout 30 "$batch" "$@"
}
run batchIsOneJobOfAPagePerSlip || fail "a batch through the spooler"
spooler_jobs
echo "The spooler's jobs:"
grep -E '^(job-id|copies|multiple-document-handling|Collate|media|job-state) ' "$dir/attributes"
[ "$(value job-id | wc -l)" -eq 1 ] || fail "expected one job, the spooler holds $(value job-id | wc -l)"
[ "$(value copies)" = 2 ] || fail "copies: expected 2, the job asks for '$(value copies)'"
[ "$(value Collate)" = true ] || fail "collate: the job asks for '$(value Collate)'"
[ "$(value multiple-document-handling)" = separate-documents-collated-copies ] ||
  fail "collated copies: the job asks for '$(value multiple-document-handling)'"
echo "PASS: one job of three pages, 2 copies collated"

run annullaHandsNothingOn || fail "Annulla on a batch"
spooler_jobs
[ "$(value job-id | wc -l)" -eq 1 ] || fail "Annulla sent a job: the spooler holds $(value job-id | wc -l)"
echo "PASS: Annulla sends nothing"

run unreadableSlipHandsNothingOn || fail "a batch with a slip that cannot be read"
spooler_jobs
[ "$(value job-id | wc -l)" -eq 1 ] || fail "a failed batch sent a job: the spooler holds $(value job-id | wc -l)"
echo "PASS: a batch that fails halfway sends nothing"

run printerSetupLeavesNoFormOut || fail "a batch after odd pages were chosen in the printer setup"
spooler_jobs
[ "$(value job-id | wc -l)" -eq 2 ] || fail "expected a second job, the spooler holds $(value job-id | wc -l)"
[ -z "$(value page-set)" ] || fail "the batch asks the spooler for $(value page-set) pages only"
echo "PASS: a batch prints every form, whatever pages the printer setup chose"

timeout 20 cupsreject "$queue" || skip "private queue cannot reject jobs"
CH8BIS_SPOOLER_REFUSES=1 run rejectingQueueFailsTheBatch || fail "a batch on a queue that rejects jobs"
echo "PASS: a rejected batch fails"
