#!/usr/bin/env bash
# Shows that nothing of a clone's folder reaches the fixed fuzz round: clones the commit checked out
# here into two folders of different lengths, runs scripts/fuzz.sh --fixed [NAME...] in each, one after
# the other, and compares what the two printed and the bytes of every fuzz target they built.
#
#     scripts/check-fuzz-clones.sh [NAME...]
#
# Prints both rounds' lines, the sha256sum of every target in both clones, and exits non-zero when the
# lines or any target differ (or a round found something). Only committed work is compared.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
short=$work/c
long=$work/a-folder-whose-name-is-a-good-deal-longer/and-one-more-level/clone
status=0
for clone in "$short" "$long"; do
    git clone -q --no-checkout . "$clone"
    git -C "$clone" checkout -q --detach "$commit"
    echo "== scripts/fuzz.sh --fixed $* in $clone (commit ${commit:0:7})"
    (cd "$clone" && scripts/fuzz.sh --fixed "$@") >"$clone.lines" 2>&1 || status=$?
    cat "$clone.lines"
done
failed=0
if [ "$status" -ne 0 ]; then
    echo "a round ended with exit status $status"
    failed=1
fi
if ! diff "$short.lines" "$long.lines"; then
    echo "the two rounds printed different lines"
    failed=1
fi
for target in "$short"/build-fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    sha256sum "$target" "$long/build-fuzz/bin/$name"
    if ! cmp -s "$target" "$long/build-fuzz/bin/$name"; then
        echo "$name differs between the clones"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "the two clones printed the same lines and built the same targets"
exit "$failed"
