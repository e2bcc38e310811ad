#!/usr/bin/env bash
# The format check fails where it should: on a copy of scripts/format in a scratch repository, a badly
# formatted file makes `--check` fail and name the file; after `scripts/format` the formatting passes;
# without clang-format the check says so; without .git the check still finds the badly formatted file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
tarball=$(mktemp -d) # outside the scratch repository, as an unpacked release is
trap 'rm -rf "$work" "$tarball"' EXIT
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

# A machine without clang-format: the check stops and says why, instead of blaming every file.
mkdir -p "$work/nobin"
for tool in bash git grep sed find sort xargs nproc dirname mapfile cat; do
    p=$(command -v "$tool" 2>/dev/null) && [[ -x "$p" ]] && ln -sf "$p" "$work/nobin/$tool"
done
if out=$(PATH="$work/nobin" scripts/format --check 2>&1); then fail "--check passed without clang-format"; fi
grep -qF "clang-format is not installed" <<<"$out" || fail "--check without clang-format said: $out"

# A tree without .git (a release tarball): the files are walked, a bad one still fails the check.
mkdir -p "$tarball/scripts"
cp scripts/format "$tarball/scripts/" && cp .clang-format good.cpp "$tarball/"
printf 'int  bad( ){return 2 ;}\n' >"$tarball/bad.cpp"
(cd "$tarball" && expect_failure_naming bad.cpp "not formatted")
[[ ! -e "$tarball/.git" ]] || fail "the tarball case made a repository"
echo "format check test: a badly formatted file fails the check, a missing clang-format is named, a tree without .git is walked"
