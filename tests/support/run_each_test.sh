#!/bin/sh
# Runs each test that FILTER selects from a GoogleTest binary in a process of
# its own, one after another, for each BINARY FILTER pair given; fails if any
# test fails. The window tests on real desktops need this: wx learns the
# decorations' size once per process, so only a process's first window opens
# as the program's does.
#
# Usage: tests/support/run_each_test.sh BINARY FILTER [BINARY FILTER...]
set -eu

if [ "$#" -lt 2 ] || [ $(($# % 2)) -ne 0 ]; then
    echo "usage: $0 BINARY FILTER [BINARY FILTER...]" >&2
    exit 2
fi

ran=0
failed=""
while [ "$#" -gt 0 ]; do
    binary=$1
    filter=$2
    shift 2
    # Suites come unindented and end in a dot, their tests indented below.
    tests=$(timeout 60 "$binary" --gtest_list_tests --gtest_filter="$filter" |
        awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }')
    if [ -z "$tests" ]; then
        echo "run_each_test.sh: $filter selects no test of $binary" >&2
        exit 1
    fi
    for test in $tests; do
        ran=$((ran + 1))
        if ! timeout 120 "$binary" --gtest_filter="$test"; then
            failed="$failed $test"
        fi
    done
done

if [ -n "$failed" ]; then
    echo "run_each_test.sh: failed of $ran:$failed" >&2
    exit 1
fi
echo "run_each_test.sh: all $ran passed"
