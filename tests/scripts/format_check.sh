#!/usr/bin/env bash
# The format check fails where it should: on a copy of scripts/format in a scratch repository, a badly
# formatted file and a node handed over through .get() each make `--check` fail and name the file; after
# `scripts/format` the formatting passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$root/scripts/format" "$work/scripts/"
cp "$root/.clang-format" "$work/"
cd "$work"
git init -q .
printf 'int good() {\n    return 1;\n}\n' >good.cpp
printf 'int  bad( ){return 2 ;}\n' >bad.cpp
git add -A

fail() {
    echo "format check test: $1" >&2
    exit 1
}
# expect_failure_naming FILE TEXT: --check fails, and its report names FILE and says TEXT.
expect_failure_naming() {
    local out
    if out=$(scripts/format --check 2>&1); then fail "--check passed with $1 in the tree"; fi
    grep -q "$1" <<<"$out" || fail "--check failed without naming $1: $out"
    grep -qF "$2" <<<"$out" || fail "--check failed on $1 without saying '$2': $out"
}

expect_failure_naming bad.cpp "not formatted"
scripts/format
scripts/format --check >/dev/null || fail "--check still fails after scripts/format"

printf 'void hand(Node* layer, RefPtr<Node> n) {\n    layer->addChild(n.get());\n}\n' >handover.cpp
git add handover.cpp
expect_failure_naming handover.cpp "no .get()"
echo "format check test: a badly formatted file and a .get() hand-over both fail the check"
